// The progress line of add on a terminal: its text, and how many files it knows of.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "catalogue/AddProgress.h"

namespace nametables::testing {
namespace {

// Each case runs ProgressLine with the same counts; the "N of M files" prefix shows only when a
// total is known and done has not gone past it, so 40 of 40 keeps it and 41 of 40 drops it.
TEST(ProgressLine, ShowsTheTotalOnlyWhereItIsKnownAndNotPassed) {
    const AddCounts counts{7, 2};
    const struct {
        const char* name;
        std::size_t done;
        std::optional<std::size_t> total;
        std::string line;
    } cases[] = {
        {"total unknown", 9, std::nullopt, "7 read, 2 unchanged: /banks"},
        {"total known", 9, 40, "9 of 40 files, 7 read, 2 unchanged: /banks"},
        {"last file", 40, 40, "40 of 40 files, 7 read, 2 unchanged: /banks"},
        // An operand that became a directory since it was counted: no total is better than
        // a wrong one.
        {"total passed", 41, 40, "7 read, 2 unchanged: /banks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgressLine(c.done, c.total, counts, "/banks"), c.line);
    }
}

// The line fits 80 columns, never holds a control byte of the path, and keeps the end of a
// long path, starting it at a whole character.
TEST(ProgressLine, DirectoryIsShownSafelyWithinTheLine) {
    const AddCounts counts{123456, 7890};
    // The escape byte and the newline each become '?', while the printable "[2J" after the escape
    // stays as plain text.
    EXPECT_EQ(ProgressLine(1, 2, counts, "/a\x1b[2J\nb"),
              "1 of 2 files, 123456 read, 7890 unchanged: /a?[2J?b");

    const std::string tail = "/last/level";
    // Lengths from 40 to 120 bytes cross the point where the line must be cut; the wide case
    // builds the path from two-byte UTF-8 characters, so a cut can fall inside one.
    for (std::size_t length = 40; length <= 120; ++length) {
        for (const bool wide : {false, true}) {
            SCOPED_TRACE(std::to_string(length) + (wide ? " wide" : ""));
            std::string directory = wide ? "/\xc3\xa9" : "/x";
            while (directory.size() + tail.size() < length) directory += wide ? "\xc3\xa9" : "x";
            directory += tail;
            for (const std::optional<std::size_t> total : {std::optional<std::size_t>(),
                                                           std::optional<std::size_t>(99999)}) {
                const std::string line = ProgressLine(12345, total, counts, directory);
                EXPECT_LE(line.size(), 79u) << line;
                EXPECT_TRUE(line.ends_with(tail)) << line;
                // The counts hold no ": ", so the first one found is the separator just before the
                // directory.
                const std::size_t shown = line.find(": ") + 2;
                if (line.compare(shown, 3, "...") == 0) {
                    // A byte of the form 10xxxxxx continues a UTF-8 character, so the text after
                    // "..." must not begin with one.
                    EXPECT_NE(static_cast<unsigned char>(line[shown + 3]) & 0xC0, 0x80) << line;
                } else {
                    // With no "..." the directory must be shown whole.
                    EXPECT_EQ(line.substr(shown), directory);
                }
            }
        }
    }
}

// FilesNamed gives a count only when every operand is known not to be a directory; any directory,
// reached directly or through a link, makes the count unknown (nullopt).
TEST(FilesNamed, CountsTheOperandsWhenNoneIsADirectory) {
    TempDir dir;
    const std::string a = dir.Write("a.img", "x");
    const std::string b = dir.Write("b.img", "x");
    const std::string folder = dir.MakeDir("folder");
    const std::string linkToFolder = dir / "link";
    // The link is a separate case, so a link to a directory must count as a directory.
    ASSERT_EQ(::symlink(folder.c_str(), linkToFolder.c_str()), 0);
    const std::vector<std::string> shown = {"x.img", "y.img", "z.img"};

    const auto file = [](const std::string& path) {
        Operand operand;
        operand.path = path;
        return operand;
    };
    // The length argument keeps the embedded NUL; built from the literal alone, the string would
    // stop at it.
    Operand refused = file(std::string("bad\0name", 8));
    refused.refusal = Error(refused.path, "a path cannot hold a NUL byte");
    Operand standardInput = file("-");
    standardInput.standardInput = true;
    Operand current = file(".");
    current.implicitCurrentDirectory = true;
    Operand shownDirectory = file(folder);
    // Three shown names plus one file give 4, so each shown file counts and the directory itself
    // does not.
    shownDirectory.shownFiles = &shown;

    const struct {
        const char* name;
        std::vector<Operand> operands;
        // The first case lists a twice and expects 3, so repeated operands are each counted; an
        // empty list gives 0, not nullopt.
        std::optional<std::size_t> files;
    } cases[] = {
        {"files", {file(a), file(b), file(a)}, 3},
        {"a missing file is one the walk reports", {file(a), file(dir / "missing")}, 2},
        {"a refused operand names none", {file(a), refused}, 1},
        {"standard input", {standardInput, file(b)}, 2},
        {"a directory shown with its files", {shownDirectory, file(a)}, 4},
        {"a directory", {file(a), file(folder)}, std::nullopt},
        {"a link to a directory", {file(linkToFolder)}, std::nullopt},
        {"the current directory", {current}, std::nullopt},
        {"none", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FilesNamed(c.operands), c.files);
    }
}

}  // namespace
}  // namespace nametables::testing

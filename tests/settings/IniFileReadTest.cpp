/*
 * Tests how TIniFile reads values and where it stops. A table of exact file bytes checks
 * ReadString against a fallback. A path that is absent, or that lies under a regular file, gives
 * the fallback. A directory at the path raises an Error naming it. Files over 1 MiB are refused
 * for reads and writes and left as they were, while a file of exactly 1 MiB is read and may be
 * rewritten within that size. Each test builds its TIniFile on a file in its own TempDir.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ExpectError.h"
#include "FileChecks.h"
#include "TempDir.h"
#include "platform/core/Error.h"
#include "platform/core/IniFile.h"

namespace nametables {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// One row of the read table: the name SCOPED_TRACE shows, the file's exact bytes, and the section
// and key handed to ReadString.
struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    // Because the fallback is "FALLBACK", this value marks a key the reader must not find.
    const char* expected;  // with the fallback "FALLBACK"
};

// Taken together, the rows fix these reading rules. Names match ignoring ASCII case only. Blanks
// around names and values are dropped. One pair of matching outer quotes is removed. The first of
// duplicate keys or sections wins. Lines starting with ';' are comments. A CR ends a line only
// before LF or at the end of the file, so "/a\r\r" reads "/a\r".
TEST(IniFileRead, FindsValuesAsWritten) {
    const ReadCase cases[] = {
        {"MissingSectionGivesFallback", "[Other]\r\nDrive=/mnt\r\n", "Path", "Drive", "FALLBACK"},
        {"MissingKeyGivesFallback", "[Path]\r\nMask=*.*\r\n", "Path", "Drive", "FALLBACK"},
        {"EmptyFileGivesFallback", "", "Path", "Drive", "FALLBACK"},
        {"EmptyValueReadsEmpty", "[Path]\r\nDrive=\r\n", "Path", "Drive", ""},
        {"BlankValueReadsEmpty", "[Path]\r\nDrive= \t \r\n", "Path", "Drive", ""},
        {"NamesIgnoreAsciiCase", "[pATH]\r\nDRIVE=/mnt\r\n", "Path", "drive", "/mnt"},
        {"NonAsciiBytesMatchOnlyThemselves", "[P\xC4]\r\nk=1\r\n", "P\xE4", "k", "FALLBACK"},
        {"BlanksAroundNamesAndValueIgnored", "  [ Path ]  \r\n \t Drive \t=  /mnt/a b \t\r\n",
         "Path", "Drive", "/mnt/a b"},
        {"DoubleQuotesRemoved", "[Path]\r\nMask=\" *.img \"\r\n", "Path", "Mask", " *.img "},
        {"SingleQuotesRemoved", "[Path]\r\nMask='*.img'\r\n", "Path", "Mask", "*.img"},
        {"OnlyOuterQuotesRemoved", "[Path]\r\nMask=\"\"a\"\"\r\n", "Path", "Mask", "\"a\""},
        {"MismatchedQuotesKept", "[Path]\r\nMask=\"*.img'\r\n", "Path", "Mask", "\"*.img'"},
        {"LoneQuoteKept", "[Path]\r\nMask=\"\r\n", "Path", "Mask", "\""},
        {"QuotedEmptyValue", "[Path]\r\nMask=\"\"\r\n", "Path", "Mask", ""},
        {"EqualsSignInValueKept", "[Path]\r\nDirectory=/a=b\r\n", "Path", "Directory", "/a=b"},
        {"FirstOfDuplicateKeysCounts", "[Path]\r\nDrive=/one\r\nDrive=/two\r\n", "Path", "Drive",
         "/one"},
        {"FirstOfDuplicateSectionsCounts", "[Path]\r\nDrive=/one\r\n[path]\r\nDrive=/two\r\n",
         "Path", "Drive", "/one"},
        {"KeyOnlyInLaterDuplicateSectionIsMissing",
         "[Path]\r\nMask=*\r\n[Other]\r\n[PATH]\r\nDrive=/two\r\n", "Path", "Drive", "FALLBACK"},
        {"CommentedKeyIgnored", "[Path]\r\n;Drive=/commented\r\n  ; Mask=x\r\n", "Path", "Drive",
         "FALLBACK"},
        {"CommentedKeyBeforeRealOne", "[Path]\r\n;Drive=/commented\r\nDrive=/real\r\n", "Path",
         "Drive", "/real"},
        {"KeyBeforeAnySectionIgnored", "Drive=/nowhere\r\n[Path]\r\n", "Path", "Drive", "FALLBACK"},
        {"KeyOfOtherSectionNotRead", "[Path]\r\nMask=*\r\n[Other]\r\nDrive=/other\r\n", "Path",
         "Drive", "FALLBACK"},
        {"LineWithoutEqualsIsNoKey", "[Path]\r\nDrive\r\n", "Path", "Drive", "FALLBACK"},
        {"LfLineEndings", "[Path]\nDrive=/mnt\nMask=*\n", "Path", "Drive", "/mnt"},
        {"LastLineWithoutEnding", "[Path]\r\nDrive=/mnt", "Path", "Drive", "/mnt"},
        {"LoneCrEndsLastLine", "[Path]\r\nDrive=/mnt\r", "Path", "Drive", "/mnt"},
        {"LoneCrAfterQuotedValue", "[Path]\r\nMask=\" *.img \"\r", "Path", "Mask", " *.img "},
        {"CrInsideLineKept", "[Path]\r\nDirectory=/a\rb\r\n", "Path", "Directory", "/a\rb"},
        {"CrBeforeLoneCrKept", "[Path]\nDirectory=/a\r\r", "Path", "Directory", "/a\r"},
        {"BytesThatAreNotUtf8", "[Path]\r\nDirectory=/d\xFF\xFE\r\n", "Path", "Directory",
         "/d\xFF\xFE"},
    };
    TempDir dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh TIniFile for each case, built on the path dir.Write returns, so no case reads
        // through an earlier case's object.
        const TIniFile ini(dir.Write("CONFIG.INI", c.file));
        EXPECT_EQ(ini.ReadString(c.section, c.key, "FALLBACK"), c.expected);
    }
}

// None of these paths can be opened: a name absent from an existing directory, a file in a missing
// directory, and a name under a regular file. All three must give the fallback "C" rather than
// raise.
TEST(IniFileRead, MissingFileGivesFallback) {
    TempDir dir;
    const std::string underFile = dir.Write("plain", "x") + "/CONFIG.INI";
    for (const std::string& path : {dir / "CONFIG.INI", dir / "absent/CONFIG.INI", underFile}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(TIniFile(path).ReadString("Path", "Drive", "C"), "C");
    }
}

// Unlike the missing paths, a directory named CONFIG.INI exists but cannot be read as a file.
// ExpectError is given the path and the system text for EISDIR, which the Error must carry.
TEST(IniFileRead, FileThatCannotBeReadRaisesErrorNamingIt) {
    TempDir dir;
    const std::string path = dir.MakeDir("CONFIG.INI");
    testing::ExpectError([&] { TIniFile(path).ReadString("Path", "Drive", "C"); }, path,
                         ErrorText(EISDIR));
}

// 1048576 bytes, the size both size tests place the limit at.
constexpr std::uint64_t OneMebibyte = 1024 * 1024;

// Records a nonfatal failure naming the path when stat fails, and then returns the zeroed struct.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// A file larger than 1 MiB is refused by its size alone: a sparse file of 1 GB or 40 GB
// is neither read into memory nor written back as real blocks.
TEST(IniFileSize, FileLargerThanOneMebibyteIsNeitherReadNorReplaced) {
    for (const std::uint64_t size :
         {OneMebibyte + 1, std::uint64_t{1} << 30, std::uint64_t{40} << 30}) {
        SCOPED_TRACE(size);
        TempDir dir;
        const std::string path = dir.Write("CONFIG.INI", "[Path]\r\nDrive=/d\r\n");
        // Truncate grows the small file with a hole, so even 40 GiB takes almost no blocks;
        // st_blocks in `before` is the baseline.
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        const struct stat before = StatOf(path);

        TIniFile ini(path);
        // A read, a write to an existing key and a write of a new key must all be refused the same
        // way.
        testing::ExpectError([&] { ini.ReadString("Path", "Drive", "C"); }, path, "file too large");
        testing::ExpectError([&] { ini.WriteString("Path", "Drive", "/e"); }, path,
                             "file too large");
        testing::ExpectError([&] { ini.WriteString("Path", "Mask", "*"); }, path, "file too large");

        const struct stat after = StatOf(path);
        // The same inode, size and block count show the file was neither replaced by a new one nor
        // had its hole filled.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(static_cast<std::uint64_t>(after.st_size), size);
        EXPECT_EQ(after.st_blocks, before.st_blocks);
        // Only CONFIG.INI remains, so no file for writing was left beside it.
        EXPECT_EQ(testing::DirectoryEntries(dir.Path()), std::vector<std::string>{"CONFIG.INI"});
        // A reader that misses the size would take the larger files whole: stop here.
        if (HasFailure()) return;
    }
}

TEST(IniFileSize, FileOfOneMebibyteIsReadButNotWrittenPastIt) {
    TempDir dir;
    std::string text = "[Path]\r\nDrive=/d\r\n;";
    // The prefix is 19 bytes; padding with 'x' to 1048574 bytes and adding "\r\n" gives a file of
    // exactly 1048576 bytes, ending in a long comment line.
    text.resize(OneMebibyte - 2, 'x');
    text += "\r\n";
    const std::string path = dir.Write("CONFIG.INI", text);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Path", "Drive", "C"), "/d");
    // "/e" is as long as "/d", so the file stays at exactly the limit and the write goes through.
    ini.WriteString("Path", "Drive", "/e");
    EXPECT_EQ(ini.ReadString("Path", "Drive", "C"), "/e");

    // A write that would take the file past the limit would not read back.
    testing::ExpectError([&] { ini.WriteString("Path", "Drive", "/longer"); }, path,
                         "file too large");
    // The refused write left the file at 1 MiB and its value "/e" readable.
    EXPECT_EQ(ReadFileBytes(path).size(), OneMebibyte);
    EXPECT_EQ(ini.ReadString("Path", "Drive", "C"), "/e");
}

}  // namespace
}  // namespace nametables

/*
 * Runs the catalogue program end to end. It covers an add over a tree that then changes, usage
 * errors on a missing catalogue, the permissions of the default place, skipping unchanged files,
 * and progress shown on a terminal. ExpectFindAgrees and ExpectDuplicatesAgree run find and
 * duplicates in text, CSV and JSON Lines and parse each output with the matching fixture reader.
 * They then compare the result with what ExpectedRows and ExpectedDuplicates derive from
 * ScanTree's independent scans of the same files.
 */
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CatalogueFixture.h"

namespace nametables::testing {
namespace {

// ReferenceMatch treats "%" and "_" as ordinary characters, so the program must not treat them as
// wildcards. "\x1b" is an escape byte inside a name, and "nothing-here" matches nothing. The
// remaining patterns mix substrings, globs and case.
const std::vector<std::string> Patterns = {"str", "PIANO*", "%", "_", "a?b", "*2", "\x1b", "nothing-here"};

// The rows of find in each format, checked against the rows the scans give; text leaves the
// volume out of mounted rows.
void ExpectFindAgrees(const std::string& catalogue, const std::map<std::string, FileContents>& scans) {
    // All patterns go to a single find; a row is expected when any one of them matches.
    std::vector<std::string> args = {"--catalogue=" + catalogue, "find"};
    args.insert(args.end(), Patterns.begin(), Patterns.end());
    const std::vector<FoundRow> expected = ExpectedRows(scans, Patterns);
    // Guards against a check that would pass with no rows at all.
    ASSERT_FALSE(expected.empty());

    for (const char* format : {"text", "csv", "jsonl"}) {
        SCOPED_TRACE(format);
        std::vector<std::string> withFormat = args;
        // Position 2 puts the format option after the command name "find", ahead of the patterns.
        withFormat.insert(withFormat.begin() + 2, std::string("--format=") + format);
        const ProcessResult result = RunCatalogue(withFormat);
        ASSERT_TRUE(result.ExitedWith(0)) << result.err;
        EXPECT_EQ(result.err, "");
        std::vector<FoundRow> rows = format == std::string("text") ? ParseFoundText(result.out)
                                     : format == std::string("csv") ? ParseFoundCsv(result.out)
                                                                    : ParseFoundJsonLines(result.out);
        // Every file here is on a mounted volume. CSV and JSON Lines must name the volume and text
        // may leave it out; it is then cleared because ExpectedRows carries none.
        for (FoundRow& row : rows) {
            EXPECT_TRUE(row.mounted);
            if (format != std::string("text")) {
                EXPECT_FALSE(row.volume.empty());
            }
            row.volume.clear();
        }
        EXPECT_EQ(rows, expected);
    }
}

// The groups duplicates must give: files with the same tables, none without tables; each
// group's paths by bytes, groups by their first path.
std::vector<std::vector<std::string>> ExpectedDuplicates(
    const std::map<std::string, FileContents>& scans) {
    // Files are walked in the map's byte order of paths. Each unplaced file with tables gathers
    // every file whose contents are equal, and `placed` stops a later member from starting the
    // same group again. Groups of one are dropped. For example, a.img and sub/c.img, which hold
    // the same bytes, form one group, while d.img and e.img, with no tables, are skipped.
    std::vector<std::vector<std::string>> groups;
    std::set<std::string> placed;
    for (const auto& [path, contents] : scans) {
        if (contents.empty() || placed.contains(path)) continue;
        std::vector<std::string> group;
        for (const auto& [other, otherContents] : scans)
            if (otherContents == contents) group.push_back(other);
        placed.insert(group.begin(), group.end());
        if (group.size() > 1) groups.push_back(group);
    }
    return groups;
}

void ExpectDuplicatesAgree(const std::string& catalogue,
                           const std::map<std::string, FileContents>& scans) {
    const std::vector<std::vector<std::string>> expected = ExpectedDuplicates(scans);
    // The tree must contain at least one duplicate group, so the check cannot pass with no groups
    // at all.
    ASSERT_FALSE(expected.empty());
    for (const char* format : {"text", "csv", "jsonl"}) {
        SCOPED_TRACE(format);
        const ProcessResult result = RunCatalogue(
            {"--catalogue=" + catalogue, "duplicates", std::string("--format=") + format});
        ASSERT_TRUE(result.ExitedWith(0)) << result.err;
        std::vector<std::vector<std::string>> groups;
        if (format == std::string("text")) {
            // In text, groups are separated by blank lines. The first group is opened here, and
            // each blank line opens the next.
            groups.emplace_back();
            for (const std::string& line : SplitLines(result.out)) {
                if (line.empty())
                    groups.emplace_back();
                else
                    groups.back().push_back(line);
            }
        } else if (format == std::string("csv")) {
            const auto records = ParseCsv(result.out);
            ASSERT_EQ(records.at(0), (std::vector<std::string>{"group", "path", "volume", "mounted"}));
            for (std::size_t i = 1; i < records.size(); ++i) {
                // CSV group numbers start at 1. Resizing to the highest number seen lets rows name
                // groups in any order.
                const std::size_t group = std::stoul(records[i].at(0));
                groups.resize(std::max(groups.size(), group));
                groups[group - 1].push_back(records[i].at(1));
                EXPECT_EQ(records[i].at(3), "yes");
            }
        } else {
            for (const std::string& line : SplitLines(result.out)) {
                const JsonValue object = JsonReader::Parse(line);
                // The JSON reader keeps numbers as their text, hence the conversion with stoul.
                const std::size_t group = std::stoul(object.Find("group")->string);
                groups.resize(std::max(groups.size(), group));
                // JsonPath decodes path_base64 for the file whose name is not UTF-8.
                groups[group - 1].push_back(JsonPath(object));
            }
        }
        EXPECT_EQ(groups, expected);
    }
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed write stops only this helper; the test goes on with whatever was written.
    ASSERT_TRUE(out.good()) << path;
}

TEST(CatalogueProcess, TreeAddedChangedAndAddedAgainAnswersAsItsFiles) {
    TempDir temp;
    const std::string root = temp.MakeDir("banks");
    const std::string catalogue = temp / "catalogue.sqlite";
    // a.img and sub/c.img get these same bytes, so the two form a duplicate group. The names mix
    // case, "_", spaces and a trailing "2" for the patterns.
    const std::string strings = BankBytes({{"STRINGS", "Piano 2", "A_B", "brass"}, {"PIANO 1", "organ"}});
    WriteFile(root + "/a.img", strings);
    WriteFile(root + "/b.img", BankBytes({{"drums", "Bass 2", "axb"}}));
    // This file name is not valid UTF-8, so JSON Lines must give it as path_base64. Its names hold
    // an escape byte and a "%".
    WriteFile(root + "/\xff\xfe.img", BankBytes({{"ESC\x1bX", "100% FX"}}));
    // ScanTree skips names starting with ".", so find agrees only if the catalogue skips this file
    // too.
    WriteFile(root + "/.hidden.img", BankBytes({{"STRINGS"}}));
    std::filesystem::create_directories(root + "/sub/deep");
    std::filesystem::create_directories(root + "/sub/gone");
    WriteFile(root + "/sub/c.img", strings);
    WriteFile(root + "/sub/d.img", std::string(1000, '.'));
    WriteFile(root + "/sub/e.img", std::string(1000, '.'));  // no tables: never a duplicate
    WriteFile(root + "/sub/deep/f.img", BankBytes({{"strat", "PIANO"}}));
    WriteFile(root + "/sub/gone/g.img", BankBytes({{"strum 2"}}));

    const ProcessResult first = RunCatalogue({"--catalogue=" + catalogue, "add", "-r", root});
    ASSERT_TRUE(first.ExitedWith(0)) << first.err;
    EXPECT_EQ(first.out, "");
    EXPECT_EQ(first.err, "");  // off a terminal, no progress
    const std::map<std::string, FileContents> before = ScanTree(root);
    ExpectFindAgrees(catalogue, before);
    ExpectDuplicatesAgree(catalogue, before);

    // a.img edited in place: same size, modification time set back; b.img replaced; a file
    // added; a file and a whole directory removed.
    struct stat old {};
    // The old times are kept so the edit below can be hidden from a time check.
    ASSERT_EQ(::stat((root + "/a.img").c_str(), &old), 0);
    {
        std::fstream edit(root + "/a.img", std::ios::in | std::ios::out | std::ios::binary);
        edit.seekp(301);  // the first name of the first table
        // Eight bytes, the same length as a padded name, so the file size does not change.
        edit << "CELLO   ";
    }
    // After this, size and modification time match what was recorded. The expectations below still
    // include CELLO, so the add must notice the change some other way.
    const timespec times[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root + "/a.img").c_str(), times, 0), 0);
    WriteFile(root + "/b.new", BankBytes({{"strings 2"}}));
    // The rename gives b.img new contents under the same path.
    ASSERT_EQ(std::rename((root + "/b.new").c_str(), (root + "/b.img").c_str()), 0);
    WriteFile(root + "/h.img", BankBytes({{"harp 2"}}));
    std::filesystem::remove(root + "/sub/c.img");
    std::filesystem::remove_all(root + "/sub/gone");

    // Without -r only the directory's own files are looked at: what was below stays.
    const ProcessResult level = RunCatalogue({"--catalogue=" + catalogue, "add", root});
    ASSERT_TRUE(level.ExitedWith(0)) << level.err;
    // Starts from the current tree, then brings back the old contents for everything under /sub/.
    // This keeps the removed sub/c.img and sub/gone/g.img as they were recorded.
    std::map<std::string, FileContents> expected = ScanTree(root);
    for (const auto& [path, contents] : before)
        if (path.find("/sub/") != std::string::npos) expected[path] = contents;
    ExpectFindAgrees(catalogue, expected);

    const ProcessResult again = RunCatalogue({"--catalogue=" + catalogue, "add", "-r", root});
    ASSERT_TRUE(again.ExitedWith(0)) << again.err;
    const std::map<std::string, FileContents> after = ScanTree(root);
    ExpectFindAgrees(catalogue, after);
    // Confirms the tree really changed between the two scans.
    EXPECT_NE(after, before);

    // One volume, mounted, holding every file the file lists show.
    const ProcessResult list = RunCatalogue({"--catalogue=" + catalogue, "list"});
    ASSERT_TRUE(list.ExitedWith(0)) << list.err;
    const std::vector<std::string> volumes = SplitLines(list.out);
    ASSERT_EQ(volumes.size(), 1u) << list.out;
    const std::vector<std::string> fields = SplitFields(volumes[0], '\t');
    // Six tab-separated fields per volume: field 1 must not read "not mounted", and field 3 gives
    // the file count.
    ASSERT_EQ(fields.size(), 6u) << volumes[0];
    EXPECT_NE(fields[1], "not mounted");
    // The count includes files without tables (d.img, e.img) but not the hidden one.
    EXPECT_EQ(fields[3], std::to_string(after.size()) + " files");

    // forget drops what lies at or below a path, and says when nothing does.
    const std::string sub = RealPath(root + "/sub");
    const ProcessResult forget =
        RunCatalogue({"--catalogue=" + catalogue, "forget", root + "/sub", root + "/nothing"});
    // Exit 1 because one operand matched nothing; the other operand is still forgotten.
    EXPECT_TRUE(forget.ExitedWith(1)) << forget.err;
    EXPECT_EQ(forget.err, "nametables-catalogue: '" + root +
                              "/nothing': nothing recorded at or below it\n");
    std::map<std::string, FileContents> kept = after;
    // The trailing "/" limits removal to entries strictly below sub, so a sibling whose name
    // merely starts with "sub" would stay.
    std::erase_if(kept, [&](const auto& entry) { return entry.first.starts_with(sub + "/"); });
    ExpectFindAgrees(catalogue, kept);
}

TEST(CatalogueProcess, UsageErrorsAndAnEmptyCatalogue) {
    TempDir temp;
    // The named catalogue is never created by these cases.
    const std::string missing = "--catalogue=" + (temp / "none.sqlite");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string errStart;
    };
    // On a missing catalogue, find exits 1, and in CSV still prints its header with CRLF; list and
    // duplicates succeed with no output. Usage errors exit 2.
    const std::vector<Case> cases = {
        {{missing, "find", "x"}, 1, "", ""},
        {{missing, "--format=csv", "find", "x"}, 1, "path,system,slot,name,volume,mounted\r\n", ""},
        {{missing, "list"}, 0, "", ""},
        {{missing, "duplicates"}, 0, "", ""},
        {{missing, "forget", "/x"}, 1, "", "nametables-catalogue: '/x': nothing recorded"},
        {{missing, "find", ""}, 2, "", "nametables-catalogue: a pattern must not be empty\nUsage:"},
        {{missing, "find"}, 2, "", "nametables-catalogue: 'find' needs a pattern\n"},
        {{missing}, 2, "", "nametables-catalogue: missing command\n"},
        {{missing, "seek", "x"}, 2, "", "nametables-catalogue: unknown command 'seek'"},
        {{missing, "add", "--format=csv", "."}, 2, "",
         "nametables-catalogue: option '--format' does not apply to 'add'\n"},
        {{missing, "find", "-r", "x"}, 2, "",
         "nametables-catalogue: option '--recursive' does not apply to 'find'\n"},
        {{missing, "list", "x"}, 2, "", "nametables-catalogue: extra operand 'x'"},
        {{missing, "find", "--format=xml", "x"}, 2, "", "nametables-catalogue: unknown format 'xml'"},
        {{"--catalogue=", "list"}, 2, "", "nametables-catalogue: the catalogue file name must not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProcessResult result = RunCatalogue(c.args);
        EXPECT_TRUE(result.ExitedWith(c.status)) << result.status << " " << result.err;
        EXPECT_EQ(result.out, c.out);
        // Only the start of stderr is compared, since usage text may follow the message.
        EXPECT_TRUE(result.err.starts_with(c.errStart)) << result.err;
    }
    // Only add creates a catalogue.
    EXPECT_FALSE(std::filesystem::exists(temp / "none.sqlite"));

    const ProcessResult help = RunCatalogue({"--help"});
    EXPECT_TRUE(help.ExitedWith(0));
    for (const char* command : {"add", "find", "duplicates", "list", "forget", "--catalogue"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

// The default place is private: its directories 0700 and the file 0600, whatever the umask;
// a link there is followed only when the user owns it (as for LIST.TXT and CONFIG.INI).
TEST(CatalogueProcess, DefaultPlaceIsPrivate) {
    TempDir temp;
    const std::string data = temp / "data";
    const std::string banks = temp.MakeDir("banks");
    WriteFile(banks + "/a.img", BankBytes({{"STRINGS"}}));
    ProcessSetup setup;
    // A umask of 0 ensures the modes checked below come from the program and not from the
    // inherited umask.
    setup.umask = 0;
    // With no --catalogue, the file is placed under XDG_DATA_HOME, which points inside the
    // temporary directory here.
    setup.environment = {"XDG_DATA_HOME=" + data};
    const ProcessResult add = RunCatalogue({"add", banks}, setup);
    ASSERT_TRUE(add.ExitedWith(0)) << add.err;
    const std::string file = data + "/nametables/catalogue.sqlite";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat((data + "/nametables").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(data.c_str(), &info), 0);
    // Even the data directory, which the program creates, must be 0700.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // find without --catalogue must open the same default file.
    EXPECT_TRUE(RunCatalogue({"find", "strings"}, setup).ExitedWith(0));
    // Nothing else is left beside it (no temporary file, no journal).
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data + "/nametables"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"catalogue.sqlite"});

    // A link owned by another user in a shared directory is not followed.
    if (::geteuid() != 0) return;  // only root can give a link to another user
    const std::string shared = temp.MakeDir("shared");
    // A world-writable directory with the sticky bit, shared by all users.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string link = shared + "/catalogue.sqlite";
    // The link points at a file that does not exist.
    ASSERT_EQ(::symlink((temp / "elsewhere.sqlite").c_str(), link.c_str()), 0);
    // lchown changes the owner of the link itself, setting it to another user's ids.
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    const ProcessResult refused = RunCatalogue({"--catalogue=" + link, "add", banks});
    EXPECT_TRUE(refused.ExitedWith(2));
    EXPECT_EQ(refused.err, "nametables-catalogue: '" + link + "': is a link owned by another user\n");
    // The link was not followed, so its target was never created.
    EXPECT_FALSE(std::filesystem::exists(temp / "elsewhere.sqlite"));
}

}  // namespace
}  // namespace nametables::testing

namespace nametables::testing {
namespace {

// A file unchanged since it was recorded is not opened again: run as a user who cannot read
// it, add passes it by; once it changes, the same add tries it, reports it as the lister
// would (exit 1) and keeps what was recorded.
TEST(CatalogueProcess, UnchangedFilesAreNotReadAgain) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    TempDir temp;
    // Both temp and banks get 0755 so the other user can reach the files; only locked.img stays
    // unreadable.
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
    const std::string banks = temp.MakeDir("banks");
    ASSERT_EQ(::chmod(banks.c_str(), 0755), 0);
    const std::string locked = banks + "/locked.img";
    WriteFile(locked, BankBytes({{"SECRET"}}));
    WriteFile(banks + "/open.img", BankBytes({{"OPEN"}}));
    // Mode 0 blocks the other user from reading, while the add below, run as root, still records
    // SECRET.
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    const std::string place = temp.MakeDir("place");
    const std::string catalogue = place + "/catalogue.sqlite";
    ASSERT_TRUE(RunCatalogue({"--catalogue=" + catalogue, "add", banks}).ExitedWith(0));
    // The place and the catalogue are given to the other user so it can write them.
    ASSERT_EQ(::chown(place.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(catalogue.c_str(), 65534, 65534), 0);

    ProcessSetup asNobody;
    // HOME and TMPDIR point at a directory the other user can write.
    asNobody.environment = {"HOME=" + place, "TMPDIR=" + place};
    // setpriv switches to the other user and group and drops supplementary groups before running
    // the program.
    const std::vector<std::string> nobody = {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                             NAMETABLES_CATALOGUE_EXE, "--catalogue=" + catalogue};
    const auto runAsNobody = [&](std::vector<std::string> args) {
        std::vector<std::string> all = nobody;
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess("setpriv", all, asNobody);
    };
    // locked.img is unchanged since it was recorded, so an add that opened it would fail with a
    // permission error here.
    const ProcessResult unchanged = runAsNobody({"add", banks});
    EXPECT_TRUE(unchanged.ExitedWith(0)) << unchanged.err;
    EXPECT_EQ(unchanged.err, "");

    // Setting both times to now makes the file differ from its record, so the next add must try to
    // read it.
    const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ASSERT_EQ(::utimensat(AT_FDCWD, locked.c_str(), now, 0), 0);
    const ProcessResult changed = runAsNobody({"add", banks});
    EXPECT_TRUE(changed.ExitedWith(1));
    EXPECT_EQ(changed.err, "nametables-catalogue: '" + locked + "': Permission denied\n");
    const ProcessResult kept = runAsNobody({"find", "secret"});
    EXPECT_TRUE(kept.ExitedWith(0)) << kept.err;
    // The earlier record survives the failed read. Text output gives the name padded to eight
    // characters and omits the volume of a mounted row.
    EXPECT_EQ(kept.out, RealPath(banks) + "/locked.img\tA\t1\tSECRET  \n");
}

// What an add writes to standard error on a terminal, or nothing when there is no
// pseudo-terminal here.
std::optional<std::string> AddOnATerminal(const std::vector<std::string>& args) {
    // Opens a pseudo-terminal pair; if none can be had, the function returns nullopt.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return std::nullopt;
    // The other end becomes the child's stderr, so the program sees a terminal.
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(terminal, 0);
    ProcessSetup onTerminal;
    onTerminal.stderrFd = terminal;
    const ProcessResult add = RunCatalogue(args, onTerminal);
    ::close(terminal);
    EXPECT_TRUE(add.ExitedWith(0));
    std::string shown;
    char buffer[4096];
    // Reading stops when nothing arrives within 100 ms, or when read reports an end or an error.
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) break;
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(master);
    return shown;
}

// On a terminal, add shows how far it has come on standard error and clears the line at the
// end; the line never holds a control byte of a path. It says of how many files where the
// operands tell (files named, none a directory); the first file is always shown.
TEST(CatalogueProcess, ProgressOnATerminalIsClearedAtTheEnd) {
    TempDir temp;
    // The directory name carries an escape sequence; the check below ensures it never reaches the
    // terminal.
    const std::string banks = temp.MakeDir("banks\x1b[2J");
    for (int i = 0; i < 300; ++i) WriteFile(banks + "/b" + std::to_string(i) + ".img", BankBytes({{"X"}}));
    const std::string one = banks + "/b1.img";
    const std::string two = banks + "/b2.img";
    const std::string list = temp / "list";
    // A NUL-separated list of two paths, for --files0-from.
    WriteFile(list, one + std::string(1, '\0') + two + std::string(1, '\0'));
    const std::string catalogue = "--catalogue=" + (temp / "catalogue.sqlite");
    // The cases run in order on one catalogue. The first records everything; the later ones meet
    // files that are already recorded, hence "1 unchanged" on their first line. Only file operands
    // give a total.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string first;  // how the first line starts
    } cases[] = {
        {"a directory", {catalogue, "add", banks}, "\r1 read, 0 unchanged: "},
        {"files", {catalogue, "add", one, two, banks + "/b3.img"}, "\r1 of 3 files, 0 read, 1 unchanged: "},
        {"a list of files", {catalogue, "add", "--files0-from=" + list}, "\r1 of 2 files, 0 read, 1 unchanged: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> shown = AddOnATerminal(c.args);
        // Skipping from inside the loop ends the whole test.
        if (!shown) GTEST_SKIP() << "no pseudo-terminal here";
        EXPECT_TRUE(shown->starts_with(c.first)) << *shown;
        // The output must end with a carriage return followed by the sequence that clears to the
        // end of the line.
        EXPECT_TRUE(shown->ends_with("\r\x1b[K")) << *shown;
        // Progress rewrites a single line with carriage returns, so no newline may appear.
        EXPECT_EQ(shown->find('\n'), std::string::npos);
        EXPECT_EQ(shown->find("\x1b[2J"), std::string::npos);
    }
}

}  // namespace
}  // namespace nametables::testing

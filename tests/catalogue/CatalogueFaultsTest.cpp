/*
 * Runs the catalogue program as child processes under faults: killed partway through an add, two
 * adds and several finds at once, files that are not readable catalogues, and a read-only mount.
 * MakeTree writes generated data files and returns the fixture's independent scans of them.
 * ExpectWholeFiles runs find "*" in CSV, groups the rows by path and compares each file with the
 * rows ExpectedRows derives from its scan. Each test works in its own TempDir, so catalogues and
 * trees from different tests never meet.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CatalogueFixture.h"

namespace nametables::testing {
namespace {

// A tree of `count` files in ten folders, each with one or two tables of names of its own
// (so that a file recorded by halves would show), and the scans of its files.
std::map<std::string, FileContents> MakeTree(const std::string& root, int count) {
    // Files are spread over ten folders by i % 10; for example, file 13 lands in f3.
    for (int i = 0; i < count; ++i) {
        const std::string folder = root + "/f" + std::to_string(i % 10);
        std::filesystem::create_directories(folder);
        // The first table holds 32 names tied to i. Even-numbered files also get a second table,
        // so a file whose second table's rows were missing would not match its scan.
        std::vector<std::vector<std::string>> tables = {{}};
        for (int j = 0; j < 32; ++j) tables[0].push_back("n" + std::to_string(i) + "-" + std::to_string(j));
        if (i % 2 == 0) tables.push_back({"second", std::to_string(i)});
        // The temporary ofstream is closed at the end of this statement, so every file is complete
        // before ScanTree reads it.
        std::ofstream(folder + "/b" + std::to_string(i) + ".img", std::ios::binary) << BankBytes(tables);
    }
    // Scanning happens after all writes; the keys are the resolved absolute paths ScanTree gives.
    return ScanTree(root);
}

// Every name of the catalogue, through find "*", by file.
std::map<std::string, std::vector<FoundRow>> EveryName(const std::string& catalogue, int& status) {
    // With "*", ReferenceMatch strips the trailing blanks and fnmatch matches even the empty rest,
    // so all 32 slots of each table are expected, blank ones included.
    const ProcessResult result =
        RunCatalogue({"--catalogue=" + catalogue, "--format=csv", "find", "*"});
    // A process ended by a signal gets -1, which counts as a failure below.
    status = WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
    std::map<std::string, std::vector<FoundRow>> byFile;
    // On failure, a nonfatal failure is recorded and an empty map is returned; callers go on and
    // then report each file they expected as missing.
    if (status != 0) {
        ADD_FAILURE() << "find: " << result.err;
        return byFile;
    }
    for (FoundRow& row : ParseFoundCsv(result.out)) {
        // ExpectedRows leaves the volume empty, so it is cleared here to allow a direct
        // comparison.
        row.volume.clear();
        // Rows arrive in find's order, so grouping by path keeps each file's rows in the order
        // ExpectedRows sorts them.
        byFile[row.path].push_back(row);
    }
    return byFile;
}

// The catalogue holds every file of `always` whole, and of `maybe` each file either whole
// or not at all; nothing else.
void ExpectWholeFiles(const std::string& catalogue, const std::map<std::string, FileContents>& always,
                      const std::map<std::string, FileContents>& maybe) {
    int status = 0;
    const auto byFile = EveryName(catalogue, status);
    for (const auto& [path, contents] : always) {
        // ExpectedRows over a single file gives exactly that file's rows, sorted by system and
        // then slot.
        const auto rows = ExpectedRows({{path, contents}}, {"*"});
        const auto found = byFile.find(path);
        // ASSERT in a void helper returns only from this helper; the calling test goes on.
        ASSERT_NE(found, byFile.end()) << path;
        EXPECT_EQ(found->second, rows) << path;
    }
    // Every path the catalogue holds must belong to either `always` or `maybe`. A `maybe` file
    // must match its scan in full, so a partial set of its rows fails as half a file.
    for (const auto& [path, rows] : byFile) {
        if (always.contains(path)) continue;
        const auto scan = maybe.find(path);
        ASSERT_NE(scan, maybe.end()) << "unknown file " << path;
        EXPECT_EQ(rows, ExpectedRows({*scan}, {"*"})) << "half a file: " << path;
    }
}

std::string FileBytes(const std::string& path) { return ReadFileBytes(path); }

// Killed at any moment, an add leaves the catalogue it had plus whole files; the next add
// completes it.
TEST(CatalogueFaults, AddKilledAtAnyMomentLeavesWholeFiles) {
    TempDir temp;
    const std::string base = temp.MakeDir("base");
    const std::string big = temp.MakeDir("big");
    const auto baseScans = MakeTree(base, 20);
    // 1500 files make the add last long enough for most of the delays below to land while it is
    // still writing.
    const auto bigScans = MakeTree(big, 1500);
    const std::string seed = temp / "seed.sqlite";
    ASSERT_TRUE(RunCatalogue({"--catalogue=" + seed, "add", "-r", base}).ExitedWith(0));

    // Each delay starts from a fresh copy of the seed, so no run depends on what an earlier kill
    // left behind.
    for (const int delay : {0, 3, 10, 30, 60, 120, 250, 500, 1000}) {
        SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
        const std::string catalogue = temp / ("killed" + std::to_string(delay) + ".sqlite");
        std::filesystem::copy_file(seed, catalogue);
        const StartedProcess add =
            StartProcess(NAMETABLES_CATALOGUE_EXE, {"--catalogue=" + catalogue, "add", "-r", big});
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(add.pid, SIGKILL);
        WaitProcess(add);
        // The seeded files must all still be whole, and each big-tree file must be either whole or
        // absent.
        ExpectWholeFiles(catalogue, baseScans, bigScans);

        // A second, uninterrupted add must complete whatever the kill left unfinished.
        const ProcessResult rest = RunCatalogue({"--catalogue=" + catalogue, "add", "-r", big});
        ASSERT_TRUE(rest.ExitedWith(0)) << rest.err;
        std::map<std::string, FileContents> all = baseScans;
        all.insert(bigScans.begin(), bigScans.end());
        // An empty `maybe` means that nothing beyond the two trees may be recorded.
        ExpectWholeFiles(catalogue, all, {});
    }
}

// Two adds at once both finish, neither fails on the lock, nothing is lost; a find during an
// add sees whole files.
TEST(CatalogueFaults, AddsAndFindsAtOnceWaitForEachOther) {
    TempDir temp;
    const std::string one = temp.MakeDir("one");
    const std::string two = temp.MakeDir("two");
    const auto oneScans = MakeTree(one, 800);
    const auto twoScans = MakeTree(two, 800);
    const std::string catalogue = temp / "catalogue.sqlite";
    // Seeding from one folder means both adds below start on a catalogue that already exists. The
    // f0 files are recorded again by the first add.
    ASSERT_TRUE(RunCatalogue({"--catalogue=" + catalogue, "add", "-r", one + "/f0"}).ExitedWith(0));

    const StartedProcess first =
        StartProcess(NAMETABLES_CATALOGUE_EXE, {"--catalogue=" + catalogue, "add", "-r", one});
    const StartedProcess second =
        StartProcess(NAMETABLES_CATALOGUE_EXE, {"--catalogue=" + catalogue, "add", "-r", two});
    std::map<std::string, FileContents> both = oneScans;
    both.insert(twoScans.begin(), twoScans.end());
    // Finds while the adds run (however many fit in: the adds are not slowed down for them).
    const auto running = [](pid_t pid) {
        // waitid with WNOWAIT looks at the child without reaping it, so WaitProcess can still
        // collect its status. With WNOHANG, si_pid stays 0 while the child has not exited.
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    };
    // At most 20 finds run, stopping once both adds have exited. Each find may see any whole files
    // from either tree, but never part of one.
    for (int finds = 0; finds < 20 && (running(first.pid) || running(second.pid)); ++finds)
        ExpectWholeFiles(catalogue, {}, both);
    const ProcessResult firstResult = WaitProcess(first);
    const ProcessResult secondResult = WaitProcess(second);
    EXPECT_TRUE(firstResult.ExitedWith(0)) << firstResult.err;
    EXPECT_TRUE(secondResult.ExitedWith(0)) << secondResult.err;
    // Both adds must leave stderr empty, so neither may report a lock error or any other warning.
    EXPECT_EQ(firstResult.err + secondResult.err, "");
    // At the end, all 1600 files must be recorded whole.
    ExpectWholeFiles(catalogue, both, {});
}

// A file that is no catalogue this program reads is reported, exit 2, and left as it was,
// whatever the command; nothing is created beside it.
TEST(CatalogueFaults, FileThatIsNoCatalogueIsRefusedAndLeftAlone) {
    TempDir temp;
    const std::string banks = temp.MakeDir("banks");
    std::ofstream(banks + "/a.img", std::ios::binary) << BankBytes({{"STRINGS"}});
    const std::string good = temp / "good.sqlite";
    // A valid catalogue holding a single file is the base for every damaged case.
    ASSERT_TRUE(RunCatalogue({"--catalogue=" + good, "add", banks}).ExitedWith(0));
    const std::string goodBytes = FileBytes(good);
    // The catalogue must be larger than one 4096-byte page, so that the cut at 4096 leaves it
    // short.
    ASSERT_GT(goodBytes.size(), 4096u);

    // Returns a copy of the good bytes with the byte at `at` replaced.
    const auto withByte = [&](std::size_t at, char value) {
        std::string bytes = goodBytes;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    // Offsets 60 and 68 are the user version and application id in the SQLite header. Setting byte
    // 63, the low byte of the big-endian version, makes it 3, as the expected message says. Sixty
    // bytes is shorter than the header itself.
    const std::vector<Case> cases = {
        {"text", "path,system,slot,name\r\n", "not a catalogue: not an SQLite database"},
        {"empty", "", "not a catalogue: the file is empty"},
        {"header only", goodBytes.substr(0, 60), "damaged: cut short at 60 bytes"},
        {"cut at a page", goodBytes.substr(0, 4096),
         "damaged: cut short at 4096 of its " + std::to_string(goodBytes.size()) + " bytes"},
        {"cut inside a page", goodBytes.substr(0, goodBytes.size() - 1000),
         "damaged: cut short at " + std::to_string(goodBytes.size() - 1000) + " of its " +
             std::to_string(goodBytes.size()) + " bytes"},
        // The user version, four bytes at 60, big endian.
        {"newer", withByte(63, 3),
         "made by a newer version of nametables-catalogue (catalogue version 3, this one "
         "reads version 2)"},
        // The application id, four bytes at 68.
        {"another program's", withByte(68, 0x7F), "not a catalogue: a database of another program"},
    };
    // Read commands, forget and add must all refuse every bad file in the same way.
    const std::vector<std::vector<std::string>> commands = {
        {"find", "strings"}, {"list"}, {"duplicates"}, {"forget", banks}, {"add", banks}};
    for (const Case& c : cases) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(c.name) + ": " + command[0]);
            // A fresh directory for each run keeps the listing check below limited to this run's
            // files.
            TempDir place;
            const std::string file = place / "catalogue.sqlite";
            std::ofstream(file, std::ios::binary) << c.bytes;
            std::vector<std::string> args = {"--catalogue=" + file};
            args.insert(args.end(), command.begin(), command.end());
            const ProcessResult result = RunCatalogue(args);
            EXPECT_TRUE(result.ExitedWith(2)) << result.status;
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "nametables-catalogue: '" + file + "': " + c.reason + "\n");
            // The file must be byte-for-byte unchanged, even after add and forget.
            EXPECT_EQ(FileBytes(file), c.bytes);
            std::vector<std::string> names;
            // Only the catalogue may remain: no journal, temporary or backup file beside it.
            for (const auto& entry : std::filesystem::directory_iterator(place.Path()))
                names.push_back(entry.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"catalogue.sqlite"});
        }
    }
}

// On a read-only place a catalogue is still searched, and an add is refused without a change.
TEST(CatalogueFaults, CatalogueOnReadOnlyPlaceIsSearched) {
    // The bind remount below needs root inside a private mount namespace.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a private mount namespace";
    TempDir temp;
    const std::string banks = temp.MakeDir("banks");
    std::ofstream(banks + "/a.img", std::ios::binary) << BankBytes({{"STRINGS"}});
    const std::string place = temp.MakeDir("place");
    const std::string file = place + "/catalogue.sqlite";
    ASSERT_TRUE(RunCatalogue({"--catalogue=" + file, "add", banks}).ExitedWith(0));
    const std::string before = FileBytes(file);

    const std::string program = NAMETABLES_CATALOGUE_EXE;
    // The script bind-mounts the place onto itself and remounts it read-only, inside the namespace
    // only. The find must succeed and the add must fail (negated by "!"), so sh exits 0 only if
    // both hold. $1 is the place, $2 the program and $3 the banks.
    const std::string script = "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && "
                               "\"$2\" --catalogue=\"$1/catalogue.sqlite\" find str && "
                               "! \"$2\" --catalogue=\"$1/catalogue.sqlite\" add \"$3\"";
    // A trivial unshare first lets the test skip where mount namespaces are refused, instead of
    // failing.
    const ProcessResult probe = RunProcess("unshare", {"-m", "true"});
    if (!probe.ExitedWith(0)) GTEST_SKIP() << "mount namespaces are refused here: " << probe.err;
    const ProcessResult result =
        RunProcess("unshare", {"-m", "sh", "-c", script, "sh", place, program, banks});
    EXPECT_TRUE(result.ExitedWith(0)) << result.out << result.err;
    EXPECT_NE(result.out.find("STRINGS"), std::string::npos) << result.out;
    // The read-only mount existed only inside the namespace; the file checked here must be
    // unchanged.
    EXPECT_EQ(FileBytes(file), before);
}

}  // namespace
}  // namespace nametables::testing

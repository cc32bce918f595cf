// What the lister reads besides the files its operands name: standard input ("-"), the
// list of names (--files0-from), and what it does when its memory runs out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "ListerFixture.h"

namespace nametables::testing {
namespace {

const std::string LimitedLister = NAMETABLES_LIST_LIMITED_EXE;

// A descriptor reading `bytes` from their start (a file in memory).
int InputOf(const std::string& bytes) {
    const int fd = CaptureFile("input");
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::lseek(fd, 0, SEEK_SET) != 0) {
        throw std::runtime_error("cannot write the input");
    }
    return fd;
}

// A record of the fixture's with another caption line.
std::string Captioned(const std::string& record, const std::string& caption) {
    return caption + record.substr(record.find("\r\n"));
}

// A file of the fixture's data directory as bytes.
std::string BytesOf(const ListerFixture& fixture, const char* name) {
    return ReadFileBytes(fixture.DataFile(name));
}

TEST(ListerStandardInput, DashIsTheDataOfStandardInput) {
    const ListerFixture fixture;
    const TempDir work;
    // A file named "-" holds beta's tables; standard input holds gamma's.
    work.Write("-", BytesOf(fixture, "beta.img"));
    const std::string dashList = work.Write("names", std::string("-\0", 2));
    const std::string gamma = BytesOf(fixture, "gamma.dat");
    // A table whose marker ends past the 20 003 bytes a scan reads.
    const std::string pastWindow = ByteBuilder().Filler(19900).FullTable("LATE").String();
    const std::string dashGamma = Captioned(ListerFixture::GammaRecord(), "Content of  -");
    const std::string dashBeta = ListerFixture::BetaRecord("Content of  -");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string out;
    };
    const Case cases[] = {
        {"DashAlone", {"-"}, gamma, dashGamma},
        {"DashAmongFiles",
         {fixture.DataFile("notes.txt"), "-", fixture.DataFile("Alpha.img")},
         gamma,
         ListerFixture::NotesRecord() + dashGamma + ListerFixture::AlphaRecord()},
        {"EmptyInput", {"-"}, "", CrLf({"Content of  -", "", ""})},
        {"OnlyTheScanWindowCounts", {"-"}, pastWindow, CrLf({"Content of  -", "", ""})},
        {"FileNamedDashIsDotSlashDash", {"./-"}, gamma, dashBeta},
        {"DashInAListIsTheFileNamedDash", {"--files0-from", dashList}, gamma, dashBeta},
        {"DashInCsv",
         {"--format=csv", "-"},
         BytesOf(fixture, "Alpha.img"),
         "path,system,slot,name\r\n-,,,\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessSetup setup;
        setup.workingDirectory = work.Path();
        setup.stdinFd = InputOf(c.input);
        const ProcessResult result = RunLister(c.args, setup);
        ::close(setup.stdinFd);
        EXPECT_TRUE(result.ExitedWith(0)) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out);
    }
}

// "unzip -p disks.zip DISK7.IMG | nametables-list -": the program writing into the pipe
// gets to write everything, though only the first 20 003 bytes are scanned.
TEST(ListerStandardInput, PipeIsReadToItsEnd) {
    const ListerFixture fixture;
    std::string data = BytesOf(fixture, "beta.img");
    data.resize(4 * 1024 * 1024, '\x55');
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);  // the child holds no write end
    ProcessSetup setup;
    setup.stdinFd = pipeFds[0];
    const StartedProcess lister = StartProcess(ListerExe, {"-"}, setup);
    ::close(pipeFds[0]);

    // A reader that left early would make the writes fail (EPIPE) instead of ending them.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    std::size_t written = 0;
    int failure = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(pipeFds[1], data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = errno;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(pipeFds[1]);
    ::sigaction(SIGPIPE, &previous, nullptr);

    const ProcessResult result = WaitProcess(lister);
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(written, data.size());
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_EQ(result.out, ListerFixture::BetaRecord("Content of  -"));
}

// The listing never replaces one of its inputs: the list of names, or the file standard
// input reads. Nothing is written; the input keeps its bytes.
TEST(ListerInputsAndOutput, OutputOntoAnInputIsRefused) {
    const ListerFixture fixture;
    const TempDir work;
    const std::string names = fixture.DataFile("beta.img") + std::string(1, '\0');
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "L": the list file, which is also the output
        bool listOnStandardInput;
        std::string refused;
    };
    const Case cases[] = {
        {"ListFileIsOutput", {"--files0-from=L", "-o", "L"}, false, "L"},
        {"ListOnStandardInputIsOutput", {"--files0-from=-", "-o", "L"}, true, "-"},
        {"DataOnStandardInputIsOutput", {"-", "-o", "L"}, true, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string list = work.Write("L", names);
        ProcessSetup setup;
        setup.workingDirectory = work.Path();
        setup.stdinFd = c.listOnStandardInput ? ::open(list.c_str(), O_RDONLY) : -1;
        const ProcessResult result = RunLister(c.args, setup);
        if (setup.stdinFd >= 0) ::close(setup.stdinFd);
        EXPECT_TRUE(result.ExitedWith(1)) << result.status;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err,
                  "nametables-list: '" + c.refused + "': input file is output file\n");
        EXPECT_EQ(ReadFileBytes(list), names);
        EXPECT_EQ(DirectoryEntries(work.Path()), std::vector<std::string>{"L"});
    }
}

// The names of a list give records in their order, each problem reported in its turn;
// "-" in a list is the file named "-".
TEST(ListerNameList, NamesGiveRecordsInTheirOrder) {
    const ListerFixture fixture;
    const TempDir work;
    work.Write("-", BytesOf(fixture, "beta.img"));
    const std::string tooLong(4096, 'x');
    struct Case {
        const char* name;
        std::string list;
        std::string out;
        std::string err;
    };
    const std::string gamma = fixture.DataFile("gamma.dat");
    const std::string notes = fixture.DataFile("notes.txt");
    const Case cases[] = {
        {"FilesInTheirOrder", gamma + '\0' + notes + '\0' + fixture.DataFile("Alpha.img"),
         ListerFixture::GammaRecord() + ListerFixture::NotesRecord() +
             ListerFixture::AlphaRecord(),
         ""},
        {"DashIsTheFileNamedDash", std::string("-\0", 2) + notes,
         ListerFixture::BetaRecord("Content of  -") + ListerFixture::NotesRecord(), ""},
        {"ProblemsInTheirTurn",
         notes + std::string("\0\0", 2) + "missing" + '\0' + tooLong + '\0' + gamma,
         ListerFixture::NotesRecord() + ListerFixture::GammaRecord(),
         "nametables-list: 'L': name 2 is empty\n"
         "nametables-list: 'missing': No such file or directory\n"
         "nametables-list: 'L': name 4 is longer than 4095 bytes\n"},
        {"DirectoryInTheList", fixture.Data(), ListerFixture::DataListing(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        work.Write("L", c.list);
        ProcessSetup setup;
        setup.workingDirectory = work.Path();
        const ProcessResult result = RunLister({"--files0-from=L"}, setup);
        EXPECT_TRUE(result.ExitedWith(c.err.empty() ? 0 : 1)) << result.status;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// A name is listed as soon as it arrives: the record of the first name is out before the
// second is written.
TEST(ListerNameList, NamesAreListedAsTheyArrive) {
    const ListerFixture fixture;
    int names[2];
    int records[2];
    ASSERT_EQ(::pipe2(names, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(records, O_CLOEXEC), 0);
    ProcessSetup setup;
    setup.stdinFd = names[0];
    setup.stdoutFd = records[1];
    const StartedProcess lister = StartProcess(ListerExe, {"--files0-from=-"}, setup);
    ::close(names[0]);
    ::close(records[1]);

    const std::string first = fixture.DataFile("beta.img") + '\0';
    ASSERT_EQ(::write(names[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    const std::string expected = ListerFixture::BetaRecord();
    std::string got;
    while (got.size() < expected.size()) {
        // Waits as long as the lister may take under the sanitizers, not for ever.
        pollfd ready{records[0], POLLIN, 0};
        if (::poll(&ready, 1, 60000) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(records[0], buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, expected);

    const std::string second = fixture.DataFile("gamma.dat");
    ASSERT_EQ(::write(names[1], second.data(), second.size()),
              static_cast<ssize_t>(second.size()));
    ::close(names[1]);
    char buffer[65536];
    for (ssize_t n; (n = ::read(records[0], buffer, sizeof buffer)) > 0;) {
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(records[0]);
    const ProcessResult result = WaitProcess(lister);
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_EQ(got, expected + ListerFixture::GammaRecord());
}

// A list of any length is listed within the same memory: far more bytes of names than the
// bound could hold at once, of files that are missing (each reported), or empty names.
TEST(ListerNameList, LongListStaysWithinABound) {
    const TempDir work;
    constexpr std::size_t Bound = 4 * 1024 * 1024;
    std::string missing;
    const std::string longName = "missing/" + std::string(1000, 'n') + "-";
    for (std::size_t i = 0; i < 10000; ++i) missing += longName + std::to_string(i) + '\0';
    ASSERT_GT(missing.size(), 2 * Bound);
    struct Case {
        std::string list;
        std::size_t names;
    };
    for (const Case& c : {Case{missing, 10000}, Case{std::string(100000, '\0'), 100000}}) {
        SCOPED_TRACE(c.names);
        work.Write("L", c.list);
        ProcessSetup setup;
        setup.workingDirectory = work.Path();
        setup.environment = {"NAMETABLES_TEST_NEW_LIMIT=" + std::to_string(Bound)};
        const ProcessResult result = RunProcess(LimitedLister, {"--files0-from=L"}, setup);
        EXPECT_TRUE(result.ExitedWith(1)) << result.status;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'),
                  static_cast<std::ptrdiff_t>(c.names));
        EXPECT_EQ(result.err.find("memory exhausted"), std::string::npos);
    }
}

// A name of the list that is the -o file ends the run when its turn comes, as -o onto an
// operand does: the target keeps its bytes, no temporary file is left.
TEST(ListerNameList, NameThatIsTheOutputEndsTheRun) {
    const ListerFixture fixture;
    const TempDir work;
    const std::string target = work.Write("out.txt", "keep me");
    work.Write("L", fixture.DataFile("beta.img") + '\0' + target + '\0' +
                        fixture.DataFile("gamma.dat"));
    ProcessSetup setup;
    setup.workingDirectory = work.Path();
    const ProcessResult result = RunLister({"--files0-from=L", "-o", target}, setup);
    EXPECT_TRUE(result.ExitedWith(1)) << result.status;
    EXPECT_EQ(result.err, "nametables-list: '" + target + "': input file is output file\n");
    EXPECT_EQ(ReadFileBytes(target), "keep me");
    EXPECT_EQ(DirectoryEntries(work.Path()), (std::vector<std::string>{"L", "out.txt"}));
}

// Memory that runs out ends the run with one line and status 1, whatever the lister was
// doing, and leaves an -o target as it was. The allocator fails at half of what a run
// needs, measured first.
TEST(ListerMemory, ExhaustedMemoryIsAMessage) {
    const ListerFixture fixture;
    const TempDir work;
    work.MakeDir("data");
    for (int i = 0; i < 300; ++i) {
        work.Write("data/bank-with-a-rather-long-name-" + std::to_string(i) + ".img",
                   BytesOf(fixture, "gamma.dat"));
    }
    const std::string target = work.Write("out.txt", "keep me");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-r", work / "data"},
          std::vector<std::string>{"--format=jsonl", "-o", target, work / "data"}}) {
        SCOPED_TRACE(args.front());
        ProcessSetup measure;
        measure.environment = {"NAMETABLES_TEST_NEW_PEAK=" + (work / "peak")};
        const ProcessResult full = RunProcess(LimitedLister, args, measure);
        ASSERT_TRUE(full.ExitedWith(0)) << full.err;
        work.Write("out.txt", "keep me");
        const std::size_t peak = std::stoull(ReadFileBytes(work / "peak"));

        ProcessSetup limited;
        limited.environment = {"NAMETABLES_TEST_NEW_LIMIT=" + std::to_string(peak / 2)};
        const ProcessResult result = RunProcess(LimitedLister, args, limited);
        EXPECT_TRUE(result.ExitedWith(1)) << result.status;
        EXPECT_EQ(result.err, "nametables-list: memory exhausted\n");
        EXPECT_EQ(ReadFileBytes(target), "keep me");
        EXPECT_EQ(DirectoryEntries(work.Path()),
                  (std::vector<std::string>{"data", "out.txt", "peak"}));
    }
}

}  // namespace
}  // namespace nametables::testing

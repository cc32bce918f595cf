// nametables-list as a process: its command line, signals, pipes and what it links.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <sstream>

#include "ListerFixture.h"
#include "platform/core/Version.h"

namespace nametables::testing {
namespace {

const std::string UsageLines =
    "Usage: nametables-list [OPTION]... [PATH]...\n"
    "  or:  nametables-list [OPTION]... --files0-from=F\n"
    "Try 'nametables-list --help' for more information.\n";

// A wrong command line is refused before anything is opened: the output file is neither
// created nor emptied.
TEST(ListerCommandLine, UsageErrorWritesNothing) {
    const ListerFixture fixture;
    const TempDir out;
    const std::string existing = out.Write("existing.txt", "keep me");
    const std::string fresh = out / "fresh.txt";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x", fixture.Data()}, "unknown option '-x'"},
        {{"-hq"}, "unknown option '-q'"},
        {{"-m"}, "option '-m' needs a value"},
        {{"--mask"}, "option '--mask' needs a value"},
        {{"-o", fresh, "--output"}, "option '--output' needs a value"},
        {{"--mask="}, "the mask must not be empty"},
        {{"-m", "", fixture.Data()}, "the mask must not be empty"},
        {{"-o", ""}, "the output file name must not be empty"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"-o", fresh, fixture.Data(), "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-o", existing, "-z", fixture.Data()}, "unknown option '-z'"},
        {{"--f=csv", fixture.Data()},
         "option '--f' is ambiguous; possibilities: '--format' '--files0-from' '--full-path'"},
        {{"--fu", "--f"},
         "option '--f' is ambiguous; possibilities: '--format' '--files0-from' '--full-path'"},
        {{"--format=xml", fixture.Data()}, "unknown format 'xml' (text, csv or jsonl)"},
        {{"--format=CSV"}, "unknown format 'CSV' (text, csv or jsonl)"},
        {{"--format"}, "option '--format' needs a value"},
        {{"--full-path=yes"}, "option '--full-path' takes no value"},
        {{"-rx"}, "unknown option '-x'"},
        {{"--files0-from="}, "the --files0-from file name must not be empty"},
        {{"--files0-from=-", "-o", existing, fixture.Data()},
         "extra operand '" + fixture.Data() + "': paths cannot be combined with --files0-from"},
        {{"a\x1b]0;x\x07", "--files0-from", "list"},
         "extra operand 'a?]0;x?': paths cannot be combined with --files0-from"},
        {{"--bogus\x1b[2J"}, "unknown option '--bogus?[2J'"},
        {{"-", fixture.Data(), "-"}, "standard input ('-') can be named only once"},
        {{"--files0-from=-", "-"},
         "extra operand '-': paths cannot be combined with --files0-from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult result = RunLister(c.args);
        EXPECT_TRUE(result.ExitedWith(2)) << "status " << result.status;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "nametables-list: " + c.message + "\n" + UsageLines);
        EXPECT_EQ(ReadFileBytes(existing), "keep me");
        EXPECT_EQ(DirectoryEntries(out.Path()), std::vector<std::string>{"existing.txt"});
    }
}

// A message never carries a control a terminal acts on, of either set: C0 and DEL, the
// UTF-8 C1 controls and the bytes 0x80..0x9F that are not part of valid UTF-8 come out as
// "?"; valid UTF-8 stays. A name is quoted so that a shell reads it back.
TEST(ListerCommandLine, MessagesHideControlsAndQuoteAsAShellReads) {
    const TempDir work;
    ProcessSetup setup;
    setup.workingDirectory = work.Path();
    const std::string missing = ": No such file or directory\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"x\xc2\x9b"
          "2J"},
         "nametables-list: 'x?2J'" + missing},
        {{"\x9b"
          "31m.img"},
         "nametables-list: '?31m.img'" + missing},
        {{"\xc2\x85next\xc2\x9d"
          "0;t\xc2\x9c"},
         "nametables-list: '?next?0;t?'" + missing},
        {{"a\x1b]0;t\x07\r.img"}, "nametables-list: 'a?]0;t??.img'" + missing},
        {{"\xc4\x80.img"}, "nametables-list: '\xc4\x80.img'" + missing},
        {{"\xe9t\xe9.img"}, "nametables-list: '\xe9t\xe9.img'" + missing},
        {{"a'b"}, "nametables-list: 'a'\\''b'" + missing},
        {{"--\xc2\x9b"
          "2J"},
         "nametables-list: unknown option '--?2J'\n" + UsageLines},
        {{"-\x9b"}, "nametables-list: unknown option '-?'\n" + UsageLines},
        {{"--format=it's"},
         "nametables-list: unknown format 'it'\\''s' (text, csv or jsonl)\n" + UsageLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ProcessResult result = RunLister(c.args, setup);
        EXPECT_FALSE(result.ExitedWith(0)) << result.status;
        EXPECT_EQ(result.err, c.err);
    }
}

TEST(ListerCommandLine, VersionAndHelp) {
    ProcessResult result = RunLister({"--version"});
    EXPECT_TRUE(result.ExitedWith(0));
    EXPECT_EQ(result.out, "nametables-list " NAMETABLES_VERSION "\nLicense: MIT\n");
    EXPECT_EQ(result.err, "");

    for (const char* help : {"--help", "-h", "--he"}) {
        SCOPED_TRACE(help);
        result = RunLister({help, "/no/such/path"});
        EXPECT_TRUE(result.ExitedWith(0));
        EXPECT_TRUE(result.out.starts_with("Usage: nametables-list [OPTION]... [PATH]...\n"))
            << result.out;
        for (const char* option :
             {"--mask=MASK", "--output=FILE", "--help", "--version", "--recursive",
              "--format=FORMAT", "--full-path", "--files0-from=F", "--show-control-chars",
              "--archives"}) {
            EXPECT_NE(result.out.find(option), std::string::npos) << option;
        }
        EXPECT_EQ(result.err, "");
    }
}

// "nametables-list | head -1": the reader has gone, and the lister ends without a word,
// whether SIGPIPE ends it (its default action) or the parent had it ignored.
TEST(ListerProcess, BrokenPipeEndsQuietly) {
    const ListerFixture fixture;
    for (const bool ignoreSigpipe : {false, true}) {
        SCOPED_TRACE(ignoreSigpipe ? "SIGPIPE ignored" : "SIGPIPE default");
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        ::close(pipeFds[0]);  // no reader at all
        ProcessSetup setup;
        setup.stdoutFd = pipeFds[1];
        setup.ignoreSigpipe = ignoreSigpipe;
        const ProcessResult result = RunLister({fixture.Data()}, setup);
        ::close(pipeFds[1]);
        if (ignoreSigpipe) {
            EXPECT_TRUE(result.ExitedWith(1)) << "status " << result.status;
        } else {
            EXPECT_TRUE(result.KilledBy(SIGPIPE)) << "status " << result.status;
        }
        EXPECT_EQ(result.err, "");
    }
}

std::vector<std::string> TempFilesIn(const std::string& directory) {
    std::vector<std::string> temps;
    for (const std::string& name : DirectoryEntries(directory)) {
        if (name.starts_with(".nametables-list-")) temps.push_back(name);
    }
    return temps;
}

// Signals whose default action ends the process and that a program can catch.
constexpr int EndingSignals[] = {SIGHUP,    SIGINT,  SIGPIPE, SIGQUIT, SIGTERM, SIGALRM, SIGPROF,
                                 SIGVTALRM, SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGPOLL};

// Some of them dump core by default; the test wants the signal, not the core file.
class NoCoreDumps {
public:
    NoCoreDumps() {
        ::getrlimit(RLIMIT_CORE, &saved_);
        const struct rlimit none { 0, saved_.rlim_max };
        ::setrlimit(RLIMIT_CORE, &none);
    }
    ~NoCoreDumps() { ::setrlimit(RLIMIT_CORE, &saved_); }
    NoCoreDumps(const NoCoreDumps&) = delete;
    NoCoreDumps& operator=(const NoCoreDumps&) = delete;

private:
    struct rlimit saved_ {};
};

// A lister writing `target` that is held in a write to a full standard error (a pipe
// nobody reads yet, fed with long error lines for files that cannot be scanned) while its
// temporary file exists: the test waits for the file to appear, not for a moment.
struct HeldLister {
    StartedProcess child;
    int errorsToRead = -1;  // the pipe's read end
};

HeldLister StartHeldLister(const TempDir& out, const std::string& target, ProcessSetup setup) {
    // A path of /dev/null some 4000 bytes long: each report of it fills a page of the pipe.
    std::string longNull = "/dev/";
    while (longNull.size() < 4000) longNull += "./";
    longNull += "null";

    int errPipe[2];
    EXPECT_EQ(::pipe2(errPipe, O_CLOEXEC), 0);
    ::fcntl(errPipe[1], F_SETPIPE_SZ, 4096);
    std::vector<std::string> args = {"-o", target};
    for (int i = 0; i < 8; ++i) args.push_back(longNull);
    setup.stderrFd = errPipe[1];
    HeldLister held{StartProcess(ListerExe, args, setup), errPipe[0]};
    ::close(errPipe[1]);

    // The child cannot finish while standard error is full, so it is still running once the
    // temporary file is there. A child that ends first fails the test instead of hanging it.
    for (int waited = 0; TempFilesIn(out.Path()).empty(); ++waited) {
        int status = 0;
        if (::waitpid(held.child.pid, &status, WNOHANG) != 0 || waited > 60000) {
            ADD_FAILURE() << "ended without a temporary file, status " << status;
            break;
        }
        ::usleep(1000);
    }
    return held;
}

// Reads what the lister still has to say, so that one that survived its signal finishes,
// then waits for it.
ProcessResult DrainAndWait(const HeldLister& held) {
    char buffer[65536];
    while (::read(held.errorsToRead, buffer, sizeof buffer) > 0) {
    }
    ::close(held.errorsToRead);
    return WaitProcess(held.child);
}

// The signal comes while the temporary file exists: the lister ends by it, and the
// temporary file is gone with it.
TEST(ListerProcess, SignalRemovesTheTemporaryFile) {
    const NoCoreDumps noCoreDumps;
    for (const int signal : EndingSignals) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + (existing ? ", over a file" : ""));
            const TempDir out;
            const std::string target = out / "listing.txt";
            if (existing) out.Write("listing.txt", "the previous listing");

            const HeldLister held = StartHeldLister(out, target, {});
            ASSERT_EQ(::kill(held.child.pid, signal), 0);
            const ProcessResult result = DrainAndWait(held);

            EXPECT_TRUE(result.KilledBy(signal)) << "status " << result.status;
            EXPECT_EQ(TempFilesIn(out.Path()), std::vector<std::string>{});
            if (existing) {
                EXPECT_EQ(ReadFileBytes(target), "the previous listing");
            } else {
                EXPECT_FALSE(std::filesystem::exists(target));
            }
        }
    }
}

// A signal ignored when the lister starts (as nohup leaves SIGHUP) stays ignored: the run
// goes on and replaces its file as usual.
TEST(ListerProcess, SignalIgnoredAtStartStaysIgnored) {
    const NoCoreDumps noCoreDumps;
    for (const int signal : EndingSignals) {
        SCOPED_TRACE(strsignal(signal));
        const TempDir out;
        const std::string target = out.Write("listing.txt", "the previous listing");
        ProcessSetup setup;
        setup.ignoredSignals = {signal};

        const HeldLister held = StartHeldLister(out, target, setup);
        ASSERT_EQ(::kill(held.child.pid, signal), 0);
        const ProcessResult result = DrainAndWait(held);

        // Exit 1 for the files that could not be scanned; none gave a record.
        EXPECT_TRUE(result.ExitedWith(1)) << "status " << result.status;
        EXPECT_EQ(TempFilesIn(out.Path()), std::vector<std::string>{});
        EXPECT_EQ(ReadFileBytes(target), "");
    }
}

TEST(ListerProcess, LinksNoQt) {
    const ProcessResult result = RunProcess("readelf", {"-d", ListerExe});
    ASSERT_TRUE(result.ExitedWith(0)) << result.err;
    std::istringstream lines(result.out);
    int needed = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(NEEDED)") == std::string::npos) continue;
        ++needed;
        EXPECT_EQ(line.find("Qt"), std::string::npos) << line;
    }
    EXPECT_GT(needed, 0) << "no NEEDED entries read: " << result.out;
}

}  // namespace
}  // namespace nametables::testing

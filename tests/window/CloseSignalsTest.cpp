// SIGTERM, SIGHUP and SIGINT (the session ending, the terminal gone, Ctrl+C) close the
// window as Ctrl+Q does; a second signal ends the program at once. Through the program
// itself, started on the offscreen platform.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include "RunProcess.h"
#include "TempDir.h"

namespace nametables::testing {
namespace {

// A signal set as /proc/PID/status shows it in `field` ("SigCgt", "SigIgn").
std::uint64_t StatusSignals(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1), {}, 16);
    }
    return 0;
}

bool InSet(std::uint64_t set, int signal) { return ((set >> (signal - 1)) & 1) != 0; }

// The window program in a directory of its own, so that it keeps CONFIG.INI there (beside
// the executable), opened on a directory with one data file.
class SignalledWindow : public ::testing::Test {
protected:
    void SetUp() override {
        program = root / "nametables";
        std::error_code linkError;
        std::filesystem::create_hard_link(NAMETABLES_EXE, program, linkError);
        if (linkError) std::filesystem::copy_file(NAMETABLES_EXE, program);
        data = root.MakeDir("data");
        root.Write("data/a.img", std::string(64, '.'));
        config = root / "CONFIG.INI";
        stored = "[Path]\r\nDirectory=" + data + "\r\n";
    }

    // Starts the window and returns once it has installed its signal handlers (all three, or
    // those not ignored at its start); false when it ended or did not get there in time.
    bool Start(const std::vector<int>& ignored = {}) {
        root.Write("CONFIG.INI", stored);
        ProcessSetup setup;
        setup.workingDirectory = root.Path();
        setup.ignoredSignals = ignored;
        setup.environment = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.Path()};
        started = StartProcess(program, {}, setup);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(started.pid, &status, WNOHANG) == started.pid) {
                exitedEarly = status;
                return false;
            }
            const std::uint64_t caught = StatusSignals(started.pid, "SigCgt");
            bool all = true;
            for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
                const bool ignoredHere =
                    std::find(ignored.begin(), ignored.end(), signal) != ignored.end();
                all = all && (ignoredHere || InSet(caught, signal));
            }
            if (all) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Waits for the program to end; one that does not within a minute is killed.
    ProcessResult Finish() {
        bool timedOut = false;
        ProcessResult result = WaitProcessFor(started, std::chrono::seconds(60), timedOut);
        EXPECT_FALSE(timedOut) << "the program did not end";
        return result;
    }

    void TearDown() override {
        if (exitedEarly < 0 && started.pid > 0 && ::kill(started.pid, 0) == 0) {
            ::kill(started.pid, SIGKILL);
            ::waitpid(started.pid, nullptr, 0);
        }
    }

    TempDir root;
    TempDir runtime;  // XDG_RUNTIME_DIR, so that Qt does not complain of its absence
    std::string program;
    std::string data;
    std::string config;
    std::string stored;  // CONFIG.INI at the start
    StartedProcess started;
    int exitedEarly = -1;
};

TEST_F(SignalledWindow, SignalClosesTheWindowAsCtrlQDoes) {
    struct Case {
        std::string name;
        int signal;
        std::vector<int> ignored;  // ignored when the program starts
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, {}},
        {"SIGHUP", SIGHUP, {}},
        {"SIGINT", SIGINT, {}},
        {"SIGTERM, SIGHUP ignored as nohup leaves it", SIGTERM, {SIGHUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start(c.ignored)) << "the window did not start: status " << exitedEarly;
        for (const int signal : c.ignored) {
            EXPECT_FALSE(InSet(StatusSignals(started.pid, "SigCgt"), signal)) << "caught";
            EXPECT_TRUE(InSet(StatusSignals(started.pid, "SigIgn"), signal)) << "not ignored";
        }
        ASSERT_EQ(::kill(started.pid, c.signal), 0);
        const ProcessResult result = Finish();
        EXPECT_TRUE(result.ExitedWith(0)) << "status " << result.status << "\n" << result.err;
        EXPECT_EQ(result.err.find("nametables:"), std::string::npos) << result.err;
        // Saved as a close saves it: the file shown is written only then.
        const std::string saved = ReadFileBytes(config);
        EXPECT_EQ(saved.rfind(stored, 0), 0u) << saved;
        EXPECT_NE(saved.find("\r\nFileName=" + data + "/a.img\r\n"), std::string::npos) << saved;
    }
}

// Nobody is there to answer a box: the failure goes to standard error, and the program ends
// with status 1.
TEST_F(SignalledWindow, FailedSaveOnASignalGoesToStandardError) {
    ASSERT_TRUE(Start()) << "the window did not start: status " << exitedEarly;
    // Read at the start; a directory in its place by the close.
    std::filesystem::remove(config);
    std::filesystem::create_directory(config);
    ASSERT_EQ(::kill(started.pid, SIGTERM), 0);
    const ProcessResult result = Finish();
    EXPECT_TRUE(result.ExitedWith(1)) << "status " << result.status << "\n" << result.err;
    const std::string expected = "nametables: " + config + ": Is a directory\n";
    EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
}

// A second signal does not wait for the close the first one asked for. Both reach the
// program at once: stopped, it is sent two, then continued.
TEST_F(SignalledWindow, SecondSignalEndsTheProgramAtOnce) {
    ASSERT_TRUE(Start()) << "the window did not start: status " << exitedEarly;
    ASSERT_EQ(::kill(started.pid, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(started.pid, &status, WUNTRACED), started.pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_EQ(::kill(started.pid, SIGHUP), 0);
    ASSERT_EQ(::kill(started.pid, SIGTERM), 0);
    ASSERT_EQ(::kill(started.pid, SIGCONT), 0);
    const ProcessResult result = Finish();
    EXPECT_TRUE(result.KilledBy(SIGTERM) || result.KilledBy(SIGHUP))
        << "status " << result.status << "\n" << result.err;
    EXPECT_EQ(ReadFileBytes(config), stored) << "no close ran";
}

}  // namespace
}  // namespace nametables::testing

// How long the window takes to start beyond what a bare Qt window of the same controls takes.
//
// Starts, in alternating order, (a) the program and (b) start_floor, a bare Qt program with
// the window's controls laid out as the window lays them out, empty. Each run starts on
// Qt's offscreen platform in an empty temporary directory, with a fresh HOME and fresh XDG
// directories, and is timed from just before it is spawned until the moment it reports,
// through a pipe, that its first frame was painted (both report it the same way: see
// platform/qt/FirstPaintReport.h); then it is ended with SIGTERM. Prints the medians and,
// last, the ratio a/b.
//
// With --platform=NAME both start on Qt's platform NAME instead, with DISPLAY, WAYLAND_DISPLAY
// and XAUTHORITY kept: `--platform=xcb` under Xvfb shows what a start costs on an X server.
//
// Usage: bench_start [--platform=NAME]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.h"
#include "TempDir.h"
#include "platform/qt/FirstPaintReport.h"

namespace nametables::bench {
namespace {

using testing::TempDir;

constexpr int Runs = 21;     // of each program, after one of each to warm the caches
constexpr int ReportFd = 3;  // where a started program writes its first paint
constexpr int PaintTimeoutMs = 30000;

std::string Platform = "offscreen";  // Qt's platform the programs start on

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The environment of a fresh user with nothing kept: a home and XDG directories of its
// own inside `root`, the platform (offscreen unless told), and the descriptor to report the
// first paint on. The caller's PATH, locale and TMPDIR are kept, and where a display server
// is to be reached, what names it.
std::vector<std::string> FreshEnvironment(const TempDir& root) {
    const std::string home = root.MakeDir("home");
    const std::string runtime = root.MakeDir("runtime");
    if (::chmod(runtime.c_str(), 0700) != 0) Fail("cannot make " + runtime + " private");
    std::vector<std::string> environment{
        "HOME=" + home,
        "XDG_CONFIG_HOME=" + root.MakeDir("home/.config"),
        "XDG_DATA_HOME=" + root.MakeDir("home/.local/share"),
        "XDG_STATE_HOME=" + root.MakeDir("home/.local/state"),
        "XDG_CACHE_HOME=" + root.MakeDir("home/.cache"),
        "XDG_RUNTIME_DIR=" + runtime,
        "QT_QPA_PLATFORM=" + Platform,
        std::string(FirstPaintVariable) + "=" + std::to_string(ReportFd),
    };
    for (const char* kept : {"PATH", "LANG", "LC_ALL", "LC_CTYPE", "TMPDIR", "DISPLAY",
                             "WAYLAND_DISPLAY", "XAUTHORITY"}) {
        if (const char* value = std::getenv(kept)) {
            environment.push_back(std::string(kept) + "=" + value);
        }
    }
    return environment;
}

// Seconds from just before the program `built` is spawned until it reports its first painted
// frame. The program must close normally on SIGTERM, or be ended by it.
double TimeStart(const std::string& built) {
    const TempDir root;
    TemporaryDirectories = {root.Path()};
    const std::string work = root.MakeDir("work");  // stays empty
    // A copy of its own: the window keeps its settings beside the program when it can, and
    // neither reads those of an earlier run nor leaves its own beside the build.
    const std::string program = root.MakeDir("bin") + "/" + FileName(built);
    std::filesystem::copy_file(built, program);
    const std::vector<std::string> environment = FreshEnvironment(root);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) Fail("cannot make a pipe");
    // Standard input, output and error are open, so neither end is the report's descriptor
    // (dup2 onto itself would leave it to close on exec).
    if (pipeFds[1] == ReportFd) Fail("the pipe took the report's descriptor");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], ReportFd);
    ::posix_spawn_file_actions_addchdir_np(&actions, work.c_str());

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        Fail("cannot start " + program);
    }

    // The report is one short line, written at once.
    std::string report;
    pollfd ready{pipeFds[0], POLLIN, 0};
    while (report.find('\n') == std::string::npos && ::poll(&ready, 1, PaintTimeoutMs) > 0) {
        char buffer[64];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);

    char* end = nullptr;
    const double painted = std::strtod(report.c_str(), &end);
    if (report.empty() || *end != '\n') Fail(FileName(built) + " did not report its first paint");
    const bool closed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool ended = WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    if (!closed && !ended) {
        Fail(FileName(built) + " failed (status " + std::to_string(status) + ")");
    }
    // steady_clock is CLOCK_MONOTONIC, the clock of the report.
    return painted - Seconds(start.time_since_epoch());
}

int Run() {
    const std::string program = NAMETABLES_EXE;
    const std::string floorProgram = NAMETABLES_START_FLOOR_EXE;
    TimeStart(program);
    TimeStart(floorProgram);
    std::vector<double> window, floor;
    for (int run = 0; run < Runs; ++run) {
        if (run % 2 == 1) floor.push_back(TimeStart(floorProgram));
        window.push_back(TimeStart(program));
        if (run % 2 == 0) floor.push_back(TimeStart(floorProgram));
    }
    const double a = Median(window);
    const double b = Median(floor);
    std::printf(
        "bench_start: medians of %d starts each on the %s platform, from spawn to the first "
        "painted frame\n",
        Runs, Platform.c_str());
    std::printf("bench_start: (a) the window                        %8.2f ms\n", a * 1e3);
    std::printf("bench_start: (b) floor, bare Qt window, same controls %5.2f ms\n", b * 1e3);
    PrintRatio(a / b, 1.2);
    return 0;
}

}  // namespace
}  // namespace nametables::bench

int main(int argc, char** argv) {
    using namespace nametables::bench;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string_view option = argc == 2 ? argv[1] : "";
    if (argc > 2 || (argc == 2 && (!option.starts_with("--platform=") ||
                                   option.size() == std::string_view("--platform=").size()))) {
        std::fprintf(stderr, "usage: bench_start [--platform=NAME]\n");
        return 2;
    }
    if (argc == 2) Platform = option.substr(std::string_view("--platform=").size());
    return RunBenchmark("bench_start", Run);
}

#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace nametables::testing {

// How a child process is started. Descriptors left at -1 are captured.
struct ProcessSetup {
    std::string workingDirectory;  // empty: the test's own
    int stdinFd = -1;              // -1: standard input from /dev/null
    int stdoutFd = -1;
    int stderrFd = -1;
    std::optional<mode_t> umask;           // the child's umask, when set
    bool ignoreSigpipe = false;            // start with SIGPIPE ignored, as some shells do
    std::vector<int> ignoredSignals;       // start with these ignored, as nohup does SIGHUP
    std::vector<std::string> environment;  // "NAME=value" entries, replacing the test's own
};

struct ProcessResult {
    int status = 0;   // as waitpid(2) gives it
    std::string out;  // what the child wrote to descriptor 1, when captured
    std::string err;  // what the child wrote to descriptor 2, when captured

    bool ExitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool KilledBy(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
};

// A started child and the descriptors that capture its output.
struct StartedProcess {
    pid_t pid = -1;
    int capturedOut = -1;
    int capturedErr = -1;
};

inline int CaptureFile(const char* name) {
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error("memfd_create failed");
    return fd;
}

inline std::string ReadCaptured(int fd) {
    std::string text;
    if (fd < 0) return text;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
    ::close(fd);
    return text;
}

// Starts `program` (searched in PATH when it has no "/") with `args`, standard input from
// /dev/null, the signals that end a process back at their defaults unless set to be ignored.
inline StartedProcess StartProcess(const std::string& program, const std::vector<std::string>& args,
                                   const ProcessSetup& setup = {}) {
    StartedProcess started;
    started.capturedOut = setup.stdoutFd < 0 ? CaptureFile("stdout") : -1;
    started.capturedErr = setup.stderrFd < 0 ? CaptureFile("stderr") : -1;
    const int outFd = setup.stdoutFd < 0 ? started.capturedOut : setup.stdoutFd;
    const int errFd = setup.stderrFd < 0 ? started.capturedErr : setup.stderrFd;

    // Everything the child needs is built before fork: it may only make plain system calls.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environmentCopy;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view inherited(*entry);
        const std::string_view name = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = false;
        for (const std::string& added : setup.environment) replaced |= added.starts_with(name);
        if (!replaced) environmentCopy.emplace_back(inherited);
    }
    environmentCopy.insert(environmentCopy.end(), setup.environment.begin(),
                           setup.environment.end());
    std::vector<char*> envp;
    for (std::string& entry : environmentCopy) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int input = setup.stdinFd >= 0 ? setup.stdinFd : ::open("/dev/null", O_RDONLY);
        if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) {
            ::_exit(126);
        }
        if (!setup.workingDirectory.empty() && ::chdir(setup.workingDirectory.c_str()) != 0) {
            ::_exit(126);
        }
        if (setup.umask) ::umask(*setup.umask);
        for (const int signal : {SIGHUP, SIGINT, SIGPIPE, SIGQUIT, SIGTERM, SIGALRM, SIGPROF,
                                 SIGVTALRM, SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGPOLL}) {
            ::signal(signal, SIG_DFL);
        }
        if (setup.ignoreSigpipe) ::signal(SIGPIPE, SIG_IGN);
        for (const int signal : setup.ignoredSignals) ::signal(signal, SIG_IGN);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    started.pid = pid;
    return started;
}

inline ProcessResult WaitProcess(const StartedProcess& started) {
    ProcessResult result;
    while (::waitpid(started.pid, &result.status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    result.out = ReadCaptured(started.capturedOut);
    result.err = ReadCaptured(started.capturedErr);
    return result;
}

// Waits for the child at most `limit`; a child still running then is killed (SIGKILL) and
// `timedOut` set.
inline ProcessResult WaitProcessFor(const StartedProcess& started, std::chrono::milliseconds limit,
                                    bool& timedOut) {
    const auto end = std::chrono::steady_clock::now() + limit;
    timedOut = false;
    ProcessResult result;
    for (;;) {
        const pid_t done = ::waitpid(started.pid, &result.status, WNOHANG);
        if (done == started.pid) break;
        if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() > end) {
            timedOut = true;
            ::kill(started.pid, SIGKILL);
            while (::waitpid(started.pid, &result.status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        ::usleep(10000);
    }
    result.out = ReadCaptured(started.capturedOut);
    result.err = ReadCaptured(started.capturedErr);
    return result;
}

inline ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                                const ProcessSetup& setup = {}) {
    return WaitProcess(StartProcess(program, args, setup));
}

}  // namespace nametables::testing

#include "cli/TempFileCleanup.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace nametables {

namespace {

constexpr std::array<int, 13> CleanupSignals{
    SIGHUP,    SIGINT,  SIGPIPE, SIGQUIT, SIGTERM, SIGALRM, SIGPROF,
    SIGVTALRM, SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGPOLL,
};

// What the handler may touch: a fixed buffer and a flag, nothing that allocates.
char armedPath[8192];
volatile sig_atomic_t armed = 0;

sigset_t CleanupSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : CleanupSignals) sigaddset(&set, signal);
    return set;
}

extern "C" void RemoveTempFileAndDie(int signal) {
    // Only async-signal-safe calls. SA_RESETHAND has restored the default action, and
    // the signal stays blocked until the handler returns, then ends the process.
    if (armed) ::unlink(armedPath);
    ::raise(signal);
}

void InstallHandlers() {
    struct sigaction action {};
    action.sa_handler = RemoveTempFileAndDie;
    action.sa_mask = CleanupSignalSet();  // one handler at a time
    action.sa_flags = SA_RESETHAND;
    for (const int signal : CleanupSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;  // e.g. SIGHUP under nohup
        }
        ::sigaction(signal, &action, nullptr);
    }
}

class SignalCleanupHook : public TemporaryFileHook {
public:
    sigset_t Signals() const override { return CleanupSignalSet(); }

    void Arm(const std::string& path) noexcept override {
        if (!handlersInstalled_) {
            InstallHandlers();
            handlersInstalled_ = true;
        }
        // A path too long for the buffer cannot have been created (PATH_MAX is 4096).
        const std::size_t length = std::min(path.size(), sizeof armedPath - 1);
        std::memcpy(armedPath, path.data(), length);
        armedPath[length] = '\0';
        armed = 1;
    }

    void Disarm() noexcept override { armed = 0; }

private:
    bool handlersInstalled_ = false;
};

}  // namespace

TemporaryFileHook& SignalCleanup() {
    static SignalCleanupHook hook;
    return hook;
}

}  // namespace nametables

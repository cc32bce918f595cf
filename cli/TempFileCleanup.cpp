#include "cli/TempFileCleanup.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace nametables {

namespace {

constexpr std::array<int, 3> CleanupSignals{SIGINT, SIGTERM, SIGHUP};

// What the handler may touch: a fixed buffer and a flag, nothing that allocates.
char armedPath[8192];
volatile sig_atomic_t armed = 0;
bool handlersInstalled = false;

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
    handlersInstalled = true;
}

}  // namespace

SignalGuard::SignalGuard() {
    const sigset_t set = CleanupSignalSet();
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

SignalGuard::~SignalGuard() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

void ArmTempFileCleanup(const std::string& path) {
    if (!handlersInstalled) InstallHandlers();
    // A path too long for the buffer cannot have been created (PATH_MAX is 4096).
    const std::size_t length = std::min(path.size(), sizeof armedPath - 1);
    std::memcpy(armedPath, path.data(), length);
    armedPath[length] = '\0';
    armed = 1;
}

void DisarmTempFileCleanup() { armed = 0; }

}  // namespace nametables

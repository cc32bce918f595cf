#pragma once

#include <signal.h>

#include <string>

namespace nametables {

// Removes a temporary file when SIGINT, SIGTERM or SIGHUP ends the process, so that an
// interrupted run leaves nothing behind. The handler unlinks the armed path and raises the
// signal again with its default action, so the process still ends by that signal. A signal
// that was ignored when the program started stays ignored.

// Blocks SIGINT, SIGTERM and SIGHUP for its lifetime. Creating and arming, or renaming and
// disarming, under one guard means a signal never finds the file created but not armed, or
// renamed away but still armed.
class SignalGuard {
public:
    SignalGuard();
    ~SignalGuard();  // restores the previous mask; a held signal is then delivered
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

private:
    sigset_t saved_;
};

// From now on the handlers remove `path`. Installs them on first use.
void ArmTempFileCleanup(const std::string& path);

// The file is gone or renamed: the handlers remove nothing.
void DisarmTempFileCleanup();

}  // namespace nametables

#pragma once

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace nametables {

// Turns SIGTERM, SIGHUP and SIGINT (the session ending, the terminal gone, Ctrl+C) into a
// request to close, made from the event loop. The signal handler only writes the signal's
// number to a pipe that the event loop watches, and gives the three signals back their
// default action, so that a second one ends the program at once even when the first close
// waits (on a file that does not answer, say). A signal ignored when the program started (as
// nohup does SIGHUP) stays ignored.
//
// One object at a time; its destructor puts back what it replaced.
class CloseSignals {
public:
    explicit CloseSignals(std::function<void(int signal)> close);
    ~CloseSignals();

    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

private:
    void Drain();

    std::function<void(int)> close_;
    int readFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace nametables

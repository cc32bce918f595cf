#include "platform/qt/CloseSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>

#include "platform/core/Error.h"

namespace nametables {

namespace {

constexpr std::array<int, 3> Signals{SIGTERM, SIGHUP, SIGINT};

// What the handler may touch: plain values set before it is installed.
int writeFd = -1;
std::array<bool, Signals.size()> caught{};       // installed for (not ignored at start)
std::array<struct sigaction, Signals.size()> previous{};
std::atomic<int> firstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free atomic");

void RestoreDefaults() {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (std::size_t i = 0; i < Signals.size(); ++i) {
        if (caught[i]) ::sigaction(Signals[i], &defaults, nullptr);
    }
}

// Only async-signal-safe calls here.
void OnCloseSignal(int signal) {
    const int savedErrno = errno;
    if (firstSignal.exchange(signal) == 0) {
        RestoreDefaults();  // a second signal ends the program at once
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(writeFd, &number, 1);
    } else {
        // A second signal that reached another thread before the defaults were back.
        RestoreDefaults();
        ::raise(signal);  // acted on, by its default, when this handler returns
    }
    errno = savedErrno;
}

}  // namespace

CloseSignals::CloseSignals(std::function<void(int signal)> close) : close_(std::move(close)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw Error("signal pipe", errno);
    readFd_ = fds[0];
    writeFd = fds[1];
    firstSignal = 0;
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { Drain(); });

    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    action.sa_flags = SA_RESTART;  // a read or a write under way is not cut short
    sigemptyset(&action.sa_mask);
    for (const int signal : Signals) sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < Signals.size(); ++i) {
        ::sigaction(Signals[i], nullptr, &previous[i]);
        caught[i] = previous[i].sa_handler != SIG_IGN;
    }
    for (std::size_t i = 0; i < Signals.size(); ++i) {
        if (caught[i]) ::sigaction(Signals[i], &action, nullptr);
    }
}

CloseSignals::~CloseSignals() {
    for (std::size_t i = 0; i < Signals.size(); ++i) {
        if (caught[i]) ::sigaction(Signals[i], &previous[i], nullptr);
        caught[i] = false;
    }
    notifier_.reset();
    ::close(readFd_);
    ::close(writeFd);
    writeFd = -1;
}

void CloseSignals::Drain() {
    unsigned char number = 0;
    bool received = false;
    while (::read(readFd_, &number, 1) == 1) received = true;
    if (received && close_) close_(number);
}

}  // namespace nametables

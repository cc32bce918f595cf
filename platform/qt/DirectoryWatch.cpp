#include "platform/qt/DirectoryWatch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "platform/qt/Application.h"

namespace nametables {

// ---- RereadPacer

RereadPacer::RereadPacer(std::function<void()> reread) : reread_(std::move(reread)) {
    timer_.setSingleShot(true);
    timer_.setInterval(IntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Due(); });
}

void RereadPacer::Notice() {
    if (!timer_.isActive() && !waitingForHandler_) timer_.start();
}

void RereadPacer::Due() {
    if (Application().InHandler()) {
        waitingForHandler_ = true;
        Application().AfterHandlers(this, [this] {
            waitingForHandler_ = false;
            reread_();
        });
        return;
    }
    reread_();
}

// ---- DirectoryWatch

namespace {

constexpr std::uint32_t EntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_ONLYDIR;

}  // namespace

DirectoryWatch::DirectoryWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;  // no inotify: the lists are current on F5 only
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { Drain(); });
}

DirectoryWatch::~DirectoryWatch() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

void DirectoryWatch::Watch(const std::string& directory) {
    if (fd_ < 0) return;
    const int wd = ::inotify_add_watch(fd_, directory.c_str(), EntryEvents);
    // The same directory gives the same watch; another one replaces it.
    if (wd_ >= 0 && wd != wd_) ::inotify_rm_watch(fd_, wd_);
    wd_ = wd;
}

void DirectoryWatch::Drain() {
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A watch we removed ends with IN_IGNORED alone: nothing changed there.
            if (event->mask != IN_IGNORED || event->wd == wd_) changed = true;
            if (event->wd == wd_ && (event->mask & IN_IGNORED) != 0) wd_ = -1;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (changed) changed_();
}

// ---- MountWatch

MountWatch::MountWatch(std::function<void()> changed) {
    fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;  // the drive list is then read again when the selector opens
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Exception);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [changed = std::move(changed)] { changed(); });
}

MountWatch::~MountWatch() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace nametables

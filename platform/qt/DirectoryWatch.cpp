#include "platform/qt/DirectoryWatch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "platform/core/Paths.h"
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

// ---- DirectoryWatches

namespace {

constexpr std::uint32_t EntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_ONLYDIR;
// The watched directory itself went: removed, renamed, unmounted, or its watch ended.
constexpr std::uint32_t SelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

}  // namespace

DirectoryWatches::DirectoryWatches() : pacer_([this] { RereadDue(); }) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;  // no inotify: the lists are current on F5 only
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { Drain(); });
}

DirectoryWatches::~DirectoryWatches() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

int DirectoryWatches::Add(const std::string& directory) {
    // The same directory gives the same watch, with the same events.
    const int wd = ::inotify_add_watch(fd_, directory.c_str(), EntryEvents);
    if (wd >= 0) ++uses_[wd];
    return wd;
}

void DirectoryWatches::Release(int wd) {
    const auto at = uses_.find(wd);
    if (at == uses_.end() || --at->second > 0) return;  // ended already, or still in use
    uses_.erase(at);
    ::inotify_rm_watch(fd_, wd);
}

void DirectoryWatches::Drain() {
    alignas(inotify_event) char buffer[4096];
    bool due = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const std::string_view name = event->len > 0 ? event->name : "";
            const bool ended = (event->mask & IN_IGNORED) != 0;  // by the system, or by Release
            if (ended) uses_.erase(event->wd);
            for (DirectoryWatch* watch : watches_) {
                const bool lost = (event->mask & IN_Q_OVERFLOW) != 0;  // every list is read again
                const bool own = watch->wd_ == event->wd;
                // Once a re-read is due, what else happened needs no look.
                if (lost || (own && (watch->due_ || watch->Concerns(event->mask, name)))) {
                    watch->due_ = true;
                    due = true;
                }
                if (own && ended) watch->wd_ = -1;
            }
        }
    }
    if (due) pacer_.Notice();
}

void DirectoryWatches::RereadDue() {
    for (DirectoryWatch* watch : std::vector<DirectoryWatch*>(watches_)) {
        if (!watch->due_) continue;
        watch->due_ = false;
        watch->reread_();
    }
}

// ---- DirectoryWatch

DirectoryWatch::DirectoryWatch(DirectoryWatches& watches,
                               std::function<bool(const DirectoryEvent&)> concerns,
                               std::function<void()> reread)
    : watches_(watches), concerns_(std::move(concerns)), reread_(std::move(reread)) {
    watches_.watches_.push_back(this);
}

DirectoryWatch::~DirectoryWatch() {
    watches_.Release(wd_);
    std::erase(watches_.watches_, this);
}

void DirectoryWatch::Watch(const std::string& directory) {
    std::string place = directory;
    int wd = watches_.Add(place);
    // Gone, or something else in its place: it comes back by an event in the nearest
    // ancestor that is a directory.
    while (wd < 0 && (errno == ENOENT || errno == ENOTDIR) && place != "/") {
        place = DirectoryPart(place);
        wd = watches_.Add(place);
    }
    watches_.Release(wd_);
    wd_ = wd;
    directory_ = directory;
    watched_ = place;
}

bool DirectoryWatch::Concerns(std::uint32_t mask, std::string_view name) const {
    if ((mask & SelfEvents) != 0) return true;
    if (watched_ != directory_) {
        // An ancestor: only the next directory on the way down matters.
        const std::string_view below =
            std::string_view(directory_).substr(watched_ == "/" ? 1 : watched_.size() + 1);
        return name == below.substr(0, below.find('/'));
    }
    return concerns_({name, (mask & IN_ISDIR) != 0, (mask & (IN_CREATE | IN_MOVED_TO)) != 0});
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

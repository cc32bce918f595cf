#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace nametables {

// Turns change notices into re-reads: at most one every 200 ms, and none while a handler
// runs. A re-read that falls during a handler waits until the outermost handler has
// returned, so a handler (an export's walk) never sees its list change under it.
class RereadPacer : public QObject {
public:
    static constexpr int IntervalMs = 200;

    explicit RereadPacer(std::function<void()> reread);

    // Something changed: a re-read follows within IntervalMs.
    void Notice();

private:
    void Due();

    std::function<void()> reread_;
    QTimer timer_;
    bool waitingForHandler_ = false;
};

// Tells when the entries of one directory change (created, removed, renamed) or the
// directory itself goes (removed, renamed, unmounted), through inotify.
class DirectoryWatch {
public:
    explicit DirectoryWatch(std::function<void()> changed);
    ~DirectoryWatch();

    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // Watches `directory` instead of the one before. A directory that cannot be watched
    // (gone, no inotify watches left) is not: its list is then current only on F5.
    void Watch(const std::string& directory);

private:
    void Drain();

    std::function<void()> changed_;
    int fd_ = -1;
    int wd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Tells when a file system is mounted or unmounted: /proc/self/mountinfo polled for
// POLLPRI.
class MountWatch {
public:
    explicit MountWatch(std::function<void()> changed);
    ~MountWatch();

    MountWatch(const MountWatch&) = delete;
    MountWatch& operator=(const MountWatch&) = delete;

private:
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace nametables

#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// What happened in a watched directory, as a list that shows it is asked about it.
struct DirectoryEvent {
    std::string_view name;     // the entry that came or went
    bool isDirectory = false;  // the entry is (or was) a directory itself, not a link to one
    bool created = false;      // created or moved in; else removed or moved out
};

class DirectoryWatch;

// A form's watches on directories: one inotify instance, one watch per directory however
// many lists show it, and one pacer (see RereadPacer) for the re-reads they call for.
class DirectoryWatches {
public:
    DirectoryWatches();
    ~DirectoryWatches();

    DirectoryWatches(const DirectoryWatches&) = delete;
    DirectoryWatches& operator=(const DirectoryWatches&) = delete;

private:
    friend class DirectoryWatch;

    // The watch on `directory` (the one there already when another list has it), or -1
    // with errno set.
    int Add(const std::string& directory);
    void Release(int wd);
    void Drain();
    void RereadDue();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    RereadPacer pacer_;
    std::unordered_map<int, int> uses_;     // watch descriptor: how many lists watch through it
    std::vector<DirectoryWatch*> watches_;  // in the order they were made
};

// One list's watch on the directory it shows. While the directory is gone (or something
// else is in its place), its nearest existing ancestor is watched instead, so that the
// list is read again when the directory comes back.
class DirectoryWatch {
public:
    // `concerns` tells whether an event in the directory changes what the list shows;
    // `reread` reads it again, paced, after one did and after the directory went or came.
    DirectoryWatch(DirectoryWatches& watches, std::function<bool(const DirectoryEvent&)> concerns,
                   std::function<void()> reread);
    ~DirectoryWatch();

    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // Watches `directory` (absolute, cleaned) instead of the one before. Call it before
    // reading the directory, so that no change made while it is read goes unnoticed.
    // Without a watch (no inotify, none left, no permission) the list is current on F5.
    void Watch(const std::string& directory);

private:
    friend class DirectoryWatches;

    // Whether the event (inotify's mask, the entry's name) calls for a re-read.
    bool Concerns(std::uint32_t mask, std::string_view name) const;

    DirectoryWatches& watches_;
    std::function<bool(const DirectoryEvent&)> concerns_;
    std::function<void()> reread_;
    std::string directory_;  // the directory the list shows
    std::string watched_;    // it, or while it is gone its nearest existing ancestor
    int wd_ = -1;
    bool due_ = false;  // a re-read has been called for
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

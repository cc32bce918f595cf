#include "platform/core/ReadAhead.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/core/OpenFile.h"

namespace nametables {

struct ReadAhead::Shared {
    Shared(std::size_t bytes, Touch toucher) : window(bytes), touch(std::move(toucher)) {}

    const std::size_t window;
    const Touch touch;

    std::mutex mutex;
    // Counts the wake-ups, changed under the lock; sleeping threads wait for it to change.
    // Waking through it never blocks the walk, as a condition variable's broadcast may
    // while threads woken before have not run yet (on a loaded machine, for milliseconds).
    std::atomic<int> wakes{0};
    std::deque<std::string> paths;  // the files added and not taken by the walk yet
    std::size_t first = 0;          // the index of paths.front()
    std::size_t next = 0;           // the next file to ask for
    std::size_t reached = 0;        // the walk's place
    std::size_t sleeping = 0;       // threads waiting for files to ask for
    bool woken = false;             // the sleeping threads were told to look again
    bool ended = false;

    // The files the threads may ask for now: added, past the walk, at most Ahead past it.
    std::size_t Open() {
        next = std::max({next, reached + 1, first});  // the walk read those already
        const std::size_t end = std::min(first + paths.size(), reached + Ahead + 1);
        return end > next ? end - next : 0;
    }

    // Whether sleeping threads are worth waking: once a batch of files can be asked for;
    // sooner when the walk is about to reach the files not asked for, or when every file
    // added is in reach (the end of a list).
    bool WorthWaking() {
        const std::size_t open = Open();
        return open >= WakeBatch ||
               (open > 0 && (next <= reached + WakeBatch || first + paths.size() <= next + open));
    }

    // Wakes the sleeping threads once they are worth waking; called under the lock, and
    // true when the caller must notify them (wakes.notify_all) after releasing it.
    bool Wake() {
        if (sleeping == 0 || woken || !WorthWaking()) return false;
        woken = true;
        wakes.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    // The next file to ask for; false when the walk ended. A thread that finds nothing to
    // ask for sleeps until a batch is worth asking for. The path is copied: the walk may
    // take it meanwhile.
    bool Take(std::string& path) {
        std::unique_lock lock(mutex);
        if (!ended && Open() == 0) {
            ++sleeping;
            woken = false;
            while (!ended && !(woken && Open() > 0)) {
                const int seen = wakes.load(std::memory_order_relaxed);
                lock.unlock();
                wakes.wait(seen);  // until a wake-up counted after `seen`
                lock.lock();
            }
            --sleeping;
        }
        if (ended) return false;
        path = paths[next - first];
        ++next;
        return true;
    }
};

void ReadAhead::AskForWindow(const std::string& path, std::size_t window) {
    struct stat info {};
    int fd = -1;
    try {
        fd = OpenRegularFile(path, O_RDONLY, info);
    } catch (const std::exception&) {
        return;  // only a hint: the walk reports what keeps the file from being read
    }
    ::posix_fadvise(fd, 0, static_cast<off_t>(window), POSIX_FADV_WILLNEED);
    ::close(fd);
}

ReadAhead::ReadAhead(std::size_t window, Touch touch)
    : shared_(std::make_shared<Shared>(window, std::move(touch))) {}

ReadAhead::ReadAhead(std::vector<std::string> paths, std::size_t window, Touch touch)
    : ReadAhead(window, std::move(touch)) {
    for (std::string& path : paths) shared_->paths.push_back(std::move(path));
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->ended = true;
        shared_->wakes.fetch_add(1, std::memory_order_relaxed);
    }
    shared_->wakes.notify_all();
}

void ReadAhead::Add(std::string path) {
    bool wake = false;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->paths.push_back(std::move(path));
        wake = started_ && shared_->Wake();
    }
    if (wake) shared_->wakes.notify_all();
}

std::string ReadAhead::TakePath() {
    const std::lock_guard lock(shared_->mutex);
    std::string path = std::move(shared_->paths.front());
    shared_->paths.pop_front();
    ++shared_->first;
    return path;
}

void ReadAhead::Reached(std::size_t index, std::chrono::steady_clock::duration took) {
    if (!started_) {
        recentSlow_ = ((recentSlow_ << 1) | (took >= SlowRead ? 1U : 0U)) &
                      ((std::uint32_t{1} << RecentReads) - 1);
        if (std::popcount(recentSlow_) >= SlowReadsToStart) Start(index + 1);
        return;
    }
    bool wake = false;
    {
        const std::lock_guard lock(shared_->mutex);
        if (index <= shared_->reached) return;
        shared_->reached = index;
        wake = shared_->Wake();
    }
    if (wake) shared_->wakes.notify_all();
}

void ReadAhead::Start(std::size_t from) {
    started_ = true;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->next = from;
        shared_->reached = from == 0 ? 0 : from - 1;
    }
    // The threads inherit a mask that blocks every signal, so that a signal is always handled
    // by the thread that runs the program's clean-up.
    sigset_t all, previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        for (std::size_t t = 0; t < Threads; ++t) {
            std::thread([shared = shared_] {
                std::string path;
                while (shared->Take(path)) shared->touch(path, shared->window);
            }).detach();
        }
    } catch (const std::system_error&) {
        // Fewer threads, or none: the walk reads as it would without them.
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace nametables

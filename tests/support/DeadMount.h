#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace nametables::testing {

// A mount that never answers, as a network share whose server is gone: a FUSE file system
// whose daemon never reads its requests. A stat or an open of anything on it waits until
// the connection is ended (Abort), then fails with ENOTCONN.
//
// It lives in a mount namespace of the process's own, so nothing outside sees it and it
// goes when the process ends, however it ends. Entering the namespace needs a process with
// one thread: make it in a fresh child or at the start of a helper program.
class DeadMount {
public:
    // Mounts at `mountPoint`, an existing directory. False, with the reason, where the
    // machine does not allow it (no /dev/fuse, no right to unshare or mount).
    bool Make(const std::string& mountPoint, std::string& whyNot) {
        if (::unshare(CLONE_NEWNS) != 0) return Fail("unshare", whyNot);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return Fail("private mounts", whyNot);
        }
        fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) return Fail("/dev/fuse", whyNot);
        const std::string options =
            "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=0,group_id=0";
        if (::mount("deadshare", mountPoint.c_str(), "fuse.deadshare", MS_NOSUID | MS_NODEV,
                    options.c_str()) != 0) {
            return Fail("mount", whyNot);
        }
        mountPoint_ = mountPoint;
        return true;
    }

    // Ends the connection: every call waiting on the mount returns.
    void Abort() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    ~DeadMount() {
        Abort();
        if (!mountPoint_.empty()) ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }

private:
    bool Fail(const char* step, std::string& whyNot) {
        whyNot = std::string(step) + ": " + std::strerror(errno);
        return false;
    }

    int fd_ = -1;
    std::string mountPoint_;
};

// Runs `onExpiry` on a thread of its own when it has not been stopped within `limit`.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, std::function<void()> onExpiry)
        : thread_([this, limit, onExpiry = std::move(onExpiry)] {
              std::unique_lock lock(mutex_);
              if (!stopped_.wait_for(lock, limit, [this] { return stop_; })) {
                  expired_ = true;
                  onExpiry();
              }
          }) {}
    ~Watchdog() { Stop(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Stops the watch; true when it had expired.
    bool Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        if (thread_.joinable()) thread_.join();
        return expired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::atomic<bool> expired_{false};
    std::thread thread_;
};

}  // namespace nametables::testing

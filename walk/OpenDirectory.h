#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

namespace nametables {

// Which directory a descriptor is, from its fstat: a walk compares these, stat against stat.
struct DirectoryIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const DirectoryIdentity&) const = default;
};

// A directory a walk holds open: its files and subdirectories are reached relative to the
// descriptor, so a directory renamed or replaced by a link meanwhile is never followed.
// Closes the descriptor when destroyed. `held` counts the open ones of a walk.
class OpenDirectory {
public:
    OpenDirectory(int fd, std::shared_ptr<std::size_t> held);
    ~OpenDirectory();

    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;

    int Fd() const noexcept { return fd_; }

private:
    int fd_;
    std::shared_ptr<std::size_t> held_;
};

}  // namespace nametables

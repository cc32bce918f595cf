#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace nametables {

// What a stat told about a file, as far as a walk's caller needs it: whether it is the file
// read before (device and inode) and whether it changed since (size, times, mode).
struct FileStatus {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};  // st_mtim, with nanoseconds
    timespec changed{};   // st_ctim, with nanoseconds
    mode_t mode = 0;
};

FileStatus StatusOf(const struct stat& info);

}  // namespace nametables

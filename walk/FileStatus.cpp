/*
 * Copies a stat result's device, inode, size, modification and change times, and mode into a
 * FileStatus.
 */
#include "walk/FileStatus.h"

namespace nametables {

FileStatus StatusOf(const struct stat& info) {
    return FileStatus{info.st_dev,  info.st_ino,  info.st_size,
                      info.st_mtim, info.st_ctim, info.st_mode};
}

}  // namespace nametables

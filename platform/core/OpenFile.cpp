/*
 * Opens regular files without acting on anything else. Each public entry first judges a mode (its
 * own stat, or the caller's), then OpenAndCheck opens with O_NONBLOCK, O_NOCTTY and O_CLOEXEC and
 * checks again with fstat, closing the descriptor before any error leaves.
 */
#include "platform/core/OpenFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/Error.h"

namespace nametables {

namespace {

[[noreturn]] void ThrowNotRegular(const std::string& name, mode_t mode) {
    // A directory is reported with errno EISDIR; every other type that is not regular gets a text
    // reason.
    if (S_ISDIR(mode)) throw Error(name, EISDIR);
    throw Error(name, "not a regular file");
}

// Opens `name` and checks with fstat that it is still a regular file.
int OpenAndCheck(int directoryFd, const std::string& name, int flags, struct stat& info,
                 const std::string& named) {
    const int fd =
        ::openat(directoryFd, name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) throw Error(named, errno);
    if (::fstat(fd, &info) != 0) {
        // errno is saved before close, which may change it.
        const int saved = errno;
        ::close(fd);
        throw Error(named, saved);
    }
    if (!S_ISREG(info.st_mode)) {  // swapped for something else since the stat
        ::close(fd);
        ThrowNotRegular(named, info.st_mode);
    }
    return fd;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, struct stat& info,
                    const std::string& name) {
    // An empty name falls back to the path in every error.
    const std::string& named = name.empty() ? path : name;
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) ThrowNotRegular(named, info.st_mode);
    } else if ((flags & O_CREAT) == 0) {
        throw Error(named, errno);
    }
    return OpenAndCheck(AT_FDCWD, path, flags, info, named);
}

int OpenStatedFile(int directoryFd, const std::string& name, mode_t statedMode, int flags,
                   struct stat& info, const std::string& reportName) {
    if (!S_ISREG(statedMode)) ThrowNotRegular(reportName, statedMode);
    return OpenAndCheck(directoryFd, name, flags, info, reportName);
}

}  // namespace nametables

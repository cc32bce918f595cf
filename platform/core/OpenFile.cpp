#include "platform/core/OpenFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/Error.h"

namespace nametables {

namespace {

[[noreturn]] void ThrowNotRegular(const std::string& name, const struct stat& info) {
    if (S_ISDIR(info.st_mode)) throw Error(name, EISDIR);
    throw Error(name, "not a regular file");
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, struct stat& info,
                    const std::string& name) {
    const std::string& named = name.empty() ? path : name;
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) ThrowNotRegular(named, info);
    } else if ((flags & O_CREAT) == 0) {
        throw Error(named, errno);
    }

    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) throw Error(named, errno);
    if (::fstat(fd, &info) != 0) {
        const int saved = errno;
        ::close(fd);
        throw Error(named, saved);
    }
    if (!S_ISREG(info.st_mode)) {  // swapped for something else since the stat
        ::close(fd);
        ThrowNotRegular(named, info);
    }
    return fd;
}

}  // namespace nametables

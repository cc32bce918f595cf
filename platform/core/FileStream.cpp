#include "platform/core/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/Error.h"
#include "platform/core/OpenFile.h"

namespace nametables {

TFileStream::TFileStream(const std::string& path) : path_(path) {
    struct stat info {};
    fd_ = OpenRegularFile(path_, O_RDONLY, info);
    size_ = static_cast<std::uint64_t>(info.st_size);
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(fd_, out + done, count - done, static_cast<off_t>(position_ + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw Error(path_, errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    position_ += done;
    return done;
}

}  // namespace nametables

#include "platform/core/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/Error.h"

namespace nametables {

namespace {

[[noreturn]] void ThrowNotRegular(const std::string& path, mode_t mode) {
    if (S_ISDIR(mode)) throw Error(path, EISDIR);
    throw Error(path, "not a regular file");
}

}  // namespace

FileStatus::FileStatus(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        errnum_ = errno;
    } else {
        mode_ = info.st_mode;
    }
}

bool FileStatus::Missing() const noexcept { return errnum_ == ENOENT || errnum_ == ENOTDIR; }

TFileStream::TFileStream(std::string path) : path_(std::move(path)) { Open(FileStatus(path_)); }

TFileStream::TFileStream(std::string path, const FileStatus& status) : path_(std::move(path)) {
    Open(status);
}

void TFileStream::Open(const FileStatus& status) {
    if (status.errnum_ != 0) throw Error(path_, status.errnum_);
    if (!S_ISREG(status.mode_)) ThrowNotRegular(path_, status.mode_);

    struct stat info {};
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw Error(path_, errno);

    if (::fstat(fd_, &info) != 0) {
        const int saved = errno;
        ::close(fd_);
        throw Error(path_, saved);
    }
    if (!S_ISREG(info.st_mode)) {  // swapped for something else since the stat
        ::close(fd_);
        ThrowNotRegular(path_, info.st_mode);
    }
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

#include "cli/ListingOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "cli/TempFileCleanup.h"
#include "platform/core/Paths.h"

namespace nametables {

namespace {

constexpr std::size_t BlockSize = 64 * 1024;

// Writes all of `data`; returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ListingOutput::ListingOutput(OutputTarget target) : target_(std::move(target)) {
    buffer_.reserve(BlockSize + BlockSize / 4);
    switch (target_.kind) {
        case OutputKind::StandardOutput:
            fd_ = STDOUT_FILENO;
            break;
        case OutputKind::Direct:
            fd_ = ::open(target_.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC,
                         0666);
            if (fd_ < 0) throw Error(target_.name, errno);
            ownsFd_ = true;
            break;
        case OutputKind::Replace: {
            std::string pattern = JoinPath(DirectoryPart(target_.path), ".nametables-list-XXXXXX");
            SignalGuard guard;
            fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd_ < 0) throw Error(target_.name, errno);
            ownsFd_ = true;
            tempPath_ = pattern;
            ArmTempFileCleanup(tempPath_);
            break;
        }
    }
}

ListingOutput::~ListingOutput() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
    if (!tempPath_.empty()) {
        SignalGuard guard;
        ::unlink(tempPath_.c_str());
        DisarmTempFileCleanup();
    }
}

bool ListingOutput::IsTerminal() const noexcept { return fd_ >= 0 && ::isatty(fd_) == 1; }

void ListingOutput::WriteIfFull() {
    if (buffer_.size() >= BlockSize) WriteBuffer();
}

void ListingOutput::WriteBuffer() {
    const int failure = WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    if (failure != 0) throw OutputError(target_.name, failure);
}

void ListingOutput::Finish() {
    WriteBuffer();
    if (target_.kind == OutputKind::Replace) {
        CompleteReplacement();
    } else if (ownsFd_) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw OutputError(target_.name, errno);
    }
}

void ListingOutput::CompleteReplacement() {
    if (target_.keepMode) {
        struct stat info {};
        if (::fstat(fd_, &info) == 0 &&
            (info.st_uid != target_.keepUid || info.st_gid != target_.keepGid)) {
            // Only root may give a file away; anyone else keeps their own ownership.
            [[maybe_unused]] const int ignored = ::fchown(fd_, target_.keepUid, target_.keepGid);
        }
    }
    const mode_t mode = target_.keepMode ? *target_.keepMode : NewFileMode();
    if (::fchmod(fd_, mode) != 0) throw Error(target_.name, errno);
    if (::fsync(fd_) != 0) throw OutputError(target_.name, errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw OutputError(target_.name, errno);

    SignalGuard guard;
    if (::rename(tempPath_.c_str(), target_.path.c_str()) != 0) throw Error(target_.name, errno);
    tempPath_.clear();
    DisarmTempFileCleanup();
}

}  // namespace nametables

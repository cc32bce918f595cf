#include "listing/ListingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/core/Error.h"

namespace nametables {

namespace {

// Records gather until the buffer passes this size; then they go to the file in one write.
constexpr std::size_t FlushThreshold = 64 * 1024;

[[noreturn]] void ThrowNotRegular(const std::string& path, const struct stat& info) {
    if (S_ISDIR(info.st_mode)) throw Error(path, EISDIR);
    throw Error(path, "not a regular file");
}

// One write of at most `count` bytes, the file already holding `inFile`; a file with a
// byte limit takes only what fits, then fails like a full disk. Returns what write(2) does.
ssize_t WriteOnce(int fd, const char* data, std::size_t count, std::uint64_t inFile,
                  const ListingFaults& faults) {
    if (faults.bytesBeforeFailure) {
        const std::uint64_t limit = *faults.bytesBeforeFailure;
        if (inFile >= limit) {
            errno = faults.errnum;
            return -1;
        }
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, limit - inFile));
    }
    if (faults.writeCalls) ++*faults.writeCalls;
    return ::write(fd, data, count);
}

}  // namespace

ListingFile::ListingFile(std::string path, ListingFaults faults)
    : path_(std::move(path)), faults_(faults) {
    // A FIFO would block the open and a device may act on it: look before opening. A path
    // that does not exist yet is created by the open, which also reports any other trouble.
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) ThrowNotRegular(path_, info);

    // O_NONBLOCK keeps a FIFO that appears after the look from blocking the open; it is
    // cleared again once the descriptor is known to be a regular file.
    if (faults_.createErrnum != 0) throw Error(path_, faults_.createErrnum);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0666);
    if (fd_ < 0) throw Error(path_, errno);

    const int fd = fd_;
    if (::fstat(fd, &info) != 0) {
        const int saved = errno;
        ::close(std::exchange(fd_, -1));
        throw Error(path_, saved);
    }
    if (!S_ISREG(info.st_mode)) {  // swapped for something else since the look
        ::close(std::exchange(fd_, -1));
        ThrowNotRegular(path_, info);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int saved = errno;
        ::close(std::exchange(fd_, -1));
        throw Error(path_, saved);
    }
    buffer_.reserve(FlushThreshold + FlushThreshold / 4);
}

ListingFile::~ListingFile() {
    // The records appended so far are kept, as Close() would keep them; a failure here
    // cannot be reported, and the file still holds whole records only.
    try {
        Close();
    } catch (...) {
    }
}

void ListingFile::AppendRecord(std::string_view record) {
    if (fd_ < 0) throw Error(path_, "the listing is already closed");
    buffer_.append(record);
    recordEnds_.push_back(buffer_.size());
    if (buffer_.size() >= FlushThreshold) Flush();
}

void ListingFile::Close() {
    if (fd_ < 0) return;
    Flush();
    if (faults_.failClose) FailAndCut(faults_.errnum);

    // close(2) may report a write that failed late (a network file system). A second
    // descriptor keeps the file reachable so that it can still be cut back then.
    const int spare = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    const int fd = std::exchange(fd_, spare);
    if (::close(fd) != 0) {
        const int saved = errno;
        if (fd_ >= 0) FailAndCut(saved);
        throw Error(path_, saved);
    }
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void ListingFile::Flush() {
    std::size_t done = 0;  // bytes of buffer_ that reached the file
    while (done < buffer_.size()) {
        const ssize_t put =
            WriteOnce(fd_, buffer_.data() + done, buffer_.size() - done, written_ + done, faults_);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        const int failure = put < 0 ? errno : ENOSPC;  // a regular file that takes nothing is full

        // Part of a record may have reached the file; keep only the records that did whole.
        const auto firstPartial = std::upper_bound(recordEnds_.begin(), recordEnds_.end(), done);
        if (firstPartial != recordEnds_.begin()) written_ += *(firstPartial - 1);
        FailAndCut(failure);
    }
    written_ += buffer_.size();
    buffer_.clear();
    recordEnds_.clear();
}

void ListingFile::FailAndCut(int errnum) {
    // The cut is best effort: the error that stopped the writing is the one to report.
    [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(written_));
    ::close(std::exchange(fd_, -1));
    buffer_.clear();
    recordEnds_.clear();
    throw Error(path_, errnum);
}

}  // namespace nametables

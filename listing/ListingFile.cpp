#include "listing/ListingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/core/Error.h"
#include "platform/core/OpenFile.h"
#include "platform/core/WriteFaults.h"
#include "platform/core/WriteTarget.h"

namespace nametables {

namespace {

// Records gather until the buffer passes this size; then they go to the file in one write.
constexpr std::size_t FlushThreshold = 64 * 1024;

// One write of at most `count` bytes to `path`, the file already holding `inFile`. Returns
// what write(2) does.
ssize_t WriteOnce(int fd, const char* data, std::size_t count, std::uint64_t inFile,
                  const std::string& path) {
    if (const int failure = WriteFault(path, inFile, count)) {
        errno = failure;
        return -1;
    }
    return ::write(fd, data, count);
}

}  // namespace

ListingFile::ListingFile(std::string path) : path_(std::move(path)) {
    // A link is followed here, under the rule for links a write may follow, and the file it
    // leads to is opened without following links again: no link swapped in meanwhile counts.
    if (const int failure = WriteFault(WriteStep::Create, path_)) throw Error(path_, failure);
    const std::string target = FollowWriteTarget(path_);
    struct stat info {};
    fd_ = OpenRegularFile(target, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, info, path_);

    // O_NONBLOCK kept a FIFO from blocking the open; the file is regular, so writes may
    // wait for the disk as usual.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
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
    if (const int failure = WriteFault(WriteStep::Close, path_)) FailAndCut(failure);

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
            WriteOnce(fd_, buffer_.data() + done, buffer_.size() - done, written_ + done, path_);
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

/*
 * Sends the listing through one string buffer to standard output, to a file opened directly, or to
 * an atomic replacement. The constructor picks among these by the target's kind. WriteIfFull
 * flushes once the buffer reaches 64 KiB, and WriteNow flushes at any time; both go through
 * WriteBuffer, which hands the bytes to the AtomicFile or writes them to the descriptor. Finish
 * must come last: it flushes the rest, then commits the replacement or closes an owned descriptor,
 * so that a failing close is still reported.
 */
#include "cli/ListingOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/TempFileCleanup.h"

namespace nametables {

namespace {

constexpr std::size_t BlockSize = 64 * 1024;

// The replaced file's temporary stand-in is ".nametables-list-" and six letters.
constexpr std::string_view TemporaryStem = "nametables-list-";

// Writes all of `data`; returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size) {
    // Pipes and terminals may take part of a write, so the loop moves past what was written and
    // tries again; EINTR repeats the same call.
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

}  // namespace

ListingOutput::ListingOutput(OutputTarget target) : target_(std::move(target)) {
    // WriteIfFull runs only after a record is appended, so the buffer passes BlockSize before it
    // is flushed; the extra quarter block leaves room for the record that crosses the mark.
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
            AtomicFileOptions options;
            options.temporaryStem = TemporaryStem;
            options.hook = &SignalCleanup();
            replacement_.emplace(target_.path, std::move(options));
            break;
        }
    }
}

ListingOutput::~ListingOutput() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
}

bool ListingOutput::IsTerminal() const noexcept { return fd_ >= 0 && ::isatty(fd_) == 1; }

void ListingOutput::WriteIfFull() {
    if (buffer_.size() >= BlockSize) WriteBuffer();
}

void ListingOutput::WriteBuffer() {
    if (replacement_) {
        replacement_->Write(buffer_);
        buffer_.clear();
        return;
    }
    const int failure = WriteAll(fd_, buffer_.data(), buffer_.size());
    // The buffer is emptied whether or not the write failed, so the same bytes are not written
    // twice.
    buffer_.clear();
    if (failure != 0) throw OutputError(target_.name, failure);
}

void ListingOutput::Finish() {
    WriteBuffer();
    if (replacement_) {
        replacement_->Commit();
    } else if (ownsFd_) {
        // fd_ becomes -1 before the close, so the destructor cannot close the descriptor a second
        // time, even when this close fails and throws.
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw OutputError(target_.name, errno);
    }
}

}  // namespace nametables

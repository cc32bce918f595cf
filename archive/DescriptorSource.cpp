#include "archive/DescriptorSource.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/LibArchive.h"
#include "platform/core/Error.h"

namespace nametables {

namespace {

// One read hands libarchive this much: the bidders of every enabled format look at the
// first 48 KiB at most, so a small data file is read once.
constexpr std::size_t BlockSize = 64 * 1024;

}  // namespace

DescriptorSource::DescriptorSource() : block_(BlockSize) {}

void DescriptorSource::Reset(int descriptor, off_t size) {
    descriptor_ = descriptor;
    size_ = size;
    position_ = 0;
    headFilled_ = 0;
    afterHead_ = 0;
}

void DescriptorSource::Connect(struct archive* reader) {
    position_ = 0;
    const LibArchive& la = LoadedLibArchive();
    la.archive_read_set_callback_data(reader, this);
    la.archive_read_set_read_callback(reader, &DescriptorSource::Read);
    la.archive_read_set_skip_callback(reader, &DescriptorSource::Skip);
    la.archive_read_set_seek_callback(reader, &DescriptorSource::Seek);
}

ssize_t DescriptorSource::Read(struct archive* reader, void* self, const void** buffer) {
    auto& source = *static_cast<DescriptorSource*>(self);
    source.afterHead_ = 0;  // the block is libarchive's from now on
    *buffer = source.block_.data();
    ssize_t got;
    do {
        got = ::pread(source.descriptor_, source.block_.data(), source.block_.size(),
                      source.position_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        LoadedLibArchive().archive_set_error(reader, errno, "%s", ErrorText(errno).c_str());
        return -1;
    }
    // Keep the bytes that continue the head read so far.
    const auto at = static_cast<std::size_t>(source.position_);
    if (source.position_ >= 0 && at == source.headFilled_ && at < ScanWindow) {
        const std::size_t kept = std::min(static_cast<std::size_t>(got), ScanWindow - at);
        std::memcpy(source.head_.data() + at, source.block_.data(), kept);
        source.headFilled_ += kept;
    }
    source.position_ += got;
    return got;
}

std::int64_t DescriptorSource::Skip(struct archive*, void* self, std::int64_t request) {
    // Never past the end: libarchive reads what a skip did not cover, and a short file
    // must show as short.
    auto& source = *static_cast<DescriptorSource*>(self);
    const std::int64_t left = std::max<std::int64_t>(source.size_ - source.position_, 0);
    const std::int64_t skipped = std::clamp<std::int64_t>(request, 0, left);
    source.position_ += skipped;
    return skipped;
}

std::int64_t DescriptorSource::Seek(struct archive* reader, void* self, std::int64_t offset,
                                    int whence) {
    auto& source = *static_cast<DescriptorSource*>(self);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) base = source.position_;
    if (whence == SEEK_END) base = source.size_;
    const std::int64_t target = base + offset;
    if (offset > source.size_ || offset < -source.size_ || target < 0 || target > source.size_) {
        LoadedLibArchive().archive_set_error(reader, EINVAL, "seek outside the file");
        return ARCHIVE_FATAL;
    }
    source.position_ = target;
    return target;
}

std::span<const std::uint8_t> DescriptorSource::Head(const std::string& path) {
    if (headFilled_ == 0 && size_ > static_cast<off_t>(ScanWindow) &&
        size_ <= static_cast<off_t>(block_.size())) {
        // The whole file in one read: its head, then the rest into the block.
        std::array<struct iovec, 2> parts{{
            {head_.data(), ScanWindow},
            {block_.data(), static_cast<std::size_t>(size_) - ScanWindow},
        }};
        ssize_t got;
        do {
            got = ::preadv(descriptor_, parts.data(), static_cast<int>(parts.size()), 0);
        } while (got < 0 && errno == EINTR);
        if (got < 0) throw Error(path, errno);
        const auto total = static_cast<std::size_t>(got);
        headFilled_ = std::min(total, ScanWindow);
        afterHead_ = total - headFilled_;
    }
    while (headFilled_ < ScanWindow) {
        const ssize_t got = ::pread(descriptor_, head_.data() + headFilled_,
                                    ScanWindow - headFilled_, static_cast<off_t>(headFilled_));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Error(path, errno);
        if (got == 0) break;
        headFilled_ += static_cast<std::size_t>(got);
    }
    return {head_.data(), headFilled_};
}

}  // namespace nametables

#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "contents/ScanContents.h"

struct archive;

namespace nametables {

// An open regular file as libarchive reads it: blocks read, skipped and sought through the
// descriptor. It keeps the file's first ScanWindow bytes as they go past, so that a file
// that turns out to be no archive is scanned without being read again.
class DescriptorSource {
public:
    DescriptorSource();

    // Starts on the file at `descriptor`, `size` bytes long, from its start.
    void Reset(int descriptor, off_t size);

    // Makes `reader` (not yet opened) read the file. The source must outlive the reader's
    // use of it.
    void Connect(struct archive* reader);

    // The file's first ScanWindow bytes (fewer when it is shorter), the ones the archive
    // reader did not read read now. Raises Error(path, errno) when the file cannot be read.
    std::span<const std::uint8_t> Head(const std::string& path);

    // The bytes that follow the head, read in the same call as the head when the whole file
    // fits in one block: a file of up to 64 KiB is then read once, whatever is looked at
    // after its head. Empty when they were not read with it.
    std::span<const std::uint8_t> AfterHead() const { return {block_.data(), afterHead_}; }

private:
    static ssize_t Read(struct archive* reader, void* self, const void** buffer);
    static std::int64_t Skip(struct archive* reader, void* self, std::int64_t request);
    static std::int64_t Seek(struct archive* reader, void* self, std::int64_t offset, int whence);

    int descriptor_ = -1;
    off_t size_ = 0;
    off_t position_ = 0;                         // where the next read starts
    std::vector<std::uint8_t> block_;            // what the last read gave libarchive
    // The file's first bytes, aligned for the marker search as the plain scan's are...
    alignas(64) std::array<std::uint8_t, ScanWindow> head_;
    std::size_t headFilled_ = 0;                 // ...this many of them, read in order
    std::size_t afterHead_ = 0;                  // bytes of block_ that follow the head
};

}  // namespace nametables

#include "archive/FormatSignatures.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace nametables {

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

// Reads `count` bytes at `offset`; false when they cannot all be read.
bool ReadExactly(int descriptor, std::uint8_t* buffer, std::size_t count, off_t offset) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(descriptor, buffer + got, count - got,
                                  offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The signatures libarchive bids on at the start of a file: the compressions (gzip, bzip2,
// xz, zstd and its skippable frames), zip's local header and the rest of "PK" records, 7z,
// the two cpio forms (ASCII "0707..." and binary in either byte order), an executable that
// may carry a self-extracting 7z, zip or lha, and lha's method at offset 2.
bool SignatureAtStart(std::span<const std::uint8_t> head) {
    if (StartsWith(head, "\x1F\x8B") || StartsWith(head, "BZh") ||
        StartsWith(head, std::string_view("\xFD" "7zXZ\0", 6)) ||
        StartsWith(head, "\x28\xB5\x2F\xFD") || StartsWith(head, "PK") ||
        StartsWith(head, "7z\xBC\xAF\x27\x1C") || StartsWith(head, "0707") ||
        StartsWith(head, "\xC7\x71") || StartsWith(head, "\x71\xC7") || StartsWith(head, "MZ") ||
        StartsWith(head, "\x7F" "ELF")) {
        return true;
    }
    if (head.size() >= 4 && (head[0] & 0xF0) == 0x50 && head[1] == 0x2A && head[2] == 0x4D &&
        head[3] == 0x18) {
        return true;  // a zstd skippable frame
    }
    return head.size() >= 7 && head[2] == '-' && head[3] == 'l' && head[6] == '-';
}

// A tar header's checksum: libarchive takes a first block only when the octal number in
// bytes 148 to 155 (after blanks) matches the block's sum, so without a digit there it is
// no tar. An all-zero block reads as an empty tar, which is no archive here either.
bool MayBeTar(std::span<const std::uint8_t> head) {
    if (head.size() < 512) return false;
    for (std::size_t at = 148; at < 156; ++at) {
        if (head[at] == ' ' || head[at] == '\t') continue;
        return head[at] >= '0' && head[at] <= '7';
    }
    return false;
}

// ISO 9660's first volume descriptor follows a reserved area of 32 KiB.
constexpr off_t IsoDescriptor = 32768;
// zip's end-of-directory record: libarchive looks for it in the last 16 KiB.
constexpr std::size_t ZipTail = 16 * 1024;

}  // namespace

bool MayBeArchive(std::span<const std::uint8_t> head, int descriptor, off_t size) {
    if (SignatureAtStart(head) || MayBeTar(head)) return true;
    if (size >= IsoDescriptor + 2048) {
        std::array<std::uint8_t, 5> identifier{};
        if (!ReadExactly(descriptor, identifier.data(), identifier.size(), IsoDescriptor + 1)) {
            return true;
        }
        if (std::memcmp(identifier.data(), "CD001", 5) == 0) return true;
    }
    // The tail, from the head already read when the file is that short.
    static constexpr std::array<std::uint8_t, 4> EndOfDirectory{'P', 'K', 5, 6};
    const std::size_t tailSize = static_cast<std::size_t>(std::min<off_t>(size, ZipTail));
    std::span<const std::uint8_t> tail;
    std::array<std::uint8_t, ZipTail> buffer;
    if (static_cast<std::size_t>(size) <= head.size()) {
        tail = head.last(std::min(tailSize, head.size()));
    } else {
        if (!ReadExactly(descriptor, buffer.data(), tailSize, size - static_cast<off_t>(tailSize))) {
            return true;
        }
        tail = std::span<const std::uint8_t>(buffer.data(), tailSize);
    }
    return ::memmem(tail.data(), tail.size(), EndOfDirectory.data(), EndOfDirectory.size()) !=
           nullptr;
}

}  // namespace nametables

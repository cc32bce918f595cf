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
        StartsWith(head, "MZ") || StartsWith(head, "\x7F" "ELF")) {
        return true;
    }
    if (StartsWith(head, "\xC7\x71") || StartsWith(head, "\x71\xC7")) {
        return PlausibleBinaryCpio(head);
    }
    if (head.size() >= 4 && (head[0] & 0xF0) == 0x50 && head[1] == 0x2A && head[2] == 0x4D &&
        head[3] == 0x18) {
        return true;  // a zstd skippable frame
    }
    return head.size() >= 7 && head[2] == '-' && head[3] == 'l' && head[6] == '-';
}

// A tar header's checksum field (bytes 148 to 155) and the sum it must equal: libarchive
// takes a first block for a tar header only when the number in the field equals the block's
// sum with the field counted as blanks, its bytes added unsigned or, for old tars, signed.
// The number is read as libarchive reads it: octal after leading blanks, or base 256 when
// its first byte has the high bit set (an int keeps the last four bytes). A leading NUL
// is skipped too, in case a libarchive reads the field so: the look must take every tar.
// A data file has one chance in several thousand million of passing, where a digit at
// byte 148 alone let one in thirty through to libarchive.
constexpr std::size_t TarChecksumAt = 148;
constexpr std::size_t TarChecksumSize = 8;

std::int64_t OctalField(std::span<const std::uint8_t> field, bool skipNuls) {
    std::size_t at = 0;
    while (at < field.size() &&
           (field[at] == ' ' || field[at] == '\t' || (skipNuls && field[at] == 0))) {
        ++at;
    }
    std::int64_t value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '7'; ++at) {
        value = value * 8 + (field[at] - '0');
    }
    return value;
}

bool MayBeTar(std::span<const std::uint8_t> head) {
    if (head.size() < 512) return false;
    std::int64_t unsignedSum = 0;
    std::int64_t signedSum = 0;
    for (std::size_t at = 0; at < 512; ++at) {
        const bool inField = at >= TarChecksumAt && at < TarChecksumAt + TarChecksumSize;
        const std::uint8_t byte = inField ? ' ' : head[at];
        unsignedSum += byte;
        signedSum += static_cast<std::int8_t>(byte);
    }
    const auto field = head.subspan(TarChecksumAt, TarChecksumSize);
    const auto matches = [&](std::int64_t value) {
        return value == unsignedSum || value == signedSum;
    };
    if (field[0] & 0x80) {
        const auto low =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(field[4]) << 24 |
                                      static_cast<std::uint32_t>(field[5]) << 16 |
                                      static_cast<std::uint32_t>(field[6]) << 8 | field[7]);
        return matches(low);
    }
    return matches(OctalField(field, false)) || matches(OctalField(field, true));
}

// The bytes of a file read so far: its head from offset 0 and, where they were read with
// it, the bytes right after it.
class KnownBytes {
public:
    KnownBytes(std::span<const std::uint8_t> head, std::span<const std::uint8_t> afterHead)
        : head_(head), afterHead_(afterHead) {}

    // The `scratch.size()` bytes at `offset`: a view of the bytes already read where they
    // hold them, else those bytes gathered or read from the file into `scratch`. Empty when
    // the file cannot give them all.
    std::span<const std::uint8_t> Bytes(int descriptor, off_t offset,
                                        std::span<std::uint8_t> scratch) const {
        const auto at = static_cast<std::size_t>(offset);
        const std::size_t count = scratch.size();
        if (at + count <= head_.size()) return head_.subspan(at, count);
        if (at >= head_.size() && at - head_.size() + count <= afterHead_.size()) {
            return afterHead_.subspan(at - head_.size(), count);
        }
        if (at < head_.size() && at + count <= head_.size() + afterHead_.size()) {
            const std::size_t first = head_.size() - at;
            std::memcpy(scratch.data(), head_.data() + at, first);
            std::memcpy(scratch.data() + first, afterHead_.data(), count - first);
            return scratch;
        }
        if (!ReadExactly(descriptor, scratch.data(), count, offset)) return {};
        return scratch;
    }

private:
    std::span<const std::uint8_t> head_;
    std::span<const std::uint8_t> afterHead_;
};

// ISO 9660's first volume descriptor follows a reserved area of 32 KiB.
constexpr off_t IsoDescriptor = 32768;
// zip's end-of-directory record: libarchive looks for it in the last 16 KiB.
constexpr std::size_t ZipTail = 16 * 1024;

// Whether `bytes` hold zip's end-of-directory signature "PK\5\6". memchr finds the 'P's a
// vector at a time; memmem's general search costs several times more over a data file's
// random bytes, which hold a 'P' only every 256 bytes or so.
bool HoldsEndOfDirectory(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 4> Signature{'P', 'K', 5, 6};
    if (bytes.size() < Signature.size()) return false;
    const std::uint8_t* at = bytes.data();
    const std::uint8_t* const last = bytes.data() + bytes.size() - Signature.size();
    while (at <= last) {
        const void* found = std::memchr(at, Signature[0], static_cast<std::size_t>(last - at) + 1);
        if (!found) return false;
        at = static_cast<const std::uint8_t*>(found);
        if (std::memcmp(at, Signature.data(), Signature.size()) == 0) return true;
        ++at;
    }
    return false;
}

}  // namespace

bool PlausibleBinaryCpio(std::span<const std::uint8_t> head) {
    constexpr std::size_t HeaderSize = 26;
    if (head.size() < HeaderSize) return false;
    // The magic number 070707 says the byte order: C7 71 is little-endian.
    const bool little = head[0] == 0xC7;
    const auto Field = [&](std::size_t at) {
        return little ? static_cast<unsigned>(head[at] | head[at + 1] << 8)
                      : static_cast<unsigned>(head[at] << 8 | head[at + 1]);
    };
    const unsigned mode = Field(6);
    const std::size_t nameSize = Field(20);  // with its NUL
    switch (mode & 0170000) {
        case 0100000:  // regular file
        case 0040000:  // directory
        case 0120000:  // symbolic link
        case 0020000:  // character device
        case 0060000:  // block device
        case 0010000:  // FIFO
        case 0140000:  // socket
            break;
        default:
            return false;  // no file type: no entry, or the trailer of an empty archive
    }
    return nameSize >= 2 && HeaderSize + nameSize <= head.size() &&
           head[HeaderSize + nameSize - 1] == 0 &&
           std::memchr(head.data() + HeaderSize, 0, nameSize - 1) == nullptr;
}

bool MayBeArchive(std::span<const std::uint8_t> head, std::span<const std::uint8_t> afterHead,
                  int descriptor, off_t size) {
    if (SignatureAtStart(head) || MayBeTar(head)) return true;
    const KnownBytes known{head, afterHead};
    if (size >= IsoDescriptor + 2048) {
        std::array<std::uint8_t, 5> scratch;
        const std::span<const std::uint8_t> identifier =
            known.Bytes(descriptor, IsoDescriptor + 1, scratch);
        if (identifier.empty() || std::memcmp(identifier.data(), "CD001", 5) == 0) return true;
    }
    if (size == 0) return false;
    std::array<std::uint8_t, ZipTail> scratch;
    const auto tailSize = static_cast<std::size_t>(std::min<off_t>(size, ZipTail));
    const std::span<const std::uint8_t> tail = known.Bytes(
        descriptor, size - static_cast<off_t>(tailSize), std::span(scratch).first(tailSize));
    return tail.empty() || HoldsEndOfDirectory(tail);
}

}  // namespace nametables

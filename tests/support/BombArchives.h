#pragma once

// Archives with a member of a compression bomb's ratio (gigabytes of zeros in a megabyte or
// two), put together from one compressed block repeated, so that a test makes one in
// milliseconds. Whoever includes this links LibArchive::LibArchive and ZLIB::ZLIB.
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ArchiveBytes.h"

namespace nametables::testing {

// Zeros in pieces of this size make up a bomb.
inline constexpr std::size_t BombPiece = 8u << 20;

// A member of a hand-made zip: its data given, or `zeros` bytes of zeros.
struct ZipMember {
    std::string name;
    std::string data;
    std::uint64_t zeros = 0;
};

namespace bomb_detail {

inline void Le(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Raw deflate of `data`, ended by a full flush (`last` false: more blocks may follow, none
// refers back into this one) or as the final block.
inline std::string Deflate(std::string_view data, bool last) {
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::string out(deflateBound(&stream, data.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(out.size() - stream.avail_out);
    deflateEnd(&stream);
    if (status != (last ? Z_STREAM_END : Z_OK)) throw std::runtime_error("deflate failed");
    return out;
}

}  // namespace bomb_detail

// A zip of deflated members, written by hand so that a member of gigabytes of zeros is one
// small deflated piece repeated. Sizes stay below 4 GiB (no zip64).
inline std::string WriteZip(const std::vector<ZipMember>& members) {
    using bomb_detail::Le;
    const std::string zeroPiece(BombPiece, '\0');
    const std::string flushedZeros = bomb_detail::Deflate(zeroPiece, false);
    const uLong zeroPieceCrc = crc32(0, reinterpret_cast<const Bytef*>(zeroPiece.data()),
                                     static_cast<uInt>(zeroPiece.size()));
    std::string bytes, directory;
    for (const ZipMember& member : members) {
        std::string data;
        uLong crc = 0;
        std::uint64_t size = 0;
        if (member.zeros > 0) {
            if (member.zeros % BombPiece != 0) throw std::runtime_error("zeros in whole pieces");
            for (std::uint64_t i = 0; i < member.zeros / BombPiece; ++i) {
                data += flushedZeros;
                crc = crc32_combine(crc, zeroPieceCrc, static_cast<z_off_t>(BombPiece));
            }
            data += bomb_detail::Deflate({}, true);
            size = member.zeros;
        } else {
            data = bomb_detail::Deflate(member.data, true);
            crc = crc32(0, reinterpret_cast<const Bytef*>(member.data.data()),
                        static_cast<uInt>(member.data.size()));
            size = member.data.size();
        }
        const std::uint64_t offset = bytes.size();
        const auto common = [&](std::string& out) {
            Le(out, 20, 2);      // version needed
            Le(out, 0, 2);       // flags
            Le(out, 8, 2);       // deflate
            Le(out, 0, 2);       // time
            Le(out, 0x5721, 2);  // date
            Le(out, crc, 4);
            Le(out, data.size(), 4);
            Le(out, size, 4);
            Le(out, member.name.size(), 2);
            Le(out, 0, 2);  // extra field length
        };
        Le(bytes, 0x04034b50, 4);
        common(bytes);
        bytes += member.name;
        bytes += data;
        Le(directory, 0x02014b50, 4);
        Le(directory, 0x031E, 2);  // made on Unix
        common(directory);
        Le(directory, 0, 2);  // comment length
        Le(directory, 0, 2);  // disk
        Le(directory, 0, 2);  // internal attributes
        Le(directory, 0100644u << 16, 4);
        Le(directory, offset, 4);
        directory += member.name;
    }
    const std::uint64_t directoryOffset = bytes.size();
    bytes += directory;
    Le(bytes, 0x06054b50, 4);
    Le(bytes, 0, 4);
    Le(bytes, members.size(), 2);
    Le(bytes, members.size(), 2);
    Le(bytes, directory.size(), 4);
    Le(bytes, directoryOffset, 4);
    Le(bytes, 0, 2);
    return bytes;
}

// A ustar header block for a regular file.
inline std::string UstarHeader(std::string_view name, std::uint64_t size) {
    std::string header(512, '\0');
    const auto field = [&](std::size_t at, std::string_view text) { header.replace(at, text.size(), text); };
    const auto octal = [](std::uint64_t value, int digits) {
        std::string text(static_cast<std::size_t>(digits), '0');
        for (int i = digits - 1; i >= 0 && value > 0; --i, value >>= 3) {
            text[static_cast<std::size_t>(i)] = static_cast<char>('0' + (value & 7));
        }
        return text;
    };
    field(0, name.substr(0, 100));
    field(100, "0000644");
    field(108, "0000000");
    field(116, "0000000");
    field(124, octal(size, 11));
    field(136, octal(1700000000, 11));
    field(148, "        ");
    header[156] = '0';
    field(257, std::string_view("ustar\0" "00", 8));
    unsigned sum = 0;
    for (const char c : header) sum += static_cast<unsigned char>(c);
    field(148, octal(sum, 6));
    header[154] = '\0';
    header[155] = ' ';
    return header;
}

// A gzip-compressed tar whose members are `before`, a member `bombName` of `zeros` bytes of
// zeros, then `after`: a gzip stream of several members (as `cat a.gz b.gz` makes), the
// zeros one gzip member of a piece repeated.
inline std::string WriteBombTarGz(const std::vector<ArchivedFile>& before, std::string_view bombName,
                                  std::uint64_t zeros, const std::vector<ArchivedFile>& after) {
    const auto gzip = [](const std::string& data) {
        return WriteArchive(ArchiveKind{"raw", "gzip", "", ""}, {{"data", data, false}});
    };
    const auto entries = [](const std::vector<ArchivedFile>& files) {
        std::string tar;
        for (const ArchivedFile& file : files) {
            tar += UstarHeader(file.name, file.data.size());
            tar += file.data;
            tar.append((512 - file.data.size() % 512) % 512, '\0');
        }
        return tar;
    };
    if (zeros % BombPiece != 0) throw std::runtime_error("zeros in whole pieces");
    std::string bytes = gzip(entries(before) + UstarHeader(bombName, zeros));
    const std::string piece = gzip(std::string(BombPiece, '\0'));
    for (std::uint64_t i = 0; i < zeros / BombPiece; ++i) bytes += piece;
    bytes += gzip(entries(after) + std::string(1024, '\0'));
    return bytes;
}

}  // namespace nametables::testing

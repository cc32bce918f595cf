#include "ByteWiseScan.h"

#include <cstring>
#include <string>

namespace nametables::testing {

FileContents ByteWiseScan(std::uint64_t size, const ReadBytesAt& read) {
    FileContents result;
    std::uint8_t b[3];
    for (std::uint64_t c = 0; c < size && c <= ScanLimit; ++c) {
        if (!read(c, b, 3) || b[0] != 0x00 || b[1] != 0xFD || b[2] != 0x00) continue;
        std::uint64_t d = 128;
        while (d <= c && read(c - d, b, 1) && b[0] != 0x00 && b[0] != 0x01) ++d;
        if (d > c) {  // no delimiter: the file's start, if a whole short table fits
            if (c < 127) continue;
            d = c + 1;
        }
        std::string text;
        for (std::uint64_t k = 0; k <= d && k < NamesPerTable * NameWidth; ++k) {
            read(c - d + 1 + k, b, 2);  // the byte and the one after it
            text += (b[0] == 0x00 || b[0] > 0x7F) ? ' ' : static_cast<char>(b[0]);
        }
        // Decoded already: the table's own decoding keeps every character of it.
        result.emplace_back(text);
        if (result.size() == TablesPerFile) break;
    }
    return result;
}

FileContents ByteWiseScan(std::span<const std::uint8_t> bytes) {
    return ByteWiseScan(bytes.size(),
                        [bytes](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
                            if (offset > bytes.size() || count > bytes.size() - offset)
                                return false;
                            std::memcpy(out, bytes.data() + offset, count);
                            return true;
                        });
}

}  // namespace nametables::testing

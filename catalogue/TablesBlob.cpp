/*
 * Writes and reads the catalogue's table blob. EncodeTables puts a two-byte little-endian length
 * before each table's text, and DecodeTables walks the same layout back into views of the blob.
 */
#include "catalogue/TablesBlob.h"

namespace nametables {

std::string EncodeTables(const FileContents& contents) {
    std::string blob;
    for (const SystemNames& table : contents) {
        const std::string_view text = table.Text();
        blob += static_cast<char>(text.size() & 0xFF);
        blob += static_cast<char>(text.size() >> 8);
        blob += text;
    }
    return blob;
}

DecodedTables DecodeTables(std::string_view blob) {
    DecodedTables tables;
    std::size_t at = 0;
    while (tables.count < TablesPerFile && at + 2 <= blob.size()) {
        const std::size_t length = static_cast<unsigned char>(blob[at]) |
                                   static_cast<std::size_t>(static_cast<unsigned char>(blob[at + 1])) << 8;
        at += 2;
        // A length above TextCapacity, or one running past the blob's end, stops decoding. A cut
        // blob therefore keeps only its whole tables.
        if (length > TextCapacity || at + length > blob.size()) break;
        tables.texts[tables.count++] = blob.substr(at, length);
        at += length;
    }
    return tables;
}

}  // namespace nametables

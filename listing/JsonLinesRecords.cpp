/*
 * Writes JSON Lines objects. PutJsonString copies valid UTF-8, escapes quotes, backslashes,
 * control characters and the two line separators, and puts U+FFFD for each bad byte. When the
 * bytes were not valid UTF-8, PutBytesKey adds a base64 copy. A record is PutPath, then
 * PutJsonMember for archive members, then PutTables or PutError, each of which closes the object
 * and the line.
 */
#include "listing/JsonLinesRecords.h"

#include <cstdint>

#include "platform/core/Utf8.h"

namespace nametables {

namespace {

// The UTF-8 bytes of U+FFFD, written in place of each byte that starts no valid sequence.
constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char Hex[] = "0123456789abcdef";

void PutEscape(std::string& out, unsigned value) {
    out += "\\u00";
    out += Hex[value >> 4];
    out += Hex[value & 0xF];
}

// Each three bytes become four characters. A tail of one byte gives two characters and "==", and a
// tail of two bytes gives three characters and "=": "ab" gives "YWI=".
void PutBase64(std::string& out, std::string_view bytes) {
    constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        const std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16 |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
                                    static_cast<std::uint8_t>(bytes[at + 2]);
        out += Alphabet[group >> 18];
        out += Alphabet[(group >> 12) & 63];
        out += Alphabet[(group >> 6) & 63];
        out += Alphabet[group & 63];
    }
    const std::size_t left = bytes.size() - at;
    if (left == 0) return;
    std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16;
    if (left == 2) group |= static_cast<std::uint8_t>(bytes[at + 1]) << 8;
    out += Alphabet[group >> 18];
    out += Alphabet[(group >> 12) & 63];
    out += left == 2 ? Alphabet[(group >> 6) & 63] : '=';
    out += '=';
}

// `"key": "bytes"`, and `, "key_base64": "..."` after it when the bytes are not UTF-8.
void PutBytesKey(std::string& out, std::string_view key, std::string_view bytes) {
    out += '"';
    out += key;
    out += "\": ";
    // PutJsonString returns false when it wrote U+FFFD, and then the exact bytes follow as
    // "<key>_base64".
    if (!PutJsonString(out, bytes)) {
        out += ", \"";
        out += key;
        out += "_base64\": \"";
        PutBase64(out, bytes);
        out += '"';
    }
}

void PutPath(std::string& out, std::string_view path) {
    out += '{';
    PutBytesKey(out, "path", path);
}

void PutTables(std::string& out, const ListingColumns& columns) {
    out += ", \"tables\": [";
    bool firstTable = true;
    for (const auto& entries : columns) {
        // Empty columns are left out, so a file with only System C gives one array, and its letter
        // is not recorded.
        if (entries.empty()) continue;
        if (!firstTable) out += ", ";
        firstTable = false;
        out += '[';
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (k > 0) out += ", ";
            PutJsonString(out, entries[k]);
        }
        out += ']';
    }
    // Closes the tables array and the object, and ends the line.
    out += "]}\n";
}

void PutError(std::string& out, std::string_view reason) {
    out += ", \"error\": ";
    PutJsonString(out, reason);
    out += "}\n";
}

}  // namespace

void PutJsonPath(std::string& out, std::string_view path) { PutBytesKey(out, "path", path); }

bool PutJsonString(std::string& out, std::string_view bytes) {
    bool valid = true;
    out += '"';
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        // Printable ASCII is copied, with a backslash before each quote and backslash.
        if (byte >= 0x20 && byte < 0x7F) {
            if (byte == '"' || byte == '\\') out += '\\';
            out += static_cast<char>(byte);
            ++at;
            continue;
        }
        if (byte < 0x80) {  // a control character
            switch (byte) {
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    PutEscape(out, byte);
            }
            ++at;
            continue;
        }
        // A length of 0 means the byte at `at` starts no valid sequence. Only that one byte is
        // replaced, and the scan goes on from the next byte.
        const std::size_t length = Utf8SequenceAt(bytes, at);
        if (length == 0) {
            out += Replacement;
            valid = false;
            ++at;
        } else if (length == 2 && byte == 0xC2 && static_cast<std::uint8_t>(bytes[at + 1]) < 0xA0) {
            PutEscape(out, static_cast<std::uint8_t>(bytes[at + 1]));  // a C1 control
            at += 2;
        } else if (length == 3 && byte == 0xE2 && bytes[at + 1] == '\x80' &&
                   (bytes[at + 2] == '\xA8' || bytes[at + 2] == '\xA9')) {
            // U+2028 and U+2029 are valid in JSON, but JavaScript before ES2019 and line
            // splitters (Python's str.splitlines) end a line at them.
            out += bytes[at + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            at += 3;
        } else {
            // Any other valid sequence is copied whole, so the output stays UTF-8.
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    out += '"';
    return valid;
}

void WriteJsonLinesRecord(std::string& out, std::string_view path, const ListingColumns& columns) {
    PutPath(out, path);
    PutTables(out, columns);
}

void WriteJsonLinesFailure(std::string& out, std::string_view path, std::string_view reason) {
    PutPath(out, path);
    PutError(out, reason);
}

// Called after PutPath, so it starts with the comma that separates it from the path.
void PutJsonMember(std::string& out, std::string_view member) {
    out += ", ";
    PutBytesKey(out, "member", member);
}

void WriteJsonLinesMemberRecord(std::string& out, std::string_view path, std::string_view member,
                                const ListingColumns& columns) {
    PutPath(out, path);
    PutJsonMember(out, member);
    PutTables(out, columns);
}

void WriteJsonLinesMemberFailure(std::string& out, std::string_view path,
                                 std::string_view member, std::string_view reason) {
    PutPath(out, path);
    PutJsonMember(out, member);
    PutError(out, reason);
}

}  // namespace nametables

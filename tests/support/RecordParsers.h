// Readers of the lister's CSV and JSON Lines, written from the formats' rules (RFC 4180,
// RFC 8259), not from the writers: what they read back is what a spreadsheet or a JSON
// library would. Each throws std::runtime_error on anything the rules do not allow.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nametables::testing {

// The records of a CSV text whose lines end in CR LF; a quoted field may hold anything,
// with '"' doubled.
inline std::vector<std::vector<std::string>> ParseCsv(std::string_view text) {
    // Finished records go to `records`, while `record` and `field` hold the row and field being
    // built; a field is pushed only when its comma or CR LF is reached.
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    std::size_t at = 0;
    // Errors carry the byte offset where reading stopped, so a report reads like "CSV: junk after
    // a field at byte 12".
    const auto fail = [&](const std::string& what) {
        throw std::runtime_error("CSV: " + what + " at byte " + std::to_string(at));
    };
    while (at < text.size()) {
        // A field that starts with '"' is quoted, and commas, CR and LF inside it are kept as text
        // until a lone closing quote.
        if (text[at] == '"') {
            ++at;
            for (;;) {
                if (at >= text.size()) fail("unterminated quoted field");
                if (text[at] == '"') {
                    // A doubled quote stands for one quote character, so "a""b" reads as a"b; a
                    // single quote ends the field.
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += text[at++];
            }
        } else {
            // An unquoted field runs up to a comma or CR, and a stray quote or bare LF inside it
            // is rejected rather than read as text.
            while (at < text.size() && text[at] != ',' && text[at] != '\r') {
                if (text[at] == '"' || text[at] == '\n') fail("quote or LF in an unquoted field");
                field += text[at++];
            }
        }
        // Every record, the last one too, must end in CR LF, so "a,b" without it fails. An empty
        // text yields no records, and a line holding only CR LF yields one record with one empty
        // field.
        if (at >= text.size()) fail("a line without CR LF");
        if (text[at] == ',') {
            record.push_back(std::move(field));
            field.clear();
            ++at;
        } else if (text.substr(at, 2) == "\r\n") {
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
            at += 2;
        } else {
            // This catches a CR without LF and text after a closing quote, as in "ab"c.
            fail("junk after a field");
        }
    }
    return records;
}

// A JSON value: what the lister and the catalogue write needs strings, arrays, objects,
// whole numbers and booleans.
struct JsonValue {
    // `kind` starts as Other, but Value sets one of the other five on every path that returns.
    enum class Kind { String, Array, Object, Number, Boolean, Other } kind = Kind::Other;
    std::string string;  // String: its UTF-8 bytes; Number: its digits; Boolean: true, false
    std::vector<JsonValue> items;                            // Array
    // Object: the members in order, their names and their values (two lists, since a pair
    // cannot hold a type still being defined).
    std::vector<std::string> names;
    std::vector<JsonValue> values;

    // Find scans the members in order, so with duplicate names the first one wins. It returns
    // nullptr when the name is absent, and always for non-objects, whose `names` is empty.
    const JsonValue* Find(std::string_view key) const {
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (names[k] == key) return &values[k];
        }
        return nullptr;
    }
};

// Reads by recursive descent over a view of the text, with `at_` as the one cursor that every
// helper advances.
class JsonReader {
public:
    // One JSON text: a value and nothing after it but blanks.
    static JsonValue Parse(std::string_view text) {
        // The reader only views `text` during the call; the returned value holds its own copies of
        // the strings.
        JsonReader reader(text);
        JsonValue value = reader.Value();
        reader.SkipBlanks();
        if (reader.at_ != text.size()) reader.Fail("junk after the value");
        return value;
    }

private:
    explicit JsonReader(std::string_view text) : text_(text) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("JSON: " + what + " at byte " + std::to_string(at_));
    }
    // Only the four whitespace characters JSON allows are skipped.
    void SkipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    void Expect(char c) {
        SkipBlanks();
        if (at_ >= text_.size() || text_[at_] != c) Fail(std::string("expected '") + c + "'");
        ++at_;
    }
    // Next skips blanks and peeks without consuming, leaving `at_` on `c` when it matches.
    bool Next(char c) {
        SkipBlanks();
        return at_ < text_.size() && text_[at_] == c;
    }

    // Value dispatches on the first non-blank byte and leaves `at_` just past the value.
    JsonValue Value() {
        SkipBlanks();
        if (at_ >= text_.size()) Fail("no value");
        JsonValue value;
        if (text_[at_] == '"') {
            value.kind = JsonValue::Kind::String;
            value.string = String();
        } else if (text_[at_] == '[') {
            value.kind = JsonValue::Kind::Array;
            ++at_;
            if (!Next(']')) {
                // `Next(',') && ++at_` consumes a comma only when one follows, and ++at_ is never
                // zero, so the loop goes on. A trailing comma as in [1,] fails on the next Value,
                // since ']' starts no value.
                do value.items.push_back(Value());
                while (Next(',') && ++at_);
            }
            Expect(']');
        } else if (text_[at_] == '{') {
            value.kind = JsonValue::Kind::Object;
            ++at_;
            if (!Next('}')) {
                do {
                    // String needs `at_` exactly on the opening quote, so blanks before a member
                    // name are skipped here.
                    SkipBlanks();
                    value.names.push_back(String());
                    Expect(':');
                    value.values.push_back(Value());
                } while (Next(',') && ++at_);
            }
            Expect('}');
        } else if (text_.substr(at_, 4) == "true" || text_.substr(at_, 5) == "false") {
            value.kind = JsonValue::Kind::Boolean;
            value.string = text_[at_] == 't' ? "true" : "false";
            at_ += value.string.size();
        } else if (text_[at_] >= '0' && text_[at_] <= '9') {
            value.kind = JsonValue::Kind::Number;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                value.string += text_[at_++];
            // A lone "0" is accepted, but "01" is rejected.
            if (value.string.size() > 1 && value.string[0] == '0') Fail("a number with a leading 0");
        } else {
            Fail("a value neither program writes");
        }
        return value;
    }

    // Hex4 reads exactly four hex digits of either case, so "00e9" gives 0xE9.
    unsigned Hex4() {
        if (at_ + 4 > text_.size()) Fail("short \\u escape");
        unsigned value = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= c - '0';
            else if (c >= 'a' && c <= 'f')
                value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value |= c - 'A' + 10;
            else
                Fail("bad hex digit");
        }
        return value;
    }

    // Encodes one code point in the shortest form. For example, 0xE9 gives 0xC0|3 = 0xC3, then
    // 0x80|0x29 = 0xA9.
    static void PutUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // The length of the well-formed UTF-8 sequence at at_, failing on anything else.
    std::size_t Utf8Length() {
        // Past the end, `b` yields 0, which lacks the continuation bits, so a cut sequence fails
        // on the check below.
        const auto b = [&](std::size_t k) {
            return at_ + k < text_.size() ? static_cast<std::uint8_t>(text_[at_ + k]) : 0;
        };
        const std::uint32_t lead = b(0);
        // Bytes below 0xC0, such as a stray continuation byte 0x80 to 0xBF, get length 0 and fail;
        // ASCII never reaches here.
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || lead > 0xF4) Fail("not UTF-8");
        // `0x7F >> length` keeps the lead byte's payload bits: 5 for two bytes (0x1F), 4 for three
        // and 3 for four.
        std::uint32_t code = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((b(k) & 0xC0) != 0x80) Fail("not UTF-8");
            code = code << 6 | (b(k) & 0x3F);
        }
        // `least` rejects overlong forms, such as C0 80 decoding to 0, which is below 0x80. Values
        // above 0x10FFFF (F4 90 80 80) and surrogates (ED A0 80) fail too.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            Fail("not UTF-8");
        }
        return length;
    }

    // String starts on the opening quote, returns the decoded UTF-8 bytes and leaves `at_` just
    // past the closing quote.
    std::string String() {
        if (at_ >= text_.size() || text_[at_] != '"') Fail("expected a string");
        ++at_;
        std::string out;
        for (;;) {
            if (at_ >= text_.size()) Fail("unterminated string");
            const auto c = static_cast<std::uint8_t>(text_[at_]);
            if (c == '"') {
                ++at_;
                return out;
            }
            // Bytes below 0x20 must appear escaped, never raw.
            if (c < 0x20) Fail("raw control character in a string");
            // Non-ASCII bytes are copied unchanged once the whole sequence has been checked.
            if (c >= 0x80) {
                const std::size_t length = Utf8Length();
                out.append(text_.substr(at_, length));
                at_ += length;
                continue;
            }
            ++at_;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            // A backslash at the very end of the text fails here instead of reading past it.
            if (at_ >= text_.size()) Fail("cut escape");
            const char e = text_[at_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t code = Hex4();
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        if (text_.substr(at_, 2) != "\\u") Fail("lone surrogate");
                        at_ += 2;
                        const std::uint32_t low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF) Fail("bad surrogate pair");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        Fail("lone surrogate");
                    }
                    PutUtf8(out, code);
                    break;
                }
                default:
                    Fail("unknown escape");
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The bytes of RFC 4648 base64 with padding.
inline std::string DecodeBase64(std::string_view text) {
    // A character's index in `Alphabet` is its 6-bit value.
    constexpr std::string_view Alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // An empty text passes this check and decodes to no bytes.
    if (text.size() % 4 != 0) throw std::runtime_error("base64: length not a multiple of 4");
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); at += 4) {
        std::uint32_t group = 0;
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[at + k];
            group <<= 6;
            // '=' is accepted only in the last group at positions 2 or 3, and `group` is still
            // shifted so the data bits keep their place.
            if (c == '=' && at + 4 == text.size() && k >= 2) {
                ++padding;
                continue;
            }
            const std::size_t value = Alphabet.find(c);
            // Any other character after an '=', as in "ab=c", is rejected here.
            if (value == std::string_view::npos || padding > 0) {
                throw std::runtime_error("base64: bad character");
            }
            group |= static_cast<std::uint32_t>(value);
        }
        // `group` holds 24 bits, and one or two '=' drop the last one or two bytes. For example,
        // "TQ==" gives 0x4D0000, so the single byte is 0x4D, 'M'.
        bytes += static_cast<char>(group >> 16);
        if (padding < 2) bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1) bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}

}  // namespace nametables::testing

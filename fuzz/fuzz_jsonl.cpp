// The JSON Lines writer, read back by a strict reader of JSON: one line per record, no raw
// control character, line or paragraph separator in it; the path read back as its bytes
// (from "path" when they are UTF-8, from "path_base64" otherwise); each name as its bytes
// when they are UTF-8; the columns with names, in order; a failure's reason likewise.
//
// Input: as FuzzedRecord reads it, then the reason of a failure record.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RecordInput.h"
#include "RecordParsers.h"
#include "listing/JsonLinesRecords.h"

namespace {

using nametables::testing::JsonValue;

void Expect(bool holds, const char* what) { nametables::fuzz::Check(holds, "fuzz_jsonl", what); }

// Whether the bytes are well-formed UTF-8: decoded code point by code point, each in its
// shortest form, no surrogate, none past U+10FFFF.
bool IsUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<std::uint8_t>(bytes[at]);
        std::size_t length = 1;
        std::uint32_t code = lead;
        if (lead >= 0x80) {
            if (lead >= 0xF0) length = 4, code = lead & 0x07;
            else if (lead >= 0xE0) length = 3, code = lead & 0x0F;
            else if (lead >= 0xC0) length = 2, code = lead & 0x1F;
            else return false;
            if (lead > 0xF7 || at + length > bytes.size()) return false;
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<std::uint8_t>(bytes[at + k]);
                if ((next & 0xC0) != 0x80) return false;
                code = code << 6 | (next & 0x3F);
            }
            const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
            if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

// One line: ends in its only LF, holds no other control character (nor a C1 control) and
// no U+2028 or U+2029, which JavaScript before ES2019 and line splitters take for line ends.
void ExpectOneLine(const std::string& line) {
    Expect(!line.empty() && line.back() == '\n', "a record that does not end its line");
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(line[i]);
        Expect(byte >= 0x20 && byte != 0x7F, "a raw control byte in a record");
        const auto next = static_cast<std::uint8_t>(line[i + 1]);
        Expect(!(byte == 0xC2 && next >= 0x80 && next <= 0x9F), "a raw C1 control in a record");
    }
    Expect(line.find("\xE2\x80\xA8") == std::string::npos &&
               line.find("\xE2\x80\xA9") == std::string::npos,
           "a raw line or paragraph separator in a record");
}

JsonValue ReadBack(const std::string& line) {
    ExpectOneLine(line);
    try {
        const JsonValue value = nametables::testing::JsonReader::Parse(line);
        Expect(value.kind == JsonValue::Kind::Object, "a record that is not an object");
        return value;
    } catch (const std::runtime_error&) {
        Expect(false, "writes what is not JSON");
    }
    return {};
}

void ExpectPath(const JsonValue& record, const std::string& path) {
    const JsonValue* shown = record.Find("path");
    const JsonValue* base64 = record.Find("path_base64");
    Expect(shown && shown->kind == JsonValue::Kind::String, "a record without its path");
    if (IsUtf8(path)) {
        Expect(base64 == nullptr, "a UTF-8 path given in base64 too");
        Expect(shown->string == path, "a UTF-8 path reads back otherwise");
    } else {
        Expect(base64 && base64->kind == JsonValue::Kind::String, "a path's bytes lost");
        Expect(nametables::testing::DecodeBase64(base64->string) == path,
               "path_base64 reads back otherwise");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nametables::fuzz::FuzzInput input(data, size);
    const nametables::fuzz::FuzzedRecord record(input);
    const std::string reason = input.Rest();

    std::string line;
    nametables::WriteJsonLinesRecord(line, record.path, record.columns);
    const JsonValue value = ReadBack(line);
    ExpectPath(value, record.path);
    const JsonValue* tables = value.Find("tables");
    Expect(tables && tables->kind == JsonValue::Kind::Array, "a record without its tables");
    std::size_t read = 0;
    for (const auto& names : record.names) {
        if (names.empty()) continue;
        Expect(read < tables->items.size(), "a table lost");
        const JsonValue& table = tables->items[read++];
        Expect(table.kind == JsonValue::Kind::Array && table.items.size() == names.size(),
               "a table of another size");
        for (std::size_t k = 0; k < names.size(); ++k) {
            Expect(table.items[k].kind == JsonValue::Kind::String, "a name that is no string");
            if (IsUtf8(names[k])) Expect(table.items[k].string == names[k], "a name changed");
        }
    }
    Expect(read == tables->items.size(), "a table from nowhere");

    std::string failure;
    nametables::WriteJsonLinesFailure(failure, record.path, reason);
    const JsonValue failed = ReadBack(failure);
    ExpectPath(failed, record.path);
    const JsonValue* error = failed.Find("error");
    Expect(error && error->kind == JsonValue::Kind::String, "a failure without its reason");
    if (IsUtf8(reason)) Expect(error->string == reason, "a reason changed");
    return 0;
}

// The INI reader against a plain reading of its line rules, and its writer against the
// reader: every key of a fuzzed text reads as the reference reads it, and a write that is
// taken reads back as written and leaves every other key as it read before.
//
// Input: a section name, a key name and a value (each a length byte, then the bytes), then
// the text of the file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "platform/core/Error.h"
#include "platform/core/IniFile.h"

namespace {

using nametables::fuzz::Check;

void Expect(bool holds, const char* what) { Check(holds, "fuzz_ini", what); }

// The reference: the rules read literally, line by line.
std::string Trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    return std::string(text.substr(first, last - first));
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

struct ReferenceLine {
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;
    std::string value;  // a key's, trimmed and unquoted
};

// Lines end at LF, a CR just before it belongs to the ending, and so does a CR that ends
// the text.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!text.empty() && text.back() != '\n') lines.push_back(line);
    return lines;
}

ReferenceLine Classify(const std::string& raw) {
    ReferenceLine line;
    const std::string content = Trim(raw);
    if (content.empty() || content[0] == ';') return line;
    if (content[0] == '[') {
        line.kind = ReferenceLine::Section;
        line.name = Trim(content.substr(1, content.find(']') - 1));
        return line;
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string::npos) return line;
    line.kind = ReferenceLine::Key;
    line.name = Trim(content.substr(0, equals));
    line.value = Trim(content.substr(equals + 1));
    const std::string& v = line.value;
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        line.value = v.substr(1, v.size() - 2);
    return line;
}

// The first section of the name, the first key of the name in it.
std::optional<std::string> ReferenceValue(const std::vector<ReferenceLine>& lines,
                                          const std::string& section, const std::string& key) {
    bool inSection = false;
    for (const ReferenceLine& line : lines) {
        if (line.kind == ReferenceLine::Section) {
            if (inSection) return std::nullopt;
            inSection = Lower(line.name) == Lower(section);
        } else if (inSection && line.kind == ReferenceLine::Key && Lower(line.name) == Lower(key)) {
            return line.value;
        }
    }
    return std::nullopt;
}

struct Pair {
    std::string section;
    std::string key;
};

std::vector<ReferenceLine> Parse(std::string_view text) {
    std::vector<ReferenceLine> lines;
    for (const std::string& line : Lines(text)) lines.push_back(Classify(line));
    return lines;
}

// Every key the text names, under the section it stands in.
std::vector<Pair> Keys(const std::vector<ReferenceLine>& lines) {
    std::vector<Pair> pairs;
    std::optional<std::string> section;
    for (const ReferenceLine& line : lines) {
        if (line.kind == ReferenceLine::Section) section = line.name;
        if (line.kind == ReferenceLine::Key && section) pairs.push_back({*section, line.name});
    }
    return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nametables::fuzz::FuzzInput input(data, size);
    const std::string section = input.Short();
    const std::string key = input.Short();
    const std::string value = input.Short();
    const std::string text = input.Rest();

    const std::vector<ReferenceLine> lines = Parse(text);
    std::vector<Pair> pairs = Keys(lines);
    pairs.push_back({section, key});
    for (const Pair& pair : pairs) {
        Expect(nametables::ReadIniValue(text, pair.section, pair.key) ==
                   ReferenceValue(lines, pair.section, pair.key),
               "reads a key otherwise than the line rules");
    }

    std::string written;
    try {
        written = nametables::WithIniValue("CONFIG.INI", text, section, key, value);
    } catch (const nametables::Error& error) {
        Expect(error.Path() == "CONFIG.INI", "a refusal names another file");
        return 0;
    }
    Expect(nametables::ReadIniValue(written, section, key) == value,
           "a written value reads back otherwise");
    const std::vector<ReferenceLine> after = Parse(written);
    for (const Pair& pair : pairs) {
        if (Lower(pair.section) == Lower(section) && Lower(pair.key) == Lower(key)) continue;
        Expect(ReferenceValue(after, pair.section, pair.key) ==
                   ReferenceValue(lines, pair.section, pair.key),
               "a write changed another key");
    }
    return 0;
}

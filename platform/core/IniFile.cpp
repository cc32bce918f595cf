#include "platform/core/IniFile.h"

#include <optional>

#include "platform/core/Error.h"
#include "platform/core/FileStream.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

namespace nametables {

namespace {

bool IsQuote(char c) { return c == '"' || c == '\''; }

// A value between matching quotes stands for what lies inside them.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back())
        return value.substr(1, value.size() - 2);
    return value;
}

// The value as it goes into the file: quoted when its own blanks or quotes would otherwise
// be lost on reading.
std::string Encode(std::string_view value) {
    const bool needsQuotes =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                           (IsQuote(value.front()) && value.front() == value.back()));
    if (!needsQuotes) return std::string(value);
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    quoted += value;
    quoted += '"';
    return quoted;
}

// One line of the file, by offsets into its text.
struct Line {
    enum class Kind { Other, Section, Key };

    Kind kind = Kind::Other;
    std::string_view name;       // the section's or key's name, blanks trimmed
    std::size_t valueStart = 0;  // a key's value, blanks trimmed, quotes kept; both at the
    std::size_t valueEnd = 0;    // byte after "=" when the value is empty
    std::size_t end = 0;         // end of the line's content, before its line ending
    std::size_t next = 0;        // start of the next line, after the line ending
};

// Reads the line that starts at `start`. A line ends at LF; a CR before the LF belongs to
// the line ending. A CR that ends the file ends the last line too: a CR LF file cut short
// keeps its values as they were.
Line ReadLine(std::string_view text, std::size_t start) {
    Line line;
    const std::size_t newline = text.find('\n', start);
    line.next = newline == std::string_view::npos ? text.size() : newline + 1;
    line.end = newline == std::string_view::npos ? text.size() : newline;
    if (line.end > start && text[line.end - 1] == '\r') --line.end;

    std::size_t first = start;
    while (first < line.end && IsBlank(text[first])) ++first;
    if (first == line.end || text[first] == ';') return line;  // blank line or comment

    const std::string_view content = text.substr(first, line.end - first);
    if (content.front() == '[') {
        const std::size_t close = content.find(']');
        line.kind = Line::Kind::Section;
        line.name = TrimBlanks(content.substr(
            1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return line;
    }

    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) return line;  // text that is neither
    line.kind = Line::Kind::Key;
    line.name = TrimBlanks(content.substr(0, equals));

    std::size_t valueStart = first + equals + 1;
    std::size_t valueEnd = line.end;
    while (valueStart < valueEnd && IsBlank(text[valueStart])) ++valueStart;
    while (valueEnd > valueStart && IsBlank(text[valueEnd - 1])) --valueEnd;
    if (valueStart == valueEnd) valueStart = valueEnd = first + equals + 1;
    line.valueStart = valueStart;
    line.valueEnd = valueEnd;
    return line;
}

// Where a key lies in the text, or where it would go.
struct KeyPlace {
    bool sectionFound = false;
    std::optional<Line> key;  // the key's line, when the section holds it
    // When the section lacks the key: the offset just after its last key line (or its
    // section line).
    std::size_t insertAt = 0;
};

// Only the first section of that name counts, and in it only the first key of that name.
KeyPlace FindKey(std::string_view text, std::string_view section, std::string_view key) {
    KeyPlace place;
    for (std::size_t start = 0; start < text.size();) {
        const Line line = ReadLine(text, start);
        start = line.next;
        if (line.kind == Line::Kind::Section) {
            if (place.sectionFound) break;  // past the end of our section
            if (!SameIgnoringAsciiCase(line.name, section)) continue;
            place.sectionFound = true;
        } else if (!place.sectionFound || line.kind != Line::Kind::Key) {
            continue;
        } else if (SameIgnoringAsciiCase(line.name, key)) {
            place.key = line;
            break;
        }
        place.insertAt = line.next;
    }
    return place;
}

// Added lines end like the file's first line; a file without any line ending gets CR LF.
std::string_view LineEndingOf(std::string_view text) {
    const std::size_t newline = text.find('\n');
    if (newline != std::string_view::npos && (newline == 0 || text[newline - 1] != '\r'))
        return "\n";
    return "\r\n";
}

// What completes the line ending of the text's last line before a line is added after it:
// nothing when it ends in LF (or there is no text), LF after a lone CR, so that the two make
// CR LF, or a whole line ending when it has none.
std::string_view LineEndingToComplete(std::string_view before, std::string_view ending) {
    if (before.empty() || before.back() == '\n') return {};
    if (before.back() == '\r') return "\n";
    return ending;
}

// The file's bytes, or nothing when it is missing (FileExists). A file that exists but
// cannot be read raises Error.
std::optional<std::string> ReadIfPresent(const std::string& path) {
    if (!FileExists(path)) return std::nullopt;
    TFileStream stream(path);
    // The size comes from fstat on the open file: a huge (or sparse) file is refused before
    // anything is allocated for it.
    if (stream.Size() > MaxIniFileSize) throw Error(path, "file too large");
    std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
    bytes.resize(stream.Read(bytes.data(), bytes.size()));
    return bytes;
}

bool HoldsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Whether a section or key name would read back as itself once written.
bool NameReadsBack(std::string_view name, std::string_view forbidden) {
    return !HoldsLineBreak(name) && TrimBlanks(name) == name &&
           name.find_first_of(forbidden) == std::string_view::npos;
}

}  // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
    const std::optional<std::string> text = ReadIfPresent(path_);
    if (!text) return std::string(fallback);
    return ReadIniValue(*text, section, key).value_or(std::string(fallback));
}

bool TIniFile::CanHoldValue(std::string_view value) noexcept { return !HoldsLineBreak(value); }

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string text = ReadIfPresent(path_).value_or(std::string());
    WriteFileAtomically(path_, WithIniValue(path_, std::move(text), section, key, value));
}

std::optional<std::string> ReadIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    const KeyPlace place = FindKey(text, section, key);
    if (!place.key) return std::nullopt;
    return std::string(
        Unquote(text.substr(place.key->valueStart, place.key->valueEnd - place.key->valueStart)));
}

std::string WithIniValue(const std::string& path, std::string text, std::string_view section,
                         std::string_view key, std::string_view value) {
    if (!NameReadsBack(section, "]"))
        throw Error(path, "invalid section name \"" + std::string(section) + "\"");
    // A key line starting with ";" or "[" would read as a comment or a section.
    if (!NameReadsBack(key, "=") || key.starts_with(';') || key.starts_with('['))
        throw Error(path, "invalid key name \"" + std::string(key) + "\"");
    if (!TIniFile::CanHoldValue(value)) throw Error(path, "a value cannot hold a line break");

    const std::string_view ending = LineEndingOf(text);
    const std::string keyLine = std::string(key) + "=" + Encode(value) + std::string(ending);
    const KeyPlace place = FindKey(text, section, key);

    if (place.key) {
        text.replace(place.key->valueStart, place.key->valueEnd - place.key->valueStart,
                     Encode(value));
    } else if (place.sectionFound) {
        const std::string_view before = std::string_view(text).substr(0, place.insertAt);
        text.insert(place.insertAt, std::string(LineEndingToComplete(before, ending)) + keyLine);
    } else {
        text += LineEndingToComplete(text, ending);
        text += '[';
        text += section;
        text += ']';
        text += ending;
        text += keyLine;
    }
    // What is written must read back.
    if (text.size() > MaxIniFileSize) throw Error(path, "file too large");
    return text;
}

}  // namespace nametables

#include "contents/ScanContents.h"

#include <algorithm>

#include "contents/MarkerSearch.h"
#include "platform/core/FileStream.h"

namespace nametables {

namespace {

// A table is at least this far from its marker: the 127 bytes before the marker always
// belong to the table, even when they hold a 0x00 or 0x01.
constexpr std::size_t SmallestBackDistance = 128;
constexpr std::size_t TextCapacity = NamesPerTable * NameWidth;  // 256 characters

bool IsDelimiter(std::uint8_t byte) { return byte == 0x00 || byte == 0x01; }

// A table's byte as it is shown: 0x00 and every byte above 0x7F become a blank, so the
// text is plain 7-bit and one byte is always one character in its own place.
char Decoded(std::uint8_t byte) {
    return (byte == 0x00 || byte > 0x7F) ? ' ' : static_cast<char>(byte);
}

// The distance from the delimiter before the table to the marker at `marker`, or 0 when
// the marker has no table: the search never reads before the file's start, where the
// file's start is the table's start if a whole 127-byte table fits before the marker.
std::size_t BackDistance(const std::uint8_t* data, std::size_t marker) {
    for (std::size_t d = SmallestBackDistance; d <= marker; ++d) {
        if (IsDelimiter(data[marker - d])) return d;
    }
    return marker + 1 >= SmallestBackDistance ? marker + 1 : 0;
}

// Decodes into `names`, which the caller has just added to the result: building the 32
// names in place spares copying them.
void DecodeTable(const std::uint8_t* data, std::size_t marker, std::size_t distance,
                 SystemNames& names) {
    // The text runs from the byte after the delimiter for distance + 1 characters, so a
    // short table ends with the marker's first two bytes as blanks.
    const std::size_t start = marker - distance + 1;
    const std::size_t length = std::min(distance + 1, TextCapacity);

    char text[TextCapacity];
    std::transform(data + start, data + start + length, text, Decoded);

    for (std::size_t j = 0; j < NamesPerTable; ++j) {
        const std::size_t from = j * NameWidth;
        if (from >= length) break;
        names[j].assign(text + from, std::min(NameWidth, length - from));
    }
}

}  // namespace

FileContents ScanBytes(std::span<const std::uint8_t> bytes) {
    FileContents result;
    if (bytes.size() < SystemMarker.size()) return result;

    const std::uint8_t* data = bytes.data();
    // One past the last candidate: a marker needs its three bytes and may begin at
    // ScanLimit at the latest.
    const std::size_t end = std::min(bytes.size() - SystemMarker.size(), ScanLimit) + 1;

    // Candidates in order, each examined: the bytes inside a marker may begin another.
    for (std::size_t c = FindSystemMarker(data, 0, end); c < end;
         c = FindSystemMarker(data, c + 1, end)) {
        const std::size_t distance = BackDistance(data, c);
        if (distance == 0) continue;
        if (result.empty()) result.reserve(TablesPerFile);  // one allocation per file
        DecodeTable(data, c, distance, result.emplace_back());
        if (result.size() == TablesPerFile) break;
    }
    return result;
}

FileContents ScanContents(const std::string& path) {
    TFileStream file(path);
    std::uint8_t buffer[ScanWindow];
    const std::size_t got = file.Read(buffer, sizeof buffer);
    return ScanBytes(std::span<const std::uint8_t>(buffer, got));
}

}  // namespace nametables

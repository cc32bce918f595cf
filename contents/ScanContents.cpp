#include "contents/ScanContents.h"

#include <algorithm>

#include "contents/DelimiterSearch.h"
#include "contents/MarkerSearch.h"
#include "contents/TableText.h"
#include "platform/core/FileStream.h"

namespace nametables {

namespace {

// The text of the table before the marker at `marker`, whose delimiter lies `distance`
// bytes before it. It runs from the byte after the delimiter for distance + 1 characters,
// so a short table ends with the marker's first two bytes as blanks.
TableText TableBefore(const std::uint8_t* data, std::size_t marker, std::size_t distance) {
    return TableText(data + marker - distance + 1, std::min(distance + 1, TextCapacity));
}

}  // namespace

FileContents ScanBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < SystemMarker.size()) return {};

    const std::uint8_t* data = bytes.data();
    // One past the last candidate: a marker needs its three bytes and may begin at
    // ScanLimit at the latest.
    const std::size_t end = std::min(bytes.size() - SystemMarker.size(), ScanLimit) + 1;

    // The tables are found first, so that the result is made once, at its size. Every
    // marker from FirstTableMarker on has a table, and the bytes inside a marker may begin
    // another.
    std::size_t markers[TablesPerFile];
    const std::size_t found =
        FindSystemMarkers(data, FirstTableMarker, end, markers, TablesPerFile);

    FileContents result;
    result.reserve(found);
    for (std::size_t t = 0; t < found; ++t) {
        result.emplace_back(TableBefore(data, markers[t], BackDistance(data, markers[t])));
    }
    return result;
}

FileContents ScanContents(const std::string& path) {
    TFileStream file(path);
    // Aligned for the marker search, whose blocks then start on cache lines.
    alignas(64) std::uint8_t buffer[ScanWindow];
    const std::size_t got = file.Read(buffer, sizeof buffer);
    return ScanBytes(std::span<const std::uint8_t>(buffer, got));
}

}  // namespace nametables

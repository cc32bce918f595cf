#include "contents/ScanContents.h"

#include <algorithm>

#include "contents/DelimiterSearch.h"
#include "contents/MarkerSearch.h"
#include "platform/core/FileStream.h"

namespace nametables {

FileContents ScanBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < SystemMarker.size()) return {};

    const std::uint8_t* data = bytes.data();
    // One past the last candidate: a marker needs its three bytes and may begin at
    // ScanLimit at the latest.
    const std::size_t end = std::min(bytes.size() - SystemMarker.size(), ScanLimit) + 1;

    // The markers are found first, in one pass, and each table is then decoded straight
    // into its place in the result. Every marker from FirstTableMarker on has a table, and
    // the bytes inside a marker may begin another.
    std::size_t markers[TablesPerFile];
    const std::size_t found =
        FindSystemMarkers(data, FirstTableMarker, end, markers, TablesPerFile);

    FileContents result;
    for (std::size_t t = 0; t < found; ++t) {
        // The table runs from the byte after its delimiter for distance + 1 characters, so
        // a short table ends with the marker's first two bytes as blanks.
        const std::size_t distance = BackDistance(data, markers[t]);
        result.emplace_back(data + markers[t] - distance + 1, distance + 1);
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

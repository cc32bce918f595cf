#include "contents/ScanContents.h"

#include <algorithm>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "contents/DelimiterSearch.h"
#include "contents/MarkerSearch.h"
#include "platform/core/FileStream.h"

namespace nametables {

namespace {

constexpr std::size_t TextCapacity = NamesPerTable * NameWidth;  // 256 characters
// Every table's text holds the 127 bytes before its marker and the marker's first two.
constexpr std::size_t ShortestText = FirstTableMarker + 2;

// Where a table's text lies in the data: `length` bytes from `start`.
struct TablePlace {
    std::size_t start = 0;
    std::size_t length = 0;
};

// Decodes the `length` bytes at `bytes` (at least 16) into `text`. 0x00 and every byte
// above 0x7F become a blank, so the text is plain 7-bit and one byte is always one character
// in its own place.
void DecodeText(const std::uint8_t* bytes, std::size_t length, char* text) {
#ifdef __SSE2__
    // Sixteen bytes a step; the bytes to blank are those below 1 as signed bytes. The last
    // step ends at the text's end and may decode some bytes a second time.
    const __m128i one = _mm_set1_epi8(1);
    const __m128i blank = _mm_set1_epi8(' ');
    const auto step = [&](std::size_t k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
        const __m128i blanked = _mm_cmplt_epi8(x, one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + k),
                         _mm_or_si128(_mm_andnot_si128(blanked, x), _mm_and_si128(blanked, blank)));
    };
    std::size_t k = 0;
    for (; k + 16 <= length; k += 16) step(k);
    if (k < length) step(length - 16);
#else
    std::transform(bytes, bytes + length, text, [](std::uint8_t byte) {
        return (byte == 0x00 || byte > 0x7F) ? ' ' : static_cast<char>(byte);
    });
#endif
}

// The table before the marker at `marker` whose delimiter lies `distance` bytes before it.
TablePlace PlaceOf(std::size_t marker, std::size_t distance) {
    // The text runs from the byte after the delimiter for distance + 1 characters, so a
    // short table ends with the marker's first two bytes as blanks.
    return {marker - distance + 1, std::min(distance + 1, TextCapacity)};
}

// A table's decoded text and the names it is cut into.
class TableText {
public:
    TableText(const std::uint8_t* data, TablePlace place) : length_(place.length) {
        DecodeText(data + place.start, length_, text_);
    }

    // The 32 names, made where the result keeps them: a vector's emplace_back takes the
    // array this returns as the new element itself, so no name is copied or moved.
    operator SystemNames() const { return Names(std::make_index_sequence<NamesPerTable>()); }

private:
    template <std::size_t... J>
    SystemNames Names(std::index_sequence<J...>) const {
        return SystemNames{Name<J * NameWidth>()...};
    }

    template <std::size_t From>
    std::string Name() const {
        std::string name(text_ + From, NameWidth);
        // The names past the shortest text's end may be shorter or empty.
        if constexpr (From + NameWidth > ShortestText) {
            if (From + NameWidth > length_) name.resize(From < length_ ? length_ - From : 0);
        }
        return name;
    }

    std::size_t length_;
    char text_[TextCapacity];
};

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
        result.emplace_back(TableText(data, PlaceOf(markers[t], BackDistance(data, markers[t]))));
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

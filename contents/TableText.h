#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "contents/DelimiterSearch.h"
#include "contents/ScanContents.h"
#include "contents/VectorPath.h"

namespace nametables {

// The characters of one table's text: 0x00 and every byte above 0x7F become a blank, so the
// text is plain 7-bit and one byte is always one character in its own place.
inline constexpr std::size_t TextCapacity = NamesPerTable * NameWidth;  // 256 characters

// Decodes the `length` bytes at `bytes` into `text`, on the widest path or on a given one
// (which must be one of AvailableVectorPaths()).
void DecodeText(const std::uint8_t* bytes, std::size_t length, char* text);
void DecodeText(VectorPath path, const std::uint8_t* bytes, std::size_t length, char* text);

// A table's decoded text, cut into its 32 names where the result keeps them: a vector's
// emplace_back takes the array that the conversion returns as the new element itself, so
// no name is copied or moved.
class TableText {
public:
    // The table whose text is the `length` bytes (ShortestText to TextCapacity) at `bytes`.
    TableText(const std::uint8_t* bytes, std::size_t length) : length_(length) {
        DecodeText(bytes, length, text_);
        // The names are cut eight characters at a time; past a short text's end they read
        // blanks, which their shorter length then leaves out.
        if (length < TextCapacity) std::memset(text_ + length, ' ', TextCapacity - length);
    }

    operator SystemNames() const;

    // Every table's text holds at least the bytes before its marker (the first possible
    // marker's offset) and the marker's first two.
    static constexpr std::size_t ShortestText = FirstTableMarker + 2;

private:
    std::size_t length_;
    char text_[TextCapacity];
};

}  // namespace nametables

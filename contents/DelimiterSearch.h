#pragma once

#include <cstddef>
#include <cstdint>

namespace nametables {

// The nearest a delimiter may lie before its marker: the 127 bytes before the marker always
// belong to the table, even when they hold a 0x00 or 0x01.
inline constexpr std::size_t SmallestBackDistance = 128;

// The lowest offset at which a marker has a table: a whole 127-byte table fits before it.
// A marker nearer the data's start is passed over.
inline constexpr std::size_t FirstTableMarker = SmallestBackDistance - 1;

// The distance from the delimiter (0x00 or 0x01) before the table to the marker at `marker`,
// which is at least FirstTableMarker. The search never reads before the data's start; when
// it meets no delimiter, the data's start is the table's start (distance marker + 1).
std::size_t BackDistance(const std::uint8_t* data, std::size_t marker);

}  // namespace nametables

#pragma once

#include <cstddef>
#include <cstdint>

namespace nametables {

// The nearest a delimiter may lie before its marker: the 127 bytes before the marker always
// belong to the table, even when they hold a 0x00 or 0x01.
inline constexpr std::size_t SmallestBackDistance = 128;

// The distance from the delimiter (0x00 or 0x01) before the table to the marker at
// `marker`, or 0 when the marker has no table. The search never reads before the data's
// start, where the data's start is the table's start if a whole 127-byte table fits
// before the marker (distance marker + 1); a marker nearer the start has no table.
std::size_t BackDistance(const std::uint8_t* data, std::size_t marker);

}  // namespace nametables

#pragma once

#include <cstddef>
#include <cstdint>

#include "contents/VectorPath.h"

namespace nametables {

// Writes the offsets c with from <= c < end at which the bytes 0x00 0xFD 0x00 begin into
// `markers`, lowest first, and stops once `capacity` are found; returns how many it wrote.
// Markers may overlap (0x00 0xFD 0x00 0xFD 0x00 holds two). The caller guarantees that
// end + 2 <= size of data, so every candidate has its three bytes; nothing outside
// [0, end + 2) is read.
std::size_t FindSystemMarkers(const std::uint8_t* data, std::size_t from, std::size_t end,
                              std::size_t* markers, std::size_t capacity);

// The same search on a given path, which must be one of AvailableVectorPaths().
std::size_t FindSystemMarkers(VectorPath path, const std::uint8_t* data, std::size_t from,
                              std::size_t end, std::size_t* markers, std::size_t capacity);

}  // namespace nametables

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nametables {

// The ways the marker search can run, from the plain byte loop to the widest vectors. The
// scan uses the widest one the processor has; the others stay so that every machine gets
// the same result and tests can hold each one against the others.
enum class SearchPath { Plain, Sse2, Avx2, Avx512 };

// The paths this processor can run, Plain first, the widest last.
std::vector<SearchPath> AvailableSearchPaths();

// Writes the offsets c with from <= c < end at which the bytes 0x00 0xFD 0x00 begin into
// `markers`, lowest first, and stops once `capacity` are found; returns how many it wrote.
// Markers may overlap (0x00 0xFD 0x00 0xFD 0x00 holds two). The caller guarantees that
// end + 2 <= size of data, so every candidate has its three bytes; nothing outside
// [0, end + 2) is read.
std::size_t FindSystemMarkers(const std::uint8_t* data, std::size_t from, std::size_t end,
                              std::size_t* markers, std::size_t capacity);

// The same search on a given path, which must be one of AvailableSearchPaths().
std::size_t FindSystemMarkers(SearchPath path, const std::uint8_t* data, std::size_t from,
                              std::size_t end, std::size_t* markers, std::size_t capacity);

}  // namespace nametables

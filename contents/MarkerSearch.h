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

// Returns the lowest offset c with from <= c < end at which the bytes 0x00 0xFD 0x00
// begin, or `end` when there is none. The caller guarantees that end + 2 <= size of data,
// so every candidate has its three bytes; nothing outside [0, end + 2) is read.
std::size_t FindSystemMarker(const std::uint8_t* data, std::size_t from, std::size_t end);

// The same search on a given path, which must be one of AvailableSearchPaths().
std::size_t FindSystemMarker(SearchPath path, const std::uint8_t* data, std::size_t from,
                             std::size_t end);

}  // namespace nametables

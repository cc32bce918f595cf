#pragma once

#include <cstddef>
#include <cstdint>

namespace nametables {

// Returns the lowest offset c with from <= c < end at which the bytes 0x00 0xFD 0x00
// begin, or `end` when there is none. The caller guarantees that end + 2 <= size of data,
// so every candidate has its three bytes.
std::size_t FindSystemMarker(const std::uint8_t* data, std::size_t from, std::size_t end);

}  // namespace nametables

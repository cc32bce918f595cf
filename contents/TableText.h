#pragma once

#include <cstddef>
#include <cstdint>

#include "contents/VectorPath.h"

namespace nametables {

// Decodes the `length` bytes at `bytes` into `text`, one character a byte (0x00 and every
// byte above 0x7F become a blank), on the widest path or on a given one (which must be one
// of AvailableVectorPaths()).
void DecodeText(const std::uint8_t* bytes, std::size_t length, char* text);
void DecodeText(VectorPath path, const std::uint8_t* bytes, std::size_t length, char* text);

}  // namespace nametables

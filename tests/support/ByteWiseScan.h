#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "contents/ScanContents.h"

namespace nametables::testing {

// Reads `count` bytes at `offset` into `out`; false when the file does not hold them all.
using ReadBytesAt = std::function<bool(std::uint64_t offset, std::uint8_t* out, std::size_t count)>;

// The scan rules one byte at a time, with no vector search and no shortcut: the reference
// the fuzz target holds the scanner to, and the slow reading bench_scan times. Reads three
// bytes per candidate marker, one per step back to the delimiter and two per decoded
// character (the character and the one after it) from a file of `size` bytes.
FileContents ByteWiseScan(std::uint64_t size, const ReadBytesAt& read);

// The same over bytes in memory.
FileContents ByteWiseScan(std::span<const std::uint8_t> bytes);

}  // namespace nametables::testing

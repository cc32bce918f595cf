#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "contents/FileContents.h"

namespace nametables {

// The three bytes that follow every name table in a data file.
inline constexpr std::array<std::uint8_t, 3> SystemMarker{0x00, 0xFD, 0x00};

// The highest offset at which a marker may begin. A table lies before its marker, so no
// byte past ScanLimit + 2 is ever looked at.
inline constexpr std::size_t ScanLimit = 20000;
inline constexpr std::size_t ScanWindow = ScanLimit + SystemMarker.size();  // 20 003 bytes

// Finds the tables in the first bytes of a file. Pure: never looks outside `bytes`, and
// only at the first ScanWindow of them.
FileContents ScanBytes(std::span<const std::uint8_t> bytes);

// Reads the first ScanWindow bytes of the file at `path` (one read, normally) and scans
// them. Raises Error naming the path and the reason when the file is missing, is not a
// regular file or cannot be read; the file is closed in every case.
FileContents ScanContents(const std::string& path);

}  // namespace nametables

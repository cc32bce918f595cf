#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nametables {

// The three bytes that follow every name table in a data file.
inline constexpr std::array<std::uint8_t, 3> SystemMarker{0x00, 0xFD, 0x00};

// The highest offset at which a marker may begin. A table lies before its marker, so no
// byte past ScanLimit + 2 is ever looked at.
inline constexpr std::size_t ScanLimit = 20000;
inline constexpr std::size_t ScanWindow = ScanLimit + SystemMarker.size();  // 20 003 bytes

inline constexpr std::size_t NamesPerTable = 32;
inline constexpr std::size_t NameWidth = 8;
inline constexpr std::size_t TablesPerFile = 4;

// The 32 names of one table, in table order. Each name is up to eight characters, not
// trimmed: blanks stay where they are, and the names at the end of a short table are
// shorter or empty.
using SystemNames = std::array<std::string, NamesPerTable>;

// The tables of one file in file order, 0 to 4 of them: entry 0 is System A, 1 System B...
using FileContents = std::vector<SystemNames>;

// Finds the tables in the first bytes of a file. Pure: never looks outside `bytes`, and
// only at the first ScanWindow of them.
FileContents ScanBytes(std::span<const std::uint8_t> bytes);

// Reads the first ScanWindow bytes of the file at `path` (one read, normally) and scans
// them. Raises Error naming the path and the reason when the file is missing, is not a
// regular file or cannot be read; the file is closed in every case.
FileContents ScanContents(const std::string& path);

}  // namespace nametables

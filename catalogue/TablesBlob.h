#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "contents/FileContents.h"

namespace nametables {

// A file's tables as the catalogue keeps them: for each table in file order, its decoded
// text's length in two bytes (little endian), then the text. No tables, no bytes. Two files
// have the same tables exactly when their blobs are the same bytes.
std::string EncodeTables(const FileContents& contents);

// The texts of a blob's tables, System A first: views into `blob`. A blob cut short ends
// with its last whole table.
struct DecodedTables {
    std::array<std::string_view, TablesPerFile> texts;
    std::size_t count = 0;
};
DecodedTables DecodeTables(std::string_view blob);

}  // namespace nametables

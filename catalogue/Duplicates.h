#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/Sqlite.h"

namespace nametables {

// A recorded file: its volume's id and its path inside that volume; for a member of an
// archive, its path inside that file.
struct RecordedFile {
    std::int64_t volume = 0;
    std::string inside;
    std::string member;
};

// The groups of two or more recorded files or members whose tables are all the same (as many
// tables, each table's decoded text equal); files without tables are left out. Unordered.
std::vector<std::vector<RecordedFile>> FindDuplicates(Database& db);

}  // namespace nametables

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/NamePattern.h"
#include "catalogue/Sqlite.h"

namespace nametables {

// One recorded name that a pattern matched.
struct NameMatch {
    std::int64_t volume = 0;  // the volume's id
    std::string inside;       // the file's path inside its volume
    std::string member;       // the member's path inside that file; empty for the file's own
    int system = 0;           // 0 for System A ... 3 for System D
    int slot = 0;             // 0 to 31
    std::string name;         // as the scan gave it, blanks kept
};

// Every recorded name that matches any of `patterns`, read in one pass over the name chunks
// (the tables are looked at in place, a name copied only when it matches); the files of
// the matches (files, or members of archives) are then looked up one by one. Unordered.
std::vector<NameMatch> FindNames(Database& db, const std::vector<NamePattern>& patterns);

}  // namespace nametables

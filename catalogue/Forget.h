#pragma once

#include <string>

#include "catalogue/RecordedVolumes.h"
#include "catalogue/Sqlite.h"

namespace nametables {

// Drops what was recorded at or below `path` (absolute, cleaned), read against the mount
// point of each volume that holds it: its mount now, or where it was last seen when it is
// not mounted; the longest such mount point decides. A volume left without files is dropped
// too. Returns how many files were dropped.
std::size_t ForgetPath(Database& db, const RecordedVolumes& volumes, const std::string& path);

}  // namespace nametables

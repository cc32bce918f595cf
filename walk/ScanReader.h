#pragma once

#include "walk/Walk.h"

namespace nametables {

// Reads a file as the lister does: the tables in its first ScanWindow bytes, one record.
// The file is opened relative to its directory, once, and checked to be the regular file
// its stat found (as OpenRegularFile does).
class ScanReader : public FileReader {
public:
    std::chrono::steady_clock::duration Read(const FoundFile& file, WalkSteps& steps) override;
};

}  // namespace nametables

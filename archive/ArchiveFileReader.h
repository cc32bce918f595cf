#pragma once

#include <string_view>

#include "archive/ArchiveReader.h"
#include "walk/Walk.h"

namespace nametables {

// The walk's reader step with --archives: an archive gives a record per member matching
// the mask (its path and stat the archive's, the member named), any other file its own
// record as ScanReader gives it. A member that cannot be read goes to
// WalkSteps::MemberUnreadable; an archive read to its end goes to WalkSteps::ArchiveListed;
// an archive that cannot be read raises Error naming it, after the records of the members
// before.
class ArchiveFileReader : public FileReader {
public:
    explicit ArchiveFileReader(std::string_view mask) : archives_(mask) {}
    std::chrono::steady_clock::duration Read(const FoundFile& file, WalkSteps& steps) override;

private:
    ArchiveReader archives_;
};

}  // namespace nametables

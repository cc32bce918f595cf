#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/NameChunks.h"
#include "catalogue/Sqlite.h"

namespace nametables {

// How a recorded file was read, kept in its row's `archive` column: what decides, with its
// stat, whether an add that does or does not look inside archives can pass it by.
enum class ArchiveReading : std::int64_t {
    NotLookedFor = 0,  // read as a data file by an add without --archives
    NotAnArchive = 1,  // read by an add with --archives: no archive, a data file
    Whole = 2,         // an archive: its members matching the row's mask are recorded
    InPart = 3,        // an archive that failed part way (a member or the archive itself):
                       // the members read are recorded, and the next add reads it again
};

// Whether the row holds members in the `members` table.
inline bool HoldsMembers(ArchiveReading reading) {
    return reading == ArchiveReading::Whole || reading == ArchiveReading::InPart;
}

// A name chunk's entry for a member is keyed by the member's id negated, a file's by the
// file's id (both ids count from 1), so that one chunk holds both.
inline std::int64_t MemberEntry(std::int64_t member) { return -member; }

// Takes the members of the archive recorded as file `file` out of the catalogue, adding
// their chunk entries to `removals`. Inside the caller's write transaction.
void DropMembers(Database& db, std::int64_t file, ChunkRemovals& removals);

// Whether the catalogue holds any member of an archive (none in a catalogue of version 1):
// then its answers in CSV have a member column.
bool CatalogueHoldsMembers(Database& db);

// Where a name chunk's entry lies: its file's volume and path inside it, and for a member
// its path inside that file.
struct EntryPlace {
    std::int64_t volume = 0;
    std::string inside;
    std::string member;  // empty for a file's own entry
};

// Looks up the places of a name chunk's entries, one at a time, inside the caller's read
// transaction (find and duplicates).
class EntryPlaces {
public:
    explicit EntryPlaces(Database& db);
    // Raises Error naming the catalogue when it holds no file or member for `entry`.
    EntryPlace Of(std::int64_t entry);

private:
    Database& db_;
    Statement file_;
    std::unique_ptr<Statement> member_;  // prepared when the first member is met
};

}  // namespace nametables

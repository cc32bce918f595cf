/*
 * Keeps the `members` table and the files it belongs to in step with the name chunks. DropMembers
 * deletes one archive's member rows and gathers their chunk entries for the caller to remove.
 * CatalogueHoldsMembers first checks that the table exists, because a version 1 catalogue lacks
 * it. EntryPlaces turns a chunk entry back into a volume, path and member, where a negative entry
 * is a member.
 */
#include "catalogue/ArchiveMembers.h"

#include "platform/core/Error.h"
#include "platform/core/Paths.h"

namespace nametables {

void DropMembers(Database& db, std::int64_t file, ChunkRemovals& removals) {
    Statement members(db, "SELECT id, chunk FROM members WHERE file = ?");
    members.Bind(1, file);
    while (members.Step()) {
        // A member with a null chunk has no entry to remove. Otherwise, for example, member 7 in
        // chunk 3 adds -7 to removals[3].
        if (!members.IsNull(1))
            removals[members.Integer(1)].insert(MemberEntry(members.Integer(0)));
    }
    Statement drop(db, "DELETE FROM members WHERE file = ?");
    drop.Bind(1, file).Run();
}

bool CatalogueHoldsMembers(Database& db) {
    // Without this check, querying a missing `members` table would fail.
    if (db.QueryInteger("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                        "name = 'members'") == 0) {
        return false;
    }
    return db.QueryInteger("SELECT EXISTS (SELECT 1 FROM members)") != 0;
}

EntryPlaces::EntryPlaces(Database& db)
    : db_(db), file_(db, "SELECT volume, dir, name FROM files WHERE id = ?") {}

EntryPlace EntryPlaces::Of(std::int64_t entry) {
    EntryPlace place;
    std::int64_t file = entry;
    // For example, entry -7 is member 7. Its row gives the archive's file id, which is then looked
    // up like any file entry.
    if (entry < 0) {
        if (!member_)
            member_ =
                std::make_unique<Statement>(db_, "SELECT file, name FROM members WHERE id = ?");
        member_->Bind(1, -entry);
        if (!member_->Step())
            throw Error(db_.File(), "damaged: names of a member it does not hold");
        file = member_->Integer(0);
        place.member = member_->Bytes(1);
        // The reset lets the same prepared statement be bound again on the next call.
        member_->Reset();
    }
    file_.Bind(1, file);
    if (!file_.Step()) throw Error(db_.File(), "damaged: names of a file it does not hold");
    place.volume = file_.Integer(0);
    place.inside = JoinPath(file_.Bytes(1), file_.Bytes(2));
    file_.Reset();
    return place;
}

}  // namespace nametables

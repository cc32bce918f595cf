/*
 * Finds groups of recorded files and members whose tables blobs are byte for byte equal. It copies
 * every chunk, then keys a hash map by views into those copies, so the copies must outlive the
 * map. Only tables that hold two or more ids become groups, and each id is then turned into its
 * volume, path and member.
 */
#include "catalogue/Duplicates.h"

#include <unordered_map>

#include "catalogue/ArchiveMembers.h"
#include "catalogue/NameChunks.h"

namespace nametables {

std::vector<std::vector<RecordedFile>> FindDuplicates(Database& db) {
    // Same tables, same blob. Only files with tables have entries.
    db.Execute("BEGIN");  // one snapshot for the chunks and the files they name
    // Owned copies: the map's string_view keys point into these strings.
    std::vector<std::string> chunks;
    ForEachChunk(db, [&](std::string_view chunk) { chunks.emplace_back(chunk); });
    std::unordered_map<std::string_view, std::vector<std::int64_t>> byTables;
    for (const std::string& chunk : chunks) {
        ForEachChunkEntry(chunk, [&](std::int64_t file, std::string_view tables) {
            byTables[tables].push_back(file);
        });
    }

    std::vector<std::vector<RecordedFile>> groups;
    EntryPlaces places(db);
    for (const auto& [tables, files] : byTables) {
        // A blob held by one file alone has no duplicate.
        if (files.size() < 2) continue;
        std::vector<RecordedFile>& group = groups.emplace_back();
        for (const std::int64_t file : files) {
            EntryPlace place = places.Of(file);
            group.push_back(
                RecordedFile{place.volume, std::move(place.inside), std::move(place.member)});
        }
    }
    // Ends the read-only transaction that BEGIN opened; nothing was written.
    db.Execute("COMMIT");
    return groups;
}

}  // namespace nametables

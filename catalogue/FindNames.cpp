/*
 * Collects, for each pattern match, the file id with the match, scanning each chunk's entries and
 * decoding each entry's tables. The matches are then sorted by id so each file's place is looked
 * up once and filled into its matches. The scan and the lookups run under one BEGIN/COMMIT, so the
 * ids found always name rows from the same snapshot.
 */
#include "catalogue/FindNames.h"

#include <algorithm>
#include <utility>

#include "catalogue/ArchiveMembers.h"
#include "catalogue/NameChunks.h"
#include "catalogue/TablesBlob.h"

namespace nametables {

std::vector<NameMatch> FindNames(Database& db, const std::vector<NamePattern>& patterns) {
    // Each match with its file's id, in the order of the chunks; the files are looked up once
    // each after the pass, in the order of their ids.
    std::vector<std::pair<std::int64_t, NameMatch>> found;
    db.Execute("BEGIN");  // one snapshot for the chunks and the files they name
    ForEachChunk(db, [&](std::string_view chunk) {
        ChunkEntries entries(chunk);
        std::int64_t file = 0;
        std::string_view blob;
        while (entries.Next(file, blob)) {
            const DecodedTables tables = DecodeTables(blob);
            for (std::size_t k = 0; k < tables.count; ++k) {
                const std::string_view text = tables.texts[k];
                std::uint32_t slots = 0;
                // The slot masks of all patterns are ORed together, so a slot matched by several
                // patterns gives one match.
                for (const NamePattern& pattern : patterns) slots |= pattern.MatchingSlots(text);
                while (slots != 0) {
                    // Takes the lowest set bit and then clears it. For slots 0b1010 this gives
                    // slot 1, leaves 0b1000, then gives slot 3.
                    const int slot = __builtin_ctz(slots);
                    slots &= slots - 1;
                    // Names lie NameWidth bytes apart. A slot that starts past the text's end
                    // gives an empty name, and substr clips a name cut short.
                    const std::size_t from = static_cast<std::size_t>(slot) * NameWidth;
                    found.emplace_back(file, NameMatch{0, {}, {}, static_cast<int>(k), slot,
                                                       std::string(from < text.size()
                                                                       ? text.substr(from, NameWidth)
                                                                       : std::string_view())});
                }
            }
        }
    });
    // The sort is stable, so one file's matches stay in the chunk's order of tables and slots.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<NameMatch> matches;
    matches.reserve(found.size());
    EntryPlaces places(db);
    for (auto it = found.begin(); it != found.end();) {
        const std::int64_t file = it->first;
        // Places.Of runs once per distinct id; the inner loop then fills every match of that id.
        const EntryPlace place = places.Of(file);
        for (; it != found.end() && it->first == file; ++it) {
            it->second.volume = place.volume;
            it->second.inside = place.inside;
            it->second.member = place.member;
            matches.push_back(std::move(it->second));
        }
    }
    db.Execute("COMMIT");
    return matches;
}

}  // namespace nametables

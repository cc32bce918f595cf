#include "catalogue/FindNames.h"

#include <map>

#include "catalogue/ArchiveMembers.h"
#include "catalogue/NameChunks.h"
#include "catalogue/TablesBlob.h"

namespace nametables {

std::vector<NameMatch> FindNames(Database& db, const std::vector<NamePattern>& patterns) {
    std::multimap<std::int64_t, NameMatch> byFile;
    db.Execute("BEGIN");  // one snapshot for the chunks and the files they name
    ForEachChunk(db, [&](std::string_view chunk) {
        ForEachChunkEntry(chunk, [&](std::int64_t file, std::string_view blob) {
            const DecodedTables tables = DecodeTables(blob);
            for (std::size_t k = 0; k < tables.count; ++k) {
                const std::string_view text = tables.texts[k];
                std::uint32_t slots = 0;
                for (const NamePattern& pattern : patterns) slots |= pattern.MatchingSlots(text);
                while (slots != 0) {
                    const int slot = __builtin_ctz(slots);
                    slots &= slots - 1;
                    const std::size_t from = static_cast<std::size_t>(slot) * NameWidth;
                    byFile.emplace(file, NameMatch{0, {}, {}, static_cast<int>(k), slot,
                                                   std::string(from < text.size()
                                                                   ? text.substr(from, NameWidth)
                                                                   : std::string_view())});
                }
            }
        });
    });

    std::vector<NameMatch> matches;
    matches.reserve(byFile.size());
    EntryPlaces places(db);
    for (auto it = byFile.begin(); it != byFile.end();) {
        const EntryPlace place = places.Of(it->first);
        const auto end = byFile.upper_bound(it->first);
        for (; it != end; ++it) {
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

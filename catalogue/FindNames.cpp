#include "catalogue/FindNames.h"

#include "catalogue/TablesBlob.h"
#include "platform/core/Paths.h"

namespace nametables {

std::vector<NameMatch> FindNames(Database& db, const std::vector<NamePattern>& patterns) {
    std::vector<NameMatch> matches;
    Statement rows(db, "SELECT tables, volume, dir, name FROM files WHERE table_count > 0");
    while (rows.Step()) {
        const DecodedTables tables = DecodeTables(rows.Bytes(0));
        for (std::size_t k = 0; k < tables.count; ++k) {
            const std::string_view text = tables.texts[k];
            std::uint32_t slots = 0;
            for (const NamePattern& pattern : patterns) slots |= pattern.MatchingSlots(text);
            if (slots == 0) continue;
            const std::string inside = JoinPath(rows.Bytes(2), rows.Bytes(3));
            while (slots != 0) {
                const int slot = __builtin_ctz(slots);
                slots &= slots - 1;
                const std::size_t from = static_cast<std::size_t>(slot) * NameWidth;
                matches.push_back(NameMatch{
                    rows.Integer(1), inside, static_cast<int>(k), slot,
                    std::string(from < text.size() ? text.substr(from, NameWidth) : "")});
            }
        }
    }
    return matches;
}

}  // namespace nametables

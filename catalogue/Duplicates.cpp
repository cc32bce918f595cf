#include "catalogue/Duplicates.h"

#include "platform/core/Paths.h"

namespace nametables {

std::vector<std::vector<RecordedFile>> FindDuplicates(Database& db) {
    // Same tables, same blob: sorted by it, each group's files come together.
    Statement rows(db, "SELECT tables, volume, dir, name FROM files WHERE table_count > 0 "
                       "ORDER BY tables");
    std::vector<std::vector<RecordedFile>> groups;
    std::vector<RecordedFile> group;
    std::string groupTables;
    const auto close = [&] {
        if (group.size() >= 2) groups.push_back(std::move(group));
        group.clear();
    };
    while (rows.Step()) {
        const std::string_view tables = rows.Bytes(0);
        if (group.empty() || tables != groupTables) {
            close();
            groupTables = tables;
        }
        group.push_back(RecordedFile{rows.Integer(1), JoinPath(rows.Bytes(2), rows.Bytes(3))});
    }
    close();
    return groups;
}

}  // namespace nametables

/*
 * Builds a file's record for a listing. The caption names the file or the archive member.
 * TableColumns copies the name views out of FileContents and points the listing's columns at those
 * copies. WriteFileRecord passes the caption and the columns to WriteListing. ScanListedFile turns
 * the failure of a file that has since vanished into an empty result.
 */
#include "listing/FileRecord.h"

#include <algorithm>

#include "platform/core/Error.h"
#include "platform/core/Paths.h"

namespace nametables {

std::string RecordCaption(std::string_view path, CaptionName name) {
    std::string caption(CaptionPrefix);
    caption += ' ';
    // FileNamePart keeps only what follows the last "/". WholePath keeps the path as given.
    caption += name == CaptionName::WholePath ? std::string(path) : FileNamePart(path);
    return caption;
}

std::string MemberCaption(std::string_view path, std::string_view member, CaptionName name) {
    std::string caption = RecordCaption(path, name);
    caption += " :: ";
    caption += member;
    return caption;
}

void TableColumns::View(const FileContents& contents) {
    // Only as many columns as both the file and the listing have are filled.
    const std::size_t shown = std::min(contents.size(), columns_.size());
    for (std::size_t k = 0; k < shown; ++k) {
        for (std::size_t j = 0; j < NamesPerTable; ++j) names_[k][j] = contents[k][j];
        // The column views this object's own copy of the names, which is why TableColumns can be
        // neither copied nor moved.
        columns_[k] = names_[k];
    }
    // Columns past the file's tables are emptied, so calling View again for a file with fewer
    // tables leaves none of the earlier file's names.
    for (std::size_t k = shown; k < columns_.size(); ++k) columns_[k] = {};
}

void WriteFileRecord(std::string& out, std::string_view path, const FileContents& contents,
                     CaptionName name) {
    WriteFileRecord(out, path, TableColumns(contents), name);
}

void WriteFileRecord(std::string& out, std::string_view path, const TableColumns& columns,
                     CaptionName name) {
    WriteListing(out, RecordCaption(path, name), columns.Columns());
}

std::optional<FileContents> ScanListedFile(const std::string& path) {
    try {
        return ScanContents(path);
    } catch (const Error&) {
        // Asking only after a failure spares every other file a second stat.
        if (!FileExists(path)) return std::nullopt;
        // The file still exists, so the failure is real and goes to the caller unchanged.
        throw;
    }
}

}  // namespace nametables

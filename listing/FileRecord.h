#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "contents/ScanContents.h"
#include "listing/WriteListing.h"

namespace nametables {

// The record of a file in a listing, built from the file's path and its tables. The export
// and the command-line lister both write their records here.

// The window's caption before a file is named; a record's caption line is this, one blank
// and the name of the file ("Content of  bank01.img").
inline constexpr std::string_view CaptionPrefix = "Content of ";

// What a record's caption line names.
enum class CaptionName {
    FileNamePart,  // what follows the path's last "/": "Content of  bank01.img"
    WholePath,     // the path as given: "Content of  /banks/bank01.img"
};

// The caption line of the record of the file at `path`.
std::string RecordCaption(std::string_view path, CaptionName name = CaptionName::FileNamePart);

// The caption line of the record of `member`, a file inside the archive at `path`: the
// archive named as `name` says, " :: ", then the member's path inside it
// ("Content of  banks.zip :: old/bank01.img").
std::string MemberCaption(std::string_view path, std::string_view member, CaptionName name);

// A file's tables as the listing's columns: System A to System D as far as the file has
// them. The columns view the names of `contents`, which must outlive them; they view their
// own views, so they are neither copied nor moved.
class TableColumns {
public:
    explicit TableColumns(const FileContents& contents) { View(contents); }
    TableColumns(const TableColumns&) = delete;
    TableColumns& operator=(const TableColumns&) = delete;

    // Views the names of `contents` instead.
    void View(const FileContents& contents);

    const ListingColumns& Columns() const noexcept { return columns_; }

private:
    std::array<NameViews, TablesPerFile> names_;
    ListingColumns columns_;
};

// Appends the record of the file at `path`, whose tables are `contents`, to `out`, laid out
// by WriteListing: its caption line, then System A to System D as far as the file has them.
void WriteFileRecord(std::string& out, std::string_view path, const FileContents& contents,
                     CaptionName name = CaptionName::FileNamePart);
// The same from the tables' columns, for a holder that has them already.
void WriteFileRecord(std::string& out, std::string_view path, const TableColumns& columns,
                     CaptionName name = CaptionName::FileNamePart);

// Scans a file of a directory's file list for its record. A file gone since the list was
// read gets no record and no message: nothing comes back. Any other failure raises Error
// naming the file and the reason.
std::optional<FileContents> ScanListedFile(const std::string& path);

}  // namespace nametables

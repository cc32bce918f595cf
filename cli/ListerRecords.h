#pragma once

#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "contents/ScanContents.h"
#include "platform/core/Error.h"

namespace nametables {

// How the lister writes its records.
struct RecordStyle {
    OutputFormat format = OutputFormat::Text;
    bool fullPath = false;  // text: the caption names the file by its path, not its last part
    // The output is a terminal: each control byte of a name or a path is written as "?"
    // (and each UTF-8 C1 control of a path), in every format; the records' own line ends
    // stay. Everything else is written byte for byte.
    bool terminal = false;
    // --archives: CSV has a member column, empty for a file read as itself.
    bool archives = false;
};

// Appends what comes before the first record: CSV's header line; nothing otherwise.
void AppendListingStart(std::string& out, const RecordStyle& style);

// Appends the record of the file at `path` (the path as the run reached it) holding
// `contents`: text as LIST.TXT (caption "Content of  NAME", NAME the file-name part of the
// path or, with fullPath, the path), CSV rows or a JSON Lines object.
void AppendFileRecord(std::string& out, std::string_view path, const FileContents& contents,
                      const RecordStyle& style);

// Appends the record of `member`, a data file inside the archive at `path`: captioned
// "Content of  ARCHIVE :: MEMBER" in text, with a member field in CSV and JSON Lines.
void AppendMemberRecord(std::string& out, std::string_view path, std::string_view member,
                        const FileContents& contents, const RecordStyle& style);

// Appends what the format writes for a member that could not be read: a JSON Lines object
// with the member and the reason; nothing in text and CSV.
void AppendMemberFailure(std::string& out, std::string_view path, std::string_view member,
                         std::string_view reason, const RecordStyle& style);

// Appends what the format writes for a file that could not be scanned: a JSON Lines object
// with the reason; nothing in text and CSV, whose records hold only files that were read.
void AppendFileFailure(std::string& out, std::string_view path, const Error& error,
                       const RecordStyle& style);

}  // namespace nametables

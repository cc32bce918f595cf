#include "cli/ListerRecords.h"

#include "cli/TerminalText.h"
#include "listing/CsvRecords.h"
#include "listing/FileRecord.h"
#include "listing/JsonLinesRecords.h"
#include "listing/WriteListing.h"

namespace nametables {

namespace {

void AppendRecord(std::string& out, std::string_view path, const FileContents& contents,
                  const RecordStyle& style) {
    switch (style.format) {
        case OutputFormat::Text:
            WriteFileRecord(out, path, contents,
                            style.fullPath ? CaptionName::WholePath : CaptionName::FileNamePart);
            break;
        case OutputFormat::Csv:
            WriteCsvRecord(out, path, TableColumns(contents).Columns());
            break;
        case OutputFormat::JsonLines:
            WriteJsonLinesRecord(out, path, TableColumns(contents).Columns());
            break;
    }
}

// The file's tables with each control byte of a name as "?".
FileContents TerminalContents(const FileContents& contents) {
    FileContents shown;
    for (const SystemNames& names : contents) {
        shown.emplace_back(ControlsAsQuestionMarks(names.Text()));
    }
    return shown;
}

}  // namespace

void AppendListingStart(std::string& out, const RecordStyle& style) {
    if (style.format == OutputFormat::Csv) out += CsvHeader;
}

void AppendFileRecord(std::string& out, std::string_view path, const FileContents& contents,
                      const RecordStyle& style) {
    if (!style.terminal) {
        AppendRecord(out, path, contents, style);
        return;
    }
    AppendRecord(out, PathControlsAsQuestionMarks(path), TerminalContents(contents), style);
}

void AppendFileFailure(std::string& out, std::string_view path, const Error& error,
                       const RecordStyle& style) {
    if (style.format != OutputFormat::JsonLines) return;
    WriteJsonLinesFailure(out,
                          style.terminal ? PathControlsAsQuestionMarks(path) : std::string(path),
                          error.Reason());
}

}  // namespace nametables

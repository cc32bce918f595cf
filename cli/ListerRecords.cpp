#include "cli/ListerRecords.h"

#include "cli/TerminalText.h"
#include "listing/CsvRecords.h"
#include "listing/FileRecord.h"
#include "listing/JsonLinesRecords.h"
#include "listing/WriteListing.h"

namespace nametables {

namespace {

// `member` is null for a file read as itself.
void AppendRecord(std::string& out, std::string_view path, const std::string_view* member,
                  const FileContents& contents, const RecordStyle& style) {
    const CaptionName caption = style.fullPath ? CaptionName::WholePath : CaptionName::FileNamePart;
    switch (style.format) {
        case OutputFormat::Text:
            if (member) {
                WriteListing(out, MemberCaption(path, *member, caption),
                             TableColumns(contents).Columns());
            } else {
                WriteFileRecord(out, path, contents, caption);
            }
            break;
        case OutputFormat::Csv:
            if (style.archives) {
                WriteCsvMemberRecord(out, path, member ? *member : std::string_view(),
                                     TableColumns(contents).Columns());
            } else {
                WriteCsvRecord(out, path, TableColumns(contents).Columns());
            }
            break;
        case OutputFormat::JsonLines:
            if (member) {
                WriteJsonLinesMemberRecord(out, path, *member, TableColumns(contents).Columns());
            } else {
                WriteJsonLinesRecord(out, path, TableColumns(contents).Columns());
            }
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
    if (style.format == OutputFormat::Csv) out += style.archives ? CsvHeaderWithMembers : CsvHeader;
}

void AppendFileRecord(std::string& out, std::string_view path, const FileContents& contents,
                      const RecordStyle& style) {
    if (!style.terminal) {
        AppendRecord(out, path, nullptr, contents, style);
        return;
    }
    AppendRecord(out, PathControlsAsQuestionMarks(path), nullptr, TerminalContents(contents),
                 style);
}

void AppendMemberRecord(std::string& out, std::string_view path, std::string_view member,
                        const FileContents& contents, const RecordStyle& style) {
    if (!style.terminal) {
        AppendRecord(out, path, &member, contents, style);
        return;
    }
    const std::string shownMember = PathControlsAsQuestionMarks(member);
    const std::string_view shown = shownMember;
    AppendRecord(out, PathControlsAsQuestionMarks(path), &shown, TerminalContents(contents), style);
}

void AppendMemberFailure(std::string& out, std::string_view path, std::string_view member,
                         std::string_view reason, const RecordStyle& style) {
    if (style.format != OutputFormat::JsonLines) return;
    if (!style.terminal) {
        WriteJsonLinesMemberFailure(out, path, member, reason);
        return;
    }
    WriteJsonLinesMemberFailure(out, PathControlsAsQuestionMarks(path),
                                PathControlsAsQuestionMarks(member), reason);
}

void AppendFileFailure(std::string& out, std::string_view path, const Error& error,
                       const RecordStyle& style) {
    if (style.format != OutputFormat::JsonLines) return;
    WriteJsonLinesFailure(out,
                          style.terminal ? PathControlsAsQuestionMarks(path) : std::string(path),
                          error.Reason());
}

}  // namespace nametables

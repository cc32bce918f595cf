/*
 * Writes the catalogue's answers, found names and groups of duplicates, into a string in the text,
 * CSV or JSON Lines style. Each public function switches on the format. The helpers write a row's
 * place (path and member) and its volume, so all three formats show bytes on a terminal the same
 * way. The Start functions write only the CSV header, and they must see the same memberColumn as
 * the rows that follow, or the header and the rows disagree on their columns. A JSON object is
 * opened by its caller and closed by PutJsonVolume, so the volume is always written last.
 */
#include "catalogue/CatalogueRecords.h"

#include "cli/TerminalText.h"
#include "listing/CsvRecords.h"
#include "listing/JsonLinesRecords.h"

namespace nametables {

namespace {

// CSV lines end in CR LF, for the header and for every row alike.
constexpr std::string_view CsvLineEnd = "\r\n";

// The bytes of a path, a name or a volume's name as the style writes them.
std::string Shown(std::string_view bytes, const AnswerStyle& style) {
    // The bytes are changed only on a terminal; a pipe or a file gets them exactly as recorded.
    return style.terminal ? PathControlsAsQuestionMarks(bytes) : std::string(bytes);
}

void PutJsonVolume(std::string& out, const RecordedVolume& volume, const AnswerStyle& style) {
    out += ", \"volume\": ";
    PutJsonString(out, Shown(volume.Name(), style));
    // This closes the JSON object and ends its line, so nothing may be appended to the record
    // after it.
    out += volume.Mounted() ? ", \"mounted\": true}\n" : ", \"mounted\": false}\n";
}

void PutCsvVolume(std::string& out, const RecordedVolume& volume, const AnswerStyle& style) {
    out += ',';
    PutCsvField(out, Shown(volume.Name(), style));
    // CSV writes "yes" or "no" where JSON Lines writes a boolean.
    out += volume.Mounted() ? ",yes" : ",no";
    out += CsvLineEnd;
}

// Text: the path, and " :: MEMBER" after it for a member of an archive.
void PutTextPath(std::string& out, std::string_view path, std::string_view member,
                 const AnswerStyle& style) {
    out += Shown(path, style);
    // A file's own row writes no separator, so its text looks the same as in a catalogue without
    // members.
    if (member.empty()) return;
    out += " :: ";
    out += Shown(member, style);
}

// CSV: the path field, and the member field after it when the answer has the column.
void PutCsvPath(std::string& out, std::string_view path, std::string_view member,
                const AnswerStyle& style) {
    PutCsvField(out, Shown(path, style));
    // Without the column, no member field is written even when one is given. With it, a file's own
    // row gets an empty field, and the row keeps the header's count.
    if (!style.memberColumn) return;
    out += ',';
    PutCsvField(out, Shown(member, style));
}

// JSON Lines: the path, and the member key after it for a member of an archive.
void PutJsonPlace(std::string& out, std::string_view path, std::string_view member,
                  const AnswerStyle& style) {
    PutJsonPath(out, Shown(path, style));
    // The member key is left out entirely for a file's own row, not written empty.
    if (!member.empty()) PutJsonMember(out, Shown(member, style));
}

}  // namespace

void AppendFoundStart(std::string& out, const AnswerStyle& style) {
    // Text and JSON Lines have no header.
    if (style.format != OutputFormat::Csv) return;
    out += style.memberColumn ? "path,member,system,slot,name,volume,mounted\r\n"
                              : "path,system,slot,name,volume,mounted\r\n";
}

void AppendFoundName(std::string& out, const FoundName& found, const AnswerStyle& style) {
    // The name is cleaned once here because all three formats write it.
    const std::string name = style.terminal ? ControlsAsQuestionMarks(found.name) : found.name;
    // Stored counts start at 0 and shown ones are letters or start at 1: system 2 is shown as 'C',
    // and slot 0 as "1".
    const char system = static_cast<char>('A' + found.system);
    const std::string slot = std::to_string(found.slot + 1);
    switch (style.format) {
        case OutputFormat::Text:
            PutTextPath(out, found.path, found.member, style);
            out += '\t';
            out += system;
            out += '\t';
            out += slot;
            out += '\t';
            out += name;
            // Reads found.volume unconditionally, so every FoundName must carry a volume. The
            // volume's name is added only when it is not mounted.
            if (!found.volume->Mounted()) {
                out += "\tnot mounted: ";
                out += Shown(found.volume->Name(), style);
            }
            out += '\n';
            break;
        case OutputFormat::Csv:
            PutCsvPath(out, found.path, found.member, style);
            out += ',';
            out += system;
            out += ',';
            out += slot;
            out += ',';
            PutCsvField(out, name);
            PutCsvVolume(out, *found.volume, style);
            break;
        case OutputFormat::JsonLines:
            out += '{';
            PutJsonPlace(out, found.path, found.member, style);
            // The system is written as a JSON string, "C", while the slot is written as a bare
            // number.
            out += ", \"system\": \"";
            out += system;
            out += "\", \"slot\": ";
            out += slot;
            out += ", \"name\": ";
            PutJsonString(out, name);
            PutJsonVolume(out, *found.volume, style);
            break;
    }
}

void AppendDuplicatesStart(std::string& out, const AnswerStyle& style) {
    if (style.format != OutputFormat::Csv) return;
    out += style.memberColumn ? "group,path,member,volume,mounted\r\n"
                              : "group,path,volume,mounted\r\n";
}

void AppendDuplicate(std::string& out, std::size_t group, bool firstOfGroup, std::string_view path,
                     std::string_view member, const RecordedVolume& volume,
                     const AnswerStyle& style) {
    switch (style.format) {
        case OutputFormat::Text:
            // A blank line goes before the first file of each group but the first: group 1 starts
            // at once, group 2's first path follows "\n".
            if (firstOfGroup && group > 1) out += '\n';
            PutTextPath(out, path, member, style);
            out += '\n';
            break;
        case OutputFormat::Csv:
            // CSV and JSON Lines repeat the group number on each row instead of separating the
            // groups.
            out += std::to_string(group);
            out += ',';
            PutCsvPath(out, path, member, style);
            PutCsvVolume(out, volume, style);
            break;
        case OutputFormat::JsonLines:
            out += "{\"group\": ";
            out += std::to_string(group);
            out += ", ";
            PutJsonPlace(out, path, member, style);
            PutJsonVolume(out, volume, style);
            break;
    }
}

}  // namespace nametables

#include "catalogue/CatalogueRecords.h"

#include "cli/TerminalText.h"
#include "listing/CsvRecords.h"
#include "listing/JsonLinesRecords.h"

namespace nametables {

namespace {

constexpr std::string_view CsvLineEnd = "\r\n";

// The bytes of a path, a name or a volume's name as the style writes them.
std::string Shown(std::string_view bytes, const AnswerStyle& style) {
    return style.terminal ? PathControlsAsQuestionMarks(bytes) : std::string(bytes);
}

void PutJsonVolume(std::string& out, const RecordedVolume& volume, const AnswerStyle& style) {
    out += ", \"volume\": ";
    PutJsonString(out, Shown(volume.Name(), style));
    out += volume.Mounted() ? ", \"mounted\": true}\n" : ", \"mounted\": false}\n";
}

void PutCsvVolume(std::string& out, const RecordedVolume& volume, const AnswerStyle& style) {
    out += ',';
    PutCsvField(out, Shown(volume.Name(), style));
    out += volume.Mounted() ? ",yes" : ",no";
    out += CsvLineEnd;
}

}  // namespace

void AppendFoundStart(std::string& out, const AnswerStyle& style) {
    if (style.format == OutputFormat::Csv) out += "path,system,slot,name,volume,mounted\r\n";
}

void AppendFoundName(std::string& out, const FoundName& found, const AnswerStyle& style) {
    const std::string path = Shown(found.path, style);
    const std::string name = style.terminal ? ControlsAsQuestionMarks(found.name) : found.name;
    const char system = static_cast<char>('A' + found.system);
    const std::string slot = std::to_string(found.slot + 1);
    switch (style.format) {
        case OutputFormat::Text:
            out += path;
            out += '\t';
            out += system;
            out += '\t';
            out += slot;
            out += '\t';
            out += name;
            if (!found.volume->Mounted()) {
                out += "\tnot mounted: ";
                out += Shown(found.volume->Name(), style);
            }
            out += '\n';
            break;
        case OutputFormat::Csv:
            PutCsvField(out, path);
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
            PutJsonPath(out, path);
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
    if (style.format == OutputFormat::Csv) out += "group,path,volume,mounted\r\n";
}

void AppendDuplicate(std::string& out, std::size_t group, bool firstOfGroup, std::string_view path,
                     const RecordedVolume& volume, const AnswerStyle& style) {
    const std::string shown = Shown(path, style);
    switch (style.format) {
        case OutputFormat::Text:
            if (firstOfGroup && group > 1) out += '\n';
            out += shown;
            out += '\n';
            break;
        case OutputFormat::Csv:
            out += std::to_string(group);
            out += ',';
            PutCsvField(out, shown);
            PutCsvVolume(out, volume, style);
            break;
        case OutputFormat::JsonLines:
            out += "{\"group\": ";
            out += std::to_string(group);
            out += ", ";
            PutJsonPath(out, shown);
            PutJsonVolume(out, volume, style);
            break;
    }
}

}  // namespace nametables

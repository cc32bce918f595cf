#pragma once

#include <string>
#include <string_view>

#include "catalogue/RecordedVolumes.h"
#include "cli/CommandLine.h"

namespace nametables {

// How the catalogue's answers are written: text, CSV (RFC 4180, CR LF, quoted as the
// lister's CSV) or JSON Lines (as the lister's, "path_base64" beside a path that is not
// UTF-8). On a terminal, each control byte of a path, name or volume is written as "?".
struct AnswerStyle {
    OutputFormat format = OutputFormat::Text;
    bool terminal = false;
};

// A name found, placed where its file is now.
struct FoundName {
    std::string path;
    int system = 0;  // 0 for System A
    int slot = 0;    // 0 for slot 1
    std::string name;
    const RecordedVolume* volume = nullptr;
};

// Before the first match: CSV's header "path,system,slot,name,volume,mounted".
void AppendFoundStart(std::string& out, const AnswerStyle& style);
// Text: "PATH<TAB>SYSTEM<TAB>SLOT<TAB>NAME", then "<TAB>not mounted: VOLUME" when the volume
// is not mounted. CSV: a row of the header's fields. JSON Lines: an object with the same
// keys, "slot" a number and "mounted" a boolean.
void AppendFoundName(std::string& out, const FoundName& found, const AnswerStyle& style);

// Before the first group: CSV's header "group,path,volume,mounted".
void AppendDuplicatesStart(std::string& out, const AnswerStyle& style);
// One file of group `group` (counted from 1). Text: its path on a line, a blank line before
// each group but the first. CSV and JSON Lines: the header's fields.
void AppendDuplicate(std::string& out, std::size_t group, bool firstOfGroup, std::string_view path,
                     const RecordedVolume& volume, const AnswerStyle& style);

}  // namespace nametables

#pragma once

#include <string>
#include <string_view>

#include "catalogue/RecordedVolumes.h"
#include "cli/CommandLine.h"

namespace nametables {

// How the catalogue's answers are written: text, CSV (RFC 4180, CR LF, quoted as the
// lister's CSV) or JSON Lines (as the lister's, "path_base64" beside a path that is not
// UTF-8). On a terminal, each control byte of a path, name or volume is written as "?".
//
// A member of an archive is named as the lister names it: text "ARCHIVE :: MEMBER" where
// the path stands, a JSON Lines "member" key after the path (and "member_base64" when it is
// not UTF-8), and in CSV a member column after the path, empty for a file's own row. The
// column is there only when the catalogue holds members, so that the answers of a catalogue
// without them stay as they were.
struct AnswerStyle {
    OutputFormat format = OutputFormat::Text;
    bool terminal = false;
    bool memberColumn = false;  // CSV: the member column
};

// A name found, placed where its file is now.
struct FoundName {
    std::string path;
    std::string member;  // its path inside the archive at `path`; empty for the file's own
    int system = 0;  // 0 for System A
    int slot = 0;    // 0 for slot 1
    std::string name;
    const RecordedVolume* volume = nullptr;
};

// Before the first match: CSV's header "path,system,slot,name,volume,mounted" (with
// "member" after "path" for the member column).
void AppendFoundStart(std::string& out, const AnswerStyle& style);
// Text: "PATH<TAB>SYSTEM<TAB>SLOT<TAB>NAME", then "<TAB>not mounted: VOLUME" when the volume
// is not mounted. CSV: a row of the header's fields. JSON Lines: an object with the same
// keys, "slot" a number and "mounted" a boolean.
void AppendFoundName(std::string& out, const FoundName& found, const AnswerStyle& style);

// Before the first group: CSV's header "group,path,volume,mounted" (with "member" after
// "path" for the member column).
void AppendDuplicatesStart(std::string& out, const AnswerStyle& style);
// One file or member of group `group` (counted from 1). Text: its path on a line, a blank
// line before each group but the first. CSV and JSON Lines: the header's fields.
void AppendDuplicate(std::string& out, std::size_t group, bool firstOfGroup, std::string_view path,
                     std::string_view member, const RecordedVolume& volume,
                     const AnswerStyle& style);

}  // namespace nametables

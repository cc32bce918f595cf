#pragma once

#include <memory>
#include <string>

#include "cli/CommandLine.h"
#include "walk/RecordSink.h"

namespace nametables {

// How the lister writes its records.
struct RecordStyle {
    OutputFormat format = OutputFormat::Text;
    bool fullPath = false;  // text: the caption names the file by its path, not its last part
    // The output is a terminal: each control byte of a name or a path is written as "?"
    // (and each UTF-8 C1 control of a path), in every format; the records' own line ends
    // stay. Everything else is written byte for byte.
    bool terminal = false;
};

// The sink that appends the lister's records to `out` in `style`: text as LIST.TXT (caption
// "Content of  NAME", NAME the file-name part of the path or, with fullPath, the path), CSV
// rows after a header, or a JSON Lines object per file (with the reason for a file that
// could not be read; text and CSV hold only files that were read).
std::unique_ptr<RecordSink> ListerSink(std::string& out, const RecordStyle& style);

}  // namespace nametables

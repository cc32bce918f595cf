#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/OptionParser.h"

namespace nametables {

// What the records look like: today's fixed-width text (as LIST.TXT), CSV or JSON Lines.
enum class OutputFormat { Text, Csv, JsonLines };

// The format named by a --format value: "text", "csv" or "jsonl". Raises UsageError.
OutputFormat ParseOutputFormat(std::string_view value);

// What the command line of nametables-list asks for.
struct ListerOptions {
    std::string mask = "*.*";               // applies to directory arguments only
    std::optional<std::string> output;      // -o FILE; standard output when absent
    std::vector<std::string> paths;         // in the order given; empty means "."
    std::optional<std::string> files0From;  // --files0-from=F: the paths are read from F
    OutputFormat format = OutputFormat::Text;
    bool recursive = false;         // -r: directories' subdirectories too, depth first
    bool fullPath = false;          // the text caption names the path, not its last part
    bool showControlChars = false;  // control bytes go to a terminal as they are
    bool archives = false;          // an archive's members are listed in place of itself
    bool help = false;
    bool version = false;
};

// Parses argv[1..argc), GNU style: options may come anywhere before "--", long options
// (or any prefix that names only one of them) take "--mask=MASK" or "--mask MASK", short
// ones "-mMASK" or "-m MASK"; the last value of an option wins. Raises UsageError; nothing
// is opened or written.
ListerOptions ParseListerCommandLine(int argc, char* argv[]);

// "Usage: ..." and a pointer to --help, for standard error after a UsageError.
std::string UsageText();

// The text of --help.
std::string HelpText();

// The text of --version: "nametables-list VERSION", then the licence.
std::string VersionText();

}  // namespace nametables

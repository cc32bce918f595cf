/*
 * Parses nametables-list's command line into ListerOptions and supplies its usage, help and
 * version texts. Each entry of Options gives a long name, a short letter ('\0' for none), whether
 * a value follows, and an Option id. ParseOptions hands that id back to Apply, which stores the
 * value or sets the flag, while operands go to paths in order. ParseListerCommandLine then checks
 * the combinations that no single option can see on its own.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/core/StandardError.h"
#include "platform/core/Version.h"

namespace nametables {

namespace {

// These are the ids that Apply switches on. The table refers to them by name, so their order here
// carries no meaning.
enum Option : int {
    Mask,
    Output,
    Recursive,
    Format,
    Files0From,
    FullPath,
    ShowControlChars,
    Archives,
    Help,
    Version,
};

// Adding an option takes three steps: a new Option id, an entry here with the array's size raised
// to match, and a case in Apply.
constexpr std::array<KnownOption, 10> Options{{
    {"mask", 'm', true, Mask},
    {"output", 'o', true, Output},
    {"recursive", 'r', false, Recursive},
    {"format", '\0', true, Format},
    {"files0-from", '\0', true, Files0From},
    {"full-path", '\0', false, FullPath},
    {"show-control-chars", '\0', false, ShowControlChars},
    {"archives", '\0', false, Archives},
    {"help", 'h', false, Help},
    {"version", '\0', false, Version},
}};

void Apply(ListerOptions& options, int option, std::string_view value) {
    switch (option) {
        case Option::Mask:
            // Empty values are refused with a UsageError for the mask, the output file and the
            // --files0-from file. A repeated option simply overwrites, so the last value given
            // wins.
            if (value.empty()) throw UsageError("the mask must not be empty");
            options.mask = value;
            break;
        case Option::Output:
            if (value.empty()) throw UsageError("the output file name must not be empty");
            options.output = std::string(value);
            break;
        case Option::Recursive:
            options.recursive = true;
            break;
        case Option::Format:
            // An unknown name raises UsageError from ParseOutputFormat, which names the accepted
            // values.
            options.format = ParseOutputFormat(value);
            break;
        case Option::Files0From:
            if (value.empty()) throw UsageError("the --files0-from file name must not be empty");
            options.files0From = std::string(value);
            break;
        case Option::FullPath:
            options.fullPath = true;
            break;
        case Option::ShowControlChars:
            options.showControlChars = true;
            break;
        case Option::Archives:
            options.archives = true;
            break;
        case Option::Help:
            options.help = true;
            break;
        case Option::Version:
            options.version = true;
            break;
    }
}

}  // namespace

OutputFormat ParseOutputFormat(std::string_view value) {
    if (value == "text") return OutputFormat::Text;
    if (value == "csv") return OutputFormat::Csv;
    if (value == "jsonl") return OutputFormat::JsonLines;
    // Matching is exact, so "CSV" or "json" are refused like any other unknown name.
    throw UsageError("unknown format " + QuoteName(value) + " (text, csv or jsonl)");
}

ListerOptions ParseListerCommandLine(int argc, char* argv[]) {
    ListerOptions options;
    // Options and operands come back through two callbacks. Apply's UsageError is raised from
    // inside the first one.
    ParseOptions(
        argc, argv, Options,
        [&options](int option, std::string_view value) { Apply(options, option, value); },
        [&options](std::string_view path) { options.paths.emplace_back(path); });
    // With --help or --version the combination checks are skipped. For example, "--help - -" still
    // returns instead of failing on the repeated "-".
    if (options.help || options.version) return options;
    // Example: "--files0-from=list a.dat" raises an extra-operand error naming a.dat, the first
    // path given.
    if (options.files0From && !options.paths.empty()) {
        throw UsageError("extra operand " + QuoteName(options.paths.front()) +
                         ": paths cannot be combined with --files0-from");
    }
    // Standard input can be read once: its data, or the list of names.
    if (std::count(options.paths.begin(), options.paths.end(), "-") > 1) {
        throw UsageError("standard input ('-') can be named only once");
    }
    return options;
}

// This short form is meant for standard error after a UsageError. HelpText repeats its two usage
// lines before the full description.
std::string UsageText() {
    return "Usage: nametables-list [OPTION]... [PATH]...\n"
           "  or:  nametables-list [OPTION]... --files0-from=F\n"
           "Try 'nametables-list --help' for more information.\n";
}

std::string HelpText() {
    return "Usage: nametables-list [OPTION]... [PATH]...\n"
           "  or:  nametables-list [OPTION]... --files0-from=F\n"
           "Write the name tables of data files as a listing.\n"
           "\n"
           "Each PATH that is a directory contributes its files that match the mask, in\n"
           "the order the window lists them; each other PATH contributes itself; '-' is\n"
           "the data of standard input (a file named '-' is './-'). Without a PATH the\n"
           "current directory is listed.\n"
           "\n"
           "  -m, --mask=MASK       file mask for directories, patterns separated by ';'\n"
           "                        (default '*.*')\n"
           "  -r, --recursive       list the subdirectories of directories too, depth\n"
           "                        first; links to directories are not followed\n"
           "      --format=FORMAT   'text' (default: the records of LIST.TXT), 'csv'\n"
           "                        (path,system,slot,name) or 'jsonl' (one JSON object\n"
           "                        per file)\n"
           "      --full-path       name each text record by its path, not by the last\n"
           "                        part of it (always so with -r)\n"
           "      --archives        list the data files inside zip, tar, cpio, 7z, iso and\n"
           "                        lzh archives and compressed files, one level deep\n"
           "      --files0-from=F   read the paths from F ('-': standard input), each\n"
           "                        ended by a NUL byte, as 'find -print0' writes them\n"
           "  -o, --output=FILE     write the listing to FILE, replacing it only once the\n"
           "                        listing is complete (default: standard output)\n"
           "      --show-control-chars\n"
           "                        write the control bytes of names and paths as they\n"
           "                        are even to a terminal (where they are shown as '?')\n"
           "  -h, --help            show this help and exit\n"
           "      --version         show the version and exit\n"
           "\n"
           "Exit status: 0 when every path was listed, 1 when a path or the output\n"
           "failed, 2 for a wrong command line.\n";
}

// The version text is built by joining adjacent string literals, so NAMETABLES_VERSION must expand
// to a string literal.
std::string VersionText() { return "nametables-list " NAMETABLES_VERSION "\nLicense: MIT\n"; }

}  // namespace nametables

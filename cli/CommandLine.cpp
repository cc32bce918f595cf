#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "cli/TerminalText.h"
#include "platform/core/Version.h"

namespace nametables {

namespace {

enum class Option {
    Mask,
    Output,
    Recursive,
    Format,
    Files0From,
    FullPath,
    ShowControlChars,
    Help,
    Version,
};

struct LongOption {
    std::string_view name;
    Option option;
    bool takesValue;
};

constexpr std::array<LongOption, 9> LongOptions{{
    {"mask", Option::Mask, true},
    {"output", Option::Output, true},
    {"recursive", Option::Recursive, false},
    {"format", Option::Format, true},
    {"files0-from", Option::Files0From, true},
    {"full-path", Option::FullPath, false},
    {"show-control-chars", Option::ShowControlChars, false},
    {"help", Option::Help, false},
    {"version", Option::Version, false},
}};

struct ShortOption {
    char letter;
    Option option;
    bool takesValue;
};

constexpr std::array<ShortOption, 4> ShortOptions{{
    {'m', Option::Mask, true},
    {'o', Option::Output, true},
    {'r', Option::Recursive, false},
    {'h', Option::Help, false},
}};

// The long option that `name` names in full, or by a prefix that no other option shares.
// Raises UsageError for an unknown or ambiguous name.
const LongOption& FindLongOption(std::string_view name, std::string_view arg) {
    std::vector<const LongOption*> candidates;
    if (!name.empty()) {
        for (const LongOption& candidate : LongOptions) {
            if (candidate.name == name) return candidate;
            if (candidate.name.starts_with(name)) candidates.push_back(&candidate);
        }
    }
    if (candidates.empty()) throw UsageError("unknown option " + QuoteName(arg));
    if (candidates.size() > 1) {
        std::string message =
            "option " + QuoteName("--" + std::string(name)) + " is ambiguous; possibilities:";
        for (const LongOption* candidate : candidates) {
            message += " '--";
            message += candidate->name;
            message += "'";
        }
        throw UsageError(message);
    }
    return *candidates.front();
}

OutputFormat ParseFormat(std::string_view value) {
    if (value == "text") return OutputFormat::Text;
    if (value == "csv") return OutputFormat::Csv;
    if (value == "jsonl") return OutputFormat::JsonLines;
    throw UsageError("unknown format " + QuoteName(value) + " (text, csv or jsonl)");
}

void Apply(ListerOptions& options, Option option, std::string_view value) {
    switch (option) {
        case Option::Mask:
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
            options.format = ParseFormat(value);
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
        case Option::Help:
            options.help = true;
            break;
        case Option::Version:
            options.version = true;
            break;
    }
}

}  // namespace

ListerOptions ParseCommandLine(int argc, char* argv[]) {
    ListerOptions options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {  // "-" alone is a path
            options.paths.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            const std::string_view name = arg.substr(2, equals == arg.npos ? arg.npos : equals - 2);
            const LongOption& found = FindLongOption(name, arg);
            const std::string shown = "'--" + std::string(found.name) + "'";
            if (!found.takesValue) {
                if (equals != arg.npos) throw UsageError("option " + shown + " takes no value");
                Apply(options, found.option, {});
            } else if (equals != arg.npos) {
                Apply(options, found.option, arg.substr(equals + 1));
            } else if (i + 1 < argc) {
                Apply(options, found.option, argv[++i]);
            } else {
                throw UsageError("option " + shown + " needs a value");
            }
        } else {
            // A cluster of short options; a value is the rest of the cluster or the next
            // argument.
            for (std::size_t k = 1; k < arg.size(); ++k) {
                const char letter = arg[k];
                const ShortOption* found = nullptr;
                for (const ShortOption& candidate : ShortOptions) {
                    if (candidate.letter == letter) found = &candidate;
                }
                const std::string shown = QuoteName(std::string("-") + letter);
                if (found == nullptr) throw UsageError("unknown option " + shown);
                if (!found->takesValue) {
                    Apply(options, found->option, {});
                    continue;
                }
                if (k + 1 < arg.size()) {
                    Apply(options, found->option, arg.substr(k + 1));
                } else if (i + 1 < argc) {
                    Apply(options, found->option, argv[++i]);
                } else {
                    throw UsageError("option " + shown + " needs a value");
                }
                break;
            }
        }
    }
    if (options.help || options.version) return options;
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

std::string VersionText() { return "nametables-list " NAMETABLES_VERSION "\nLicense: MIT\n"; }

}  // namespace nametables

#include "cli/CommandLine.h"

#include <array>
#include <string_view>

#include "platform/core/Version.h"

namespace nametables {

namespace {

enum class Option { Mask, Output, Help, Version };

struct LongOption {
    std::string_view name;
    Option option;
    bool takesValue;
};

constexpr std::array<LongOption, 4> LongOptions{{
    {"mask", Option::Mask, true},
    {"output", Option::Output, true},
    {"help", Option::Help, false},
    {"version", Option::Version, false},
}};

// The long option that `name` names in full or by a prefix (no two options share their
// first letter, so a prefix is never ambiguous).
const LongOption* FindLongOption(std::string_view name) {
    if (name.empty()) return nullptr;
    for (const LongOption& candidate : LongOptions) {
        if (candidate.name.starts_with(name)) return &candidate;
    }
    return nullptr;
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
            const LongOption* found = FindLongOption(name);
            if (found == nullptr) throw UsageError("unknown option '" + std::string(arg) + "'");
            const std::string shown = "--" + std::string(found->name);
            if (!found->takesValue) {
                if (equals != arg.npos) throw UsageError("option '" + shown + "' takes no value");
                Apply(options, found->option, {});
            } else if (equals != arg.npos) {
                Apply(options, found->option, arg.substr(equals + 1));
            } else if (i + 1 < argc) {
                Apply(options, found->option, argv[++i]);
            } else {
                throw UsageError("option '" + shown + "' needs a value");
            }
        } else {
            // A cluster of short options; a value is the rest of the cluster or the next
            // argument.
            for (std::size_t k = 1; k < arg.size(); ++k) {
                const char letter = arg[k];
                const std::string shown = std::string("-") + letter;
                if (letter == 'h') {
                    Apply(options, Option::Help, {});
                    continue;
                }
                if (letter != 'm' && letter != 'o')
                    throw UsageError("unknown option '" + shown + "'");
                const Option option = letter == 'm' ? Option::Mask : Option::Output;
                if (k + 1 < arg.size()) {
                    Apply(options, option, arg.substr(k + 1));
                } else if (i + 1 < argc) {
                    Apply(options, option, argv[++i]);
                } else {
                    throw UsageError("option '" + shown + "' needs a value");
                }
                break;
            }
        }
    }
    return options;
}

std::string UsageText() {
    return "Usage: nametables-list [OPTION]... [PATH]...\n"
           "Try 'nametables-list --help' for more information.\n";
}

std::string HelpText() {
    return "Usage: nametables-list [OPTION]... [PATH]...\n"
           "Write the name tables of data files as a text listing.\n"
           "\n"
           "Each PATH that is a directory contributes its files that match the mask, in\n"
           "the order the window lists them; each other PATH contributes itself. Without\n"
           "a PATH the current directory is listed.\n"
           "\n"
           "  -m, --mask=MASK    file mask for directories, patterns separated by ';'\n"
           "                     (default '*.*')\n"
           "  -o, --output=FILE  write the listing to FILE, replacing it only once the\n"
           "                     listing is complete (default: standard output)\n"
           "  -h, --help         show this help and exit\n"
           "      --version      show the version and exit\n"
           "\n"
           "Exit status: 0 when every path was listed, 1 when a path or the output\n"
           "failed, 2 for a wrong command line.\n";
}

std::string VersionText() { return "nametables-list " NAMETABLES_VERSION "\nLicense: MIT\n"; }

}  // namespace nametables

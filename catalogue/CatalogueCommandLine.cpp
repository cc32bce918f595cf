/*
 * Parses the nametables-catalogue command line in two stages. ParseOptions calls back for each
 * option, which stores its value and records that it was given, and for each operand. The first
 * operand becomes the command and the rest are its operands. Once the command is known, every
 * option given is checked against it, and the operands are checked by command. Also supplies the
 * usage, help and version texts.
 */
#include "catalogue/CatalogueCommandLine.h"

#include <array>
#include <string_view>

#include "platform/core/StandardError.h"
#include "platform/core/Version.h"

namespace nametables {

namespace {

// Each value equals its entry's position in Options; the name lookup for given options depends on
// that order.
enum Option : int { Catalogue, Mask, Recursive, Archives, Files0From, Format, Help, Version };

constexpr std::array<KnownOption, 8> Options{{
    {"catalogue", '\0', true, Catalogue},
    {"mask", 'm', true, Mask},
    {"recursive", 'r', false, Recursive},
    {"archives", '\0', false, Archives},
    {"files0-from", '\0', true, Files0From},
    {"format", '\0', true, Format},
    {"help", 'h', false, Help},
    {"version", '\0', false, Version},
}};

constexpr std::array<std::pair<std::string_view, CatalogueCommand>, 5> Commands{{
    {"add", CatalogueCommand::Add},
    {"find", CatalogueCommand::Find},
    {"duplicates", CatalogueCommand::Duplicates},
    {"list", CatalogueCommand::List},
    {"forget", CatalogueCommand::Forget},
}};

// Gives an empty name for None, which Commands does not hold.
std::string_view CommandName(CatalogueCommand command) {
    for (const auto& [name, value] : Commands)
        if (value == command) return name;
    return {};
}

// Only an exact, case-sensitive match is accepted: "Add" raises UsageError.
CatalogueCommand ParseCommand(std::string_view word) {
    for (const auto& [name, value] : Commands)
        if (name == word) return value;
    throw UsageError("unknown command " + QuoteName(word) +
                     " (add, find, duplicates, list or forget)");
}

// The options a command takes besides --catalogue, --help and --version.
bool Takes(CatalogueCommand command, int option) {
    // --catalogue, --help and --version fall to the default and apply to every command. For
    // example, --format with add returns false.
    switch (option) {
        case Mask:
        case Recursive:
        case Archives:
        case Files0From:
            return command == CatalogueCommand::Add;
        case Format:
            return command == CatalogueCommand::Find || command == CatalogueCommand::Duplicates;
        default:
            return true;
    }
}

}  // namespace

CatalogueOptions ParseCatalogueCommandLine(int argc, char* argv[]) {
    CatalogueOptions options;
    // Options may come before the command word, so they can only be checked after all arguments
    // are read.
    std::vector<std::pair<int, std::string>> given;  // checked once the command is known
    ParseOptions(
        argc, argv, Options,
        [&](int option, std::string_view value) {
            switch (option) {
                case Catalogue:
                    // Rejects "--catalogue=" given with nothing after it.
                    if (value.empty()) throw UsageError("the catalogue file name must not be empty");
                    options.catalogue = std::string(value);
                    break;
                case Mask:
                    if (value.empty()) throw UsageError("the mask must not be empty");
                    options.mask = value;
                    break;
                case Recursive:
                    options.recursive = true;
                    break;
                case Archives:
                    options.archives = true;
                    break;
                case Files0From:
                    if (value.empty())
                        throw UsageError("the --files0-from file name must not be empty");
                    options.files0From = std::string(value);
                    break;
                case Format:
                    options.format = ParseOutputFormat(value);
                    break;
                case Help:
                    options.help = true;
                    break;
                case Version:
                    options.version = true;
                    break;
            }
            // The name comes from Options at the option's index, so a short -m is later reported
            // as '--mask'.
            given.emplace_back(option, std::string(Options[static_cast<std::size_t>(option)].name));
        },
        [&](std::string_view operand) {
            // The first operand is the command wherever it stands: in "-r add dir", -r is an
            // option, "add" the command and "dir" an operand.
            if (options.command == CatalogueCommand::None)
                options.command = ParseCommand(operand);
            else
                options.operands.emplace_back(operand);
        });
    // --help or --version skips every later check, even a missing command or an option the command
    // does not take.
    if (options.help || options.version) return options;
    if (options.command == CatalogueCommand::None) throw UsageError("missing command");
    const std::string command(CommandName(options.command));
    // The first option the command does not take, in the order given, is the one reported.
    for (const auto& [option, name] : given) {
        if (!Takes(options.command, option))
            throw UsageError("option '--" + name + "' does not apply to '" + command + "'");
    }
    switch (options.command) {
        case CatalogueCommand::Add:
            // For example, "add --files0-from=list a" fails and names 'a'.
            if (options.files0From && !options.operands.empty()) {
                throw UsageError("extra operand " + QuoteName(options.operands.front()) +
                                 ": paths cannot be combined with --files0-from");
            }
            break;
        case CatalogueCommand::Find:
            if (options.operands.empty()) throw UsageError("'find' needs a pattern");
            for (const std::string& pattern : options.operands)
                if (pattern.empty()) throw UsageError("a pattern must not be empty");
            break;
        case CatalogueCommand::Forget:
            if (options.operands.empty()) throw UsageError("'forget' needs a path");
            for (const std::string& path : options.operands)
                if (path.empty()) throw UsageError("a path must not be empty");
            break;
        case CatalogueCommand::Duplicates:
        case CatalogueCommand::List:
            if (!options.operands.empty()) {
                throw UsageError("extra operand " + QuoteName(options.operands.front()) + ": '" +
                                 command + "' takes none");
            }
            break;
        // None was ruled out above; this case only makes the switch cover every value.
        case CatalogueCommand::None:
            break;
    }
    return options;
}

std::string CatalogueUsageText() {
    return "Usage: nametables-catalogue [--catalogue=FILE] COMMAND [OPTION]... [ARGUMENT]...\n"
           "Try 'nametables-catalogue --help' for more information.\n";
}

std::string CatalogueHelpText() {
    return "Usage: nametables-catalogue [--catalogue=FILE] COMMAND [OPTION]... [ARGUMENT]...\n"
           "Keep the name tables of data files on every disk, mounted or not, and find\n"
           "which file holds a name.\n"
           "\n"
           "Commands:\n"
           "  add [-r] [--archives] [--mask=MASK] [PATH]...\n"
           "  add [-r] [--archives] [--mask=MASK] --files0-from=F\n"
           "                        record the tables of the files the lister would list\n"
           "                        for the same operands; a file unchanged since it was\n"
           "                        recorded is not read again, and recorded files no\n"
           "                        longer found in a directory walked are dropped\n"
           "  find [--format=FORMAT] PATTERN...  every recorded name that matches a\n"
           "                        pattern: one without '*' or '?' is looked for inside\n"
           "                        names; with them it must match a whole name, its\n"
           "                        trailing blanks ignored ('*' any run of bytes, '?' one\n"
           "                        byte); ASCII letters match either case\n"
           "  duplicates [--format=FORMAT]       groups of recorded files whose tables are\n"
           "                        all the same\n"
           "  list                  the volumes the catalogue holds: name, where mounted\n"
           "                        now, where last added, files, tables, last added\n"
           "  forget PATH...        drop what was recorded at or below each PATH\n"
           "\n"
           "Options:\n"
           "      --catalogue=FILE  the catalogue to use (default:\n"
           "                        $XDG_DATA_HOME/nametables/catalogue.sqlite, or\n"
           "                        ~/.local/share/nametables/catalogue.sqlite)\n"
           "  -m, --mask=MASK       add: file mask for directories, patterns separated by\n"
           "                        ';' (default '*.*')\n"
           "  -r, --recursive       add: the subdirectories of directories too\n"
           "      --archives        add: the data files inside zip, tar, cpio, 7z, iso and\n"
           "                        lzh archives and compressed files, one level deep, in\n"
           "                        place of them; find and duplicates then name a\n"
           "                        member as ARCHIVE :: MEMBER (CSV: a member column)\n"
           "      --files0-from=F   add: read the paths from F ('-': standard input), each\n"
           "                        ended by a NUL byte\n"
           "      --format=FORMAT   find, duplicates: 'text' (default), 'csv' or 'jsonl'\n"
           "  -h, --help            show this help and exit\n"
           "      --version         show the version and exit\n"
           "\n"
           "A volume is known by its file system's UUID, else its label, else its mount\n"
           "source and mount point; the files of a volume that is not mounted are found\n"
           "where it was last seen, marked as not mounted.\n"
           "\n"
           "Exit status: 0 on success (find: something matched), 1 when find matched\n"
           "nothing or a path could not be read or forgotten, 2 for a wrong command line or\n"
           "a catalogue that cannot be used.\n";
}

std::string CatalogueVersionText() {
    // NAMETABLES_VERSION must be a string literal, as it is joined to the literals around it at
    // compile time.
    return "nametables-catalogue " NAMETABLES_VERSION "\nLicense: MIT\n";
}

}  // namespace nametables

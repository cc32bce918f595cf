#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace nametables {

enum class CatalogueCommand { None, Add, Find, Duplicates, List, Forget };

// What the command line of nametables-catalogue asks for.
struct CatalogueOptions {
    CatalogueCommand command = CatalogueCommand::None;
    std::optional<std::string> catalogue;   // --catalogue=FILE; the default place when absent
    std::vector<std::string> operands;      // add, forget: paths; find: patterns
    std::string mask = "*.*";               // add: for directory operands
    bool recursive = false;                 // add -r
    bool archives = false;                  // add --archives
    std::optional<std::string> files0From;  // add --files0-from=F
    OutputFormat format = OutputFormat::Text;  // find, duplicates
    bool help = false;
    bool version = false;
};

// Parses argv[1..argc): the command is the first operand; options may come anywhere before
// "--", GNU style (see ParseOptions), and only those of the command are taken. Raises
// UsageError for an unknown command or option, an option the command does not take, an
// empty pattern or value, a missing operand.
CatalogueOptions ParseCatalogueCommandLine(int argc, char* argv[]);

// "Usage: ..." and a pointer to --help, for standard error after a UsageError.
std::string CatalogueUsageText();

// The text of --help.
std::string CatalogueHelpText();

// The text of --version: "nametables-catalogue VERSION", then the licence.
std::string CatalogueVersionText();

}  // namespace nametables

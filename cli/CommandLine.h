#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nametables {

// What the command line of nametables-list asks for.
struct ListerOptions {
    std::string mask = "*.*";           // applies to directory arguments only
    std::optional<std::string> output;  // -o FILE; standard output when absent
    std::vector<std::string> paths;     // in the order given; empty means "."
    bool help = false;
    bool version = false;
};

// A command line that cannot be followed: an unknown option, a missing or empty value.
// The message says what is wrong, without the program's name.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses argv[1..argc), GNU style: options may come anywhere before "--", long options
// (or any prefix of them) take "--mask=MASK" or "--mask MASK", short ones "-mMASK" or
// "-m MASK"; the last -m and -o win. Raises UsageError; nothing is opened or written.
ListerOptions ParseCommandLine(int argc, char* argv[]);

// "Usage: ..." and a pointer to --help, for standard error after a UsageError.
std::string UsageText();

// The text of --help.
std::string HelpText();

// The text of --version: "nametables-list VERSION", then the licence.
std::string VersionText();

}  // namespace nametables

#pragma once

#include <functional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace nametables {

// A command line that cannot be followed: an unknown or ambiguous option, a missing, empty
// or unknown value, an operand that does not fit. The message says what is wrong, without
// the program's name.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One option a program takes: "--name" and, when `letter` is set, "-l".
struct KnownOption {
    std::string_view name;
    char letter = '\0';
    bool takesValue = false;
    int id = 0;  // what the program calls it
};

// Reads argv[1..argc) GNU style: options may come anywhere before "--", long options (or
// any prefix that names only one of them) take "--name=VALUE" or "--name VALUE", short ones
// "-lVALUE" or "-l VALUE" and cluster ("-rm MASK"); "-" alone is an operand. Calls `option`
// with each option's id and value (empty for an option without one) and `operand` with each
// operand, in order. Raises UsageError for what matches none of the known options; the
// callbacks may raise it too.
void ParseOptions(int argc, char* argv[], std::span<const KnownOption> known,
                  const std::function<void(int id, std::string_view value)>& option,
                  const std::function<void(std::string_view operand)>& operand);

}  // namespace nametables

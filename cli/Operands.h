#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "walk/Operand.h"

namespace nametables {

// The operands of the command line's paths, in order; no path gives the current directory,
// "-" standard input (a file named "-" is "./-").
std::vector<Operand> OperandsOf(const std::vector<std::string>& paths);

// Refuses to write the listing over one of its inputs: the file of -o, links followed, is
// compared (device and inode) with each input as it comes. Files found inside a directory
// are not checked: replacing DIR/LIST.TXT is how a listing of DIR is refreshed. Nothing is
// opened; a path that cannot be looked up is left for the listing to report.
class OutputGuard {
public:
    // `output`: the file of -o; none (standard output) or a file not there yet guards
    // nothing.
    explicit OutputGuard(const std::optional<std::string>& output);

    // Raises Error naming the operand ("input file is output file") when it is the output
    // file and not a directory; for "-", when standard input reads the output file.
    void Check(const Operand& operand) const;

    // The same for the list of names `list` ("-": standard input).
    void CheckList(const std::string& list) const;

private:
    bool guards_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace nametables

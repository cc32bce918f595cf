#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"

namespace nametables {

// A path the run is asked to list, from the command line or from --files0-from.
struct Operand {
    std::string path;
    // The current directory when no path is given: read as ".", while the paths below it
    // are written without a leading "./".
    bool implicitCurrentDirectory = false;
    // "-" on the command line: the data of standard input, listed under the name "-".
    bool standardInput = false;
    // A name that cannot be a path (empty, or holding a NUL byte): reported in its turn,
    // nothing listed for it.
    std::optional<Error> refusal;
};

// The operands of the command line's paths, in order; no path gives the current directory,
// "-" standard input (a file named "-" is "./-").
std::vector<Operand> OperandsOf(const std::vector<std::string>& paths);

// The operands named in `file` ("-": standard input), each name ended by a NUL byte, as
// "find -print0" writes them (the last may lack its NUL), cut by NameListSplitter. No name
// gives no operand. Raises Error naming `file` when it cannot be read.
std::vector<Operand> ReadFiles0From(const std::string& file);

// Refuses to write the listing over one of its inputs: raises Error naming the operand
// ("input file is output file") when `output`, links followed, is the same file (device
// and inode) as an operand that is not a directory (for "-", the file standard input reads). Files found inside a directory are not
// checked: replacing DIR/LIST.TXT is how a listing of DIR is refreshed. Nothing is opened;
// a path that cannot be looked up is left for the listing to report.
void RefuseOutputAmongOperands(const std::string& output, const std::vector<Operand>& operands);

// Refuses as above when `output` is the list of names `list` ("-": standard input, when it
// is a file): the listing would replace the list it was made from.
void RefuseOutputOverList(const std::string& output, const std::string& list);

}  // namespace nametables

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Operands.h"
#include "contents/ScanContents.h"
#include "platform/core/Error.h"

namespace nametables {

// One step of the listing, in the order of the operands: a file to scan, or a problem to
// report in its place, so that messages come in the order of the operands.
struct ListedFile {
    // The path as the run reached it: the operand, then "/" and the names below it (no
    // leading "./" below the implicit current directory). Opened as it is, and written
    // into the records. For a problem, what it is about.
    std::string path;
    bool fromDirectory = false;    // came from a directory's file list, so may vanish silently
    std::optional<Error> problem;  // set: no file, report this
    bool standardInput = false;    // "-": the data of standard input
};

// How directories are expanded.
struct WalkOptions {
    std::string_view mask = "*.*";  // picks the files of directories, never a named file
    bool recursive = false;         // -r: subdirectories too
};

// Expands the operands, in order. A directory gives its file list (ListFiles with the mask,
// each name joined to the directory); with `recursive`, then each of its subdirectories in
// the directory list's order, the same way, depth first. Links to directories below an
// operand are not followed, and a directory met again below itself (a bind mount of an
// ancestor) is reported, not entered, so no walk loops. Mounts below an operand are
// entered. "-" gives standard input. Anything else gives itself as a file, even a path that
// cannot be looked up: the
// scan reports why. A refused operand and a directory that cannot be read give a problem.
std::vector<ListedFile> ListInputs(const std::vector<Operand>& operands, const WalkOptions& walk);

// Gets every problem with an input; the run goes on after it.
using ReportError = std::function<void(const Error&)>;

// The tables of `file`, or nothing when it cannot be scanned: that is reported, unless a
// file of a directory's list has vanished since the list was read, which is skipped
// silently.
std::optional<FileContents> ScanInput(const ListedFile& file, const ReportError& report);

}  // namespace nametables

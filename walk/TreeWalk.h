#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "walk/OpenDirectory.h"
#include "walk/Operand.h"

namespace nametables {

// How a walk expands the directories it is given.
struct WalkOptions {
    std::string mask = "*.*";  // picks the files of directories, never a named file
    bool recursive = false;    // -r: subdirectories too
    // Runs before a subdirectory below an operand is opened, with its path as the run names
    // it: tests change the tree there, as another program might.
    std::function<void(const std::string& directory)> beforeOpeningSubdirectory;
};

// A directory whose listing a walk has read completely: every file the walk selects in it
// (by the mask) was given before this.
struct ListedDirectory {
    std::string path;  // as the run names it ("." for the implicit current directory)
    std::string mask;
    bool recursive = false;  // its subdirectories follow
    DirectoryIdentity identity;
};

// One step of a walk, in the order of the records.
struct WalkStep {
    enum class Kind { File, Problem, DirectoryListed };
    Kind kind = Kind::File;

    // File: the directory `name` is read relative to; none: `name` is a path, relative to
    // the current directory.
    std::shared_ptr<const OpenDirectory> directory;
    std::string name;
    // File: the path as the run names it: the operand, then "/" and the names below it (no
    // leading "./" below the implicit current directory). Written into the records.
    std::string path;
    bool fromDirectory = false;  // came from a directory's list, so may vanish silently
    bool standardInput = false;  // File: the operand "-", read from standard input

    std::optional<Error> problem;           // Problem: what to report
    std::optional<ListedDirectory> listed;  // DirectoryListed
};

// Expands operands into the steps of a walk, one at a time, in order. A directory gives its
// file list (the files matching the mask, in the file list's order); with `recursive`, then
// each of its subdirectories in the directory list's order, the same way, depth first.
// Anything else gives itself as a file, even a path that cannot be looked up: reading it
// tells why. A refused operand and a directory that cannot be read give a problem.
//
// Directories below an operand are opened relative to their parent, never followed through
// a link: one replaced by a link since its parent was read is reported as "Not a
// directory". A directory met again below itself (a bind mount of an ancestor) is reported,
// not entered, so no walk loops. Mounts below an operand are entered. The walk holds a few
// descriptors of the directories above the current one and reopens the others through
// ".." (checked against what they were), so a tree of any depth is walked.
class TreeWalk {
public:
    // How many directories above the current one stay open.
    static constexpr std::size_t OpenAbove = 16;

    TreeWalk(OperandSource& operands, const WalkOptions& options);
    ~TreeWalk();

    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    enum class Result { Step, Later, End };
    // Puts the next step into `step`. Later: none without waiting for the next operand,
    // and `mayWait` is false. End: no more.
    Result Next(WalkStep& step, bool mayWait = true);

    // How many directories the walk and the steps it gave hold open.
    std::size_t HeldDirectories() const noexcept { return *held_; }

private:
    struct Level;

    bool StartOperand(Operand operand, WalkStep& step);
    bool Enter(int parentFd, const std::string& openName, const std::string& path, bool isOperand,
               WalkStep& step);
    void EnterShown(const std::string& directory, const std::vector<std::string>& names);
    bool Leave(WalkStep& step);
    void LetGoOfOldDescriptors();

    OperandSource& operands_;
    const WalkOptions& options_;
    std::shared_ptr<std::size_t> held_;
    std::vector<Level> levels_;  // the directory being walked and those above it
};

}  // namespace nametables

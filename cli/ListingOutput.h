#pragma once

#include <string>

#include "cli/OutputTarget.h"
#include "platform/core/Error.h"

namespace nametables {

// A failed write or close of the listing's output. `errnum` lets the caller keep a
// broken pipe quiet.
class OutputError : public Error {
public:
    OutputError(const std::string& name, int errnum) : Error(name, errnum), errnum_(errnum) {}
    int errnum() const noexcept { return errnum_; }

private:
    int errnum_;
};

// The listing on its way to its target. Records are gathered in a buffer and written a
// block at a time (about 64 KiB), never line by line.
//
// A Replace target is written to a temporary file ".nametables-list-XXXXXX" beside the
// file it replaces; Finish() fsyncs it, gives it the old file's permission bits and owner
// (0666 less the umask for a new file) and renames it over the target. Until then the
// target is untouched, and the temporary file is removed when the object is destroyed
// unfinished or SIGINT, SIGTERM or SIGHUP ends the process.
class ListingOutput {
public:
    // Opens a Direct target (O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY) or creates the
    // temporary file of a Replace target. Raises Error naming the target.
    explicit ListingOutput(OutputTarget target);
    ~ListingOutput();

    ListingOutput(const ListingOutput&) = delete;
    ListingOutput& operator=(const ListingOutput&) = delete;

    // Whether the listing goes to a terminal (whose escape sequences data must not reach).
    bool IsTerminal() const noexcept;

    // Where the next records go; call WriteIfFull() after each.
    std::string& Buffer() noexcept { return buffer_; }

    // Writes the buffer once it holds a block. Raises OutputError naming the target.
    void WriteIfFull();

    // Writes the rest and completes the target (closes a Direct one, renames the
    // temporary file over a Replace one). Raises OutputError or Error naming the target.
    void Finish();

private:
    void WriteBuffer();
    void CompleteReplacement();

    OutputTarget target_;
    int fd_ = -1;
    bool ownsFd_ = false;   // false for descriptor 1, which stays open
    std::string tempPath_;  // Replace: the temporary file while it exists
    std::string buffer_;
};

}  // namespace nametables

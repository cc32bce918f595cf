#pragma once

#include <optional>
#include <string>

#include "cli/OutputTarget.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Error.h"

namespace nametables {

// A failed write or close of the listing's output. Errnum() lets the caller keep a
// broken pipe quiet.
class OutputError : public Error {
public:
    OutputError(const std::string& name, int errnum) : Error(name, errnum) {}
};

// The listing on its way to its target. Records are gathered in a buffer and written a
// block at a time (about 64 KiB), never line by line.
//
// A Replace target is written through an AtomicFile whose temporary file
// ".nametables-list-XXXXXX" lies beside the file it replaces; Finish() commits it. Until
// then the target is untouched, and the temporary file is removed when the object is
// destroyed unfinished or a signal ends the process (SignalCleanup).
class ListingOutput {
public:
    // Opens a Direct target (O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY) or starts the
    // replacement of a Replace target. Raises Error naming the target.
    explicit ListingOutput(OutputTarget target);
    ~ListingOutput();

    ListingOutput(const ListingOutput&) = delete;
    ListingOutput& operator=(const ListingOutput&) = delete;

    // Whether the listing goes to a terminal (whose escape sequences data must not reach).
    bool IsTerminal() const noexcept;

    // Where the next records go; call WriteIfFull() after each.
    std::string& Buffer() noexcept { return buffer_; }

    // Writes the buffer once it holds a block. Raises OutputError or Error naming the target.
    void WriteIfFull();

    // Writes what the buffer holds now: the run is about to wait for its input, and the
    // records so far should not wait with it. Raises as WriteIfFull.
    void WriteNow() { WriteBuffer(); }

    // Writes the rest and completes the target (closes a Direct one, commits a Replace
    // one). Raises OutputError or Error naming the target.
    void Finish();

private:
    void WriteBuffer();

    OutputTarget target_;
    int fd_ = -1;
    bool ownsFd_ = false;                    // false for descriptor 1, which stays open
    std::optional<AtomicFile> replacement_;  // Replace: the new file on its way
    std::string buffer_;
};

}  // namespace nametables

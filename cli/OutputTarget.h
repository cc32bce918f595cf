#pragma once

#include <optional>
#include <string>

namespace nametables {

// Where the listing goes, decided from -o FILE before anything is written.
enum class OutputKind {
    StandardOutput,  // descriptor 1, as inherited (">>" keeps appending)
    Direct,          // a device, FIFO, socket or /dev/, /proc/ path: opened and written as is
    Replace,         // a regular file: replaced as a whole (AtomicFile)
};

struct OutputTarget {
    OutputKind kind = OutputKind::StandardOutput;
    std::string name;  // for messages: FILE as given, or "standard output"
    std::string path;  // Direct: the path to open; Replace: the file replaced, as given
};

// Decides where -o FILE writes (no FILE: standard output). A FILE that is a link is followed
// only when the link belongs to the user or to its directory's owner (FollowWriteTarget),
// whatever it leads to. FILE is standard output itself when, links followed, it is the same
// device and inode as descriptor 1. A FILE whose path begins with /dev/ or /proc/, or that
// is a FIFO, device or socket, is written directly. Any other FILE is replaced. Nothing is
// created or opened here. Raises Error naming FILE when it is a directory, a link owned by
// another user, or cannot be looked up.
OutputTarget ResolveOutput(const std::optional<std::string>& file);

}  // namespace nametables

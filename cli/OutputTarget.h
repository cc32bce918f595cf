#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace nametables {

// Where the listing goes, decided from -o FILE before anything is written.
enum class OutputKind {
    StandardOutput,  // descriptor 1, as inherited (">>" keeps appending)
    Direct,          // a device, FIFO, socket or /dev/, /proc/ path: opened and written as is
    Replace,         // a regular file: written beside it, then renamed over it
};

struct OutputTarget {
    OutputKind kind = OutputKind::StandardOutput;
    std::string name;  // for messages: FILE as given, or "standard output"
    std::string path;  // Direct: the path to open; Replace: the file renamed over
    // Replace over an existing file: its permission bits and owner, kept by the new file.
    std::optional<mode_t> keepMode;
    uid_t keepUid = 0;
    gid_t keepGid = 0;
};

// Decides where -o FILE writes (no FILE: standard output). FILE is standard output itself
// when, links followed, it is the same device and inode as descriptor 1. A FILE whose path
// begins with /dev/ or /proc/, or that is a FIFO, device or socket, is written directly.
// Any other FILE is replaced: `path` is the file it finally leads to (realpath, or for a
// new FILE the path its links lead to). Nothing is created or opened here. Raises Error
// naming FILE when it is a directory or cannot be looked up.
OutputTarget ResolveOutput(const std::optional<std::string>& file);

// The directory part of a path: everything before its last "/" ("/" for "/name", "." for
// a bare name).
std::string DirectoryPart(const std::string& path);

}  // namespace nametables

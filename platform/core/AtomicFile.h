#pragma once

#include <string>
#include <string_view>

namespace nametables {

// Makes one step of an atomic write fail, for tests.
enum class AtomicWriteStep { None, Create, Write, Fsync, Rename };

struct AtomicWriteFaults {
    AtomicWriteStep failAt = AtomicWriteStep::None;
    int errnum = 5;  // EIO
};

// Replaces the file at `path` (the file a link leads to, when `path` is a link) with
// `contents`: a temporary file in the same directory is written, flushed, fsync'ed, given
// the old file's permission bits (0666 less the umask for a new file) and renamed over the
// target. On failure the temporary file is removed, the old file is untouched, and Error
// names `path` and the reason.
void WriteFileAtomically(const std::string& path, std::string_view contents,
                         AtomicWriteFaults faults = {});

}  // namespace nametables

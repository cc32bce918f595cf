#pragma once

#include <sys/stat.h>

#include <string>

namespace nametables {

// Opens the regular file at `path` without ever acting on anything else. The path is
// stat'ed first, and a directory (EISDIR), FIFO, device or socket ("not a regular file") is
// refused without being opened: a FIFO would block the open, a device may act on it. The
// file is then opened with `flags` | O_NONBLOCK | O_NOCTTY | O_CLOEXEC (mode 0666 less the
// umask when O_CREAT creates it) and checked again with fstat, in case it was swapped
// meanwhile. With O_CREAT a path that cannot be stat'ed is left to the open, which creates
// it or tells why not.
//
// Returns the descriptor, which the caller closes; `info` receives the fstat. Raises Error
// naming `name` (the path itself when empty) and the reason.
int OpenRegularFile(const std::string& path, int flags, struct stat& info,
                    const std::string& name = {});

// The same for `name` relative to the directory `directoryFd` (AT_FDCWD: the current
// directory), which the caller has stat'ed already (links followed; `statedMode` is its
// st_mode): refused unless that is a regular file's, then opened and checked as above.
// Raises Error naming `reportName`.
int OpenStatedFile(int directoryFd, const std::string& name, mode_t statedMode, int flags,
                   struct stat& info, const std::string& reportName);

}  // namespace nametables

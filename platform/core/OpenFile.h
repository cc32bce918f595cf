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

}  // namespace nametables

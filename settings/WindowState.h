#pragma once

#include <optional>
#include <string>

namespace nametables {

// The size of a window of the program other than the main one, kept between runs.
struct WindowSize {
    int width = 0;
    int height = 0;
};

// Where the Find window's size is kept: $XDG_STATE_HOME/nametables/find-window.ini, or
// ~/.local/state/nametables/ when that is unset or not absolute; empty when there is no
// absolute home either.
std::string FindWindowStatePath(const std::string& xdgStateHome, const std::string& home);

// The same for this process's environment.
std::string CurrentFindWindowStatePath();

// The size kept in the file; nothing when there is none, or it cannot be read, or what it
// holds is no size a window can take. A window opens at its own size then: the place of a
// size is never worth an error.
std::optional<WindowSize> ReadWindowSize(const std::string& path);

// Keeps the size in the file, replacing it atomically and creating its directory (0700)
// when it is missing. Raises Error naming the file and the reason.
void WriteWindowSize(const std::string& path, const WindowSize& size);

}  // namespace nametables

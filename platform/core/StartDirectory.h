#pragma once

#include <string>

namespace nametables {

// Where the browse panel opens before anything moves it: the process's current directory
// when it can be listed; otherwise the user's home directory ($HOME, or the password
// database's entry when $HOME is unset or empty) when that can be listed; otherwise "/".
// A program started from a deleted directory still opens its window.
struct StartDirectory {
    std::string directory;
    std::string error;  // why the current directory could not be used; empty when it could
};

StartDirectory ChooseStartDirectory();

// The user's home directory: $HOME, or the password database's entry when $HOME is unset
// or empty; empty when neither gives one.
std::string HomeDirectory();

}  // namespace nametables

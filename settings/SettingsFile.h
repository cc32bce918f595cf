#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/IniFile.h"

namespace nametables {

// What decides where CONFIG.INI lies, gathered so that tests can set it.
struct SettingsPlaceInputs {
    std::string executablePath;  // the running program, /proc/self/exe
    std::string xdgConfigHome;   // $XDG_CONFIG_HOME, empty when unset
    std::string home;            // $HOME
    // Whether a file can be created in the directory; empty means access(2) with W_OK and
    // X_OK, which also reports a read-only file system.
    std::function<bool(const std::string& directory)> directoryWritable;
};

// The inputs of this process: /proc/self/exe, $XDG_CONFIG_HOME, and $HOME (the user's home
// directory from the password database when $HOME is unset or empty). Raises Error when
// /proc/self/exe cannot be read.
SettingsPlaceInputs CurrentSettingsPlaceInputs();

// Where CONFIG.INI lies: beside the executable when it exists there and its directory can
// be written; the per-user $XDG_CONFIG_HOME/nametables/CONFIG.INI (default
// ~/.config/nametables/) when the executable is installed (it lies in a directory named
// "bin" with ../share/applications/nametables.desktop beside it) or its directory cannot be
// written; otherwise beside the executable. An $XDG_CONFIG_HOME that is not absolute is
// ignored; with no usable home either, the file stays beside the executable.
std::string SettingsPath(const SettingsPlaceInputs& inputs);

// The browse panel's place in CONFIG.INI: section "Path", keys Drive, Directory, Mask and
// FileName. A write first creates the file's directory and any missing parents (mode 0700,
// less the umask) when it is missing.
class SettingsFile {
public:
    struct KeyValue {
        std::string_view key;
        std::string_view value;
    };

    explicit SettingsFile(std::string path);

    const std::string& Path() const noexcept { return ini_.FileName(); }

    // The key's value, or `fallback` when it is missing. Drive, Directory and FileName hold
    // paths: such a value holding a NUL byte raises Error naming the file and the key.
    std::string ReadString(std::string_view key, std::string_view fallback) const;
    void WriteString(std::string_view key, std::string_view value);

    // Writes each key on its own, in order. A value that cannot be written (it holds a line
    // break) skips only its key, which keeps its stored value; the other keys are written,
    // then one Error names the file and the keys skipped. A failure of the file itself
    // (it cannot be read, created or replaced) raises at once: every later key would fail
    // the same way.
    void WriteStrings(std::initializer_list<KeyValue> values);

private:
    TIniFile ini_;
};

}  // namespace nametables

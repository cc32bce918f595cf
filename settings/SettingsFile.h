#pragma once

#include <string>
#include <string_view>

#include "platform/core/IniFile.h"

namespace nametables {

// What decides where CONFIG.INI lies, gathered so that tests can set it.
struct SettingsPlaceInputs {
    std::string executablePath;  // the running program, /proc/self/exe
    std::string xdgConfigHome;   // $XDG_CONFIG_HOME, empty when unset
    std::string home;            // $HOME
};

// The inputs of this process.
SettingsPlaceInputs CurrentSettingsPlaceInputs();

// Where CONFIG.INI lies: beside the executable when it exists there and its directory can
// be written; the per-user $XDG_CONFIG_HOME/nametables/CONFIG.INI (default
// ~/.config/nametables/) when the executable is installed (it lies in a directory named
// "bin" with ../share/applications/nametables.desktop beside it) or its directory cannot be
// written; otherwise beside the executable.
std::string SettingsPath(const SettingsPlaceInputs& inputs);

// The browse panel's place in CONFIG.INI: section "Path", keys Drive, Directory, Mask and
// FileName. Writing the per-user file creates its directory first.
class SettingsFile {
public:
    explicit SettingsFile(std::string path, AtomicWriteFaults faults = {});

    const std::string& Path() const noexcept { return ini_.FileName(); }

    std::string ReadString(std::string_view key, std::string_view fallback) const;
    void WriteString(std::string_view key, std::string_view value);

private:
    TIniFile ini_;
};

}  // namespace nametables

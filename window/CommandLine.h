#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nametables {

// What the window's command line asks for. Qt's own options (-platform, -style, ...) are
// passed over here and left to Qt; the program itself takes one PATH to open.
struct CommandLine {
    enum class Action { Run, Help, Version, Usage };
    Action action = Action::Run;
    std::optional<std::string> path;  // Run: the file or folder to open
    std::string problem;              // Usage: what is wrong, in words
};

// Reads the arguments after the program's name. An unknown option or a second PATH asks
// for the usage line; "--" ends the options.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The line that tells how the program is called.
inline constexpr const char* UsageLine = "Usage: nametables [--help] [--version] [PATH]";

// Why no window can be shown, or "" when a display may be there: a platform chosen for Qt
// (QT_QPA_PLATFORM or -platform) or a display named (DISPLAY, WAYLAND_DISPLAY).
std::string NoDisplayReason(const std::map<std::string, std::string>& environment,
                            const std::vector<std::string>& arguments);

}  // namespace nametables

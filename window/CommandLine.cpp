/*
 * Parses the program's arguments into an action and at most one path, stepping over Qt's own
 * options so they read neither as unknown options nor as paths. A second function decides whether
 * any display is set for the window. Before "--", an argument that starts with '-' and is longer
 * than one character is an option. A lone "-" and everything after "--" are paths.
 */
#include "window/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/core/StandardError.h"
#include "platform/core/Text.h"

namespace nametables {

namespace {

// Qt's command-line options that take a value (QGuiApplication, QApplication and the X11
// platform); Qt also accepts them with two dashes and as -option=value.
constexpr std::array<std::string_view, 15> QtOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "icon",   "name",
};
constexpr std::array<std::string_view, 5> QtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                     "sync"};

// The option's name without its dashes and "=value", when it is one of Qt's.
std::string_view QtOptionName(std::string_view argument) {
    // Example: "--style=fusion" gives "style", and "-display" gives "display".
    std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
    // Without '=', find returns npos, and substr(0, npos) keeps the whole name.
    name = name.substr(0, name.find('='));
    return name;
}

bool Contains(auto& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    std::vector<std::string> paths;
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" has size 1, so it is taken as a path.
        if (!options || argument.size() < 2 || argument[0] != '-') {
            paths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options = false;
        } else if (argument == "--help") {
            // Only an action still at Run is changed, so with both --help and --version the first
            // one given wins.
            if (line.action == CommandLine::Action::Run) line.action = CommandLine::Action::Help;
        } else if (argument == "--version") {
            if (line.action == CommandLine::Action::Run) {
                line.action = CommandLine::Action::Version;
            }
        } else if (argument.starts_with("-qmljsdebugger=") ||
                   Contains(QtFlags, QtOptionName(argument))) {
            // Qt's, taken by Qt
        } else if (Contains(QtOptionsWithValue, QtOptionName(argument))) {
            // Example: "-style fusion" skips "fusion", while "-style=fusion" skips nothing; as the
            // last argument, it only ends the loop.
            if (argument.find('=') == std::string::npos) ++i;  // its value follows
        } else {
            // An unknown option returns Usage at once, even after --help has been seen.
            return {CommandLine::Action::Usage, {}, "unknown option " + QuoteName(argument)};
        }
    }
    // Help and Version return without counting the paths.
    if (line.action != CommandLine::Action::Run) return line;
    // Example: the arguments "a b" give Usage, while "a" sets the path and an empty list leaves it
    // unset.
    if (paths.size() > 1) return {CommandLine::Action::Usage, {}, "more than one PATH"};
    if (!paths.empty()) line.path = paths.front();
    return line;
}

std::string NoDisplayReason(const std::map<std::string, std::string>& environment,
                            const std::vector<std::string>& arguments) {
    const auto set = [&](const char* name) {
        const auto at = environment.find(name);
        return at != environment.end() && !at->second.empty();
    };
    // Any of these set to a non-empty value is enough; a variable set to an empty value counts as
    // unset.
    if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return "";
    for (const std::string& argument : arguments) {
        if (argument == "--") break;
        // A platform option before "--", with one or two dashes, also means a platform is chosen.
        if ((argument.starts_with("-") && QtOptionName(argument) == "platform")) return "";
    }
    return "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)";
}

}  // namespace nametables

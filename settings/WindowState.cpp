/*
 * Keeps the Find window's width and height between runs in a small INI file under the XDG state
 * directory. CurrentFindWindowStatePath builds the path from the environment. ReadWindowSize
 * checks both sides through Side and gives nothing on any failure. WriteWindowSize makes the
 * directory, then writes the whole file in one step under the same section name.
 */
#include "settings/WindowState.h"

#include <charconv>
#include <cstdlib>
#include <exception>

#include "platform/core/AtomicFile.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/StartDirectory.h"
#include "settings/SettingsFile.h"

namespace nametables {

namespace {

constexpr std::string_view Section = "Find";
// Anything larger is no window size but a damaged or foreign file.
constexpr int LargestSide = 100000;

// Takes only text that is wholly a decimal int from 1 to LargestSide: "800" gives 800, while
// "800px" fails because end stops short, and "", "0" and "-5" fail too.
std::optional<int> Side(const std::string& text) {
    int value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value <= 0 || value > LargestSide) return std::nullopt;
    return value;
}

}  // namespace

std::string FindWindowStatePath(const std::string& xdgStateHome, const std::string& home) {
    std::string base;
    // A relative XDG_STATE_HOME counts as unset. For example, "" with home "/home/u" gives
    // /home/u/.local/state/nametables/find-window.ini.
    if (xdgStateHome.starts_with('/')) {
        base = xdgStateHome;
    } else if (home.starts_with('/')) {
        base = JoinPath(home, ".local/state");
    } else {
        // An empty path makes ReadWindowSize return nothing without touching the disk.
        return {};
    }
    return JoinPath(JoinPath(base, "nametables"), "find-window.ini");
}

std::string CurrentFindWindowStatePath() {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    return FindWindowStatePath(stateHome ? stateHome : "", HomeDirectory());
}

std::optional<WindowSize> ReadWindowSize(const std::string& path) {
    if (path.empty()) return std::nullopt;
    try {
        const TIniFile file(path);
        const std::optional<int> width = Side(file.ReadString(Section, "Width", ""));
        const std::optional<int> height = Side(file.ReadString(Section, "Height", ""));
        // Both sides must pass; one bad side discards the other, so no half-kept size is used.
        if (!width || !height) return std::nullopt;
        return WindowSize{*width, *height};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void WriteWindowSize(const std::string& path, const WindowSize& size) {
    // The directory is made first so the atomic write has somewhere to put the file.
    CreatePrivateDirectories(DirectoryPart(path), path);
    WriteFileAtomically(path, "[Find]\nWidth=" + std::to_string(size.width) +
                                  "\nHeight=" + std::to_string(size.height) + "\n");
}

}  // namespace nametables

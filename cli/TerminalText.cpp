/*
 * Rewrites names and paths for display, replacing every byte that IsControlByte flags with '?'.
 */
#include "cli/TerminalText.h"

namespace nametables {

std::string ControlsAsQuestionMarks(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        if (IsControlByte(c)) c = '?';
    }
    return shown;
}

std::string PathControlsAsQuestionMarks(std::string_view path) {
    std::string shown;
    shown.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        // A C1 control is the two bytes C2 80..9F, and both become one '?', so "a\xC2\x85b" shows
        // as "a?b"; a C2 as the last byte is checked alone.
        const bool c1 = byte == 0xC2 && i + 1 < path.size() &&
                        static_cast<unsigned char>(path[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(path[i + 1]) <= 0x9F;
        if (c1) {
            shown += '?';
            ++i;
        } else {
            shown += IsControlByte(path[i]) ? '?' : path[i];
        }
    }
    return shown;
}

}  // namespace nametables

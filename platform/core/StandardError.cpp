/*
 * Builds and writes standard-error lines: StandardErrorText turns terminal controls into "?",
 * QuoteName wraps names in shell quotes, and ReportToStandardError joins the program name and
 * cleaned message into one line for WriteToStandardError.
 */
#include "platform/core/StandardError.h"

#include <unistd.h>

#include <cerrno>

#include "platform/core/Utf8.h"

namespace nametables {

std::string StandardErrorText(std::string_view message) {
    std::string shown;
    shown.reserve(message.size());
    for (std::size_t at = 0; at < message.size();) {
        const auto byte = static_cast<unsigned char>(message[at]);
        const std::size_t length = Utf8SequenceAt(message, at);
        const bool c0 = byte < 0x20 || byte == 0x7F;
        // A valid two-byte sequence is C1 only with lead C2 and a second byte up to 9F; an invalid
        // byte 80 to 9F counts alone; a valid longer sequence never does. Example: "\xC2\x85" and
        // a lone "\x85" each become one "?".
        const bool c1 = length == 2
                            ? byte == 0xC2 && static_cast<unsigned char>(message[at + 1]) <= 0x9F
                            : length == 0 && byte >= 0x80 && byte <= 0x9F;
        if (c0 || c1) {
            shown += '?';
        } else {
            shown.append(message, at, length == 0 ? 1 : length);
        }
        // Invalid bytes advance one at a time, so a broken sequence is judged byte by byte.
        at += length == 0 ? 1 : length;
    }
    return shown;
}

std::string QuoteName(std::string_view name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '\'';
    for (const char c : name) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

void ReportToStandardError(std::string_view program, std::string_view message) {
    std::string line(program);
    line += ": ";
    line += StandardErrorText(message);
    line += '\n';
    WriteToStandardError(line);
}

void WriteToStandardError(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        // A write interrupted before writing anything is retried; a partial write drops what went
        // out and loops for the rest.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // nowhere left to complain
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace nametables

#include "catalogue/AddProgress.h"

#include <sys/stat.h>

#include <algorithm>

#include "cli/ProgramMessages.h"
#include "cli/TerminalText.h"
#include "platform/core/Paths.h"

namespace nametables {

namespace {

constexpr auto Interval = std::chrono::milliseconds(100);
constexpr std::size_t LineRoom = 79;       // a line of 80 columns, the cursor after it
constexpr std::size_t DirectoryRoom = 20;  // at least, however long the counts

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The end of the path within `room` bytes, after "...": the end of a path says most.
std::string PathEnd(std::string path, std::size_t room) {
    if (path.size() <= room) return path;
    std::size_t from = path.size() - (room - 3);
    // Not in the middle of a character.
    while (from < path.size() && IsUtf8Continuation(path[from])) ++from;
    return "..." + path.substr(from);
}

}  // namespace

void AddProgress::Show(const AddCounts& counts, std::string_view path) {
    if (!terminal_) return;
    ++done_;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < Interval) return;
    last_ = now;
    // Carriage return, the line, erase to its end: the line is drawn over itself.
    WriteToStandardError("\r" + ProgressLine(done_, total_, counts, DirectoryPart(path)) +
                         "\x1b[K");
    shown_ = true;
}

void AddProgress::Clear() {
    if (!shown_) return;
    WriteToStandardError("\r\x1b[K");
    shown_ = false;
}

}  // namespace nametables

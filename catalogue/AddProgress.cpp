#include "catalogue/AddProgress.h"

#include "cli/ProgramMessages.h"
#include "cli/TerminalText.h"
#include "platform/core/Paths.h"

namespace nametables {

namespace {

constexpr auto Interval = std::chrono::milliseconds(100);
constexpr std::size_t DirectoryRoom = 50;  // of the line's 80 columns

}  // namespace

void AddProgress::Show(const AddCounts& counts, std::string_view path) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < Interval) return;
    last_ = now;
    std::string shownDirectory = PathControlsAsQuestionMarks(DirectoryPart(path));
    if (shownDirectory.size() > DirectoryRoom)  // the end of the path says most
        shownDirectory = "..." + shownDirectory.substr(shownDirectory.size() - DirectoryRoom + 3);
    // Carriage return, the line, erase to its end: the line is drawn over itself.
    WriteToStandardError("\r" + std::to_string(counts.read) + " read, " +
                         std::to_string(counts.skipped) + " unchanged: " + shownDirectory +
                         "\x1b[K");
    shown_ = true;
}

void AddProgress::Clear() {
    if (!shown_) return;
    WriteToStandardError("\r\x1b[K");
    shown_ = false;
}

}  // namespace nametables

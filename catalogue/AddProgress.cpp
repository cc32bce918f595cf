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

std::optional<std::size_t> FilesNamed(const std::vector<Operand>& operands) {
    std::size_t files = 0;
    for (const Operand& operand : operands) {
        if (operand.refusal) continue;
        if (operand.shownFiles) {
            files += operand.shownFiles->size();
            continue;
        }
        if (operand.implicitCurrentDirectory) return std::nullopt;
        struct stat info {};
        if (!operand.standardInput && ::stat(operand.path.c_str(), &info) == 0 &&
            S_ISDIR(info.st_mode))
            return std::nullopt;
        ++files;  // a file, or a path that the walk will report as it reads it
    }
    return files;
}

std::string ProgressLine(std::size_t done, std::optional<std::size_t> total,
                         const AddCounts& counts, std::string_view directory) {
    std::string line;
    if (total && done <= *total)
        line = std::to_string(done) + " of " + std::to_string(*total) + " files, ";
    line += std::to_string(counts.read) + " read, " + std::to_string(counts.skipped) +
            " unchanged: ";
    const std::size_t room = std::max(DirectoryRoom, LineRoom - std::min(LineRoom, line.size()));
    return line + PathEnd(PathControlsAsQuestionMarks(directory), room);
}

AddProgress::AddProgress(bool terminal, const std::vector<Operand>& operands)
    : terminal_(terminal), total_(terminal ? FilesNamed(operands) : std::nullopt) {}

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

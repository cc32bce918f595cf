/*
 * Writes the programs' messages and their --help and --version text. Each message is built as one
 * string ending in a line feed and written to descriptor 2. A partial write is continued and EINTR
 * is retried.
 */
#include "cli/ProgramMessages.h"

#include <unistd.h>

#include <cerrno>
#include <optional>

#include "cli/ListingOutput.h"
#include "cli/OutputTarget.h"
#include "cli/TerminalText.h"

namespace nametables {

void WriteToStandardError(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        // A failed or zero-byte write ends the attempt, and the rest of the message is dropped.
        if (written <= 0) return;  // nowhere left to complain
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ReportLine(std::string_view program, std::string_view message) {
    std::string line(program);
    line += ": ";
    line += message;
    line += '\n';
    WriteToStandardError(line);
}

void ReportProblem(std::string_view program, const Error& error, bool aboutStandardOutput) {
    ReportLine(program, (aboutStandardOutput ? error.Path() : QuoteName(error.Path())) + ": " +
                            error.Reason());
}

int PrintToStandardOutput(std::string_view program, const std::string& text) {
    try {
        ListingOutput out(ResolveOutput(std::nullopt));
        out.Buffer() = text;
        out.Finish();
        return 0;
    } catch (const OutputError& error) {
        // EPIPE means the reader closed its end: the status is still 1, but no message is written.
        if (error.Errnum() != EPIPE) ReportProblem(program, error, true);
        return 1;
    }
}

}  // namespace nametables

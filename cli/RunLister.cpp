#include "cli/RunLister.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <optional>
#include <string_view>

#include "cli/ListInputs.h"
#include "cli/ListerRecords.h"
#include "cli/ListingOutput.h"
#include "cli/Operands.h"
#include "cli/OutputTarget.h"
#include "cli/TerminalText.h"
#include "contents/ScanContents.h"
#include "platform/core/ReadAhead.h"

namespace nametables {

namespace {

constexpr std::string_view ProgramName = "nametables-list";

// The files the walk will scan, in its order, for reading ahead.
std::vector<std::string> PathsOf(const std::vector<ListedFile>& files) {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const ListedFile& file : files) {
        paths.push_back(file.problem || file.standardInput ? std::string() : file.path);
    }
    return paths;
}

// One write per message, so lines from parallel runs sharing a terminal do not mix.
void WriteToStandardError(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // nowhere left to complain
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ReportLine(std::string_view message) {
    std::string line(ProgramName);
    line += ": ";
    line += message;
    line += '\n';
    WriteToStandardError(line);
}

void ReportMemoryExhausted() {
    constexpr std::string_view Line = "nametables-list: memory exhausted\n";
    static_assert(Line.starts_with(ProgramName) &&
                  Line.substr(ProgramName.size() + 2).starts_with(MemoryExhausted));
    WriteToStandardError(Line);
}

// "nametables-list: 'PATH': reason", the file named as QuoteName shows it. Standard output
// is no file name and goes unquoted.
void ReportProblem(const Error& error, bool aboutStandardOutput = false) {
    ReportLine((aboutStandardOutput ? error.Path() : QuoteName(error.Path())) + ": " +
               error.Reason());
}

// Text for standard output (--help, --version), with write errors reported.
int PrintToStandardOutput(const std::string& text) {
    try {
        ListingOutput out(ResolveOutput(std::nullopt));
        out.Buffer() = text;
        out.Finish();
        return ExitListed;
    } catch (const OutputError& error) {
        if (error.Errnum() != EPIPE) ReportProblem(error, true);
        return ExitFailed;
    }
}

}  // namespace

int RunLister(const ListerOptions& options) {
    bool inputsFailed = false;
    const ReportError report = [&inputsFailed](const Error& error) {
        inputsFailed = true;
        ReportProblem(error);
    };

    try {
        if (options.output && options.files0From) {
            RefuseOutputOverList(*options.output, *options.files0From);
        }
        const std::vector<Operand> operands =
            options.files0From ? ReadFiles0From(*options.files0From) : OperandsOf(options.paths);
        if (options.output) RefuseOutputAmongOperands(*options.output, operands);
        OutputTarget target = ResolveOutput(options.output);
        const std::vector<ListedFile> files =
            ListInputs(operands, WalkOptions{options.mask, options.recursive});

        ListingOutput out(std::move(target));
        const RecordStyle style{options.format, options.fullPath || options.recursive,
                                out.IsTerminal() && !options.showControlChars};
        AppendListingStart(out.Buffer(), style);
        ReadAhead readAhead(PathsOf(files), ScanWindow);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const ListedFile& file = files[i];
            if (file.problem) {
                report(*file.problem);
                continue;
            }
            const auto start = std::chrono::steady_clock::now();
            const std::optional<FileContents> contents = ScanInput(file, [&](const Error& error) {
                report(error);
                AppendFileFailure(out.Buffer(), file.path, error, style);
            });
            readAhead.Reached(i, std::chrono::steady_clock::now() - start);
            if (contents) AppendFileRecord(out.Buffer(), file.path, *contents, style);
            out.WriteIfFull();
        }
        out.Finish();
    } catch (const OutputError& error) {
        // A reader that went away wants no more and no complaint (when SIGPIPE is
        // ignored; by default it has ended the process already).
        if (error.Errnum() != EPIPE) ReportProblem(error, !options.output);
        return ExitFailed;
    } catch (const Error& error) {
        ReportProblem(error);
        return ExitFailed;
    } catch (const std::bad_alloc&) {
        // The output (a temporary -o file removed) is gone with the stack; the message
        // needs no memory.
        ReportMemoryExhausted();
        return ExitFailed;
    }
    return inputsFailed ? ExitFailed : ExitListed;
}

int ListerMain(int argc, char* argv[]) try {
    ListerOptions options;
    try {
        options = ParseCommandLine(argc, argv);
    } catch (const UsageError& error) {
        ReportLine(error.what());
        WriteToStandardError(UsageText());
        return ExitUsage;
    }
    if (options.help) return PrintToStandardOutput(HelpText());
    if (options.version) return PrintToStandardOutput(VersionText());
    return RunLister(options);
} catch (const std::bad_alloc&) {
    ReportMemoryExhausted();
    return ExitFailed;
}

}  // namespace nametables

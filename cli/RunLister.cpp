#include "cli/RunLister.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "cli/ListInputs.h"
#include "cli/ListingOutput.h"
#include "cli/OutputTarget.h"

namespace nametables {

namespace {

constexpr std::string_view ProgramName = "nametables-list";

// One write per message, so lines from parallel runs sharing a terminal do not mix.
void WriteToStandardError(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // nowhere left to complain
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ReportProblem(std::string_view message) {
    std::string line(ProgramName);
    line += ": ";
    line += message;
    line += '\n';
    WriteToStandardError(line);
}

// Text for standard output (--help, --version), with write errors reported.
int PrintToStandardOutput(const std::string& text) {
    try {
        ListingOutput out(ResolveOutput(std::nullopt));
        out.Buffer() = text;
        out.Finish();
        return ExitListed;
    } catch (const OutputError& error) {
        if (error.Errnum() != EPIPE) ReportProblem(error.what());
        return ExitFailed;
    }
}

}  // namespace

int RunLister(const ListerOptions& options) {
    bool inputsFailed = false;
    const ReportError report = [&inputsFailed](const Error& error) {
        inputsFailed = true;
        ReportProblem(error.what());
    };

    try {
        OutputTarget target = ResolveOutput(options.output);
        const std::vector<std::string> paths =
            options.paths.empty() ? std::vector<std::string>{"."} : options.paths;
        const std::vector<ListedFile> files = ListInputs(paths, options.mask, report);

        ListingOutput out(std::move(target));
        for (const ListedFile& file : files) {
            if (AppendRecord(out.Buffer(), file, report)) out.WriteIfFull();
        }
        out.Finish();
    } catch (const OutputError& error) {
        // A reader that went away wants no more and no complaint (when SIGPIPE is
        // ignored; by default it has ended the process already).
        if (error.Errnum() != EPIPE) ReportProblem(error.what());
        return ExitFailed;
    } catch (const Error& error) {
        ReportProblem(error.what());
        return ExitFailed;
    }
    return inputsFailed ? ExitFailed : ExitListed;
}

int ListerMain(int argc, char* argv[]) {
    ListerOptions options;
    try {
        options = ParseCommandLine(argc, argv);
    } catch (const UsageError& error) {
        ReportProblem(error.what());
        WriteToStandardError(UsageText());
        return ExitUsage;
    }
    if (options.help) return PrintToStandardOutput(HelpText());
    if (options.version) return PrintToStandardOutput(VersionText());
    return RunLister(options);
}

}  // namespace nametables

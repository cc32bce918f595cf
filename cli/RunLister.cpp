#include "cli/RunLister.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>

#include "cli/ListerRecords.h"
#include "cli/ListingOutput.h"
#include "cli/Operands.h"
#include "cli/OutputTarget.h"
#include "cli/TerminalText.h"
#include "archive/ArchiveFileReader.h"
#include "walk/ScanReader.h"

namespace nametables {

namespace {

constexpr std::string_view ProgramName = "nametables-list";

// The lister's steps: records and failures go to the sink, problems to standard error,
// and the output is written a block at a time.
class ListerSteps : public SinkSteps {
public:
    ListerSteps(RecordSink& sink, ReportError report, ReportMemberError reportMember,
                ListingOutput& out)
        : SinkSteps(sink, std::move(report), std::move(reportMember)), out_(out) {}

    bool FileDone(const FoundFile&) override {
        out_.WriteIfFull();
        return true;
    }

private:
    ListingOutput& out_;
};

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
    // "nametables-list: 'ARCHIVE': 'MEMBER': reason"
    const ReportMemberError reportMember = [&inputsFailed](const Error& error,
                                                           std::string_view member) {
        inputsFailed = true;
        ReportLine(QuoteName(error.Path()) + ": " + QuoteName(member) + ": " + error.Reason());
    };

    try {
        std::vector<Operand> operands =
            options.files0From ? ReadFiles0From(*options.files0From) : OperandsOf(options.paths);
        if (options.output) RefuseOutputAmongOperands(*options.output, operands);
        OutputTarget target = ResolveOutput(options.output);
        ListingOutput out(std::move(target));
        const RecordStyle style{options.format, options.fullPath || options.recursive,
                                out.IsTerminal() && !options.showControlChars, options.archives};
        const std::unique_ptr<RecordSink> sink = ListerSink(out.Buffer(), style);
        sink->Begin();
        OperandList source(std::move(operands));
        WalkOptions walk;
        walk.mask = options.mask;
        walk.recursive = options.recursive;
        ScanReader scan;
        std::optional<ArchiveFileReader> archives;
        if (options.archives) archives.emplace(options.mask);
        FileReader& reader = archives ? static_cast<FileReader&>(*archives) : scan;
        ListerSteps steps(*sink, report, reportMember, out);
        Walk(source, walk, reader, steps, WhenUnreadable::ReportAndGoOn);
        sink->End();
        out.Finish();
    } catch (const OutputError& error) {
        // A reader that went away wants no more and no complaint (when SIGPIPE is
        // ignored; by default it has ended the process already).
        if (error.Errnum() != EPIPE) ReportProblem(error, !options.output);
        return ExitFailed;
    } catch (const Error& error) {
        ReportProblem(error);
        return ExitFailed;
    }
    return inputsFailed ? ExitFailed : ExitListed;
}

int ListerMain(int argc, char* argv[]) {
    ListerOptions options;
    try {
        options = ParseListerCommandLine(argc, argv);
    } catch (const UsageError& error) {
        ReportLine(error.what());
        WriteToStandardError(UsageText());
        return ExitUsage;
    }
    if (options.help) return PrintToStandardOutput(HelpText());
    if (options.version) return PrintToStandardOutput(VersionText());
    return RunLister(options);
}

}  // namespace nametables

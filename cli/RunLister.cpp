#include "cli/RunLister.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>

#include "cli/ListerRecords.h"
#include "cli/ListingOutput.h"
#include "cli/Operands.h"
#include "cli/OutputTarget.h"
#include "cli/ProgramMessages.h"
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

}  // namespace

int RunLister(const ListerOptions& options) {
    bool inputsFailed = false;
    const ReportError report = [&inputsFailed](const Error& error) {
        inputsFailed = true;
        ReportProblem(ProgramName, error);
    };
    // "nametables-list: 'ARCHIVE': 'MEMBER': reason"
    const ReportMemberError reportMember = [&inputsFailed](const Error& error,
                                                           std::string_view member) {
        inputsFailed = true;
        ReportLine(ProgramName,
                   QuoteName(error.Path()) + ": " + QuoteName(member) + ": " + error.Reason());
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
        if (error.Errnum() != EPIPE) ReportProblem(ProgramName, error, !options.output);
        return ExitFailed;
    } catch (const Error& error) {
        ReportProblem(ProgramName, error);
        return ExitFailed;
    }
    return inputsFailed ? ExitFailed : ExitListed;
}

int ListerMain(int argc, char* argv[]) {
    ListerOptions options;
    try {
        options = ParseListerCommandLine(argc, argv);
    } catch (const UsageError& error) {
        ReportLine(ProgramName, error.what());
        WriteToStandardError(UsageText());
        return ExitUsage;
    }
    if (options.help) return PrintToStandardOutput(ProgramName, HelpText());
    if (options.version) return PrintToStandardOutput(ProgramName, VersionText());
    return RunLister(options);
}

}  // namespace nametables

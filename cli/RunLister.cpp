#include "cli/RunLister.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "cli/ListerRecords.h"
#include "cli/ListingOutput.h"
#include "cli/NameList.h"
#include "cli/Operands.h"
#include "cli/OutputTarget.h"
#include "cli/ProgramMessages.h"
#include "cli/StandardInput.h"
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

// Reads the walk's files, and standard input for "-".
class ListerReader : public FileReader {
public:
    // `files` reads the files of the walk (the archive reader with --archives).
    explicit ListerReader(FileReader& files) : files_(files) {}

    std::chrono::steady_clock::duration Read(const FoundFile& file, WalkSteps& steps) override {
        if (!file.standardInput) return files_.Read(file, steps);
        const auto start = std::chrono::steady_clock::now();
        if (!file.status) throw Error(file.path, file.statErrno);
        const FileContents contents = ScanStandardInput();
        steps.Record(WalkRecord{file.path, {}, *file.status, contents});
        return std::chrono::steady_clock::now() - start;
    }

private:
    FileReader& files_;
};

// The operands of the command line, or the names of a list as the walk takes them; each is
// refused when it is the output file. The records so far are written out before the walk
// waits for a name that has not come yet.
class GuardedOperands : public OperandSource {
public:
    GuardedOperands(OperandSource& operands, const OutputGuard& guard, ListingOutput& out)
        : operands_(operands), guard_(guard), out_(out) {}

    std::optional<Operand> Next() override {
        if (!operands_.Ready()) out_.WriteNow();
        std::optional<Operand> operand = operands_.Next();
        if (operand) guard_.Check(*operand);
        return operand;
    }
    bool Ready() const override { return operands_.Ready(); }

private:
    OperandSource& operands_;
    const OutputGuard& guard_;
    ListingOutput& out_;
};

// Written without allocating: there may be no memory left to build the line.
void ReportMemoryExhausted() {
    constexpr std::string_view Line = "nametables-list: memory exhausted\n";
    static_assert(Line.starts_with(ProgramName) &&
                  Line.substr(ProgramName.size() + 2).starts_with(MemoryExhausted));
    WriteToStandardError(Line);
}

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
        const OutputGuard guard(options.output);
        // The operands of the command line are all refused before anything is written; the
        // names of a list as they come, which ends the run in the middle (a temporary -o
        // file removed, the target untouched).
        std::optional<OperandList> commandLine;
        std::optional<NameListReader> list;
        if (options.files0From) {
            guard.CheckList(*options.files0From);
            list.emplace(*options.files0From);
        } else {
            std::vector<Operand> operands = OperandsOf(options.paths);
            for (const Operand& operand : operands) guard.Check(operand);
            commandLine.emplace(std::move(operands));
        }
        OperandSource& operands = list ? static_cast<OperandSource&>(*list) : *commandLine;
        OutputTarget target = ResolveOutput(options.output);
        ListingOutput out(std::move(target));
        const RecordStyle style{options.format, options.fullPath || options.recursive,
                                out.IsTerminal() && !options.showControlChars, options.archives};
        const std::unique_ptr<RecordSink> sink = ListerSink(out.Buffer(), style);
        sink->Begin();
        GuardedOperands source(operands, guard, out);
        WalkOptions walk;
        walk.mask = options.mask;
        walk.recursive = options.recursive;
        ScanReader scan;
        std::optional<ArchiveFileReader> archives;
        if (options.archives) archives.emplace(options.mask);
        ListerReader reader(archives ? static_cast<FileReader&>(*archives) : scan);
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
        options = ParseListerCommandLine(argc, argv);
    } catch (const UsageError& error) {
        ReportLine(ProgramName, error.what());
        WriteToStandardError(UsageText());
        return ExitUsage;
    }
    if (options.help) return PrintToStandardOutput(ProgramName, HelpText());
    if (options.version) return PrintToStandardOutput(ProgramName, VersionText());
    return RunLister(options);
} catch (const std::bad_alloc&) {
    ReportMemoryExhausted();
    return ExitFailed;
}

}  // namespace nametables

#include "cli/RunLister.h"

#include <unistd.h>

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
#include "cli/StandardInput.h"
#include "cli/TerminalText.h"
#include "walk/ScanReader.h"

namespace nametables {

namespace {

constexpr std::string_view ProgramName = "nametables-list";

// The lister's steps: records and failures go to the sink, problems to standard error,
// and the output is written a block at a time.
class ListerSteps : public SinkSteps {
public:
    ListerSteps(RecordSink& sink, ReportError report, ListingOutput& out)
        : SinkSteps(sink, std::move(report)), out_(out) {}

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
    std::chrono::steady_clock::duration Read(const FoundFile& file, WalkSteps& steps) override {
        if (!file.standardInput) return scan_.Read(file, steps);
        const auto start = std::chrono::steady_clock::now();
        if (!file.status) throw Error(file.path, file.statErrno);
        const FileContents contents = ScanStandardInput();
        steps.Record(WalkRecord{file.path, {}, *file.status, contents});
        return std::chrono::steady_clock::now() - start;
    }

private:
    ScanReader scan_;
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
                                out.IsTerminal() && !options.showControlChars};
        const std::unique_ptr<RecordSink> sink = ListerSink(out.Buffer(), style);
        sink->Begin();
        GuardedOperands source(operands, guard, out);
        WalkOptions walk;
        walk.mask = options.mask;
        walk.recursive = options.recursive;
        ListerReader reader;
        ListerSteps steps(*sink, report, out);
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

/*
 * Connects the generic walk to an add run. AddSteps passes each walk event on to the AddRun, and
 * any error goes to the report callback first. The walk asks Found whether to read a file, passes
 * each read file or member to Record, and calls FileDone after each file. FileDone's answer lets a
 * set stop flag end the walk. AddToCatalogue builds the source, reader and steps, runs the walk,
 * then finishes the run and finally the database.
 */
#include "catalogue/AddWalk.h"

#include <optional>

#include "archive/ArchiveFileReader.h"
#include "catalogue/CatalogueFile.h"
#include "platform/core/StandardError.h"
#include "walk/ScanReader.h"

namespace nametables {

WalkSteps::Choice AddSteps::Found(const FoundFile& file) {
    // A file whose stat failed is read all the same: the read says why it cannot be.
    if (!file.status) return Choice::Read;
    // NeedsReading weighs the file's current stat against what the catalogue holds, so an
    // unchanged file is skipped and its row is left as it is.
    return run_.NeedsReading(file.path, *file.status) ? Choice::Read : Choice::Skip;
}

void AddSteps::Record(const WalkRecord& record) {
    // An empty member marks a whole file; otherwise the record is one member of the archive at
    // record.path.
    if (record.member.empty()) {
        run_.Read(std::string(record.path), record.status, record.contents);
    } else {
        run_.Member(std::string(record.path), record.status, record.member, record.contents);
    }
}

void AddSteps::Unreadable(const FoundFile& file, const Error& error) {
    report_(error);
    run_.Unreadable(file.path);
}

void AddSteps::MemberUnreadable(const FoundFile& file, std::string_view member,
                                const Error& error) {
    // The archive keeps the error's path and the quoted member is put before the reason.
    report_(Error(error.Path(), QuoteName(member) + ": " + error.Reason()));
    // A file whose stat failed gets a default FileStatus here.
    run_.MemberUnreadable(file.path, file.status.value_or(FileStatus{}));
}

void AddSteps::ArchiveListed(const FoundFile& file, const FileStatus& status) {
    run_.ArchiveListed(file.path, status);
}

void AddSteps::Problem(const Error& error) {
    report_(error);
    run_.Problem(error.Path());
}

void AddSteps::DirectoryListed(const ListedDirectory& directory) {
    run_.DirectoryListed(directory.path, directory.recursive);
}

bool AddSteps::FileDone(const FoundFile& file) {
    progress_(file.path);
    // Returning false ends the walk after this file; without a stop pointer the walk never ends
    // here.
    return stop_ == nullptr || !*stop_;
}

void AddToCatalogue(Database& db, VolumeSystem& volumes, std::vector<Operand> operands,
                    const WalkOptions& options, const ReportError& report,
                    const AddProgressReport& progress, const std::atomic<bool>* stop,
                    bool archives) {
    AddRun run(db, volumes, options.mask, archives);
    AddSteps steps(
        run, report, [&](const std::string& path) { progress(run.Counts(), path); }, stop);
    OperandList source(std::move(operands));
    ScanReader scan;
    std::optional<ArchiveFileReader> members;
    // ArchiveFileReader, given the mask, lists archive members; otherwise the plain ScanReader
    // reads files. Both are locals here, so they outlive the walk.
    if (archives) members.emplace(options.mask);
    FileReader& reader = members ? static_cast<FileReader&>(*members) : scan;
    Walk(source, options, reader, steps, WhenUnreadable::ReportAndGoOn);
    // The stop flag is set only when the walk may have ended early, and then the run is finished
    // as stopped.
    if (stop != nullptr && *stop) {
        run.FinishStopped();
    } else {
        run.Finish();
    }
    // Called last, after the run's finishing step.
    FinishWriting(db);
}

}  // namespace nametables

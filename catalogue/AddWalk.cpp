#include "catalogue/AddWalk.h"

#include "catalogue/CatalogueFile.h"
#include "walk/ScanReader.h"

namespace nametables {

WalkSteps::Choice AddSteps::Found(const FoundFile& file) {
    // A file whose stat failed is read all the same: the read says why it cannot be.
    if (!file.status) return Choice::Read;
    return run_.NeedsReading(file.path, *file.status) ? Choice::Read : Choice::Skip;
}

void AddSteps::Record(const WalkRecord& record) {
    // A record of a member inside a file is no file of its own here.
    if (record.member.empty()) run_.Read(std::string(record.path), record.status, record.contents);
}

void AddSteps::Unreadable(const FoundFile& file, const Error& error) {
    report_(error);
    run_.Unreadable(file.path);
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
    return stop_ == nullptr || !*stop_;
}

void AddToCatalogue(Database& db, VolumeSystem& volumes, std::vector<Operand> operands,
                    const WalkOptions& options, const ReportError& report,
                    const AddProgressReport& progress, const std::atomic<bool>* stop) {
    AddRun run(db, volumes, options.mask);
    AddSteps steps(
        run, report, [&](const std::string& path) { progress(run.Counts(), path); }, stop);
    OperandList source(std::move(operands));
    ScanReader reader;
    Walk(source, options, reader, steps, WhenUnreadable::ReportAndGoOn);
    if (stop != nullptr && *stop) {
        run.FinishStopped();
    } else {
        run.Finish();
    }
    FinishWriting(db);
}

}  // namespace nametables

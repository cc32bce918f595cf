#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/AddFiles.h"
#include "catalogue/Sqlite.h"
#include "catalogue/VolumeMap.h"
#include "walk/RecordSink.h"
#include "walk/Walk.h"

namespace nametables {

// What an `add` does at each step of the walk: a file is read only when the catalogue has
// no record of it as it is now; records go to the catalogue; each problem is reported (the
// walk goes on) and keeps what was recorded below it; a directory listed completely lets
// the catalogue drop what vanished from it.
class AddSteps : public WalkSteps {
public:
    // `progress` is called after each file with its path; once `stop` (when given) is set,
    // the walk ends after the current file.
    AddSteps(AddRun& run, ReportError report, std::function<void(const std::string&)> progress,
             const std::atomic<bool>* stop = nullptr)
        : run_(run), report_(std::move(report)), progress_(std::move(progress)), stop_(stop) {}

    Choice Found(const FoundFile& file) override;
    void Record(const WalkRecord& record) override;
    void Unreadable(const FoundFile& file, const Error& error) override;
    // Reported as the lister reports it: "'ARCHIVE': 'MEMBER': reason".
    void MemberUnreadable(const FoundFile& file, std::string_view member,
                          const Error& error) override;
    void ArchiveListed(const FoundFile& file, const FileStatus& status) override;
    void Problem(const Error& error) override;
    void DirectoryListed(const ListedDirectory& directory) override;
    bool FileDone(const FoundFile& file) override;

private:
    AddRun& run_;
    ReportError report_;
    std::function<void(const std::string&)> progress_;
    const std::atomic<bool>* stop_;
};

// Called after each file of an add: how far it has come, and the file's path.
using AddProgressReport = std::function<void(const AddCounts& counts, const std::string& path)>;

// Adds what the walk of `operands` with `options` selects to the catalogue `db`, as
// `nametables-catalogue add` does, reporting each problem (the walk goes on); with
// `archives`, the members of archives in place of them (add --archives). When `stop` is
// given and set, the walk ends after the current file and nothing recorded is dropped.
// Raises Error when the catalogue cannot be read or written.
void AddToCatalogue(Database& db, VolumeSystem& volumes, std::vector<Operand> operands,
                    const WalkOptions& options, const ReportError& report,
                    const AddProgressReport& progress, const std::atomic<bool>* stop = nullptr,
                    bool archives = false);

}  // namespace nametables

#pragma once

#include <functional>
#include <string>

#include "catalogue/AddFiles.h"
#include "walk/RecordSink.h"
#include "walk/Walk.h"

namespace nametables {

// What an `add` does at each step of the walk: a file is read only when the catalogue has
// no record of it as it is now; records go to the catalogue; each problem is reported (the
// walk goes on) and keeps what was recorded below it; a directory listed completely lets
// the catalogue drop what vanished from it.
class AddSteps : public WalkSteps {
public:
    // `progress` is called after each file with its path.
    AddSteps(AddRun& run, ReportError report, std::function<void(const std::string&)> progress)
        : run_(run), report_(std::move(report)), progress_(std::move(progress)) {}

    Choice Found(const FoundFile& file) override;
    void Record(const WalkRecord& record) override;
    void Unreadable(const FoundFile& file, const Error& error) override;
    void Problem(const Error& error) override;
    void DirectoryListed(const ListedDirectory& directory) override;
    bool FileDone(const FoundFile& file) override;

private:
    AddRun& run_;
    ReportError report_;
    std::function<void(const std::string&)> progress_;
};

}  // namespace nametables

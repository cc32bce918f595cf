#include "catalogue/AddWalk.h"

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
    return true;
}

}  // namespace nametables

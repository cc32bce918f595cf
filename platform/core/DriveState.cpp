/*
 * Joins a volume source with the current directory of each drive. Every query reads the drive list
 * afresh from the source.
 */
#include "platform/core/DriveState.h"

namespace nametables {

DriveState::DriveState(std::unique_ptr<VolumeSource> source, std::string startDirectory)
    : source_(std::move(source)), directories_(std::move(startDirectory)) {}

std::vector<std::string> DriveState::Drives() { return source_->Drives(); }

std::string DriveState::CurrentDirectoryOf(const std::string& drive) {
    return directories_.CurrentDirectoryOf(Drives(), drive);
}

void DriveState::Visit(const std::string& directory) {
    // The drives are read once here, so the recorded move and the drive reported to observers
    // agree.
    const std::vector<std::string> drives = Drives();
    directories_.Visit(drives, directory);
    const std::string drive = DriveOf(drives, directory);
    for (const auto& observer : observers_) observer(drive);
}

}  // namespace nametables

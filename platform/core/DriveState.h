#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Volumes.h"

namespace nametables {

// The drives of the machine and the current directory of each, shared by a form's drive
// selector and directory list (the way the system keeps one current directory per drive).
class DriveState {
public:
    // `startDirectory` is where the browse panel opens: the current directory of its drive
    // until the panel moves.
    DriveState(std::unique_ptr<VolumeSource> source, std::string startDirectory);

    const std::string& StartDirectory() const noexcept { return directories_.StartDirectory(); }

    // The drives, read again from the source.
    std::vector<std::string> Drives();
    // The same with their labels, for the selector to show.
    std::vector<LabelledDrive> LabelledDrives() { return source_->LabelledDrives(); }

    std::string CurrentDirectoryOf(const std::string& drive);

    // Records the directory list's move; observers learn of the directory's drive.
    void Visit(const std::string& directory);
    void OnVisit(std::function<void(const std::string& drive)> observer) {
        observers_.push_back(std::move(observer));
    }

private:
    std::unique_ptr<VolumeSource> source_;
    DriveDirectories directories_;
    std::vector<std::function<void(const std::string&)>> observers_;
};

}  // namespace nametables

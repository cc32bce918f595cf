#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/Sqlite.h"
#include "catalogue/VolumeMap.h"
#include "contents/FileContents.h"
#include "platform/core/Error.h"
#include "platform/core/FileList.h"
#include "walk/FileStatus.h"

namespace nametables {

// What decides whether a recorded file changed: its stat, to the nanosecond.
struct RecordedStat {
    std::int64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
};
RecordedStat RecordedStatOf(const FileStatus& status);

// How far an `add` has come, for its progress line.
struct AddCounts {
    std::size_t read = 0;     // files scanned and recorded
    std::size_t skipped = 0;  // files unchanged since they were recorded
};

// The catalogue's side of an `add`: told what a walk finds, it records the tables of new and
// changed files, skips the unchanged ones, and drops the recorded files that a directory it
// walked no longer holds. Writes go in transactions of whole files, committed at least once
// a second and at the end, so that a run killed at any point leaves the catalogue as it was
// plus whole files, and another run (an `add`, a `find`) gets the lock between them.
//
// Paths are as the run names them (relative to the current directory or absolute); each
// directory is resolved once to place it on its volume.
class AddRun {
public:
    AddRun(Database& db, VolumeSystem& volumes, std::string mask);
    ~AddRun();
    AddRun(const AddRun&) = delete;
    AddRun& operator=(const AddRun&) = delete;

    // Before the file at `path` is read, with its stat: whether it must be read (new or
    // changed). A file that cannot be placed on a volume is read and not recorded.
    bool NeedsReading(const std::string& path, const FileStatus& status);
    // The file's tables as read, with the stat taken before the read.
    void Read(const std::string& path, const FileStatus& status, const FileContents& contents);
    // The file was found but could not be read: what was recorded stays.
    void Unreadable(const std::string& path);
    // A problem the walk reported about `path` (a directory it could not read or enter): what
    // was recorded below it stays.
    void Problem(const std::string& path);
    // Every file the walk selects in `directory` was given; with `recursive`, its
    // subdirectories follow.
    void DirectoryListed(const std::string& directory, bool recursive);

    // Writes what is left and drops what vanished from the directories walked recursively.
    void Finish();
    // Writes what is left after a walk stopped before its end (a user's Cancel): nothing is
    // dropped, since the directories not walked yet were never seen.
    void FinishStopped();

    const AddCounts& Counts() const noexcept { return counts_; }

private:
    struct Volume;
    struct Directory;
    struct PendingFile;

    Directory& DirectoryOf(std::string_view runPath);
    Directory& LoadDirectory(const std::string& absolute);
    std::optional<std::int64_t> VolumeId(Volume& volume);
    void SweepLevel(Directory& directory);
    void SweepBelow();
    void FlushIfDue();
    void Flush();

    Database& db_;
    VolumeMap mounts_;
    FileMask mask_;
    std::map<std::string, std::unique_ptr<Volume>> volumes_;  // by key
    std::unique_ptr<Directory> current_;                       // the directory being walked
    std::unordered_map<std::string, std::string> resolved_;    // run path -> absolute
    std::vector<PendingFile> pendingFiles_;
    std::vector<std::pair<Volume*, std::string>> pendingDrops_;  // (volume, dir/name)
    std::chrono::steady_clock::time_point lastFlush_;
    AddCounts counts_;
    bool logged_ = false;  // StartWritingFiles was called
};

}  // namespace nametables

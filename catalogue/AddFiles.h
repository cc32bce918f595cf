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

#include "catalogue/ArchiveMembers.h"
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
// With `archives` (add --archives), an archive's members are recorded under the archive's
// row, which keeps its stat: an unchanged archive is passed by, a changed one has all its
// members replaced, one gone is dropped with them. A file is read again when the way it
// was read differs from the run's (with or without looking inside archives, or another
// mask for an archive's members).
//
// Paths are as the run names them (relative to the current directory or absolute); each
// directory is resolved once to place it on its volume.
class AddRun {
public:
    AddRun(Database& db, VolumeSystem& volumes, std::string mask, bool archives = false);
    ~AddRun();
    AddRun(const AddRun&) = delete;
    AddRun& operator=(const AddRun&) = delete;

    // Before the file at `path` is read, with its stat: whether it must be read (new or
    // changed). A file that cannot be placed on a volume is read and not recorded.
    bool NeedsReading(const std::string& path, const FileStatus& status);
    // The file's tables as read, with the stat taken before the read.
    void Read(const std::string& path, const FileStatus& status, const FileContents& contents);
    // A member of the archive at `path` as read, in archive order, with the archive's stat;
    // recorded with the archive once it ends (ArchiveListed, or Unreadable part way).
    void Member(const std::string& path, const FileStatus& status, std::string_view member,
                const FileContents& contents);
    // A member of the archive at `path` could not be read: the archive is recorded in part.
    void MemberUnreadable(const std::string& path, const FileStatus& status);
    // The archive at `path` gave all its members.
    void ArchiveListed(const std::string& path, const FileStatus& status);
    // The file was found but could not be read: what was recorded stays. An archive that
    // failed after some of its members is recorded in part.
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
    struct PendingMember;
    struct RecordedEntry;

    Directory& DirectoryOf(std::string_view runPath);
    // Whether a file recorded as `entry` was read as this run would read it.
    bool ReadAsThisRunReads(const RecordedEntry& entry) const;
    // The archive at `path` whose members are being given, begun when it is not yet.
    PendingFile& OpenArchive(const std::string& path, const FileStatus& status);
    void CloseArchive();
    void WriteMembers(const PendingFile& file, std::int64_t id, ChunkPlacer& chunks,
                      std::map<std::int64_t, std::pair<std::int64_t, std::string_view>>& added);
    Directory& LoadDirectory(const std::string& absolute);
    std::optional<std::int64_t> VolumeId(Volume& volume);
    void SweepLevel(Directory& directory);
    void SweepBelow();
    void FlushIfDue();
    void Flush();

    Database& db_;
    VolumeMap mounts_;
    FileMask mask_;
    std::string maskText_;  // as given, kept with each archive
    bool archives_;
    std::unique_ptr<PendingFile> archive_;  // the archive whose members are being given
    std::string archivePath_;               // ... as the run names it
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

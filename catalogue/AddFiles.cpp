/*
 * Records what a walk finds in the catalogue during one add, and works out what it no longer
 * holds. The walk calls NeedsReading, Read, the archive calls and DirectoryListed in turn, and
 * finally Finish or FinishStopped. DirectoryOf keeps one directory in current_, with the rows
 * recorded for it loaded from the files table, and the Volume it lies on is shared through
 * volumes_. New rows and drops wait in pendingFiles_ and pendingDrops_ until FlushIfDue or the
 * finish calls commit them in one transaction. That transaction holds the volume rows, the file
 * and member rows and the chunk changes.
 */
#include "catalogue/AddFiles.h"

#include <cstdlib>
#include <ctime>

#include "catalogue/CatalogueFile.h"
#include "catalogue/NameChunks.h"
#include "catalogue/TablesBlob.h"
#include "platform/core/Paths.h"

namespace nametables {

namespace {

// Writes wait at most this long in memory: a run killed loses no more than the files read
// since the last commit, and other runs get the lock between commits.
constexpr auto CommitInterval = std::chrono::milliseconds(900);
// Nor do more files than this wait, so that memory stays bounded whatever the speed.
constexpr std::size_t CommitFiles = 8192;

// File systems whose inode numbers are made up anew at each mount: size and times decide.
bool InodesLast(std::string_view fsType) {
    // True means inode numbers are compared. On the three types named here the inode is ignored,
    // and size and both times decide alone.
    return fsType != "vfat" && fsType != "exfat" && fsType != "msdos";
}

// Whole seconds scaled to nanoseconds, plus the remainder: tv_sec 2, tv_nsec 5 gives 2000000005.
std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// All compared fields must match exactly. A write changes modifiedNs, and a chmod changes only
// changedNs, so either one makes the file read again.
bool Unchanged(const RecordedStat& recorded, const RecordedStat& now, bool compareInodes) {
    return (!compareInodes || recorded.inode == now.inode) && recorded.size == now.size &&
           recorded.modifiedNs == now.modifiedNs && recorded.changedNs == now.changedNs;
}

// realpath given nullptr allocates its result, which the unique_ptr frees. An empty run path means
// the current directory. A failed resolution gives an empty string, which callers take as a place
// on no volume.
std::string AbsoluteDirectory(const std::string& runPath) {
    std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(runPath.empty() ? "." : runPath.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// The path a directory's range of subdirectories starts after and ends before: every
// directory below `dir`, and nothing else, lies strictly between them.
std::pair<std::string, std::string> RangeBelow(const std::string& dir) {
    // Works by byte order, where '/' is 0x2F and '0' is 0x30. For "/a" the range is "/a/".."/a0":
    // "/a/b" lies inside, while "/ab" ('b' > '0') and "/a-x" ('-' < '/') fall outside.
    if (dir == "/") return {"/", "0"};  // '0' follows '/'
    return {dir + "/", dir + "0"};
}

}  // namespace

// Fields in RecordedStat's order: inode, size, modified, changed.
RecordedStat RecordedStatOf(const FileStatus& status) {
    return RecordedStat{static_cast<std::int64_t>(status.inode), static_cast<std::int64_t>(status.size),
                        Nanoseconds(status.modified), Nanoseconds(status.changed)};
}

// One per mounted volume key, shared by every directory placed on that volume. The sets are keyed
// by paths inside the volume.
struct AddRun::Volume {
    const MountedVolume* mounted = nullptr;
    // Empty until a volumes row is found or written; idLooked keeps VolumeId from querying more
    // than once.
    std::optional<std::int64_t> id;
    bool idLooked = false;
    bool written = false;  // its row was brought up to date in this run
    std::set<std::string> listed;           // directories read completely (inside paths)
    std::set<std::string> listedRecursive;  // ... whose subdirectories were walked too
    std::set<std::string> problems;         // paths the walk could not read or enter
};

// What the catalogue holds of a file of the directory being walked.
struct AddRun::RecordedEntry {
    RecordedStat stat;
    ArchiveReading reading = ArchiveReading::NotLookedFor;
    std::string mask;  // an archive's
    bool seen = false;  // found again in this run
};

// Only one is alive at a time, held in current_ and replaced when the walk moves to another
// directory.
struct AddRun::Directory {
    // Looks names up as views, so that a file's name is not copied to be looked for.
    struct NameHash {
        using is_transparent = void;
        // With is_transparent and std::equal_to<>, find accepts a string_view without building a
        // std::string.
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };

    std::string runPath;   // as the run last named it
    std::string absolute;  // links resolved; empty when it could not be resolved
    Volume* volume = nullptr;  // none: not on any mount, nothing recorded
    // The path within the volume, matched against the files table's dir column.
    std::string inside;
    std::unordered_map<std::string, RecordedEntry, NameHash, std::equal_to<>> recorded;

    void Seen(std::string_view name) {
        if (const auto found = recorded.find(name); found != recorded.end()) found->second.seen = true;
    }
};

// tableCount is the number of tables read; tables is their encoded form, placed into a chunk at
// commit.
struct AddRun::PendingMember {
    std::string name;
    std::size_t tableCount;
    std::string tables;
};

struct AddRun::PendingFile {
    Volume* volume;
    std::string dir;
    std::string name;
    RecordedStat stat;
    std::size_t tableCount;
    std::string tables;
    ArchiveReading reading;
    std::string mask;                    // an archive's
    std::vector<PendingMember> members;  // an archive's, in archive order
};

// mask_ is built from mask before maskText_ takes it by move. This is sound only because mask_ is
// declared before maskText_ in the class.
AddRun::AddRun(Database& db, VolumeSystem& volumes, std::string mask, bool archives)
    : db_(db),
      mounts_(volumes),
      mask_(mask),
      maskText_(std::move(mask)),
      archives_(archives),
      lastFlush_(std::chrono::steady_clock::now()) {}

AddRun::~AddRun() = default;

// Lazy lookup of the volume's row. Nothing found means nothing is recorded on that volume yet.
std::optional<std::int64_t> AddRun::VolumeId(Volume& volume) {
    if (!volume.idLooked) {
        Statement query(db_, "SELECT id FROM volumes WHERE key = ?");
        query.BindBytes(1, volume.mounted->identity.key);
        if (query.Step()) volume.id = query.Integer(0);
        volume.idLooked = true;
    }
    return volume.id;
}

// Replaces current_, so a Directory reference obtained earlier no longer refers to a live object
// after this call.
AddRun::Directory& AddRun::LoadDirectory(const std::string& absolute) {
    auto directory = std::make_unique<Directory>();
    directory->absolute = absolute;
    // An unresolved directory gets no volume and no recorded rows, so its files are read and not
    // recorded.
    const PlacedPath placed = absolute.empty() ? PlacedPath{} : mounts_.Place(absolute);
    if (placed.volume != nullptr) {
        // operator[] creates the slot on first sight of a key, so all directories on one volume
        // share a Volume.
        std::unique_ptr<Volume>& volume = volumes_[placed.volume->identity.key];
        if (!volume) {
            volume = std::make_unique<Volume>();
            volume->mounted = placed.volume;
        }
        directory->volume = volume.get();
        directory->inside = placed.inside;
        // Without a volume row every file of the directory looks new, since recorded stays empty.
        if (const std::optional<std::int64_t> id = VolumeId(*volume)) {
            Statement rows(db_,
                           "SELECT name, inode, size, mtime_ns, ctime_ns, archive, mask "
                           "FROM files WHERE volume = ? AND dir = ?");
            rows.Bind(1, *id).BindBytes(2, directory->inside);
            while (rows.Step()) {
                directory->recorded.emplace(
                    std::string(rows.Bytes(0)),
                    RecordedEntry{RecordedStat{rows.Integer(1), rows.Integer(2), rows.Integer(3),
                                               rows.Integer(4)},
                                  static_cast<ArchiveReading>(rows.Integer(5)),
                                  std::string(rows.Bytes(6))});
            }
        }
    }
    current_ = std::move(directory);
    return *current_;
}

// Returns the directory for a run path, reusing current_ while consecutive files share the same
// spelling of it.
AddRun::Directory& AddRun::DirectoryOf(std::string_view runPath) {
    // The files of a directory come one after the other, named alike.
    if (current_ && !current_->absolute.empty() && current_->runPath == runPath) return *current_;
    // Keyed by where the directory is, so that "dir", "dir/" and "./dir" are one.
    std::string& absolute = resolved_[std::string(runPath)];
    // A failed resolution leaves the entry empty, so it is tried again on the next call.
    if (absolute.empty()) absolute = AbsoluteDirectory(std::string(runPath));
    // An unresolvable directory loads a fresh empty Directory on each call, because an empty
    // absolute never matches.
    if (!current_ || absolute.empty() || current_->absolute != absolute) LoadDirectory(absolute);
    // Stored so that the next file spelled the same way takes the fast path.
    current_->runPath = runPath;
    return *current_;
}

// Reads when the file cannot be placed, has no row, differs in stat, or was read another way. Only
// a skip marks it seen here; for a file that is read, Read marks it.
bool AddRun::NeedsReading(const std::string& path, const FileStatus& status) {
    Directory& directory = DirectoryOf(DirectoryPartView(path));
    if (directory.volume == nullptr) return true;
    const auto found = directory.recorded.find(FileNamePartView(path));
    if (found == directory.recorded.end() ||
        !Unchanged(found->second.stat, RecordedStatOf(status),
                   InodesLast(directory.volume->mounted->mount.fsType)) ||
        !ReadAsThisRunReads(found->second)) {
        return true;
    }
    found->second.seen = true;
    ++counts_.skipped;
    return false;
}

// A file on no volume is counted as read but not queued. With archives_ a plain read is recorded
// as NotAnArchive, since archive contents arrive through Member.
void AddRun::Read(const std::string& path, const FileStatus& status, const FileContents& contents) {
    ++counts_.read;
    Directory& directory = DirectoryOf(DirectoryPartView(path));
    if (directory.volume != nullptr) {
        const std::string_view name = FileNamePartView(path);
        directory.Seen(name);
        pendingFiles_.push_back(
            PendingFile{directory.volume,
                        directory.inside,
                        std::string(name),
                        RecordedStatOf(status),
                        contents.size(),
                        EncodeTables(contents),
                        archives_ ? ArchiveReading::NotAnArchive : ArchiveReading::NotLookedFor,
                        {},
                        {}});
    }
    FlushIfDue();
}

// For example, a file recorded NotLookedFor is skipped by a run without --archives but read again
// by one with it. A Whole archive recorded under mask "*.a" is read again by a run with mask
// "*.b".
bool AddRun::ReadAsThisRunReads(const RecordedEntry& entry) const {
    switch (entry.reading) {
        case ArchiveReading::NotLookedFor:
            return !archives_;
        case ArchiveReading::NotAnArchive:
            return true;  // no archive, with or without looking
        case ArchiveReading::Whole:
            return archives_ && entry.mask == maskText_;
        case ArchiveReading::InPart:
            return false;
    }
    return false;
}

// Only one archive is open at a time: a call for another path closes the pending one first. The
// stat kept is the one from the first call.
AddRun::PendingFile& AddRun::OpenArchive(const std::string& path, const FileStatus& status) {
    if (archive_ && archivePath_ != path) CloseArchive();
    if (!archive_) {
        const Directory& directory = DirectoryOf(DirectoryPartView(path));
        archive_ = std::make_unique<PendingFile>(PendingFile{directory.volume,
                                                             directory.inside,
                                                             FileNamePart(path),
                                                             RecordedStatOf(status),
                                                             0,
                                                             {},
                                                             ArchiveReading::Whole,
                                                             maskText_,
                                                             {}});
        archivePath_ = path;
    }
    return *archive_;
}

// The archive's members have all been given: it is recorded with them, in one commit.
void AddRun::CloseArchive() {
    // Counts the archive and marks it seen even when it lies on no volume; it is queued only when
    // it has a volume.
    if (!archive_) return;
    ++counts_.read;
    DirectoryOf(DirectoryPartView(archivePath_)).Seen(archive_->name);
    if (archive_->volume != nullptr) pendingFiles_.push_back(std::move(*archive_));
    archive_.reset();
    FlushIfDue();
}

void AddRun::Member(const std::string& path, const FileStatus& status, std::string_view member,
                    const FileContents& contents) {
    OpenArchive(path, status)
        .members.push_back(
            PendingMember{std::string(member), contents.size(), EncodeTables(contents)});
}

void AddRun::MemberUnreadable(const std::string& path, const FileStatus& status) {
    OpenArchive(path, status).reading = ArchiveReading::InPart;
}

void AddRun::ArchiveListed(const std::string& path, const FileStatus& status) {
    OpenArchive(path, status);
    CloseArchive();
}

// For the open archive, an error records what was gathered as InPart. Otherwise the file is only
// marked seen, so SweepLevel keeps its old row.
void AddRun::Unreadable(const std::string& path) {
    if (archive_ && archivePath_ == path) {
        archive_->reading = ArchiveReading::InPart;
        CloseArchive();
        return;
    }
    DirectoryOf(DirectoryPartView(path)).Seen(FileNamePartView(path));
}

// The parent is resolved and the name joined back, so a directory that cannot be entered still
// gets a path. It is kept only on a volume this run has already placed a directory on.
void AddRun::Problem(const std::string& path) {
    const std::string absolute = AbsoluteDirectory(DirectoryPart(path));
    if (absolute.empty()) return;
    const PlacedPath placed = mounts_.Place(JoinPath(absolute, FileNamePart(path)));
    if (placed.volume == nullptr) return;
    if (const auto volume = volumes_.find(placed.volume->identity.key); volume != volumes_.end())
        volume->second->problems.insert(placed.inside);
}

// Here the path names the directory itself, not a file in it. Listing it lets SweepLevel queue
// drops for its recorded files not seen.
void AddRun::DirectoryListed(const std::string& directoryPath, bool recursive) {
    Directory& directory = DirectoryOf(directoryPath);
    if (directory.volume == nullptr) return;
    directory.volume->listed.insert(directory.inside);
    if (recursive) directory.volume->listedRecursive.insert(directory.inside);
    SweepLevel(directory);
    FlushIfDue();
}

void AddRun::SweepLevel(Directory& directory) {
    for (const auto& [name, recorded] : directory.recorded) {
        // Only what this run's mask selects, and the file list shows, can be missed.
        if (recorded.seen || name.starts_with('.') || !mask_.Matches(name)) continue;
        pendingDrops_.emplace_back(directory.volume, JoinPath(directory.inside, name));
    }
}

// A recorded directory below one walked recursively that the walk did not list: gone, or no
// longer a directory the walk enters, unless the walk reported it could not read it.
void AddRun::SweepBelow() {
    for (auto& [key, volume] : volumes_) {
        const std::optional<std::int64_t> id = VolumeId(*volume);
        if (!id) continue;
        for (const std::string& top : volume->listedRecursive) {
            // A top whose parent was also walked recursively lies in the parent's range. With "/a"
            // and "/a/b" both listed, only "/a" is queried.
            if (top != "/" && volume->listedRecursive.contains(DirectoryPart(top))) continue;
            const auto [after, before] = RangeBelow(top);
            Statement dirs(db_, "SELECT DISTINCT dir FROM files WHERE volume = ? AND dir > ? AND dir < ?");
            dirs.Bind(1, *id).BindBytes(2, after).BindBytes(3, before);
            while (dirs.Step()) {
                const std::string dir(dirs.Bytes(0));
                if (volume->listed.contains(dir)) continue;
                // Climbs to the nearest listed ancestor, and child ends as the first unlisted
                // directory below it. For dir "/a/b/c" with "/a" listed, child is "/a/b".
                std::string child = dir;
                std::string parent = DirectoryPart(child);
                while (!volume->listed.contains(parent) && parent != child) {
                    child = parent;
                    parent = DirectoryPart(child);
                }
                // No listed ancestor up to the root, where DirectoryPart stops changing: the row
                // is outside the walk and stays.
                if (!volume->listed.contains(parent)) continue;
                if (FileNamePart(child).starts_with('.') || volume->problems.contains(child)) continue;
                // The slash marks a drop of all rows whose dir is exactly this one; deeper
                // directories come from the query as rows of their own.
                pendingDrops_.emplace_back(volume.get(), dir + "/");  // the whole directory
            }
        }
    }
}

// Commits when CommitFiles are waiting or CommitInterval has passed since the last flush,
// whichever comes first.
void AddRun::FlushIfDue() {
    if (pendingFiles_.size() >= CommitFiles ||
        std::chrono::steady_clock::now() - lastFlush_ >= CommitInterval) {
        Flush();
    }
}

void AddRun::Flush() {
    lastFlush_ = std::chrono::steady_clock::now();
    bool volumesDue = false;
    for (const auto& [key, volume] : volumes_) volumesDue |= !volume->written;
    // Nothing pending and every volume row written: no transaction is opened.
    if (pendingFiles_.empty() && pendingDrops_.empty() && !volumesDue) return;

    // StartWritingFiles is called once, before the first commit that changes files; commits of
    // volume rows alone do not trigger it.
    if (!logged_ && (!pendingFiles_.empty() || !pendingDrops_.empty())) {
        StartWritingFiles(db_);
        logged_ = true;
    }
    WriteTransaction transaction(db_);
    Statement volumeRow(db_,
        "INSERT INTO volumes(key, uuid, label, source, fs_type, mount_point, mount_root, added) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(key) DO UPDATE SET uuid = excluded.uuid, "
        "label = excluded.label, source = excluded.source, fs_type = excluded.fs_type, "
        "mount_point = excluded.mount_point, mount_root = excluded.mount_root, "
        "added = excluded.added RETURNING id");
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    for (auto& [key, volume] : volumes_) {
        if (volume->written) continue;
        const MountedVolume& mounted = *volume->mounted;
        volumeRow.BindBytes(1, key)
            .BindBytes(2, mounted.identity.uuid)
            .BindBytes(3, mounted.identity.label)
            .BindBytes(4, mounted.mount.source)
            .BindBytes(5, mounted.mount.fsType)
            .BindBytes(6, mounted.mount.mountPoint)
            .BindBytes(7, mounted.mount.root)
            .Bind(8, now);
        // The upsert returns the id for a new row and an existing one alike, so later binds of
        // *volume->id have a value.
        if (volumeRow.Step()) volume->id = volumeRow.Integer(0);
        volumeRow.Reset();
        volume->idLooked = true;
    }

    // Each file read goes into the chunk that takes this commit's entries; the chunks that
    // held it or a dropped file before give it up.
    ChunkPlacer chunks(db_);
    ChunkRemovals removals;
    // Keyed by file id, or by MemberEntry of a member id. The views point into pendingFiles_,
    // which stays unchanged until chunks.Write has run.
    std::map<std::int64_t, std::pair<std::int64_t, std::string_view>> added;  // id -> chunk
    Statement existing(
        db_, "SELECT id, chunk, archive FROM files WHERE volume = ? AND dir = ? AND name = ?");
    // No RETURNING: SQLite runs it as a trigger, whose statement journal would copy the
    // pages each insert touches to a temporary file.
    Statement insert(
        db_,
        "INSERT INTO files(volume, dir, name, inode, size, mtime_ns, ctime_ns, table_count, chunk, "
        "archive, mask) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement update(db_,
                     "UPDATE files SET inode = ?, size = ?, mtime_ns = ?, ctime_ns = ?, "
                     "table_count = ?, chunk = ?, archive = ?, mask = ? WHERE id = ?");
    for (const PendingFile& file : pendingFiles_) {
        existing.Bind(1, *file.volume->id).BindBytes(2, file.dir).BindBytes(3, file.name);
        std::optional<std::int64_t> id;
        if (existing.Step()) {
            id = existing.Integer(0);
            // The old chunk gives up this file, and an archive's old members are dropped before
            // new ones are written.
            if (!existing.IsNull(1)) removals[existing.Integer(1)].insert(*id);
            if (HoldsMembers(static_cast<ArchiveReading>(existing.Integer(2))))
                DropMembers(db_, *id, removals);
        }
        existing.Reset();
        // 0 is only a placeholder: a file with no tables binds NULL for its chunk.
        const std::int64_t chunk = file.tableCount > 0 ? chunks.Place(file.tables.size()) : 0;
        const auto bindStat = [&](Statement& statement, int first) {
            statement.Bind(first, file.stat.inode)
                .Bind(first + 1, file.stat.size)
                .Bind(first + 2, file.stat.modifiedNs)
                .Bind(first + 3, file.stat.changedNs)
                .Bind(first + 4, static_cast<std::int64_t>(file.tableCount));
            if (file.tableCount > 0)
                statement.Bind(first + 5, chunk);
            else
                statement.BindNull(first + 5);
            statement.Bind(first + 6, static_cast<std::int64_t>(file.reading));
            if (HoldsMembers(file.reading))
                statement.BindBytes(first + 7, file.mask);
            else
                statement.BindNull(first + 7);
        };
        if (id) {
            bindStat(update, 1);
            update.Bind(9, *id).Run();
        } else {
            insert.Bind(1, *file.volume->id).BindBytes(2, file.dir).BindBytes(3, file.name);
            bindStat(insert, 4);
            insert.Run();
            // Without RETURNING, the new id comes from the connection's last insert.
            id = db_.LastInsertId();
        }
        if (file.tableCount > 0 && id) added[*id] = {chunk, file.tables};
        if (!file.members.empty() && id) WriteMembers(file, *id, chunks, added);
    }

    Statement dropped(db_,
                      "SELECT id, chunk, archive FROM files WHERE volume = ?1 AND dir = ?2 AND "
                      "(name = ?3 OR ?3 IS NULL)");
    Statement drop(db_, "DELETE FROM files WHERE volume = ?1 AND dir = ?2 AND (name = ?3 OR ?3 IS NULL)");
    for (const auto& [volume, path] : pendingDrops_) {
        // "DIR/" drops the whole directory.
        const bool whole = path.ends_with('/');
        // Both statements get the same binds: the select finds the chunks and members of what the
        // delete removes.
        for (Statement* statement : {&dropped, &drop}) {
            statement->Bind(1, *volume->id);
            if (whole) {
                // The trailing slash is stripped, and a NULL name matches every row of that dir.
                statement->BindBytes(2, std::string_view(path).substr(0, path.size() - 1)).BindNull(3);
            } else {
                statement->BindBytes(2, DirectoryPart(path)).BindBytes(3, FileNamePart(path));
            }
        }
        while (dropped.Step()) {
            if (!dropped.IsNull(1)) removals[dropped.Integer(1)].insert(dropped.Integer(0));
            if (HoldsMembers(static_cast<ArchiveReading>(dropped.Integer(2))))
                DropMembers(db_, dropped.Integer(0), removals);
        }
        dropped.Reset();
        drop.Run();
    }
    // Writes the chunks once for the whole commit, after all removals and additions are known.
    chunks.Write(removals, added);
    transaction.Commit();
    // Set only after the commit, so no volume is marked written by a flush that did not reach it.
    for (auto& [key, volume] : volumes_) volume->written = true;
    pendingFiles_.clear();
    pendingDrops_.clear();
}

// Members are only inserted: Flush has already dropped the old ones of an archive that had a row.
void AddRun::WriteMembers(
    const PendingFile& file, std::int64_t id, ChunkPlacer& chunks,
    std::map<std::int64_t, std::pair<std::int64_t, std::string_view>>& added) {
    // No RETURNING, as for the files.
    Statement insert(db_, "INSERT INTO members(file, name, table_count, chunk) VALUES(?, ?, ?, ?)");
    for (const PendingMember& member : file.members) {
        insert.Bind(1, id)
            .BindBytes(2, member.name)
            .Bind(3, static_cast<std::int64_t>(member.tableCount));
        const std::int64_t chunk = member.tableCount > 0 ? chunks.Place(member.tables.size()) : 0;
        if (member.tableCount > 0)
            insert.Bind(4, chunk);
        else
            insert.BindNull(4);
        insert.Run();
        // Member entries share the added map with files, told apart by MemberEntry.
        if (member.tableCount > 0) added[MemberEntry(db_.LastInsertId())] = {chunk, member.tables};
    }
}

// An archive still open was never given whole and is discarded. The sweep runs before Flush so its
// drops commit with the rest.
void AddRun::Finish() {
    archive_.reset();  // never given whole: not recorded
    SweepBelow();
    Flush();
}

// No sweep: directories the walk never reached would otherwise look emptied.
void AddRun::FinishStopped() {
    archive_.reset();
    Flush();
}

}  // namespace nametables

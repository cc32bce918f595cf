#include "catalogue/CatalogueFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "catalogue/LibSqlite.h"
#include "platform/core/Error.h"
#include "platform/core/Paths.h"
#include "platform/core/StartDirectory.h"
#include "platform/core/WriteTarget.h"

namespace nametables {

namespace {

// Marks the file as this program's ("NTCA"), so a database of another program is told apart.
constexpr std::uint32_t ApplicationId = 1314145089;

// Another connection's write is waited for rather than failed: a second `add` waits between
// the other's commits, and a `find` during an `add` waits for a commit to end.
constexpr int BusyMilliseconds = 10 * 60 * 1000;

constexpr char SqliteMagic[] = "SQLite format 3";  // with its NUL, the first 16 bytes
constexpr ssize_t HeaderSize = 100;

// Pages of 64 KiB hold a chunk of names each (NameChunks.h). Written in one transaction
// whose journal stays in memory: the file is new and no one else sees it until it is linked
// into place, so a run stopped halfway leaves only a temporary file that is never used.
constexpr const char* Schema = R"sql(
PRAGMA page_size = 65536;
PRAGMA journal_mode = MEMORY;
BEGIN;
PRAGMA application_id = 1314145089;
PRAGMA user_version = 1;
CREATE TABLE volumes(
  id INTEGER PRIMARY KEY,
  key BLOB NOT NULL UNIQUE,
  uuid BLOB NOT NULL,
  label BLOB NOT NULL,
  source BLOB NOT NULL,
  fs_type BLOB NOT NULL,
  mount_point BLOB NOT NULL,
  mount_root BLOB NOT NULL,
  added INTEGER NOT NULL
);
CREATE TABLE files(
  id INTEGER PRIMARY KEY,
  volume INTEGER NOT NULL REFERENCES volumes(id),
  dir BLOB NOT NULL,
  name BLOB NOT NULL,
  inode INTEGER NOT NULL,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  ctime_ns INTEGER NOT NULL,
  table_count INTEGER NOT NULL,
  chunk INTEGER,
  UNIQUE(volume, dir, name)
);
CREATE TABLE name_chunks(
  id INTEGER PRIMARY KEY,
  texts BLOB NOT NULL
);
COMMIT;
)sql";

// What version 2 adds to a catalogue of version 1, in one transaction: the members of the
// archives read in place. A file's `archive` says how it was read (ArchiveReading in
// ArchiveMembers.h); `mask` is the mask an archive's members were picked with.
constexpr const char* MembersSchema = R"sql(
ALTER TABLE files ADD COLUMN archive INTEGER NOT NULL DEFAULT 0;
ALTER TABLE files ADD COLUMN mask BLOB;
CREATE TABLE members(
  id INTEGER PRIMARY KEY,
  file INTEGER NOT NULL REFERENCES files(id),
  name BLOB NOT NULL,
  table_count INTEGER NOT NULL,
  chunk INTEGER
);
CREATE INDEX members_of_file ON members(file);
PRAGMA user_version = 2;
)sql";

std::uint32_t BigEndian(const unsigned char* bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < count; ++k) value = value << 8 | bytes[k];
    return value;
}

// What the first bytes of the file say, before SQLite reads it: an empty file or one of
// another kind gets a reason in words rather than SQLite's.
void CheckHeader(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw Error(file, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int saved = errno;
        ::close(fd);
        throw Error(file, saved);
    }
    unsigned char header[HeaderSize] = {};
    const ssize_t got = S_ISREG(info.st_mode) ? ::pread(fd, header, sizeof header, 0) : 0;
    const int saved = errno;
    ::close(fd);
    if (S_ISDIR(info.st_mode)) throw Error(file, EISDIR);
    if (!S_ISREG(info.st_mode)) throw Error(file, "not a catalogue: not a regular file");
    if (got < 0) throw Error(file, saved);
    if (info.st_size == 0) throw Error(file, "not a catalogue: the file is empty");
    if (got < static_cast<ssize_t>(sizeof SqliteMagic) ||
        std::memcmp(header, SqliteMagic, sizeof SqliteMagic) != 0) {
        throw Error(file, "not a catalogue: not an SQLite database");
    }
    // SQLite would take a file shorter than its header for an empty database.
    if (got < HeaderSize) {
        throw Error(file, "damaged: cut short at " + std::to_string(info.st_size) + " bytes");
    }
    // The marks set when the catalogue was made, read before SQLite opens the file, which
    // could otherwise write into a database of another program (to finish a write it left).
    if (BigEndian(header + 68, 4) != ApplicationId)
        throw Error(file, "not a catalogue: a database of another program");
    const std::uint32_t version = BigEndian(header + 60, 4);
    if (version > CatalogueVersion) {
        throw Error(file, "made by a newer version of nametables-catalogue (catalogue version " +
                              std::to_string(version) + ", this one reads version " +
                              std::to_string(CatalogueVersion) + ")");
    }
    if (version < 1) throw Error(file, "not a catalogue: it has no catalogue version");
}

// Why SQLite found the file damaged, when the reason is that it was cut short: the size its
// header gives (when the header vouches for it) is more than the file holds.
std::optional<std::string> CutShort(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    unsigned char header[HeaderSize];
    struct stat info {};
    const bool read = ::fstat(fd, &info) == 0 && ::pread(fd, header, sizeof header, 0) == HeaderSize;
    ::close(fd);
    if (!read) return std::nullopt;
    std::uint32_t pageSize = BigEndian(header + 16, 2);
    if (pageSize == 1) pageSize = 65536;
    const std::uint32_t pages = BigEndian(header + 28, 4);
    const bool sizeValid = BigEndian(header + 24, 4) == BigEndian(header + 92, 4);
    const auto whole = static_cast<off_t>(pages) * pageSize;
    if (!sizeValid || pages == 0 || info.st_size >= whole) return std::nullopt;
    return "damaged: cut short at " + std::to_string(info.st_size) + " of its " +
           std::to_string(whole) + " bytes";
}

// The columns each table of a catalogue has, by version: a table that lacks one is damaged,
// and an add or an upgrade must not start writing into it.
struct TableColumns {
    const char* table;
    std::vector<const char*> columns;
    std::vector<const char*> sinceMembers;  // added with the archives' members
};
const TableColumns CatalogueColumns[] = {
    {"volumes",
     {"id", "key", "uuid", "label", "source", "fs_type", "mount_point", "mount_root", "added"},
     {}},
    {"files",
     {"id", "volume", "dir", "name", "inode", "size", "mtime_ns", "ctime_ns", "table_count",
      "chunk"},
     {"archive", "mask"}},
    {"name_chunks", {"id", "texts"}, {}},
};
const TableColumns MembersColumns = {"members", {}, {"id", "file", "name", "table_count", "chunk"}};

void CheckColumns(Database& db, bool members) {
    Statement present(db,
                      "SELECT m.name, c.name FROM sqlite_schema AS m, pragma_table_info(m.name) AS c "
                      "WHERE m.type = 'table' AND m.name IN ('volumes', 'files', 'name_chunks', "
                      "'members')");
    std::set<std::pair<std::string, std::string>, std::less<>> found;
    std::set<std::string, std::less<>> tables;
    while (present.Step()) {
        tables.emplace(present.Bytes(0));
        found.emplace(present.Bytes(0), present.Bytes(1));
    }
    const std::string& file = db.File();
    const auto check = [&](const TableColumns& expected) {
        if (!tables.contains(expected.table))
            throw Error(file, std::string("damaged: it has no table '") + expected.table + "'");
        std::vector<const char*> columns = expected.columns;
        if (members) columns.insert(columns.end(), expected.sinceMembers.begin(), expected.sinceMembers.end());
        for (const char* column : columns) {
            if (!found.contains(std::pair<std::string, std::string>(expected.table, column))) {
                throw Error(file, std::string("damaged: its table '") + expected.table +
                                      "' has no column '" + column + "'");
            }
        }
    };
    for (const TableColumns& table : CatalogueColumns) check(table);
    if (members) check(MembersColumns);
}

// Reads the schema's marks inside one read transaction, so that no writer commits between
// them. Changes nothing.
void CheckCatalogue(Database& db) {
    const std::string& file = db.File();
    try {
        db.Execute("BEGIN");
        db.QueryInteger("PRAGMA schema_version");  // takes the read lock, reads the header
    } catch (const Error& error) {
        // Checked only now, under no lock: an add running meanwhile never gets here.
        if (std::optional<std::string> reason = CutShort(file)) throw Error(file, *reason);
        throw;
    }
    try {
        // A file cut inside its last page still opens: its length tells, unless an add is
        // writing it, whose pages lie in its write-ahead log until it ends.
        Statement mode(db, "PRAGMA journal_mode");
        const bool logged = mode.Step() && mode.Bytes(0) == "wal";
        mode.Reset();
        const std::int64_t whole =
            db.QueryInteger("PRAGMA page_count") * db.QueryInteger("PRAGMA page_size");
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) throw Error(file, errno);
        if (!logged && info.st_size < whole) {
            throw Error(file, "damaged: cut short at " + std::to_string(info.st_size) +
                                  " of its " + std::to_string(whole) + " bytes");
        }
        CheckColumns(db, db.QueryInteger("PRAGMA user_version") >= 2);
        db.Execute("COMMIT");
    } catch (...) {
        db.Functions().sqlite3_exec(db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Brings a catalogue of an earlier version up to this one, in place and in one
// transaction: a run killed meanwhile leaves it as it was. Another run that did it first
// leaves nothing to do.
void Upgrade(Database& db) {
    WriteTransaction transaction(db);
    if (db.QueryInteger("PRAGMA user_version") >= CatalogueVersion) return;
    {
        // A damaged catalogue is refused as it is: rewriting its schema could leave a file
        // that no longer opens at all.
        Statement check(db, "PRAGMA quick_check(1)");
        if (check.Step() && check.Bytes(0) != "ok")
            throw Error(db.File(), "damaged: " + std::string(check.Bytes(0)));
    }
    db.Execute(MembersSchema);
    transaction.Commit();
}

// Makes a new catalogue at `target`: built whole in a temporary file beside it, then linked
// into place. Another run that made one first keeps its own; no file is ever replaced.
void CreateCatalogue(const std::string& target) {
    std::string temporary = JoinPath(DirectoryPart(target), ".nametables-catalogue-XXXXXX");
    const int fd = ::mkstemp(temporary.data());  // mode 0600 whatever the umask
    if (fd < 0) throw Error(target, errno);
    ::close(fd);
    try {
        Database db(temporary, SQLITE_OPEN_READWRITE, BusyMilliseconds);
        db.Execute(Schema);
        Upgrade(db);
    } catch (const Error& error) {
        ::unlink(temporary.c_str());
        throw Error(target, error.Reason());
    }
    const int linked = ::link(temporary.c_str(), target.c_str());
    const int saved = errno;
    ::unlink(temporary.c_str());
    if (linked != 0 && saved != EEXIST) throw Error(target, saved);
}

}  // namespace

std::unique_ptr<Database> OpenCatalogueForReading(const std::string& file, CatalogueReads reads) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) return nullptr;
        throw Error(file, errno);
    }
    CheckHeader(file);
    // Read-write where it may, though a search writes nothing: an add that was stopped
    // leaves its write-ahead log to be folded in by whoever opens the catalogue next.
    const bool writable = ::access(file.c_str(), W_OK) == 0 &&
                          ::access(DirectoryPart(file).c_str(), W_OK) == 0;
    auto db = std::make_unique<Database>(
        file, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, BusyMilliseconds);
    CheckCatalogue(*db);
    db->Execute("PRAGMA query_only = 1");
    if (reads == CatalogueReads::Repeatedly) {
        // Each search reads every page of names again: mapped, they are not copied.
        db->Execute("PRAGMA mmap_size = 1073741824");
    } else {
        // Read once, the pages are copied into a few buffers used over and over: the first
        // touch of every few pages of a map, and of fresh memory, costs more than the copy.
        db->Execute("PRAGMA cache_size = 4");
    }
    return db;
}

std::unique_ptr<Database> OpenCatalogueForWriting(const std::string& file) {
    const std::string target = FollowWriteTarget(file);
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) throw Error(file, errno);
        CreateCatalogue(target);
    }
    CheckHeader(target);
    auto db = std::make_unique<Database>(target, SQLITE_OPEN_READWRITE, BusyMilliseconds);
    CheckCatalogue(*db);
    if (db->QueryInteger("PRAGMA user_version") < CatalogueVersion) Upgrade(*db);
    // An add looks up each directory's files and rewrites the last chunk with each commit:
    // pages read through the map and a cache that holds the pages it comes back to. What a
    // statement keeps to undo itself stays in memory: a page of 64 KiB would otherwise go to
    // a temporary file each time.
    db->Execute("PRAGMA mmap_size = 1073741824; PRAGMA cache_size = -32768; "
                "PRAGMA temp_store = MEMORY");
    return db;
}

void StartWritingFiles(Database& db) {
    db.Execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
}

void FinishWriting(Database& db) {
    // Only the last writer to finish can; one still writing does it when it finishes.
    db.Functions().sqlite3_busy_timeout(db.Handle(), 0);
    db.Functions().sqlite3_exec(db.Handle(), "PRAGMA journal_mode = DELETE", nullptr, nullptr,
                                nullptr);
}

std::string DefaultCataloguePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (dataHome != nullptr && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const std::string home = HomeDirectory();
        if (!home.starts_with('/'))
            throw Error("$HOME", "no home directory for the catalogue: use --catalogue=FILE");
        base = JoinPath(home, ".local/share");
    }
    return JoinPath(JoinPath(base, "nametables"), "catalogue.sqlite");
}

}  // namespace nametables

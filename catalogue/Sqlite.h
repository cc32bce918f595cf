#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace nametables {

struct LibSqlite;

// A connection to one SQLite file; every failure raises Error naming that file and SQLite's
// reason.
class Database {
public:
    // Opens `file` with the sqlite3_open_v2 `flags`; waits up to `busyMilliseconds` for a
    // lock another connection holds before a statement fails as busy.
    Database(std::string file, int flags, int busyMilliseconds);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& File() const noexcept { return file_; }
    sqlite3* Handle() const noexcept { return db_; }
    // SQLite's functions, loaded by the first connection (LibSqlite.h).
    const LibSqlite& Functions() const noexcept { return *sqlite_; }

    // Runs statements that give no rows.
    void Execute(const char* sql);
    // The one integer a statement such as "PRAGMA user_version" gives.
    std::int64_t QueryInteger(const char* sql);

    // The rows the last INSERT, UPDATE or DELETE changed.
    std::int64_t Changes() const;
    // The rowid the last INSERT gave its row.
    std::int64_t LastInsertId() const;

    // Raises Error naming the file, with the connection's message for `code`.
    [[noreturn]] void Fail(int code) const;

private:
    std::string file_;
    const LibSqlite* sqlite_ = nullptr;
    sqlite3* db_ = nullptr;
};

// One prepared statement. Bind numbers start at 1, column numbers at 0.
class Statement {
public:
    Statement(Database& database, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& BindNull(int index);
    // Bytes, kept as a blob so that they compare as bytes; copied by SQLite.
    Statement& BindBytes(int index, std::string_view bytes);
    // Text, for comparing with SQLite's own text columns (a blob never equals a text).
    Statement& BindText(int index, std::string_view text);

    // Runs to the next row: true when there is one, false when the statement is done.
    bool Step();
    // Runs a statement that gives no row.
    void Run();
    // Makes the statement ready to run again with new bindings.
    void Reset();

    std::int64_t Integer(int column) const;
    // Valid until the next Step or Reset.
    std::string_view Bytes(int column) const;
    bool IsNull(int column) const;

private:
    Database& database_;
    sqlite3_stmt* statement_ = nullptr;
};

// A write transaction: BEGIN IMMEDIATE takes the write lock at once (waiting for it), so two
// writers never meet halfway through. Rolled back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(Database& database);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void Commit();

private:
    Database& database_;
    bool open_ = true;
};

}  // namespace nametables

/*
 * Wraps a SQLite library loaded at run time (LoadedSqlite) in Database, Statement and
 * WriteTransaction, turning each failing result code it checks into an Error that names the
 * catalogue file. Database opens the connection with extended result codes and a busy timeout. A
 * Statement prepares one SQL text, then binds, steps and reads columns through its Database's
 * function table, so it must not outlive that Database. WriteTransaction begins an immediate
 * transaction when built and rolls it back when destroyed, unless Commit succeeded.
 */
#include "catalogue/Sqlite.h"

#include <stdexcept>
#include <utility>

#include "catalogue/LibSqlite.h"
#include "platform/core/Error.h"

namespace nametables {

Database::Database(std::string file, int flags, int busyMilliseconds) : file_(std::move(file)) {
    try {
        // A failure to load the library becomes an Error naming the catalogue file, like any other
        // open failure.
        sqlite_ = &LoadedSqlite();
    } catch (const std::runtime_error& error) {
        throw Error(file_, error.what());
    }
    const int opened = sqlite_->sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr);
    if (opened != SQLITE_OK) {
        // sqlite3_open_v2 may fail with or without a handle. With one, its message is the more
        // specific and the handle must still be closed; closing a null handle does nothing.
        const std::string reason =
            db_ != nullptr ? sqlite_->sqlite3_errmsg(db_) : sqlite_->sqlite3_errstr(opened);
        sqlite_->sqlite3_close(db_);
        throw Error(file_, reason);
    }
    // Extended codes let Fail tell apart finer causes, such as kinds of SQLITE_BUSY or
    // SQLITE_IOERR.
    sqlite_->sqlite3_extended_result_codes(db_, 1);
    // A locked database is retried for up to busyMilliseconds before a call fails with
    // SQLITE_BUSY.
    sqlite_->sqlite3_busy_timeout(db_, busyMilliseconds);
}

Database::~Database() { sqlite_->sqlite3_close(db_); }

void Database::Execute(const char* sql) {
    const int result = sqlite_->sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) Fail(result);
}

std::int64_t Database::QueryInteger(const char* sql) {
    Statement statement(*this, sql);
    // A query with no row gives 0, as does a NULL first column.
    return statement.Step() ? statement.Integer(0) : 0;
}

std::int64_t Database::Changes() const { return sqlite_->sqlite3_changes64(db_); }

std::int64_t Database::LastInsertId() const { return sqlite_->sqlite3_last_insert_rowid(db_); }

void Database::Fail(int code) const {
    std::string reason = sqlite_->sqlite3_errmsg(db_);
    // The connection's message can lag behind the code it was asked about.
    if (sqlite_->sqlite3_errcode(db_) != code) reason = sqlite_->sqlite3_errstr(code);
    throw Error(file_, reason);
}

Statement::Statement(Database& database, std::string_view sql) : database_(database) {
    const int result = database.Functions().sqlite3_prepare_v2(
        database.Handle(), sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    if (result != SQLITE_OK) database.Fail(result);
}

Statement::~Statement() { database_.Functions().sqlite3_finalize(statement_); }

Statement& Statement::Bind(int index, std::int64_t value) {
    const int result = database_.Functions().sqlite3_bind_int64(statement_, index, value);
    if (result != SQLITE_OK) database_.Fail(result);
    return *this;
}

Statement& Statement::BindNull(int index) {
    const int result = database_.Functions().sqlite3_bind_null(statement_, index);
    if (result != SQLITE_OK) database_.Fail(result);
    return *this;
}

Statement& Statement::BindBytes(int index, std::string_view bytes) {
    // An empty blob, not NULL: "" is a path part like any other.
    const int result = database_.Functions().sqlite3_bind_blob64(
        statement_, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    if (result != SQLITE_OK) database_.Fail(result);
    return *this;
}

bool Statement::Step() {
    const int result = database_.Functions().sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    // The statement is reset before Fail throws, so it can be run again. Fail never returns.
    database_.Functions().sqlite3_reset(statement_);
    database_.Fail(result);
}

void Statement::Run() {
    // Runs the statement to completion, then resets it and clears its bindings for reuse.
    while (Step()) {
    }
    Reset();
}

void Statement::Reset() {
    database_.Functions().sqlite3_reset(statement_);
    database_.Functions().sqlite3_clear_bindings(statement_);
}

Statement& Statement::BindText(int index, std::string_view text) {
    const int result = database_.Functions().sqlite3_bind_text64(
        statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (result != SQLITE_OK) database_.Fail(result);
    return *this;
}

std::int64_t Statement::Integer(int column) const {
    return database_.Functions().sqlite3_column_int64(statement_, column);
}

std::string_view Statement::Bytes(int column) const {
    // The returned view points into SQLite's memory and stays valid only until the next Step,
    // Reset or finalize. A NULL or empty column gives an empty view.
    const void* data = database_.Functions().sqlite3_column_blob(statement_, column);
    const int size = database_.Functions().sqlite3_column_bytes(statement_, column);
    if (data == nullptr || size <= 0) return {};
    return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

bool Statement::IsNull(int column) const {
    return database_.Functions().sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

WriteTransaction::WriteTransaction(Database& database) : database_(database) {
    // IMMEDIATE takes the write lock at once, so a busy catalogue fails here, after the busy
    // timeout, rather than partway through the writes.
    database_.Execute("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    // Leaving without Commit rolls back. The result is not checked, since a destructor must not
    // throw.
    if (open_)
        database_.Functions().sqlite3_exec(database_.Handle(), "ROLLBACK", nullptr, nullptr,
                                           nullptr);
}

void WriteTransaction::Commit() {
    // If COMMIT fails, Execute throws before open_ is cleared, so the destructor still rolls back.
    database_.Execute("COMMIT");
    open_ = false;
}

}  // namespace nametables

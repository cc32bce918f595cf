#pragma once

#include <sqlite3.h>

namespace nametables {

// The functions of the system's SQLite this program calls, loaded when a catalogue is first
// opened: the window then starts without it (most of its starts never open the Find window
// or add to the catalogue), and so does every command that finds no catalogue.
struct LibSqlite {
#define NAMETABLES_SQLITE_FUNCTIONS(X) \
    X(sqlite3_open_v2)                 \
    X(sqlite3_close)                   \
    X(sqlite3_errmsg)                  \
    X(sqlite3_errstr)                  \
    X(sqlite3_errcode)                 \
    X(sqlite3_extended_result_codes)   \
    X(sqlite3_busy_timeout)            \
    X(sqlite3_exec)                    \
    X(sqlite3_changes64)               \
    X(sqlite3_last_insert_rowid)       \
    X(sqlite3_prepare_v2)              \
    X(sqlite3_finalize)                \
    X(sqlite3_bind_int64)              \
    X(sqlite3_bind_null)               \
    X(sqlite3_bind_blob64)             \
    X(sqlite3_bind_text64)             \
    X(sqlite3_step)                    \
    X(sqlite3_reset)                   \
    X(sqlite3_clear_bindings)          \
    X(sqlite3_column_int64)            \
    X(sqlite3_column_blob)             \
    X(sqlite3_column_bytes)            \
    X(sqlite3_column_type)
#define NAMETABLES_SQLITE_MEMBER(name) decltype(&::name) name = nullptr;
    NAMETABLES_SQLITE_FUNCTIONS(NAMETABLES_SQLITE_MEMBER)
#undef NAMETABLES_SQLITE_MEMBER
};

// The library, loaded by the first call (thread-safe). Raises std::runtime_error naming the
// library when it cannot be loaded or lacks a function; a later call tries again.
const LibSqlite& LoadedSqlite();

}  // namespace nametables

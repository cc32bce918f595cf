#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace nametables {

// The functions of the system's libarchive this program calls, loaded the first time a
// file looks like an archive. A program that links the library pays for loading it and
// its own dependencies (libxml2, ICU, the compressors) at every start, about 2.5 ms here,
// while most runs never read an archive: `find` answers in a few milliseconds, and plain
// data files are told apart by their first bytes.
struct LibArchive {
#define NAMETABLES_LIBARCHIVE_FUNCTIONS(X) \
    X(archive_read_new)                    \
    X(archive_read_free)                   \
    X(archive_read_support_filter_gzip)    \
    X(archive_read_support_filter_bzip2)   \
    X(archive_read_support_filter_xz)      \
    X(archive_read_support_filter_zstd)    \
    X(archive_read_support_format_zip)     \
    X(archive_read_support_format_tar)     \
    X(archive_read_support_format_cpio)    \
    X(archive_read_support_format_7zip)    \
    X(archive_read_support_format_iso9660) \
    X(archive_read_support_format_lha)     \
    X(archive_read_support_format_raw)     \
    X(archive_read_set_callback_data)      \
    X(archive_read_set_read_callback)      \
    X(archive_read_set_skip_callback)      \
    X(archive_read_set_seek_callback)      \
    X(archive_read_open1)                  \
    X(archive_read_next_header)            \
    X(archive_read_data)                   \
    X(archive_set_error)                   \
    X(archive_error_string)                \
    X(archive_errno)                       \
    X(archive_filter_code)                 \
    X(archive_format)                      \
    X(archive_entry_pathname)              \
    X(archive_entry_pathname_utf8)         \
    X(archive_entry_filetype)              \
    X(archive_entry_hardlink)              \
    X(archive_entry_is_data_encrypted)     \
    X(archive_entry_size_is_set)           \
    X(archive_entry_size)
#define NAMETABLES_LIBARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
    NAMETABLES_LIBARCHIVE_FUNCTIONS(NAMETABLES_LIBARCHIVE_MEMBER)
#undef NAMETABLES_LIBARCHIVE_MEMBER
};

// The library, loaded by the first call (thread-safe). Raises std::runtime_error naming the
// library when it cannot be loaded or lacks a function; a later call tries again.
const LibArchive& LoadedLibArchive();

}  // namespace nametables

#pragma once

#include <cstdint>
#include <functional>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Sqlite.h"

namespace nametables {

// The names of the recorded files, kept apart from the files' rows in blobs (chunks) of up to
// ChunkBytes, each filling one page of the catalogue (64 KiB pages), so that a search reads
// a few hundred rows of packed tables in place, without a copy, instead of a row per file:
// per entry, the file's id (eight bytes, little endian), the length of its tables' blob
// (four bytes) and that blob (TablesBlob). A file without tables has no entry.

// Below what SQLite keeps on the row's own page of 64 KiB (65 501 bytes), with room for the
// row's header.
inline constexpr std::size_t ChunkBytes = 60000;

// The entries of a chunk, in order: for a search that looks at every entry of every chunk
// without a call through std::function for each.
class ChunkEntries {
public:
    explicit ChunkEntries(std::string_view chunk) : chunk_(chunk) {}

    // The next entry's file id and tables; false after the last whole entry (a chunk cut
    // short ends with it).
    bool Next(std::int64_t& file, std::string_view& tables) {
        if (at_ + HeaderBytes > chunk_.size()) return false;
        const std::size_t length = LittleEndian(at_ + 8, 4);
        if (length > chunk_.size() - at_ - HeaderBytes) return false;
        file = static_cast<std::int64_t>(LittleEndian(at_, 8));
        tables = chunk_.substr(at_ + HeaderBytes, length);
        at_ += HeaderBytes + length;
        return true;
    }

    static constexpr std::size_t HeaderBytes = 12;  // the file's id and the tables' length

private:
    std::uint64_t LittleEndian(std::size_t at, std::size_t count) const {
        std::uint64_t value = 0;
        for (std::size_t k = count; k-- > 0;) value = value << 8 | static_cast<unsigned char>(chunk_[at + k]);
        return value;
    }

    std::string_view chunk_;
    std::size_t at_ = 0;
};

// Calls `entry` with each entry of `chunk`, in order. A chunk cut short ends with its last
// whole entry.
void ForEachChunkEntry(std::string_view chunk,
                       const std::function<void(std::int64_t file, std::string_view tables)>& entry);

// Calls `chunk` with each chunk of the catalogue, in place (valid during the call).
void ForEachChunk(Database& db, const std::function<void(std::string_view chunk)>& chunk);

// Appends one entry to `chunk`.
void AppendChunkEntry(std::string& chunk, std::int64_t file, std::string_view tables);

// Which chunk holds which file ids to take out.
using ChunkRemovals = std::map<std::int64_t, std::set<std::int64_t>>;

// Where a commit's new entries go: the room left in the last chunk, then new chunks. Made
// inside the write transaction that writes them, before the files' rows, which name their
// chunk.
class ChunkPlacer {
public:
    explicit ChunkPlacer(Database& db);

    // The chunk that takes an entry of `tables`' size, the entries placed before it counted.
    std::int64_t Place(std::size_t tablesSize);

    // Takes the entries of `removals` out of their chunks (a chunk left empty goes), then
    // appends each entry of `added` (file id -> chunk and tables) to its chunk.
    void Write(const ChunkRemovals& removals,
               const std::map<std::int64_t, std::pair<std::int64_t, std::string_view>>& added);

private:
    Database& db_;
    std::int64_t chunk_ = 1;    // the chunk being filled
    std::size_t filled_ = 0;    // its bytes, with the entries placed so far
};

}  // namespace nametables

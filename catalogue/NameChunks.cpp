/*
 * Stores each file's tables as an entry in a chunk blob of name_chunks: the file id in 8
 * little-endian bytes, the tables' length in 4, then the tables. ForEachChunk and
 * ForEachChunkEntry read chunks back. ChunkPlacer picks chunks for new entries by filling the last
 * chunk up to ChunkBytes and then moving to the next id. Its Write then rewrites each touched
 * chunk once, leaving out removed entries, appending new ones and deleting chunks left empty.
 */
#include "catalogue/NameChunks.h"

#include <vector>

namespace nametables {

namespace {

constexpr std::size_t EntryHeaderBytes = ChunkEntries::HeaderBytes;

void PutLittleEndian(std::string& out, std::uint64_t value, std::size_t count) {
    // Lowest byte first: 0x0102 in 4 bytes becomes 02 01 00 00.
    for (std::size_t k = 0; k < count; ++k) out += static_cast<char>(value >> (8 * k) & 0xFF);
}

// The chunk's entries without those of `removed`.
std::string Without(std::string_view chunk, const std::set<std::int64_t>& removed) {
    std::string kept;
    kept.reserve(chunk.size());
    ForEachChunkEntry(chunk, [&](std::int64_t file, std::string_view tables) {
        if (!removed.contains(file)) AppendChunkEntry(kept, file, tables);
    });
    return kept;
}

std::string ReadChunk(Database& db, std::int64_t id) {
    Statement read(db, "SELECT texts FROM name_chunks WHERE id = ?");
    read.Bind(1, id);
    // A chunk with no row reads as empty, so new entries for a new id start from nothing.
    return read.Step() ? std::string(read.Bytes(0)) : std::string();
}

void PutChunk(Database& db, std::int64_t id, const std::string& texts) {
    // A chunk emptied by removals is deleted rather than kept as an empty row.
    if (texts.empty()) {
        Statement drop(db, "DELETE FROM name_chunks WHERE id = ?");
        drop.Bind(1, id).Run();
        return;
    }
    Statement put(db, "INSERT OR REPLACE INTO name_chunks(id, texts) VALUES(?, ?)");
    put.Bind(1, id).BindBytes(2, texts).Run();
}

}  // namespace

void ForEachChunk(Database& db, const std::function<void(std::string_view chunk)>& chunk) {
    Statement chunks(db, "SELECT texts FROM name_chunks");
    while (chunks.Step()) chunk(chunks.Bytes(0));
}

void ForEachChunkEntry(std::string_view chunk,
                       const std::function<void(std::int64_t file, std::string_view tables)>& entry) {
    ChunkEntries entries(chunk);
    std::int64_t file = 0;
    std::string_view tables;
    while (entries.Next(file, tables)) entry(file, tables);
}

void AppendChunkEntry(std::string& chunk, std::int64_t file, std::string_view tables) {
    PutLittleEndian(chunk, static_cast<std::uint64_t>(file), 8);
    PutLittleEndian(chunk, tables.size(), 4);
    chunk += tables;
}

ChunkPlacer::ChunkPlacer(Database& db) : db_(db) {
    Statement last(db, "SELECT id, length(texts) FROM name_chunks ORDER BY id DESC LIMIT 1");
    // Placement starts in the last chunk so that new entries fill its remaining space first.
    if (last.Step()) {
        chunk_ = last.Integer(0);
        filled_ = static_cast<std::size_t>(last.Integer(1));
    }
}

std::int64_t ChunkPlacer::Place(std::size_t tablesSize) {
    const std::size_t entry = EntryHeaderBytes + tablesSize;
    // The filled_ > 0 test lets an entry larger than ChunkBytes go alone into an empty chunk
    // instead of moving on forever. Place only counts bytes; nothing is written until Write.
    if (filled_ > 0 && filled_ + entry > ChunkBytes) {
        ++chunk_;
        filled_ = 0;
    }
    filled_ += entry;
    return chunk_;
}

void ChunkPlacer::Write(const ChunkRemovals& removals,
                        const std::map<std::int64_t, std::pair<std::int64_t, std::string_view>>& added) {
    std::map<std::int64_t, std::string> appended;
    // The added entries are grouped by chunk, in the map's order of file ids.
    for (const auto& [file, placed] : added) AppendChunkEntry(appended[placed.first], file, placed.second);
    static const std::set<std::int64_t> none;
    std::set<std::int64_t> touched;
    for (const auto& [chunk, files] : removals) touched.insert(chunk);
    for (const auto& [chunk, entries] : appended) touched.insert(chunk);
    // Each chunk is read and written once, even when it both loses and gains entries.
    for (const std::int64_t chunk : touched) {
        const auto removed = removals.find(chunk);
        std::string texts = Without(ReadChunk(db_, chunk), removed != removals.end() ? removed->second : none);
        if (const auto more = appended.find(chunk); more != appended.end()) texts += more->second;
        PutChunk(db_, chunk, texts);
    }
}

}  // namespace nametables

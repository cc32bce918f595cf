#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/DescriptorSource.h"
#include "contents/ScanContents.h"
#include "platform/core/FileList.h"

namespace nametables {

// Receives what an archive holds, in archive order.
class MemberSink {
public:
    virtual ~MemberSink() = default;
    // A regular-file member whose last path component matches the mask. `name` is its path
    // inside the archive, as bytes: never a path on disk.
    virtual void Member(std::string_view name, const FileContents& contents) = 0;
    // A member that matches the mask but cannot be read (encrypted, an unsupported method,
    // damaged); the archive goes on.
    virtual void MemberFailure(std::string_view name, std::string_view reason) = 0;
};

// Decompressed bytes an archive may make the reader skip before it is abandoned, where
// skipping a member means decompressing it (a compressed tar or cpio, a 7z).
inline constexpr std::uint64_t SkipBudget = std::uint64_t{1} << 30;

// Reads data files and the members of the archives among them: zip, tar, cpio, 7z, iso9660,
// lha/lzh, and single files compressed with gzip, bzip2, xz or zstd, each recognised by its
// content alone. An archive inside an archive is one more data file. Keeps its buffers from
// file to file; one reader serves one thread.
class ArchiveReader {
public:
    explicit ArchiveReader(std::string_view mask, std::uint64_t skipBudget = SkipBudget);

    // Reads the regular file of `size` bytes open at `descriptor`, named `path`. When it
    // is an archive of one of the formats above holding at least one entry, gives each
    // member matching the mask to `sink`, scanned from at most its first ScanWindow bytes,
    // and returns nothing. Otherwise returns the tables of the file itself, scanned from its
    // first ScanWindow bytes as ScanBytes does. Raises Error naming `path` when the file
    // cannot be read, when the archive turns out damaged, or when it would make the reader
    // skip more than the budget ("too much data to skip"); the members given before stay
    // given. Leaves the descriptor open, its offset anywhere. `headRead`, when given,
    // receives the moment the file's first bytes had been read: what a walk counts as the
    // storage's share of the time.
    std::optional<FileContents> Read(int descriptor, off_t size, const std::string& path,
                                     MemberSink& sink,
                                     std::chrono::steady_clock::time_point* headRead = nullptr);

private:
    FileMask mask_;
    std::uint64_t skipBudget_;
    DescriptorSource source_;                     // the file, as libarchive reads it
    alignas(64) std::array<std::uint8_t, ScanWindow> window_;  // a member's first bytes
};

}  // namespace nametables

/*
 * Opens a file the walk found, reads at most ScanWindow bytes from offset zero into a stack
 * buffer, and scans them into one record. OpenFoundFile and ScanFoundFile stay silent about a
 * failure only when the file came from a directory's list and its name is gone from that
 * directory; otherwise they raise Error. ScanReader::Read times the open, read and scan together
 * and records a result only when one was produced.
 */
#include "walk/ScanReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>

#include "contents/ScanContents.h"
#include "platform/core/OpenFile.h"
#include "platform/core/ReadBytes.h"

namespace nametables {

namespace {

// ENOTDIR counts as gone too, as when part of the name is no longer a directory.
bool Vanished(int errnum) { return errnum == ENOENT || errnum == ENOTDIR; }

}  // namespace

bool GoneFromItsDirectory(const FoundFile& file) {
    struct stat info {};
    // The && order means errno is read only after fstatat failed, and a file named by the run is
    // never treated as gone.
    return file.fromDirectory && ::fstatat(file.directoryFd, file.name.c_str(), &info, 0) != 0 &&
           Vanished(errno);
}

int OpenFoundFile(const FoundFile& file, struct stat& info) {
    if (!file.status) {
        // With no stat result, the errno of the walk's own stat decides: vanished means -1,
        // anything else becomes the Error.
        if (file.fromDirectory && Vanished(file.statErrno)) return -1;
        throw Error(file.path, file.statErrno);
    }
    try {
        return OpenStatedFile(file.directoryFd, file.name, file.status->mode, O_RDONLY, info,
                              file.path);
    } catch (const Error&) {
        // A failed open is checked again: a name gone since then gives -1 instead of the error.
        if (GoneFromItsDirectory(file)) return -1;
        throw;
    }
}

std::optional<FileContents> ScanFoundFile(const FoundFile& file, FileStatus& status) {
    struct stat info {};
    const int fd = OpenFoundFile(file, info);
    if (fd < 0) return std::nullopt;
    // Aligned for the marker search, whose blocks then start on cache lines.
    alignas(64) std::uint8_t buffer[ScanWindow];
    std::size_t got = 0;
    const int failure = ReadAt(fd, buffer, sizeof buffer, 0, got);
    ::close(fd);
    // The descriptor is already closed here, whichever way the read went.
    if (failure != 0) {
        if (GoneFromItsDirectory(file)) return std::nullopt;
        throw Error(file.path, failure);
    }
    // The status comes from the fstat of the opened descriptor, not from the walk's earlier stat.
    status = StatusOf(info);
    // For a short file, got is below ScanWindow and only the bytes read are scanned.
    return ScanBytes(std::span<const std::uint8_t>(buffer, got));
}

std::chrono::steady_clock::duration ScanReader::Read(const FoundFile& file, WalkSteps& steps) {
    const auto start = std::chrono::steady_clock::now();
    FileStatus status;
    const std::optional<FileContents> contents = ScanFoundFile(file, status);
    const auto took = std::chrono::steady_clock::now() - start;
    // The member is left empty, so the record is the file's own.
    if (contents) steps.Record(WalkRecord{file.path, {}, status, *contents});
    return took;
}

}  // namespace nametables

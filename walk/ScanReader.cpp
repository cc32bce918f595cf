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

bool Vanished(int errnum) { return errnum == ENOENT || errnum == ENOTDIR; }

// Whether a file of a directory's list is gone: then it gets no record and no message.
// Asked only after a failure, which spares every other file a second stat.
bool Gone(const FoundFile& file) {
    struct stat info {};
    return file.fromDirectory && ::fstatat(file.directoryFd, file.name.c_str(), &info, 0) != 0 &&
           Vanished(errno);
}

}  // namespace

std::chrono::steady_clock::duration ScanReader::Read(const FoundFile& file, WalkSteps& steps) {
    const auto start = std::chrono::steady_clock::now();
    if (!file.status) {
        if (file.fromDirectory && Vanished(file.statErrno)) return {};
        throw Error(file.path, file.statErrno);
    }
    struct stat info {};
    // Aligned for the marker search, whose blocks then start on cache lines.
    alignas(64) std::uint8_t buffer[ScanWindow];
    std::size_t got = 0;
    try {
        const int fd = OpenStatedFile(file.directoryFd, file.name, file.status->mode, O_RDONLY,
                                      info, file.path);
        const int failure = ReadAt(fd, buffer, sizeof buffer, 0, got);
        ::close(fd);
        if (failure != 0) throw Error(file.path, failure);
    } catch (const Error&) {
        if (Gone(file)) return std::chrono::steady_clock::now() - start;
        throw;
    }
    const FileContents contents = ScanBytes(std::span<const std::uint8_t>(buffer, got));
    const auto took = std::chrono::steady_clock::now() - start;
    steps.Record(WalkRecord{file.path, {}, StatusOf(info), contents});
    return took;
}

}  // namespace nametables

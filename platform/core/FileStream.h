#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace nametables {

// The stat(2) that opening a file starts with, made ahead of the opening: one call tells a
// file that is missing (ENOENT or ENOTDIR: nothing there, or a dangling link) from one that
// TFileStream will open or refuse. Never raises.
class FileStatus {
public:
    explicit FileStatus(const std::string& path);

    bool Missing() const noexcept;

private:
    friend class TFileStream;

    int errnum_ = 0;  // 0 when the stat succeeded
    mode_t mode_ = 0;
};

// A data file opened for reading only, owned for the object's lifetime.
//
// Opening never acts on anything but a regular file: the path is stat'ed first, and a
// directory, FIFO, device or socket is refused without being opened (a FIFO would block,
// a device may act on open). The file is then opened with O_RDONLY | O_NONBLOCK |
// O_NOCTTY | O_CLOEXEC and checked again with fstat, in case it was swapped meanwhile.
// Every failure raises Error naming the path and the reason.
class TFileStream {
public:
    explicit TFileStream(std::string path);
    // Opens after the stat taken ahead (of the same path): refuses what that stat refuses.
    TFileStream(std::string path, const FileStatus& status);
    ~TFileStream();

    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    const std::string& Path() const noexcept { return path_; }
    std::uint64_t Size() const noexcept { return size_; }

    std::uint64_t Position() const noexcept { return position_; }
    void SetPosition(std::uint64_t position) noexcept { position_ = position; }

    // Reads up to count bytes at the position and advances it by what was read. Short
    // reads are looped; fewer bytes come back only at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);

private:
    void Open(const FileStatus& status);

    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;      // from fstat at open
    std::uint64_t position_ = 0;  // where the next Read starts
};

}  // namespace nametables

/*
 * Reads a regular file in sequence: the constructor opens it and takes its size from the fstat of
 * the open, and Read passes the kept position to ReadAt.
 */
#include "platform/core/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Error.h"
#include "platform/core/OpenFile.h"
#include "platform/core/ReadBytes.h"

namespace nametables {

TFileStream::TFileStream(const std::string& path) : path_(path) {
    struct stat info {};
    fd_ = OpenRegularFile(path_, O_RDONLY, info);
    size_ = static_cast<std::uint64_t>(info.st_size);
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    std::size_t done = 0;
    if (const int failure = ReadAt(fd_, buffer, count, position_, done))
        throw Error(path_, failure);
    // Only the bytes actually read advance the position, so the next Read starts right after them.
    position_ += done;
    return done;
}

}  // namespace nametables

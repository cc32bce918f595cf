#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nametables {

// A data file opened for reading only, owned for the object's lifetime.
//
// Opening never acts on anything but a regular file (OpenRegularFile with O_RDONLY). Every
// failure raises Error naming the path and the reason. Reads start at the beginning and go
// on where the last one ended.
class TFileStream {
public:
    // The stream names `path` in its errors without copying it (a scan opens thousands of
    // files), so the caller's string must outlive the stream; a temporary is refused.
    explicit TFileStream(const std::string& path);
    explicit TFileStream(std::string&&) = delete;
    ~TFileStream();

    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    const std::string& Path() const noexcept { return path_; }
    std::uint64_t Size() const noexcept { return size_; }

    // Reads up to count bytes where the last read ended and moves past them. Short
    // reads are looped; fewer bytes come back only at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);

private:
    const std::string& path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;      // from fstat at open
    std::uint64_t position_ = 0;  // where the next Read starts
};

}  // namespace nametables

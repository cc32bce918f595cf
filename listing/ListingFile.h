#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nametables {

// LIST.TXT while an export writes it. Opening creates the file or empties it. A link is
// followed only when it belongs to the user or to the directory's owner (FollowWriteTarget);
// a path that, after following links, is not a regular file is refused unopened
// (OpenRegularFile). Records are buffered and go to the file some tens of kilobytes at a
// time. When a write or the close fails, the file is cut
// back to the end of its last whole record and closed, and Error names the file and the
// reason; the object is then closed and takes no more records.
class ListingFile {
public:
    explicit ListingFile(std::string path);
    ~ListingFile();  // closes without reporting; call Close() to learn of errors

    ListingFile(const ListingFile&) = delete;
    ListingFile& operator=(const ListingFile&) = delete;

    const std::string& Path() const noexcept { return path_; }

    // Adds one whole record (as WriteListing makes it). It may reach the file now or later;
    // a write that fails here raises Error as described above. Once the file is closed
    // (by Close or by a failure) this raises Error: the record would be lost.
    void AppendRecord(std::string_view record);

    // Writes what is buffered and closes the file. Does nothing when already closed, so a
    // cleanup step may call it after a failure has been reported.
    void Close();

private:
    void Flush();
    [[noreturn]] void FailAndCut(int errnum);

    std::string path_;
    int fd_ = -1;
    std::string buffer_;                   // whole records not yet written
    std::vector<std::size_t> recordEnds_;  // where each buffered record ends in buffer_
    std::uint64_t written_ = 0;            // bytes in the file, all of them whole records
};

}  // namespace nametables

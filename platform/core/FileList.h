#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace nametables {

// A file mask: one wildcard pattern or several separated by ";". Matching works on bytes
// and is the same in every locale: "*" is any run of bytes, "?" one byte, ASCII letters
// match either case. Blanks around a pattern are trimmed and empty patterns skipped; a
// pattern ending in ".*" also matches what its part before ".*" matches ("*.*" matches
// every name, "bank.*" matches "bank"). A mask without patterns matches no name.
class FileMask {
public:
    explicit FileMask(std::string_view mask);
    bool Matches(std::string_view name) const;

private:
    std::vector<std::string> patterns_;
};

// The order of the browse lists: bytes with ASCII letters folded to lower case, ties
// broken by the raw bytes.
bool NameLess(std::string_view a, std::string_view b);

// The names of the regular files in `directory` (links followed, dangling ones left out)
// that match `mask`, without names starting with ".", in NameLess order. Raises Error
// naming the directory when it cannot be read.
std::vector<std::string> ListFiles(const std::string& directory, std::string_view mask);

// The subdirectories of `directory` (links to directories included, names starting with
// "." left out), in NameLess order. Raises Error naming the directory when it cannot be
// read.
std::vector<std::string> ListSubdirectories(const std::string& directory);

// One directory as a walk down a tree reads it, in one pass.
struct DirectoryLevel {
    std::vector<std::string> files;           // as ListFiles gives them for the mask
    std::vector<std::string> subdirectories;  // directories themselves, not links to one
    dev_t device = 0;                         // the directory's own device and inode, so a
    ino_t inode = 0;                          // walk can tell when it meets it again
};

// The files of `directory` that match `mask` and its visible subdirectories, each in
// NameLess order. A link to a directory is no subdirectory here, so a walk that descends
// into them cannot loop through a link. With `followLink` false, a `directory` that is a
// link itself (one that replaced a subdirectory since its parent was read) is refused as
// "Not a directory", not followed. Raises Error naming the directory when it cannot be read.
DirectoryLevel ReadDirectoryLevel(const std::string& directory, std::string_view mask,
                                  bool followLink);

// The same for the directory open at `directoryFd` (which stays open and keeps its place),
// named `directory` in errors.
DirectoryLevel ReadDirectoryLevel(int directoryFd, const std::string& directory,
                                  std::string_view mask);

}  // namespace nametables

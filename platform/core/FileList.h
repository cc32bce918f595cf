#pragma once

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

}  // namespace nametables

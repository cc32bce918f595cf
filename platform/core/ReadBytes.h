#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nametables {

// The loops that read something whole whatever its size: what the caller names in its
// errors differs, so each gives back the errno of a failure (0 on success) and leaves the
// message to the caller.

// Appends everything left to read from `fd` to `text`.
int ReadAll(int fd, std::string& text);

// Reads up to `count` bytes at `offset` into `buffer`, looping over short reads; `got`
// falls short of `count` only at the end of the file.
int ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset, std::size_t& got);

// Sets `target` to the target of the symbolic link `link`. `sizeHint` is the target's
// length when known (a link's st_size; 0 for the links of /proc, which report none).
int ReadLinkTarget(const std::string& link, std::size_t sizeHint, std::string& target);

}  // namespace nametables

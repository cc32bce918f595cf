#pragma once

#include <string>
#include <string_view>

namespace nametables {

// The compressions a single compressed file may have.
enum class Compression { Gzip, Bzip2, Xz, Zstd };

// The one member of a compressed single file: the last path component of `path` without
// the compression's suffix (".gz", ".bz2", ".xz", ".zst"..., ASCII letters in either case),
// or the whole component when it has no such suffix or nothing before it.
std::string CompressedMemberName(std::string_view path, Compression compression);

// The part of a member's path that the mask is matched against: what follows its last "/".
std::string_view MemberBaseName(std::string_view name);

}  // namespace nametables

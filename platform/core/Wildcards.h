#pragma once

#include <string_view>

namespace nametables {

// Whether `pattern`, its ASCII letters already in lower case, matches the whole of `name`:
// "*" stands for any run of bytes, "?" for one byte, every other byte for itself, with the
// ASCII letters of the name compared without case. The same in every locale. The work
// stays within pattern length times name length.
bool MatchFoldedWildcards(std::string_view pattern, std::string_view name);

}  // namespace nametables

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nametables {

// The path that a "file:" URL (as a file manager drops it) names on this machine, as bytes:
// the URL's path with each "%XY" decoded to its byte, so that a name that is not UTF-8
// comes through; a "%" not followed by two hex digits stands for itself.
//
// Nothing when the URL names no local file: another scheme, a host other than none or
// "localhost", a path that is not absolute, or a query or a fragment. Raises Error naming
// the URL (a raw NUL byte of it written "%00") when its path holds a NUL byte: the system
// would read the path only up to it, another file than the one named.
std::optional<std::string> DecodeFileUrl(std::string_view url);

}  // namespace nametables

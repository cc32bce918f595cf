#pragma once

#include <string>
#include <string_view>

namespace nametables {

// Paths are byte strings with "/" as the separator; no part of the program assumes they
// are valid UTF-8.

// `directory` + "/" + `name`, without doubling the "/" when the directory ends in one
// ("/" and "a" give "/a").
std::string JoinPath(std::string_view directory, std::string_view name);

// What follows the last "/" of the path (the whole path when it has none). ":" is an
// ordinary character.
std::string FileNamePart(std::string_view path);

// The directory part of a path, as the kernel would look it up: everything before its last
// "/" ("/" for "/name", "." for a bare name).
std::string DirectoryPart(std::string_view path);

// The same two parts as views into `path`, without a copy: for a caller that asks for
// every file of a walk.
std::string_view FileNamePartView(std::string_view path);
std::string_view DirectoryPartView(std::string_view path);

// The lexically cleaned form of an absolute path: no ".", "..", doubled or trailing "/"
// (but "/" itself); ".." at the root stays at the root. Links are not resolved.
std::string CleanPath(std::string_view path);

// `path` made absolute against `base` (itself absolute) when it is relative, then cleaned.
std::string AbsolutePath(std::string_view path, std::string_view base);

// The process's current directory. Raises Error when it cannot be read.
std::string CurrentDirectory();

// Whether something exists at the path, following links: stat(2) succeeds, or fails with
// anything but ENOENT and ENOTDIR (that file exists as far as the caller can tell, and
// opening it will report why it cannot be read). An empty path does not exist.
bool FileExists(const std::string& path);

// Raises Error naming the path and the reason unless it is a directory that can be
// searched (opened and listed).
void RequireDirectory(const std::string& path);

// Creates `directory` and its missing parents, each with mode 0700: they hold the user's
// own files (settings, the catalogue), which others need not see. A directory that exists
// is left as it is. Raises Error naming `file`, the file that needs the directory
// ("cannot create directory DIR: reason").
void CreatePrivateDirectories(const std::string& directory, const std::string& file);

}  // namespace nametables

#pragma once

#include <string>

namespace nametables {

// The file that a write to `path` reaches. When the path's last component is a symbolic
// link, it is followed, link after link (a dangling link names the file to create; links
// among the directories above are left to the kernel). A link is followed only when it
// belongs to the user running the program or to the owner of the directory that holds it,
// as the kernel's protected_symlinks has it in sticky directories: in a shared directory a
// link planted by someone else would aim the write at a file of their choosing.
//
// Raises Error naming `path`: "is a link owned by another user", or the reason a link
// could not be read (ELOOP after 40 links).
std::string FollowWriteTarget(const std::string& path);

}  // namespace nametables

/*
 * Decides before anything is written where -o FILE goes. It applies the link rule, looks FILE up
 * with links followed, then picks standard output, a direct write or a replacement, and refuses a
 * directory.
 */
#include "cli/OutputTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/Error.h"
#include "platform/core/WriteTarget.h"

namespace nametables {

namespace {

bool IsSpecialFile(mode_t mode) {
    return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode);
}

bool IsStandardOutput(const struct stat& info) {
    struct stat out {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == info.st_dev &&
           out.st_ino == info.st_ino;
}

}  // namespace

OutputTarget ResolveOutput(const std::optional<std::string>& file) {
    OutputTarget target;
    if (!file) {
        target.name = "standard output";
        return target;
    }
    target.name = *file;
    // Raises for a link planted by someone else; where a good link leads is stat's business.
    FollowWriteTarget(*file);

    struct stat info {};
    const bool exists = ::stat(file->c_str(), &info) == 0;
    // A missing file is accepted, as the replacement will create it; any other failure to look it
    // up is raised naming FILE.
    if (!exists && errno != ENOENT) throw Error(*file, errno);

    // This is checked first, so a FILE that is already descriptor 1 keeps that descriptor, with
    // its open mode (such as appending), instead of being reopened or replaced.
    if (exists && IsStandardOutput(info)) {
        target.kind = OutputKind::StandardOutput;
    } else if (file->starts_with("/dev/") || file->starts_with("/proc/") ||
               (exists && IsSpecialFile(info.st_mode))) {
        target.kind = OutputKind::Direct;
        target.path = *file;
    } else if (exists && S_ISDIR(info.st_mode)) {
        throw Error(*file, EISDIR);
    } else {
        target.kind = OutputKind::Replace;
        target.path = *file;
    }
    return target;
}

}  // namespace nametables

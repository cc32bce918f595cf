#include "cli/OutputTarget.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/core/Error.h"
#include "platform/core/Paths.h"

namespace nametables {

namespace {

constexpr int MaxLinkHops = 40;  // as the kernel's own limit for a path

bool IsSpecialFile(mode_t mode) {
    return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode);
}

bool IsStandardOutput(const struct stat& info) {
    struct stat out {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == info.st_dev &&
           out.st_ino == info.st_ino;
}

// The path a new FILE's links lead to, so that "-o link" never replaces a dangling link
// but creates the file it points at, as a shell redirection does.
std::string FollowDanglingLinks(const std::string& file) {
    std::string path = file;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0) {
            if (errno == EINVAL || errno == ENOENT) return path;  // not a link, or nothing
            throw Error(file, errno);
        }
        const std::string next(target, static_cast<std::size_t>(length));
        path = next.starts_with('/') ? next : JoinPath(DirectoryPart(path), next);
    }
    throw Error(file, ELOOP);
}

std::string RealPath(const std::string& file) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(file.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) throw Error(file, errno);
    return resolved.get();
}

}  // namespace

std::string DirectoryPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

OutputTarget ResolveOutput(const std::optional<std::string>& file) {
    OutputTarget target;
    if (!file) {
        target.name = "standard output";
        return target;
    }
    target.name = *file;

    struct stat info {};
    const bool exists = ::stat(file->c_str(), &info) == 0;
    if (!exists && errno != ENOENT) throw Error(*file, errno);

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
        if (exists) {
            target.path = RealPath(*file);
            target.keepMode = info.st_mode & 07777;
            target.keepUid = info.st_uid;
            target.keepGid = info.st_gid;
        } else {
            target.path = FollowDanglingLinks(*file);
        }
    }
    return target;
}

}  // namespace nametables

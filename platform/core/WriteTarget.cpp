#include "platform/core/WriteTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/Error.h"
#include "platform/core/Paths.h"
#include "platform/core/ReadBytes.h"

namespace nametables {

namespace {

// Linux gives up on link chains longer than this too.
constexpr int MaxLinkDepth = 40;

// Whether a link owned by `owner`, lying in `directory`, may lead a write elsewhere.
bool MayFollow(uid_t owner, const std::string& directory) {
    if (owner == ::geteuid()) return true;
    struct stat info {};
    return ::stat(directory.c_str(), &info) == 0 && info.st_uid == owner;
}

}  // namespace

std::string FollowWriteTarget(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        struct stat info {};
        // Whatever keeps the lookup from seeing a link is for the write itself to report.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;

        const std::string directory = DirectoryPart(current);
        if (!MayFollow(info.st_uid, directory))
            throw Error(path, "is a link owned by another user");
        std::string target;
        const auto size = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
        if (const int failure = ReadLinkTarget(current, size, target)) throw Error(path, failure);
        // A relative target is relative to the link's directory; not cleaned lexically so
        // that ".." after a linked directory goes where the kernel would go.
        current = target.starts_with('/') ? target : JoinPath(directory, target);
    }
    throw Error(path, ELOOP);
}

}  // namespace nametables

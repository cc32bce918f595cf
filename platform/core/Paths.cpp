/*
 * Lexical path helpers and a few filesystem checks over byte-string paths split on '/'. JoinPath,
 * CleanPath and AbsolutePath work on text alone: AbsolutePath joins a relative path to its base
 * and cleans the result, so "." and ".." are resolved without looking at links. CurrentDirectory,
 * FileExists, RequireDirectory and CreatePrivateDirectories ask the kernel and turn failures into
 * Error values that name a path and an errno. CreatePrivateDirectories recurses up through
 * DirectoryPart until it meets a directory that exists, then creates the missing ones on the way
 * back down.
 */
#include "platform/core/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/core/Error.h"

namespace nametables {

std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string path;
    path.reserve(directory.size() + 1 + name.size());
    path.append(directory);
    // An empty directory gives "/name"; the empty check comes first so that back() is never called
    // on an empty string.
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

std::string_view FileNamePartView(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // Without a slash the whole path is the name; "a/b/" gives an empty name.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view DirectoryPartView(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // A path whose only slash leads it, as in "/etc", has "/" as its directory rather than the
    // empty prefix.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileNamePart(std::string_view path) { return std::string(FileNamePartView(path)); }

std::string DirectoryPart(std::string_view path) { return std::string(DirectoryPartView(path)); }

std::string CleanPath(std::string_view path) {
    // The components that survive, as views into `path`; ".." pops one, and at the root
    // there is nothing to pop.
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(pos, end - pos);
        // Example: "/a/./b/../c" leaves parts a and c, so "/a/c"; "/../x" gives "/x" because a pop
        // on no parts is skipped.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        // After the last component end is path.size(), so pos passes the end and the loop stops; a
        // trailing "/" adds no empty component.
        pos = end + 1;
    }
    // "", "/" and "/.." all leave no parts and come out as the root.
    if (parts.empty()) return "/";
    std::string clean;
    clean.reserve(path.size());
    for (const std::string_view part : parts) {
        clean.push_back('/');
        clean.append(part);
    }
    return clean;
}

std::string AbsolutePath(std::string_view path, std::string_view base) {
    // An absolute path ignores base altogether.
    if (!path.empty() && path.front() == '/') return CleanPath(path);
    return CleanPath(JoinPath(base, path));
}

std::string CurrentDirectory() {
    // getcwd has no upper limit on the length it may need; grow until it fits.
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            // getcwd writes a NUL-terminated string into a larger buffer, so the size is cut back
            // to its length.
            buffer.resize(std::char_traits<char>::length(buffer.data()));
            return buffer;
        }
        // Only ERANGE means the buffer was too small; any other failure, such as ENOENT for a
        // removed current directory, is raised naming ".".
        if (errno != ERANGE) throw Error(".", errno);
        buffer.resize(buffer.size() * 2);
    }
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return true;
    return errno != ENOENT && errno != ENOTDIR;
}

void RequireDirectory(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw Error(path, errno);
    // Opening proves it can be listed; the files in it are reached only through search
    // permission.
    const int searchable = ::faccessat(fd, ".", X_OK, AT_EACCESS);
    // close may change errno, so the errno of the access check is saved before it.
    const int saved = errno;
    ::close(fd);
    if (searchable != 0) throw Error(path, saved);
}

namespace {

[[noreturn]] void ThrowCannotCreate(const std::string& file, const std::string& directory,
                                    int errnum) {
    throw Error(file, "cannot create directory " + directory + ": " + ErrorText(errnum));
}

}  // namespace

void CreatePrivateDirectories(const std::string& directory, const std::string& file) {
    struct stat info {};
    if (::stat(directory.c_str(), &info) == 0) return;  // there already; the write tells the rest
    // Any failure other than ENOENT, such as EACCES on a parent, stops creation at once.
    if (errno != ENOENT) ThrowCannotCreate(file, directory, errno);

    const std::string parent = DirectoryPart(directory);
    // DirectoryPart of "/" is "/", which ends the recursion; a relative path climbs to ".", which
    // stat finds.
    if (parent != directory) CreatePrivateDirectories(parent, file);
    // EEXIST is accepted because something else may create the directory between the stat and the
    // mkdir.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        ThrowCannotCreate(file, directory, errno);
}

}  // namespace nametables

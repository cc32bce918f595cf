#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Error.h"

namespace nametables {

namespace {

// Linux gives up on link chains longer than this too.
constexpr int kMaxLinkDepth = 40;

// The directory part of a path, as the kernel would look it up.
std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that `path` leads to through any links, which need not exist yet (a dangling
// link names the file to create). Only the last component is followed: renaming within
// the final file's directory works through linked directories anyway.
std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;

        std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0) +
                                 256);
        const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (length < 0) throw Error(path, errno);
        if (static_cast<std::size_t>(length) == buffer.size()) continue;  // grew meanwhile
        std::string target(buffer.data(), static_cast<std::size_t>(length));
        // A relative target is relative to the link's directory; not cleaned lexically so
        // that ".." after a linked directory goes where the kernel would go.
        current = target.starts_with('/') ? target : DirectoryOf(current) + "/" + target;
    }
    throw Error(path, ELOOP);
}

// The permission bits and owner to give the new file, or nothing for a new file (whose
// bits come from open's 0666 less the umask).
struct OldFile {
    mode_t mode;
    uid_t owner;
    gid_t group;
};

std::optional<OldFile> InspectOldFile(const std::string& path, const std::string& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw Error(path, errno);
    }
    // Renaming over a directory, device or FIFO would replace something that was never
    // ours to write.
    if (S_ISDIR(info.st_mode)) throw Error(path, EISDIR);
    if (!S_ISREG(info.st_mode)) throw Error(path, "not a regular file");
    return OldFile{static_cast<mode_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
}

// Six letters that make a temporary name hard to guess and unlikely to clash.
std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint8_t bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // getrandom can only fail before the entropy pool exists; mix something unique in.
        const auto seed =
            static_cast<std::uint64_t>(::getpid()) ^ reinterpret_cast<std::uintptr_t>(&bytes);
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<std::uint8_t>(seed >> (8 * i));
    }
    std::string suffix;
    for (const std::uint8_t byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
    return suffix;
}

// A temporary file beside the target, removed again unless it was renamed into place.
class TemporaryFile {
public:
    // Creates ".NAME.XXXXXX" in the target's directory with mode 0666 (the umask applies).
    TemporaryFile(const std::string& path, const std::string& target,
                  const AtomicWriteFaults& faults)
        : path_(path) {
        if (faults.failAt == AtomicWriteStep::Create) throw Error(path_, faults.errnum);
        const std::string prefix = DirectoryOf(target) + "/." + FileNameOf(target) + ".";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = prefix + RandomSuffix();
            fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                         0666);
            if (fd_ >= 0) {
                name_ = std::move(candidate);
                return;
            }
            if (errno != EEXIST) throw Error(path_, errno);
        }
        throw Error(path_, EEXIST);
    }

    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty()) ::unlink(name_.c_str());
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void Write(std::string_view contents, const AtomicWriteFaults& faults) {
        if (faults.failAt == AtomicWriteStep::Write) throw Error(path_, faults.errnum);
        std::size_t done = 0;
        while (done < contents.size()) {
            const ssize_t wrote = ::write(fd_, contents.data() + done, contents.size() - done);
            if (wrote < 0) {
                if (errno == EINTR) continue;
                throw Error(path_, errno);
            }
            done += static_cast<std::size_t>(wrote);
        }
    }

    // The old file's owner (where we may set it) and permission bits; the owner first, as
    // changing it clears set-user-ID bits.
    void TakeOver(const OldFile& old) {
        struct stat info {};
        if (::fstat(fd_, &info) != 0) throw Error(path_, errno);
        if ((info.st_uid != old.owner || info.st_gid != old.group) &&
            ::fchown(fd_, old.owner, old.group) != 0) {
            // Only a privileged writer can give the file back to its owner; anyone else
            // keeps the file as theirs, as any editor would.
        }
        if (::fchmod(fd_, old.mode) != 0) throw Error(path_, errno);
    }

    void Sync(const AtomicWriteFaults& faults) {
        if (faults.failAt == AtomicWriteStep::Fsync) throw Error(path_, faults.errnum);
        if (::fsync(fd_) != 0) throw Error(path_, errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw Error(path_, errno);
    }

    void RenameOver(const std::string& target, const AtomicWriteFaults& faults) {
        if (faults.failAt == AtomicWriteStep::Rename) throw Error(path_, faults.errnum);
        if (::rename(name_.c_str(), target.c_str()) != 0) throw Error(path_, errno);
        name_.clear();
    }

private:
    std::string path_;  // the path the caller named, for errors
    std::string name_;  // the temporary file's path while it exists
    int fd_ = -1;
};

// Makes the rename itself survive a crash. The file's contents are already safe; a
// directory that cannot be opened or synced leaves nothing for the caller to mend.
void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view contents,
                         AtomicWriteFaults faults) {
    if (path.empty()) throw Error(path, ENOENT);
    const std::string target = FollowLinks(path);
    const std::optional<OldFile> old = InspectOldFile(path, target);

    TemporaryFile temporary(path, target, faults);
    temporary.Write(contents, faults);
    if (old) temporary.TakeOver(*old);
    temporary.Sync(faults);
    temporary.RenameOver(target, faults);
    SyncDirectory(DirectoryOf(target));
}

}  // namespace nametables

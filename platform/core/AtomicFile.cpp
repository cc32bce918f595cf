#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "platform/core/Error.h"
#include "platform/core/Paths.h"
#include "platform/core/WriteFaults.h"
#include "platform/core/WriteTarget.h"

namespace nametables {

namespace {

// Attempts at a free temporary name before giving up; each clash is one in billions.
constexpr int TemporaryNameAttempts = 100;

// Six letters that make a temporary name hard to guess and unlikely to clash.
std::string RandomSuffix() {
    static constexpr char Letters[] =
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
    for (const std::uint8_t byte : bytes) suffix += Letters[byte % (sizeof Letters - 1)];
    return suffix;
}

// Blocks the hook's signals for its lifetime (nothing without a hook); a signal that came
// meanwhile is delivered when the previous mask is back.
class HookSignalsBlocked {
public:
    explicit HookSignalsBlocked(const TemporaryFileHook* hook) : active_(hook != nullptr) {
        if (!active_) return;
        const sigset_t signals = hook->Signals();
        ::pthread_sigmask(SIG_BLOCK, &signals, &saved_);
    }
    ~HookSignalsBlocked() {
        if (active_) ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    HookSignalsBlocked(const HookSignalsBlocked&) = delete;
    HookSignalsBlocked& operator=(const HookSignalsBlocked&) = delete;

private:
    bool active_;
    sigset_t saved_{};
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

AtomicFile::AtomicFile(std::string path, AtomicFileOptions options)
    : path_(std::move(path)), options_(std::move(options)) {
    if (path_.empty()) throw Error(path_, ENOENT);
    target_ = FollowWriteTarget(path_);
    old_ = InspectTarget();
    CreateTemporary();
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    RemoveTemporary();
}

std::optional<AtomicFile::OldFile> AtomicFile::InspectTarget() const {
    struct stat info {};
    if (::stat(target_.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;  // a new file
        throw Error(path_, errno);
    }
    // Renaming over a directory, device or FIFO would replace something that was never
    // ours to write.
    if (S_ISDIR(info.st_mode)) throw Error(path_, EISDIR);
    if (!S_ISREG(info.st_mode)) throw Error(path_, "not a regular file");
    // A rename needs only the directory's permission; the file's own decides, as it would
    // for a write in place.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) throw Error(path_, errno);
    return OldFile{static_cast<mode_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
}

void AtomicFile::CreateTemporary() {
    if (const int failure = WriteFault(WriteStep::Create, path_)) throw Error(path_, failure);
    const std::string stem =
        options_.temporaryStem.empty() ? FileNamePart(target_) + "." : options_.temporaryStem;
    const std::string prefix = JoinPath(DirectoryPart(target_), "." + stem);
    // Over an existing file the new contents stay private until Commit gives them the old
    // file's bits; a new file gets what it will keep, 0666 less the umask.
    const mode_t mode = old_ ? 0600 : 0666;
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        std::string candidate = prefix + RandomSuffix();
        const HookSignalsBlocked blocked(options_.hook);
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd_ >= 0) {
            temporary_ = std::move(candidate);
            if (options_.hook) options_.hook->Arm(temporary_);
            return;
        }
        if (errno != EEXIST) throw Error(path_, errno);
    }
    throw Error(path_, EEXIST);
}

void AtomicFile::RemoveTemporary() noexcept {
    if (temporary_.empty()) return;
    const HookSignalsBlocked blocked(options_.hook);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    if (options_.hook) options_.hook->Disarm();
}

void AtomicFile::Write(std::string_view bytes) {
    if (fd_ < 0) throw Error(path_, "the file is already complete");
    if (const int failure = WriteFault(WriteStep::Write, path_)) throw Error(path_, failure);
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd_, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            throw Error(path_, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

void AtomicFile::Commit() {
    if (fd_ < 0) throw Error(path_, "the file is already complete");
    if (old_) {
        // The owner first, as changing it clears set-user-ID bits. Only a privileged writer
        // can give the file back to its owner; anyone else keeps the file as theirs, as any
        // editor would.
        struct stat info {};
        if (::fstat(fd_, &info) != 0) throw Error(path_, errno);
        if (info.st_uid != old_->owner || info.st_gid != old_->group) {
            [[maybe_unused]] const int ignored = ::fchown(fd_, old_->owner, old_->group);
        }
        if (::fchmod(fd_, old_->mode) != 0) throw Error(path_, errno);
    }
    if (const int failure = WriteFault(WriteStep::Fsync, path_)) throw Error(path_, failure);
    if (::fsync(fd_) != 0) throw Error(path_, errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw Error(path_, errno);

    if (const int failure = WriteFault(WriteStep::Rename, path_)) throw Error(path_, failure);
    {
        const HookSignalsBlocked blocked(options_.hook);
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw Error(path_, errno);
        temporary_.clear();
        if (options_.hook) options_.hook->Disarm();
    }
    SyncDirectory(DirectoryPart(target_));
}

void WriteFileAtomically(const std::string& path, std::string_view contents) {
    AtomicFile file(path, AtomicFileOptions{});
    file.Write(contents);
    file.Commit();
}

}  // namespace nametables

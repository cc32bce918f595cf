#pragma once

#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace nametables {

// Learns where the temporary file of a replacement lies, so that a signal handler can remove
// it should a signal end the process meanwhile. The signals are blocked while the file is
// created and armed, and again while it is renamed or removed and disarmed: a handler never
// finds the file there but not armed, or gone but still armed.
class TemporaryFileHook {
public:
    virtual ~TemporaryFileHook() = default;
    // The signals whose handlers remove the armed file.
    virtual sigset_t Signals() const = 0;
    // The temporary file now exists at `path`. May install the handlers.
    virtual void Arm(const std::string& path) noexcept = 0;
    // The temporary file is renamed or removed: nothing to remove any more.
    virtual void Disarm() noexcept = 0;
};

struct AtomicFileOptions {
    // The temporary file is "." + this + six random letters, beside the file replaced;
    // empty: "." + the replaced file's name + ".".
    std::string temporaryStem;
    TemporaryFileHook* hook = nullptr;  // not owned; outlives the AtomicFile
};

// A file being replaced as a whole: nobody ever sees it half-written.
//
// Opening follows `path`'s links to the file they lead to (FollowWriteTarget: only links of
// the user or of the directory's owner), refuses a directory (EISDIR) or anything else that is
// not a regular file, and refuses an existing file the user may not write ("Permission
// denied", as writing it in place would; a privileged user writes it). It then creates the
// temporary file beside the target (mode 0600 over an existing file, else 0666 less the
// umask). Writes go to the temporary file; Commit() gives it the old file's owner (where the
// user may) and permission bits, fsyncs it, renames it over the target and syncs the
// directory. Until then the target is untouched, and destroying the object uncommitted
// removes the temporary file.
//
// Every failure raises Error naming `path` and the reason; the old file is then as it was.
class AtomicFile {
public:
    explicit AtomicFile(std::string path, AtomicFileOptions options = {});
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& Path() const noexcept { return path_; }

    // Appends `bytes` to the new contents (all of them, or Error).
    void Write(std::string_view bytes);

    // Puts the new contents in place of the old file.
    void Commit();

private:
    struct OldFile {
        mode_t mode;
        uid_t owner;
        gid_t group;
    };

    std::optional<OldFile> InspectTarget() const;
    void CreateTemporary();
    void RemoveTemporary() noexcept;

    std::string path_;    // as the caller named it, for errors
    std::string target_;  // the file replaced: path_ with its links followed
    AtomicFileOptions options_;
    std::optional<OldFile> old_;
    std::string temporary_;  // the temporary file's path while it exists
    int fd_ = -1;
};

// Replaces the file at `path` with `contents` through an AtomicFile.
void WriteFileAtomically(const std::string& path, std::string_view contents);

}  // namespace nametables

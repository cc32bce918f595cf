#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "contents/FileContents.h"
#include "platform/core/Error.h"
#include "walk/FileStatus.h"
#include "walk/Operand.h"
#include "walk/TreeWalk.h"

namespace nametables {

// A file the walk is about to read, and what its stat told.
struct FoundFile {
    const std::string& path;  // as the run names it, and as records name it
    int directoryFd;          // what `name` is relative to (AT_FDCWD: the current directory)
    const std::string& name;
    bool fromDirectory;  // came from a directory's list, so may vanish silently
    // The stat made relative to the file's directory (links followed); none when it failed,
    // for the reason `statErrno`.
    std::optional<FileStatus> status;
    int statErrno = 0;
    // The operand "-": its data is standard input's, and `status` that of standard input.
    bool standardInput = false;
};

// One record read from a file: the file's own, or one of a member inside it.
struct WalkRecord {
    std::string_view path;     // the file's, as the run names it
    std::string_view member;   // the member's name inside the file; empty for the file itself
    const FileStatus& status;  // of the file as it was read
    const FileContents& contents;
};

// What a front end does at each step of a walk.
class WalkSteps {
public:
    virtual ~WalkSteps() = default;

    enum class Choice { Read, Skip };
    // Before a file is read: whether to read it (a catalogue skips a file it knows unchanged).
    virtual Choice Found(const FoundFile&) { return Choice::Read; }

    // A record read from the file.
    virtual void Record(const WalkRecord& record) = 0;

    // The file could not be read, and the walk goes on (WhenUnreadable::ReportAndGoOn).
    virtual void Unreadable(const FoundFile& file, const Error& error) = 0;

    // A member of the archive `file` could not be read (`error` names the archive and the
    // reason); the archive and the walk go on. By default the file is unreadable with the
    // member named before the reason.
    virtual void MemberUnreadable(const FoundFile& file, std::string_view member,
                                  const Error& error) {
        Unreadable(file, Error(error.Path(), std::string(member) + ": " + error.Reason()));
    }

    // The archive `file`, with `status` as it was read, gave all its members (none, when no
    // member matches the mask): what a catalogue needs to know it holds the whole archive.
    virtual void ArchiveListed(const FoundFile& /*file*/, const FileStatus& /*status*/) {}

    // An operand refused, a directory that cannot be read or entered: the walk goes on.
    virtual void Problem(const Error& error) = 0;

    // The listing of a directory was read completely and its files were given.
    virtual void DirectoryListed(const ListedDirectory&) {}

    // The file's step is over; false stops the walk.
    virtual bool FileDone(const FoundFile&) { return true; }
};

// Reads the records of a found file: by default the tables in its first bytes; an archive's
// reader gives one record per member, a window shows the file as it reads it.
class FileReader {
public:
    virtual ~FileReader() = default;

    // Reads `file` and gives each of its records to `steps`. A file of a directory's list
    // that has vanished gives nothing. Raises Error naming the file when it cannot be read.
    // Returns how long the storage took, which tells read-ahead whether the walk waits on it.
    virtual std::chrono::steady_clock::duration Read(const FoundFile& file, WalkSteps& steps) = 0;
};

// What happens when a file cannot be read: the caller says.
enum class WhenUnreadable {
    StopTheWalk,    // the error leaves Walk()
    ReportAndGoOn,  // WalkSteps::Unreadable, then the next file
};

// Walks the operands (TreeWalk), asking for the files ahead of it to be read ahead
// (ReadAhead over a bounded window: the operands are taken as they come). Each file is
// stat'ed relative to its directory, shown to `steps` (Found), read by `reader` unless
// skipped, then done (FileDone).
void Walk(OperandSource& operands, const WalkOptions& options, FileReader& reader, WalkSteps& steps,
          WhenUnreadable whenUnreadable);

}  // namespace nametables

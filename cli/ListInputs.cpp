/*
 * Turns the run's operands into an ordered list of files and scans each one. ListInputs expands
 * directory operands through TreeWalk. TreeWalk reads each level with ReadDirectoryLevel, adds its
 * matching files and, under -r, descends depth first while tracking its ancestors' device and
 * inode to catch loops. Refused operands and unreadable directories become entries carrying their
 * Error, so they keep their place among the files. ScanInput scans one entry, reporting any
 * failure and returning nothing.
 */
#include "cli/ListInputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "cli/StandardInput.h"
#include "contents/ScanContents.h"
#include "listing/FileRecord.h"
#include "platform/core/FileList.h"
#include "platform/core/Paths.h"

namespace nametables {

namespace {

// A path below `directory` as the run names it; "" is the implicit current directory.
std::string Below(const std::string& directory, std::string_view name) {
    // Example: Below("", "a.dat") is "a.dat", while Below("d", "a.dat") is "d" and "a.dat" joined
    // by JoinPath.
    return directory.empty() ? std::string(name) : JoinPath(directory, name);
}

class TreeWalk {
public:
    TreeWalk(std::vector<ListedFile>& files, const WalkOptions& options)
        : files_(files), options_(options) {}

    // Lists `directory` ("" for the implicit current directory); `isOperand`: it was named
    // by the run, so a link to it is followed.
    void Directory(const std::string& directory, bool isOperand) {
        const std::string opened = directory.empty() ? std::string(".") : directory;
        DirectoryLevel level;
        try {
            level = ReadDirectoryLevel(opened, options_.mask, isOperand);
        } catch (const Error& error) {
            Problem(error);
            return;
        }
        // A directory's device and inode identify it whatever path reached it, so meeting an
        // ancestor again under another name is still caught.
        const Identity self{level.device, level.inode};
        if (options_.recursive &&
            std::find(ancestors_.begin(), ancestors_.end(), self) != ancestors_.end()) {
            Problem(Error(opened, "file system loop detected"));
            return;
        }
        for (const std::string& name : level.files) {
            files_.push_back(ListedFile{Below(directory, name), true, std::nullopt});
        }
        // Without -r only the files of the named directory's own level are listed, and the
        // ancestor stack stays unused.
        if (!options_.recursive) return;
        // A directory is popped once its subdirectories are done, so only true ancestors count.
        // The same directory met again beside itself, not above itself, is listed again.
        ancestors_.push_back(self);
        for (const std::string& name : level.subdirectories)
            Directory(Below(directory, name), false);
        ancestors_.pop_back();
    }

    void Problem(const Error& error) { files_.push_back(ListedFile{error.Path(), false, error}); }

private:
    using Identity = std::pair<dev_t, ino_t>;

    std::vector<ListedFile>& files_;
    const WalkOptions& options_;
    std::vector<Identity> ancestors_;  // the directories above the one being read
};

}  // namespace

std::vector<ListedFile> ListInputs(const std::vector<Operand>& operands, const WalkOptions& walk) {
    std::vector<ListedFile> files;
    TreeWalk tree(files, walk);
    for (const Operand& operand : operands) {
        if (operand.refusal) {
            tree.Problem(*operand.refusal);
        } else if (operand.standardInput) {
            files.push_back(ListedFile{operand.path, false, std::nullopt, true});
        } else if (operand.implicitCurrentDirectory) {
            tree.Directory("", true);
        } else {
            struct stat info {};
            // A path that stat cannot reach, or that is no directory, is added as a plain file
            // entry and left for the scan to deal with.
            if (::stat(operand.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                tree.Directory(operand.path, true);
            } else {
                files.push_back(ListedFile{operand.path, false, std::nullopt});
            }
        }
    }
    return files;
}

std::optional<FileContents> ScanInput(const ListedFile& file, const ReportError& report) {
    try {
        // An entry for standard input reads the data of standard input, not a named file.
        if (file.standardInput) return ScanStandardInput();
        // Only a file of a directory's list may have vanished without a word.
        return file.fromDirectory ? ScanListedFile(file.path) : ScanContents(file.path);
    } catch (const Error& error) {
        // A failure is reported and the entry yields nothing, so the caller can go on with the
        // next file.
        report(error);
        return std::nullopt;
    }
}

}  // namespace nametables

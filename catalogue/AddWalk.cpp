#include "catalogue/AddWalk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "contents/ScanContents.h"
#include "listing/FileRecord.h"
#include "platform/core/FileList.h"
#include "platform/core/Paths.h"

namespace nametables {

namespace {

class AddTreeWalk {
public:
    AddTreeWalk(const WalkOptions& options, AddRun& run, const ReportError& report,
                const std::function<void(const std::string&)>& progress)
        : options_(options), run_(run), report_(report), progress_(progress) {}

    void File(const std::string& path, bool fromDirectory) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            if (fromDirectory && (errno == ENOENT || errno == ENOTDIR)) return;  // vanished
            Unreadable(path, Error(path, errno));
            return;
        }
        if (run_.NeedsReading(path, info)) {
            try {
                const std::optional<FileContents> contents =
                    fromDirectory ? ScanListedFile(path) : ScanContents(path);
                if (contents) run_.Read(path, info, *contents);
            } catch (const Error& error) {
                Unreadable(path, error);
            }
        }
        progress_(DirectoryPart(path));
    }

    // `named`: the directory as records name what is below it ("" for the implicit current
    // directory); `isOperand`: named by the run, so a link to it is followed.
    void Directory(const std::string& named, bool isOperand) {
        const std::string opened = named.empty() ? std::string(".") : named;
        DirectoryLevel level;
        try {
            level = ReadDirectoryLevel(opened, options_.mask, isOperand);
        } catch (const Error& error) {
            Problem(error);
            return;
        }
        const std::pair<dev_t, ino_t> self{level.device, level.inode};
        if (options_.recursive &&
            std::find(ancestors_.begin(), ancestors_.end(), self) != ancestors_.end()) {
            Problem(Error(opened, "file system loop detected"));
            return;
        }
        for (const std::string& name : level.files)
            File(named.empty() ? name : JoinPath(named, name), true);
        run_.DirectoryListed(opened, options_.recursive);
        if (!options_.recursive) return;
        ancestors_.push_back(self);
        for (const std::string& name : level.subdirectories)
            Directory(named.empty() ? name : JoinPath(named, name), false);
        ancestors_.pop_back();
    }

    void Problem(const Error& error) {
        report_(error);
        run_.Problem(error.Path());
    }

private:
    void Unreadable(const std::string& path, const Error& error) {
        report_(error);
        run_.Unreadable(path);
    }

    const WalkOptions& options_;
    AddRun& run_;
    const ReportError& report_;
    const std::function<void(const std::string&)>& progress_;
    std::vector<std::pair<dev_t, ino_t>> ancestors_;
};

}  // namespace

void WalkForAdd(const std::vector<Operand>& operands, const WalkOptions& options, AddRun& run,
                const ReportError& report,
                const std::function<void(const std::string& directory)>& progress) {
    AddTreeWalk walk(options, run, report, progress);
    for (const Operand& operand : operands) {
        if (operand.refusal) {
            report(*operand.refusal);
        } else if (operand.implicitCurrentDirectory) {
            walk.Directory("", true);
        } else {
            struct stat info {};
            if (::stat(operand.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                walk.Directory(operand.path, true);
            else
                walk.File(operand.path, false);
        }
    }
}

}  // namespace nametables

#include "walk/TreeWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/FileList.h"
#include "platform/core/Paths.h"

namespace nametables {

namespace {

// A path below `directory` as the run names it; "" is the implicit current directory.
std::string Below(const std::string& directory, std::string_view name) {
    return directory.empty() ? std::string(name) : JoinPath(directory, name);
}

// How a directory is named in messages: "." for the implicit current directory.
std::string Named(const std::string& directory) {
    return directory.empty() ? std::string(".") : directory;
}

constexpr int DirectoryFlags = O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC;

void ProblemStep(WalkStep& step, Error error) {
    step = WalkStep{};
    step.kind = WalkStep::Kind::Problem;
    step.path = error.Path();
    step.problem = std::move(error);
}

}  // namespace

struct TreeWalk::Level {
    // Null once let go of (reopened through ".." when the walk comes back), and for shown
    // files whose directory could not be opened (then read by their paths).
    std::shared_ptr<const OpenDirectory> directory;
    std::weak_ptr<const OpenDirectory> wasOpen;  // what a step may still hold of it
    std::string path;                            // as the run names it
    DirectoryIdentity identity;
    std::vector<std::string> files;
    std::size_t nextFile = 0;
    std::vector<std::string> subdirectories;
    std::size_t nextSubdirectory = 0;
    bool listed = false;  // its DirectoryListed step was given, or none is due
};

TreeWalk::TreeWalk(OperandSource& operands, const WalkOptions& options)
    : operands_(operands), options_(options), held_(std::make_shared<std::size_t>(0)) {}

TreeWalk::~TreeWalk() = default;

TreeWalk::Result TreeWalk::Next(WalkStep& step, bool mayWait) {
    for (;;) {
        if (levels_.empty()) {
            if (!mayWait && !operands_.Ready()) return Result::Later;
            std::optional<Operand> operand = operands_.Next();
            if (!operand) return Result::End;
            if (StartOperand(std::move(*operand), step)) return Result::Step;
            continue;
        }
        Level& level = levels_.back();
        if (level.nextFile < level.files.size()) {
            std::string& name = level.files[level.nextFile++];
            step = WalkStep{};
            step.directory = level.directory;
            step.path = Below(level.path, name);
            step.name = level.directory ? std::move(name) : step.path;
            step.fromDirectory = true;
            return Result::Step;
        }
        if (!level.listed) {
            level.listed = true;
            level.files = {};
            step = WalkStep{};
            step.kind = WalkStep::Kind::DirectoryListed;
            step.path = Named(level.path);
            step.listed =
                ListedDirectory{step.path, options_.mask, options_.recursive, level.identity};
            return Result::Step;
        }
        if (level.nextSubdirectory < level.subdirectories.size()) {
            const std::string name = std::move(level.subdirectories[level.nextSubdirectory++]);
            const std::string path = Below(level.path, name);
            if (options_.beforeOpeningSubdirectory) options_.beforeOpeningSubdirectory(path);
            if (Enter(level.directory->Fd(), name, path, false, step)) return Result::Step;
            continue;
        }
        if (Leave(step)) return Result::Step;
    }
}

bool TreeWalk::StartOperand(Operand operand, WalkStep& step) {
    if (operand.refusal) {
        ProblemStep(step, std::move(*operand.refusal));
        return true;
    }
    if (operand.shownFiles) {
        EnterShown(operand.path, *operand.shownFiles);
        return false;
    }
    if (operand.standardInput) {
        step = WalkStep{};
        step.name = step.path = operand.path;
        step.standardInput = true;
        return true;
    }
    if (operand.implicitCurrentDirectory) return Enter(AT_FDCWD, ".", "", true, step);
    struct stat info {};
    if (::stat(operand.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return Enter(AT_FDCWD, operand.path, operand.path, true, step);
    }
    step = WalkStep{};
    step.name = operand.path;
    step.path = std::move(operand.path);
    return true;
}

bool TreeWalk::Enter(int parentFd, const std::string& openName, const std::string& path,
                     bool isOperand, WalkStep& step) {
    const std::string named = Named(path);
    // A directory named by the run is followed when it is a link; one below it never is.
    const int fd =
        ::openat(parentFd, openName.c_str(), DirectoryFlags | (isOperand ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        ProblemStep(step, Error(named, errno));
        return true;
    }
    auto directory = std::make_shared<const OpenDirectory>(fd, held_);
    DirectoryLevel read;
    try {
        read = ReadDirectoryLevel(fd, named, options_.mask);
    } catch (const Error& error) {
        ProblemStep(step, error);
        return true;
    }
    const DirectoryIdentity identity{read.device, read.inode};
    if (options_.recursive && std::any_of(levels_.begin(), levels_.end(), [&](const Level& above) {
            return above.identity == identity;
        })) {
        ProblemStep(step, Error(named, "file system loop detected"));
        return true;
    }
    Level level;
    level.directory = std::move(directory);
    level.path = path;
    level.identity = identity;
    level.files = std::move(read.files);
    if (options_.recursive) level.subdirectories = std::move(read.subdirectories);
    levels_.push_back(std::move(level));
    LetGoOfOldDescriptors();
    return false;
}

void TreeWalk::EnterShown(const std::string& directory, const std::vector<std::string>& names) {
    Level level;
    // A directory that cannot be opened leaves its files to be read by their paths, each
    // telling why it cannot be.
    const int fd = ::open(directory.c_str(), DirectoryFlags);
    if (fd >= 0) level.directory = std::make_shared<const OpenDirectory>(fd, held_);
    level.path = directory;
    level.files = names;
    level.listed = true;  // not read here
    levels_.push_back(std::move(level));
}

bool TreeWalk::Leave(WalkStep& step) {
    const Level left = std::move(levels_.back());
    levels_.pop_back();
    if (levels_.empty()) return false;
    Level& parent = levels_.back();
    if (parent.directory) return false;
    if ((parent.directory = parent.wasOpen.lock())) return false;

    // Back through "..", which must be the directory left before: one moved meanwhile
    // would lead elsewhere.
    const int fd = ::openat(left.directory->Fd(), "..", DirectoryFlags | O_NOFOLLOW);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 &&
        DirectoryIdentity{info.st_dev, info.st_ino} == parent.identity) {
        parent.directory = std::make_shared<const OpenDirectory>(fd, held_);
        return false;
    }
    if (fd >= 0) ::close(fd);
    ProblemStep(step, Error(Named(parent.path),
                            "moved during the walk; the rest of the tree is not listed"));
    levels_.clear();  // nothing above it can be reached safely either
    return true;
}

void TreeWalk::LetGoOfOldDescriptors() {
    if (levels_.size() <= OpenAbove + 1) return;
    Level& old = levels_[levels_.size() - OpenAbove - 2];
    if (!old.directory) return;
    old.wasOpen = old.directory;
    old.directory.reset();
}

}  // namespace nametables

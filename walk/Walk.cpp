#include "walk/Walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "contents/ScanContents.h"
#include "platform/core/ReadAhead.h"

namespace nametables {

namespace {

// How far the walk looks ahead of the file it reads: past what read-ahead asks for, so that
// its threads wait on the walk's place, not on the next file to be listed, within bounds on
// the steps held (directories without files give steps too) and on the descriptors of the
// directories those files lie in.
constexpr std::size_t FilesAhead = 2 * ReadAhead::Ahead;
constexpr std::size_t StepsAhead = 4 * ReadAhead::Ahead;
constexpr std::size_t DirectoriesAhead = 256;
// And on the bytes of the names held: a list of long names must not grow the walk's memory.
constexpr std::size_t NameBytesAhead = 256 * 1024;

}  // namespace

void Walk(OperandSource& operands, const WalkOptions& options, FileReader& reader, WalkSteps& steps,
          WhenUnreadable whenUnreadable) {
    TreeWalk tree(operands, options);
    // The walk's list of the files ahead of it: their paths live there until read.
    ReadAhead readAhead(ScanWindow);
    std::deque<WalkStep> ahead;
    std::deque<std::size_t> heldBytes;  // of each step ahead: its name, and a file's path
    std::size_t filesAhead = 0;
    std::size_t bytesAhead = 0;
    bool ended = false;
    std::size_t index = 0;  // of the file read now, counted over the walk
    WalkStep step;
    for (;;) {
        while (!ended && (ahead.empty() || (filesAhead < FilesAhead && ahead.size() < StepsAhead &&
                                            bytesAhead < NameBytesAhead &&
                                            tree.HeldDirectories() < DirectoriesAhead))) {
            // Waits for an operand only when there is nothing else to do.
            const TreeWalk::Result result = tree.Next(step, ahead.empty());
            if (result == TreeWalk::Result::End) ended = true;
            if (result != TreeWalk::Result::Step) break;
            std::size_t held = step.name.size() + step.path.size();
            if (step.problem) held += step.problem->Path().size() + step.problem->Reason().size();
            if (step.kind == WalkStep::Kind::File) {
                readAhead.Add(std::move(step.path));
                ++filesAhead;
            }
            ahead.push_back(std::move(step));
            heldBytes.push_back(held);
            bytesAhead += held;
        }
        if (ahead.empty()) return;
        const WalkStep current = std::move(ahead.front());
        ahead.pop_front();
        bytesAhead -= heldBytes.front();
        heldBytes.pop_front();
        if (current.kind == WalkStep::Kind::Problem) {
            steps.Problem(*current.problem);
            continue;
        }
        if (current.kind == WalkStep::Kind::DirectoryListed) {
            steps.DirectoryListed(*current.listed);
            continue;
        }

        --filesAhead;
        const std::string path = readAhead.TakePath();
        const int directoryFd = current.directory ? current.directory->Fd() : AT_FDCWD;
        FoundFile file{path,         directoryFd, current.name, current.fromDirectory,
                       std::nullopt, 0,           current.standardInput};
        const auto start = std::chrono::steady_clock::now();
        struct stat info {};
        if (current.standardInput ? ::fstat(STDIN_FILENO, &info) == 0
                                  : ::fstatat(directoryFd, current.name.c_str(), &info, 0) == 0) {
            file.status = StatusOf(info);
        } else {
            file.statErrno = errno;
        }
        auto took = std::chrono::steady_clock::now() - start;
        if (steps.Found(file) == WalkSteps::Choice::Skip) {
            // No read: a slow stat alone does not start read-ahead, which would open the
            // files a catalogue skips a second time.
            took = {};
        } else {
            try {
                took += reader.Read(file, steps);
            } catch (const Error& error) {
                if (whenUnreadable == WhenUnreadable::StopTheWalk) throw;
                took = std::chrono::steady_clock::now() - start;
                steps.Unreadable(file, error);
            }
        }
        readAhead.Reached(index++, took);
        if (!steps.FileDone(file)) return;
    }
}

}  // namespace nametables

#include "cli/Operands.h"

#include <sys/stat.h>
#include <unistd.h>

namespace nametables {

namespace {

Operand OperandFor(std::string path) {
    Operand operand;
    if (path.find('\0') != std::string::npos) {
        // The system would read the path only up to its NUL: another file than the one named.
        operand.refusal = Error(path, "a path cannot hold a NUL byte");
    }
    operand.standardInput = path == "-";
    operand.path = std::move(path);
    return operand;
}

// The file `path` names, or that standard input reads; false when there is none to look at.
bool Identify(const std::string& path, bool standardInput, struct stat& info) {
    return standardInput ? ::fstat(STDIN_FILENO, &info) == 0 : ::stat(path.c_str(), &info) == 0;
}

}  // namespace

std::vector<Operand> OperandsOf(const std::vector<std::string>& paths) {
    std::vector<Operand> operands;
    if (paths.empty()) {
        Operand current;
        current.path = ".";
        current.implicitCurrentDirectory = true;
        operands.push_back(std::move(current));
        return operands;
    }
    operands.reserve(paths.size());
    for (const std::string& path : paths) operands.push_back(OperandFor(path));
    return operands;
}

OutputGuard::OutputGuard(const std::optional<std::string>& output) {
    struct stat info {};
    if (!output || ::stat(output->c_str(), &info) != 0) return;  // reported later, if at all
    guards_ = true;
    device_ = info.st_dev;
    inode_ = info.st_ino;
}

void OutputGuard::Check(const Operand& operand) const {
    if (!guards_ || operand.refusal || operand.implicitCurrentDirectory) return;
    struct stat in {};
    if (!Identify(operand.path, operand.standardInput, in) || S_ISDIR(in.st_mode)) return;
    if (in.st_dev == device_ && in.st_ino == inode_) {
        throw Error(operand.path, "input file is output file");
    }
}

void OutputGuard::CheckList(const std::string& list) const {
    Operand named;
    named.path = list;
    named.standardInput = list == "-";
    Check(named);
}

}  // namespace nametables

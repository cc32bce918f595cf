#include "cli/Operands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "cli/NameList.h"

namespace nametables {

namespace {

Operand OperandFor(std::string path) {
    Operand operand;
    if (path.find('\0') != std::string::npos) {
        // The system would read the path only up to its NUL: another file than the one named.
        operand.refusal = Error(path, "a path cannot hold a NUL byte");
    }
    operand.path = std::move(path);
    return operand;
}

// The file `path` names, or that standard input reads for "-"; false when there is none
// to look at.
bool Identify(const std::string& path, bool standardInput, struct stat& info) {
    return standardInput ? ::fstat(STDIN_FILENO, &info) == 0 : ::stat(path.c_str(), &info) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
    for (const std::string& path : paths) {
        operands.push_back(OperandFor(path));
        operands.back().standardInput = path == "-";
    }
    return operands;
}

std::vector<Operand> ReadFiles0From(const std::string& file) {
    NameListReader list(file);
    std::vector<Operand> operands;
    while (std::optional<Operand> operand = list.Next()) operands.push_back(std::move(*operand));
    return operands;
}

void RefuseOutputAmongOperands(const std::string& output, const std::vector<Operand>& operands) {
    struct stat out {};
    if (::stat(output.c_str(), &out) != 0) return;  // nothing there yet, or reported later
    for (const Operand& operand : operands) {
        if (operand.refusal) continue;
        struct stat in {};
        if (!Identify(operand.path, operand.standardInput, in) || S_ISDIR(in.st_mode)) continue;
        if (SameFile(in, out)) throw Error(operand.path, "input file is output file");
    }
}

void RefuseOutputOverList(const std::string& output, const std::string& list) {
    struct stat out {};
    struct stat in {};
    if (::stat(output.c_str(), &out) != 0 || !Identify(list, list == "-", in)) return;
    if (S_ISREG(in.st_mode) && SameFile(in, out)) throw Error(list, "input file is output file");
}

}  // namespace nametables

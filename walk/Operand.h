#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"

namespace nametables {

// A path a walk is asked to list: from the command line, from --files0-from, or the
// directory a window shows.
struct Operand {
    std::string path;
    // The current directory when no path is given: read as ".", while the paths below it
    // are written without a leading "./".
    bool implicitCurrentDirectory = false;
    // A name that cannot be a path (empty, or holding a NUL byte): reported in its turn,
    // nothing listed for it.
    std::optional<Error> refusal;
    // "-" on the lister's command line: the data of standard input, a file named "-" that
    // the walk neither stats by name nor expands.
    bool standardInput = false;
    // A directory whose files are these names, in this order, as a file list showed them:
    // the directory is not read again. Must outlive the walk.
    const std::vector<std::string>* shownFiles = nullptr;
};

// Where a walk takes its operands from, one at a time, so that a long list (a stream of
// names) is walked as it arrives instead of being held whole.
class OperandSource {
public:
    virtual ~OperandSource() = default;

    // The next operand, or nothing once there are no more. May wait for one to arrive.
    virtual std::optional<Operand> Next() = 0;

    // Whether Next() would answer without waiting. A walk that still has files to read
    // reads them rather than wait for more names.
    virtual bool Ready() const { return true; }
};

// The operands of a list known in full.
class OperandList : public OperandSource {
public:
    explicit OperandList(std::vector<Operand> operands) : operands_(std::move(operands)) {}

    std::optional<Operand> Next() override {
        if (next_ == operands_.size()) return std::nullopt;
        return std::move(operands_[next_++]);
    }

private:
    std::vector<Operand> operands_;
    std::size_t next_ = 0;
};

}  // namespace nametables

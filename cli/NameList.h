#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "walk/Operand.h"

namespace nametables {

// The longest name a list may give: the system refuses a path of PATH_MAX bytes or more
// (its NUL counted), so a longer name could never be opened. Bounding it bounds the memory
// a list takes, whatever bytes it holds.
inline constexpr std::size_t MaxListedName = 4095;

// Cuts a list of NUL-ended names (as "find -print0" writes them) into operands as its bytes
// arrive, holding no more than one name and the bytes fed but not yet taken. An empty name
// is refused ("'LIST': name N is empty"), and so is a name longer than MaxListedName,
// whose bytes are skipped up to its NUL ("'LIST': name N is longer than 4095 bytes").
class NameListSplitter {
public:
    // `list`: the list's name, for the refusals.
    explicit NameListSplitter(std::string list) : list_(std::move(list)) {}

    // Adds the next bytes of the list.
    void Feed(std::string_view bytes);

    // The next name the bytes fed so far complete, or nothing until more are fed.
    std::optional<Operand> Next();

    // At the end of the list: its last name when that lacks its NUL. Call once Next gives
    // nothing.
    std::optional<Operand> Finish();

    // Whether the bytes fed so far complete a name that Next has not given yet.
    bool HoldsName() const { return pending_.find('\0', searched_) != std::string::npos; }

private:
    Operand Cut(std::size_t nul);

    std::string list_;
    std::string pending_;      // bytes fed; those from start_ on are not cut yet
    std::size_t start_ = 0;     // where the current name starts in pending_
    std::size_t searched_ = 0;  // pending_ holds no NUL from start_ up to here
    bool overlong_ = false;     // the current name has passed MaxListedName: bytes dropped
    std::size_t number_ = 0;    // names cut so far
};

// The operands named in the list `list` ("-": standard input), read a block at a time as
// the walk takes them, so that names are listed as they arrive and a list of any length
// takes no more memory than a block and a name. A "-" in the list is the file named "-".
class NameListReader : public OperandSource {
public:
    // Opens the list; raises Error naming it when it cannot be opened.
    explicit NameListReader(const std::string& list);
    ~NameListReader() override;
    NameListReader(const NameListReader&) = delete;
    NameListReader& operator=(const NameListReader&) = delete;

    // The next operand, or nothing at the end of the list. Waits for the list's writer when
    // it has not written the next name yet. Raises Error naming the list when it cannot be
    // read.
    std::optional<Operand> Next() override;

    // Whether the next name (or the end) is there without waiting.
    bool Ready() const override;

private:
    std::string list_;
    int fd_ = -1;
    bool ownsFd_ = false;
    bool ended_ = false;
    NameListSplitter splitter_;
};

}  // namespace nametables

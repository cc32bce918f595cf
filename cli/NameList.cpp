/*
 * Turns a stream of NUL-ended names into operands. NameListReader reads the list 64 KiB at a time,
 * feeds each block to NameListSplitter, then asks the splitter for the next complete name. The
 * splitter keeps the bytes not yet taken in pending_. start_ marks where the current name begins,
 * and searched_ marks how far a NUL has already been sought, so each byte is searched once. A name
 * longer than MaxListedName is dropped up to its NUL, and Cut then turns it into a refusal.
 */
#include "cli/NameList.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/Error.h"

namespace nametables {

void NameListSplitter::Feed(std::string_view bytes) {
    // What was cut goes first, once per block: cutting each name from the front would move
    // the rest of the block once per name.
    pending_.erase(0, start_);
    // Cut sets searched_ and start_ together and Next only raises searched_, so searched_ is never
    // below start_ and this subtraction cannot wrap.
    searched_ -= start_;
    start_ = 0;
    if (overlong_) {
        // Only the end of the overlong name matters: drop its bytes up to its NUL.
        const std::size_t nul = bytes.find('\0');
        if (nul == std::string_view::npos) return;
        // The NUL is kept, so the next call to Next finds it at position 0 and Cut refuses the
        // overlong name under its number.
        bytes.remove_prefix(nul);
    }
    pending_.append(bytes);
}

std::optional<Operand> NameListSplitter::Next() {
    const std::size_t nul = pending_.find('\0', searched_);
    if (nul != std::string::npos) return Cut(nul);
    searched_ = pending_.size();
    // Example: with 4096 bytes after start_ and no NUL, the name is already too long, so its bytes
    // are dropped instead of held until the NUL arrives.
    if (!overlong_ && pending_.size() - start_ > MaxListedName) {
        overlong_ = true;
        pending_.clear();
        start_ = searched_ = 0;
    }
    return std::nullopt;
}

std::optional<Operand> NameListSplitter::Finish() {
    // A list that ends with a NUL leaves nothing after start_, so no extra name is made; an
    // overlong name cut short by the end is still refused.
    if (!overlong_ && start_ == pending_.size()) return std::nullopt;
    return Cut(pending_.size());
}

Operand NameListSplitter::Cut(std::size_t nul) {
    ++number_;
    const std::string_view path = std::string_view(pending_).substr(start_, nul - start_);
    // When Finish passes the size as nul, min keeps start_ at the end instead of one past it.
    start_ = searched_ = std::min(nul + 1, pending_.size());
    const auto refused = [&](const std::string& reason) {
        Operand operand;
        operand.refusal = Error(list_, "name " + std::to_string(number_) + reason);
        return operand;
    };
    if (overlong_ || path.size() > MaxListedName) {
        overlong_ = false;
        return refused(" is longer than " + std::to_string(MaxListedName) + " bytes");
    }
    if (path.empty()) return refused(" is empty");
    Operand operand;
    operand.path = std::string(path);
    return operand;
}

NameListReader::NameListReader(const std::string& list) : list_(list), splitter_(list) {
    if (list == "-") {
        fd_ = STDIN_FILENO;
        return;
    }
    fd_ = ::open(list.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw Error(list, errno);
    ownsFd_ = true;
}

NameListReader::~NameListReader() {
    if (ownsFd_) ::close(fd_);
}

std::optional<Operand> NameListReader::Next() {
    for (;;) {
        if (std::optional<Operand> operand = splitter_.Next()) return operand;
        if (ended_) return splitter_.Finish();
        char block[65536];
        const ssize_t got = ::read(fd_, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw Error(list_, errno);
        }
        if (got == 0) {
            ended_ = true;
            continue;
        }
        splitter_.Feed(std::string_view(block, static_cast<std::size_t>(got)));
    }
}

bool NameListReader::Ready() const {
    if (ended_ || splitter_.HoldsName()) return true;
    pollfd waiting{fd_, POLLIN, 0};
    return ::poll(&waiting, 1, 0) != 0;  // readable, ended, or failing: Next will not wait
}

}  // namespace nametables

/*
 * Keeps one process-wide pointer to the installed WriteFaults; ScopedWriteFaults swaps it in and
 * restores the previous one on destruction, so scopes nest, and WriteFault asks it or answers 0
 * when none.
 */
#include "platform/core/WriteFaults.h"

namespace nametables {

namespace {

WriteFaults* installed = nullptr;

}  // namespace

ScopedWriteFaults::ScopedWriteFaults(WriteFaults& faults) : previous_(installed) {
    installed = &faults;
}

ScopedWriteFaults::~ScopedWriteFaults() { installed = previous_; }

int WriteFault(WriteStep step, const std::string& path) {
    // A throwaway count lets non-Write steps use Before's signature; nothing reads its answer.
    std::size_t count = 0;
    return installed ? installed->Before(step, path, 0, count) : 0;
}

int WriteFault(const std::string& path, std::uint64_t written, std::size_t& count) {
    return installed ? installed->Before(WriteStep::Write, path, written, count) : 0;
}

}  // namespace nametables

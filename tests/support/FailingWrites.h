#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/WriteFaults.h"

namespace nametables::testing {

// The write faults a test asks for: one step fails, or the file fills up after some bytes.
struct FailingWrites {
    std::optional<WriteStep> failAt{};  // this step fails with `errnum`
    int errnum = ENOSPC;
    std::string path{};  // only the writes of this file fail; empty: every file's
    // The file takes this many bytes (a full disk), then every write fails with `errnum`.
    std::optional<std::uint64_t> bytesBeforeFailure{};
    std::uint64_t* writeCalls = nullptr;  // counts the writes that reach a file
};

// Installs `FailingWrites` for the object's lifetime.
class InstalledWriteFaults : public WriteFaults {
public:
    explicit InstalledWriteFaults(FailingWrites faults)
        : faults_(std::move(faults)), scope_(*this) {}

    int Before(WriteStep step, const std::string& path, std::uint64_t written,
               std::size_t& count) override {
        if (!faults_.path.empty() && path != faults_.path) return 0;
        if (faults_.failAt == step) return faults_.errnum;
        if (step != WriteStep::Write) return 0;
        if (faults_.bytesBeforeFailure) {
            const std::uint64_t limit = *faults_.bytesBeforeFailure;
            if (written >= limit) return faults_.errnum;
            count = static_cast<std::size_t>(std::min<std::uint64_t>(count, limit - written));
        }
        if (faults_.writeCalls) ++*faults_.writeCalls;
        return 0;
    }

private:
    FailingWrites faults_;
    ScopedWriteFaults scope_;
};

}  // namespace nametables::testing

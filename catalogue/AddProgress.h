#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "catalogue/AddFiles.h"

namespace nametables {

// The progress line of an `add` on a terminal's standard error: files read and skipped and
// the directory being walked, redrawn at most ten times a second and cleared before each
// message and at the end. Off a terminal it writes nothing.
class AddProgress {
public:
    explicit AddProgress(bool terminal) : terminal_(terminal) {}
    ~AddProgress() { Clear(); }
    AddProgress(const AddProgress&) = delete;
    AddProgress& operator=(const AddProgress&) = delete;

    // After each file: `path` is the file's, and its directory is shown. Cheap when nothing
    // is drawn, as it is called for every file.
    void Show(const AddCounts& counts, std::string_view path);
    // Takes the line away (before a message, at the end).
    void Clear();

private:
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace nametables

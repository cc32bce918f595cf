#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/AddFiles.h"
#include "walk/Operand.h"

namespace nametables {

// How many files a walk of `operands` gives, where that is known before the walk starts:
// when no operand is a directory, each names one file (a refused one none). Nothing when one
// is a directory, whose files are known only as the walk lists them. Looks at each operand
// as the walk will (stat, links followed), and at nothing else.
std::optional<std::size_t> FilesNamed(const std::vector<Operand>& operands);

// The progress line's text, for a terminal: "7 read, 2 unchanged: DIR", and with the number
// of files when it is known, "9 of 40 files, 7 read, 2 unchanged: DIR" (`done` counts the
// files that could not be read too). A total that `done` has passed (the operands changed
// since they were counted) is no longer shown. The directory's control bytes are "?", and
// a long one keeps its end, so the line fits 80 columns.
std::string ProgressLine(std::size_t done, std::optional<std::size_t> total,
                         const AddCounts& counts, std::string_view directory);

// The progress line of an `add` on a terminal's standard error, redrawn at most ten times a
// second and cleared before each message and at the end. Off a terminal it writes nothing.
class AddProgress {
public:
    // `operands` tell how many files there are, where they can (FilesNamed); they are
    // looked at only on a terminal.
    AddProgress(bool terminal, const std::vector<Operand>& operands);
    ~AddProgress() { Clear(); }
    AddProgress(const AddProgress&) = delete;
    AddProgress& operator=(const AddProgress&) = delete;

    // After each file of the walk: the counts so far, and the file's path, whose directory
    // is shown. Cheap when nothing is drawn, as it is called for every file.
    void Show(const AddCounts& counts, std::string_view path);
    // Takes the line away (before a message, at the end).
    void Clear();

private:
    bool terminal_;
    std::optional<std::size_t> total_;
    std::size_t done_ = 0;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace nametables

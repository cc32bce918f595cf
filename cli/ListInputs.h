#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"

namespace nametables {

// One file the listing will hold a record for.
struct ListedFile {
    std::string path;
    bool fromDirectory = false;  // came from a directory's file list, so may vanish silently
};

// Gets every problem with an input; the run goes on after it.
using ReportError = std::function<void(const Error&)>;

// Expands the command line's paths, in order: a directory gives its file list (ListFiles
// with `mask`, each name joined to the directory), anything else gives itself. A path that
// cannot be looked up and a directory that cannot be read are reported and give nothing.
std::vector<ListedFile> ListInputs(const std::vector<std::string>& paths, std::string_view mask,
                                   const ReportError& report);

// Appends the record of `file` to `out`: the caption "Content of  NAME" (the file-name part
// of its path) and the tables the scan finds. Returns false without appending when the file
// cannot be scanned; that is reported, unless a file from a directory's list has vanished
// since the list was read, which is skipped silently.
bool AppendRecord(std::string& out, const ListedFile& file, const ReportError& report);

}  // namespace nametables

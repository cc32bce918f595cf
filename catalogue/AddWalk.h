#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/AddFiles.h"
#include "cli/ListInputs.h"
#include "cli/Operands.h"

namespace nametables {

// Walks `operands` as the lister does (same file lists, same order) and tells `run` what it
// finds: each file with its stat before it is read, the files read, the directories listed
// completely. Each problem goes to `report` and the walk goes on. `progress` is called with
// the directory being walked after each file.
void WalkForAdd(const std::vector<Operand>& operands, const WalkOptions& options, AddRun& run,
                const ReportError& report,
                const std::function<void(const std::string& directory)>& progress);

}  // namespace nametables

#pragma once

#include <string>

#include "archive/ArchiveReader.h"
#include "cli/ListInputs.h"
#include "cli/ListerRecords.h"

namespace nametables {

// Lists `file` for --archives: the records of the members of an archive in place of its
// own, or its own record when it is no archive. A member that cannot be read is reported
// as "'ARCHIVE': 'MEMBER': reason", an archive that cannot be read as a file that cannot
// be scanned; both are written as the format writes failures, and the run goes on. A file
// of a directory's list that has vanished is skipped without a word.
void ListWithArchives(const ListedFile& file, ArchiveReader& reader, std::string& out,
                      const RecordStyle& style, const ReportError& report);

}  // namespace nametables

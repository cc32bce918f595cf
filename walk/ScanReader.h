#pragma once

#include <sys/stat.h>

#include <optional>

#include "walk/Walk.h"

namespace nametables {

// Reads a file as the lister does: the tables in its first ScanWindow bytes, one record.
// The file is opened relative to its directory, once, and checked to be the regular file
// its stat found (as OpenRegularFile does).
class ScanReader : public FileReader {
public:
    std::chrono::steady_clock::duration Read(const FoundFile& file, WalkSteps& steps) override;
};

// Reads the tables in the first ScanWindow bytes of `file`, opened as OpenFoundFile opens it;
// `status` receives its fstat. Nothing for a file of a directory's list that has gone since
// the list was read; raises Error naming the file for any other failure.
std::optional<FileContents> ScanFoundFile(const FoundFile& file, FileStatus& status);

// Opens `file` as the readers do: relative to its directory, checked to be the regular file
// its stat found; `info` receives its fstat. Returns -1, without a word, for a file of a
// directory's list that has gone since the list was read; raises Error naming the file for
// any other failure. The caller closes the descriptor.
int OpenFoundFile(const FoundFile& file, struct stat& info);

// Whether `file`, from a directory's list, has gone since: then a failure to read it is no
// failure. Asked only after a failure, which spares every other file a second stat.
bool GoneFromItsDirectory(const FoundFile& file);

}  // namespace nametables

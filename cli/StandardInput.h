#pragma once

#include "contents/FileContents.h"

namespace nametables {

// The tables of the data that standard input holds ("-" on the command line, as in
// "unzip -p disks.zip DISK7.IMG | nametables-list -"): the first ScanWindow bytes are
// scanned, and the rest is read to its end and dropped, so that the program writing into a
// pipe is not cut off. Raises Error naming "-" when standard input cannot be read.
FileContents ScanStandardInput();

}  // namespace nametables

#pragma once

#include "cli/CommandLine.h"

namespace nametables {

// Exit statuses of nametables-list.
inline constexpr int ExitListed = 0;  // every path listed, the output written
inline constexpr int ExitFailed = 1;  // a path could not be listed, or the output failed
inline constexpr int ExitUsage = 2;   // the command line was wrong; nothing was done

// Runs the lister for parsed options: decides the output, opens it, then walks the inputs
// and writes one record per file as it reads them. Problems go to standard error as "nametables-list: PATH: reason".
// A broken pipe on the output ends the run quietly. Returns the exit status.
int RunLister(const ListerOptions& options);

// main() of nametables-list: parses the command line, handles --help and --version and
// usage errors, then runs the lister.
int ListerMain(int argc, char* argv[]);

}  // namespace nametables

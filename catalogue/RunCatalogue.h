#pragma once

#include "catalogue/CatalogueCommandLine.h"

namespace nametables {

// Exit statuses of nametables-catalogue.
inline constexpr int CatalogueDone = 0;       // done; find: something matched
inline constexpr int CatalogueNotFound = 1;   // find matched nothing; a path failed in add
                                              // or had nothing recorded in forget
inline constexpr int CatalogueUnusable = 2;   // a wrong command line, or a catalogue that
                                              // cannot be read or written

// Runs what the command line asks for and returns the exit status.
int RunCatalogue(const CatalogueOptions& options);

// main(): parses the command line and runs it.
int CatalogueMain(int argc, char* argv[]);

}  // namespace nametables

// nametables-list: writes the name tables of data files as a text listing, without a window.
#include "cli/RunLister.h"

int main(int argc, char* argv[]) { return nametables::ListerMain(argc, argv); }

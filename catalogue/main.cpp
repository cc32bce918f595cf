// nametables-catalogue: keeps the name tables of every disk and finds which file holds a name.
#include "catalogue/RunCatalogue.h"

int main(int argc, char* argv[]) { return nametables::CatalogueMain(argc, argv); }

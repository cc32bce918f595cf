#include "archive/LibArchive.h"

#include "platform/core/SharedLibrary.h"

namespace nametables {

namespace {

// The library the build compiled against, by its soname (set by the build).
constexpr const char* LibraryName = NAMETABLES_LIBARCHIVE_SONAME;

LibArchive Load() {
    const SharedLibrary library(LibraryName);
    LibArchive functions;
#define NAMETABLES_LIBARCHIVE_RESOLVE(name) library.Resolve(functions.name, #name);
    NAMETABLES_LIBARCHIVE_FUNCTIONS(NAMETABLES_LIBARCHIVE_RESOLVE)
#undef NAMETABLES_LIBARCHIVE_RESOLVE
    return functions;
}

}  // namespace

const LibArchive& LoadedLibArchive() {
    static const LibArchive functions = Load();  // a throw leaves it to the next call
    return functions;
}

}  // namespace nametables

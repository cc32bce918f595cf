#include "archive/LibArchive.h"

#include "platform/core/SharedLibrary.h"

namespace nametables {

const LibArchive& LoadedLibArchive() {
    // The library the build compiled against, by its soname (set by the build).
    return LoadedOnce<LibArchive>(NAMETABLES_LIBARCHIVE_SONAME,
                                  [](const SharedLibrary& library, LibArchive& functions) {
#define NAMETABLES_RESOLVE(name) library.Resolve(functions.name, #name);
                                      NAMETABLES_LIBARCHIVE_FUNCTIONS(NAMETABLES_RESOLVE)
#undef NAMETABLES_RESOLVE
                                  });
}

}  // namespace nametables

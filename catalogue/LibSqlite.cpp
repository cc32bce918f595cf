#include "catalogue/LibSqlite.h"

#include "platform/core/SharedLibrary.h"

namespace nametables {

const LibSqlite& LoadedSqlite() {
    // The library the build compiled against, by its soname (set by the build).
    return LoadedOnce<LibSqlite>(NAMETABLES_SQLITE_SONAME,
                                 [](const SharedLibrary& library, LibSqlite& functions) {
#define NAMETABLES_RESOLVE(name) library.Resolve(functions.name, #name);
                                     NAMETABLES_SQLITE_FUNCTIONS(NAMETABLES_RESOLVE)
#undef NAMETABLES_RESOLVE
                                 });
}

}  // namespace nametables

#include "catalogue/LibSqlite.h"

#include "platform/core/SharedLibrary.h"

namespace nametables {

namespace {

LibSqlite Load() {
    const SharedLibrary library(NAMETABLES_SQLITE_SONAME);  // the one built against
    LibSqlite functions;
#define NAMETABLES_SQLITE_RESOLVE(name) library.Resolve(functions.name, #name);
    NAMETABLES_SQLITE_FUNCTIONS(NAMETABLES_SQLITE_RESOLVE)
#undef NAMETABLES_SQLITE_RESOLVE
    return functions;
}

}  // namespace

const LibSqlite& LoadedSqlite() {
    static const LibSqlite functions = Load();  // a throw leaves it to the next call
    return functions;
}

}  // namespace nametables

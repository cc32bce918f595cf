#include "catalogue/LibBlkid.h"

#include "platform/core/SharedLibrary.h"

namespace nametables {

namespace {

LibBlkid Load() {
    const SharedLibrary library(NAMETABLES_BLKID_SONAME);  // the one built against
    LibBlkid functions;
#define NAMETABLES_BLKID_RESOLVE(name) library.Resolve(functions.name, #name);
    NAMETABLES_BLKID_FUNCTIONS(NAMETABLES_BLKID_RESOLVE)
#undef NAMETABLES_BLKID_RESOLVE
    return functions;
}

}  // namespace

const LibBlkid& LoadedBlkid() {
    static const LibBlkid functions = Load();  // a throw leaves it to the next call
    return functions;
}

}  // namespace nametables

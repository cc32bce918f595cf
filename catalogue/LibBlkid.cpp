#include "catalogue/LibBlkid.h"

#include "platform/core/SharedLibrary.h"

namespace nametables {

const LibBlkid& LoadedBlkid() {
    // The library the build compiled against, by its soname (set by the build).
    return LoadedOnce<LibBlkid>(NAMETABLES_BLKID_SONAME,
                                [](const SharedLibrary& library, LibBlkid& functions) {
#define NAMETABLES_RESOLVE(name) library.Resolve(functions.name, #name);
                                    NAMETABLES_BLKID_FUNCTIONS(NAMETABLES_RESOLVE)
#undef NAMETABLES_RESOLVE
                                });
}

}  // namespace nametables

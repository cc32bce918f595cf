#pragma once

#include <blkid/blkid.h>

namespace nametables {

// The functions of the system's libblkid this program calls, loaded the first time a
// volume's file system must be read from its device (its /dev/disk/by-uuid link missing):
// no start pays for it otherwise.
struct LibBlkid {
#define NAMETABLES_BLKID_FUNCTIONS(X)    \
    X(blkid_new_probe_from_filename)     \
    X(blkid_probe_enable_superblocks)    \
    X(blkid_probe_set_superblocks_flags) \
    X(blkid_do_safeprobe)                \
    X(blkid_probe_lookup_value)          \
    X(blkid_free_probe)
#define NAMETABLES_BLKID_MEMBER(name) decltype(&::name) name = nullptr;
    NAMETABLES_BLKID_FUNCTIONS(NAMETABLES_BLKID_MEMBER)
#undef NAMETABLES_BLKID_MEMBER
};

// The library, loaded by the first call (thread-safe). Raises std::runtime_error naming the
// library when it cannot be loaded or lacks a function; a later call tries again.
const LibBlkid& LoadedBlkid();

}  // namespace nametables

#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>

namespace nametables {

// Whether the file at `descriptor`, `size` bytes long and starting with `head` (its first
// bytes, at least the first 512 when it has them), may be an archive of one of the formats
// the archive reader takes. A quick look for their signatures where libarchive looks for
// them: it answers yes for every file libarchive could take and for a few more, and no for
// nearly every data file, which then costs no archive reader at all. `afterHead` holds the
// bytes that follow the head where they were read with it (else it is empty); what neither
// holds is read, at most 16 KiB more of the file. A read that fails answers yes, so that
// the archive reader reports it.
bool MayBeArchive(std::span<const std::uint8_t> head, std::span<const std::uint8_t> afterHead,
                  int descriptor, off_t size);

// Whether `head`, a file's first bytes, starting with the magic number of a binary cpio
// archive, holds a first header such an archive has: a name that ends where its length says,
// and a file type. libarchive takes every file that starts with those two bytes for one, one
// data file in 32 768 at random, and would then list a member of the garbage that follows.
bool PlausibleBinaryCpio(std::span<const std::uint8_t> head);

}  // namespace nametables

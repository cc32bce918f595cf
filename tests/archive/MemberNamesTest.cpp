/*
 * Checks that CompressedMemberName keeps only the last path component and drops the suffix
 * matching the given compression, regardless of case, leaving the name whole when the suffix
 * belongs to another compression or is all there is.
 */
#include <gtest/gtest.h>

#include "archive/MemberNames.h"

namespace nametables {
namespace {

TEST(CompressedMemberName, DropsTheSuffixOfItsCompression) {
    struct Case {
        std::string_view path;
        Compression compression;
        std::string_view member;
    };
    const Case cases[] = {
        {"banks/bank1.img.gz", Compression::Gzip, "bank1.img"},
        {"BANK1.IMG.GZ", Compression::Gzip, "BANK1.IMG"},
        {"bank1.img.bz2", Compression::Bzip2, "bank1.img"},
        {"bank1.img.xz", Compression::Xz, "bank1.img"},
        {"bank1.img.zst", Compression::Zstd, "bank1.img"},
        // Another compression's suffix, none at all, or nothing before it: the whole name.
        {"bank1.img.gz", Compression::Xz, "bank1.img.gz"},
        {"dir.gz/bank1", Compression::Gzip, "bank1"},
        {"/x/.gz", Compression::Gzip, ".gz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        // The path is the trace label, so a failing case names itself.
        EXPECT_EQ(CompressedMemberName(c.path, c.compression), c.member);
    }
}

}  // namespace
}  // namespace nametables

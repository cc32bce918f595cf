/*
 * Runs the catalogue program against a labelled ext4 image, loop-mounted inside a private mount
 * namespace. One shell script under unshare mounts the image, adds a bank from it, unmounts it,
 * queries, mounts it at a second place and queries again. Each output goes to a file in the
 * temporary directory, and the test compares those files afterwards. It skips rather than fails
 * when it is not root, lacks mkfs.ext4, or is refused namespaces or loop devices.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CatalogueFixture.h"

namespace nametables::testing {
namespace {

// A small ext4 image with a label, mounted in a private mount namespace: added, unmounted
// (its names found where it was, as not mounted), mounted elsewhere (found there).
TEST(CatalogueVolume, DiskIsKnownAgainWhereverItIsMounted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount an image";
    if (!RunProcess("sh", {"-c", "command -v mkfs.ext4"}).ExitedWith(0))
        GTEST_SKIP() << "mkfs.ext4 is not installed";
    // Probing with a no-op command turns a refused namespace into a skip rather than a failure of
    // the real run.
    const ProcessResult namespaces = RunProcess("unshare", {"-m", "true"});
    if (!namespaces.ExitedWith(0)) GTEST_SKIP() << "mount namespaces are refused: " << namespaces.err;

    TempDir temp;
    const std::string image = temp / "disk.img";
    {
        std::ofstream(image, std::ios::binary).put('\0');
    }
    std::filesystem::resize_file(image, 8 << 20);
    // The label NTDISK1 is how the catalogue names the disk once it is unmounted.
    const ProcessResult made = RunProcess("mkfs.ext4", {"-q", "-F", "-L", "NTDISK1", image});
    ASSERT_TRUE(made.ExitedWith(0)) << made.err;
    const std::string staging = temp.MakeDir("staging");
    std::ofstream(staging + "/a.img", std::ios::binary) << BankBytes({{"STRINGS", "PIANO 2"}});
    const std::string first = temp.MakeDir("first");
    const std::string second = temp.MakeDir("second");
    const std::string catalogue = temp / "catalogue.sqlite";

    // $1 image, $2 first, $3 second, $4 program, $5 catalogue, $6 staging, $7 results.
    const std::string script = R"(
set -e
mount -o loop "$1" "$2" || exit 77
mkdir "$2/banks"
cp "$6/a.img" "$2/banks/a.img"
"$4" --catalogue="$5" add -r "$2/banks"
umount "$2"
"$4" --catalogue="$5" find piano > "$7/unmounted.txt"
"$4" --catalogue="$5" --format=csv find piano > "$7/unmounted.csv"
"$4" --catalogue="$5" list > "$7/unmounted.list"
mount -o loop "$1" "$3"
"$4" --catalogue="$5" --format=jsonl find piano > "$7/mounted.jsonl"
"$4" --catalogue="$5" list > "$7/mounted.list"
umount "$3"
)";
    // After the script, "sh" fills $0, so the image becomes $1 and temp.Path() becomes $7.
    const ProcessResult run =
        RunProcess("unshare", {"-m", "sh", "-c", script, "sh", image, first, second,
                               NAMETABLES_CATALOGUE_EXE, catalogue, staging, temp.Path()});
    // The script returns 77 when the loop mount fails; any later failure stops it under set -e and
    // fails the next assertion.
    if (run.ExitedWith(77)) GTEST_SKIP() << "loop devices are refused here: " << run.err;
    ASSERT_TRUE(run.ExitedWith(0)) << run.err;

    // While the disk is unmounted, the row keeps the path it was added under and names the disk by
    // its label; the name is padded with a blank to eight bytes.
    EXPECT_EQ(ReadFileBytes(temp / "unmounted.txt"),
              first + "/banks/a.img\tA\t2\tPIANO 2 \tnot mounted: NTDISK1\n");
    EXPECT_EQ(ParseFoundCsv(ReadFileBytes(temp / "unmounted.csv")),
              (std::vector<FoundRow>{{first + "/banks/a.img", "A", 2, "PIANO 2 ", "NTDISK1", false}}));
    // A list line has six tab-separated fields: label, state, the path it was added from and the
    // file count are checked.
    const std::vector<std::string> unmounted = SplitFields(ReadFileBytes(temp / "unmounted.list"), '\t');
    ASSERT_EQ(unmounted.size(), 6u);
    EXPECT_EQ(unmounted[0], "NTDISK1");
    EXPECT_EQ(unmounted[1], "not mounted");
    EXPECT_EQ(unmounted[2], first);
    EXPECT_EQ(unmounted[3], "1 files");

    EXPECT_EQ(ParseFoundJsonLines(ReadFileBytes(temp / "mounted.jsonl")),
              (std::vector<FoundRow>{{second + "/banks/a.img", "A", 2, "PIANO 2 ", "NTDISK1", true}}));
    const std::vector<std::string> mounted = SplitFields(ReadFileBytes(temp / "mounted.list"), '\t');
    ASSERT_EQ(mounted.size(), 6u);
    // Once mounted again, the new mount point takes the place of "not mounted".
    EXPECT_EQ(mounted[1], second);
    EXPECT_EQ(mounted[2], first);  // where it was last added
}

}  // namespace
}  // namespace nametables::testing

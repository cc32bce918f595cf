/*
 * Checks VolumeMap against a FakeVolumes machine: how a path is placed on a volume as a key, a
 * label and a path inside it, which devices get probed, and how PathOnMount rebuilds a path on a
 * mount showing that volume. Sources are known by a uuid link, by a link reached through an alias,
 * by probing, or by a label link. A source with none of these falls back to a key built from the
 * source and the mount point.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FakeVolumes.h"
#include "catalogue/VolumeMap.h"

namespace nametables {
namespace {

// Arguments are taken in a readable order and placed into MountEntry's field order; a root of "/"
// shows the file system from its top.
MountEntry Mount(std::string point, std::string source, std::string root = "/",
                 std::string type = "ext4") {
    return MountEntry{std::move(point), std::move(type), std::move(root), std::move(source)};
}

TEST(VolumeMap, KnowsAVolumeByUuidThenLabelThenMount) {
    FakeVolumes system;
    system.mounts = {
        Mount("/", "overlay", "/", "overlay"),
        Mount("/media/a/DISK1", "/dev/sdb1", "/", "vfat"),
        Mount("/media/a/TAPE", "/dev/mapper/tape"),
        Mount("/mnt/card", "/dev/loop3"),
        Mount("/mnt/share", "server:/banks", "/", "nfs"),
        Mount("/mnt/unread", "/dev/sdc1"),
    };
    system.uuidLinks = {{"/dev/sdb1", "1234-ABCD"}, {"/dev/dm-0", "0a1b2c3d"}};
    system.labelLinks = {{"/dev/sdb1", "DISK1"}, {"/dev/sdc1", "SPARE DISK"}};
    // /dev/mapper/tape has no links of its own; the device it resolves to does.
    system.aliases = {{"/dev/mapper/tape", "/dev/dm-0"}};
    // Only /dev/loop3 answers a probe, so probing /dev/sdc1 gives nothing and its label link is
    // used.
    system.devices = {{"/dev/loop3", ProbedIds{"loop-uuid", "CARD"}}};
    VolumeMap map(system);

    struct Expected {
        const char* path;
        const char* key;
        const char* label;
        const char* inside;
    };
    // The DISK10 case shows that mount points match whole path components, so it falls to the
    // overlay on "/".
    const Expected cases[] = {
        {"/media/a/DISK1/banks/b1.img", "uuid:1234-ABCD", "DISK1", "/banks/b1.img"},
        {"/media/a/TAPE", "uuid:0a1b2c3d", "", "/"},  // the link read through the alias
        {"/mnt/card/x", "uuid:loop-uuid", "CARD", "/x"},  // no link: read from the device
        {"/mnt/share/sub/y", "mount:server:/banks /mnt/share", "", "/sub/y"},
        {"/mnt/unread/z", "label:SPARE DISK", "SPARE DISK", "/z"},
        {"/media/a/DISK10/q", "mount:overlay /", "", "/media/a/DISK10/q"},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.path);
        const PlacedPath placed = map.Place(c.path);
        ASSERT_NE(placed.volume, nullptr);
        EXPECT_EQ(placed.volume->identity.key, c.key);
        EXPECT_EQ(placed.volume->identity.label, c.label);
        EXPECT_EQ(placed.inside, c.inside);
    }
    // Devices with links are never opened; only those without, and only /dev/ ones.
    EXPECT_EQ(system.probed, (std::vector<std::string>{"/dev/loop3", "/dev/sdc1"}));
}

TEST(VolumeMap, BindMountsAndSubvolumesGiveTheSameInsidePath) {
    FakeVolumes system;
    system.mounts = {
        Mount("/", "/dev/sda1"),
        Mount("/home", "/dev/sda2", "/@home", "btrfs"),
        Mount("/srv/banks", "/dev/sda2", "/@home/a/banks", "btrfs"),
        Mount("/srv/banks", "tmpfs", "/", "tmpfs"),  // mounted over it: the later one shows
        Mount("/data", "/dev/sda2", "/@home/a/banks", "btrfs"),
    };
    system.uuidLinks = {{"/dev/sda1", "root-uuid"}, {"/dev/sda2", "home-uuid"}};
    VolumeMap map(system);

    // /home shows the subvolume /@home, so the inside path is /@home + /a/banks/b1.img.
    const PlacedPath home = map.Place("/home/a/banks/b1.img");
    const PlacedPath data = map.Place("/data/b1.img");
    ASSERT_NE(home.volume, nullptr);
    ASSERT_NE(data.volume, nullptr);
    EXPECT_EQ(home.volume->identity.key, "uuid:home-uuid");
    EXPECT_EQ(data.volume->identity.key, "uuid:home-uuid");
    EXPECT_EQ(home.inside, "/@home/a/banks/b1.img");
    EXPECT_EQ(data.inside, home.inside);
    EXPECT_EQ(map.Place("/srv/banks/b1.img").volume->identity.key, "mount:tmpfs /srv/banks");
    EXPECT_EQ(map.Place("/homework").volume->identity.key, "uuid:root-uuid");

    // Shown again through whichever mount shows it.
    const std::vector<const MountedVolume*> mounts = map.MountsOf("uuid:home-uuid");
    // All three /dev/sda2 entries count, including the /srv/banks one that tmpfs covers.
    ASSERT_EQ(mounts.size(), 3u);
    // The root is stripped and the mount point prefixed: /@home/a/banks/b1.img less /@home/a/banks
    // leaves /b1.img, which gives /data/b1.img.
    EXPECT_EQ(PathOnMount("/data", "/@home/a/banks", home.inside), "/data/b1.img");
    EXPECT_EQ(PathOnMount("/home", "/@home", home.inside), "/home/a/banks/b1.img");
    EXPECT_EQ(PathOnMount("/mnt/x", "/", "/banks/b1.img"), "/mnt/x/banks/b1.img");
    EXPECT_EQ(PathOnMount("/", "/", "/banks/b1.img"), "/banks/b1.img");
    EXPECT_EQ(PathOnMount("/mnt/x", "/", "/"), "/mnt/x");
    EXPECT_EQ(PathOnMount("/data", "/@home/a/banks", "/@home/b/x"), std::nullopt);
    // A string prefix is not enough, because /@home/a/banks2 lies outside the root /@home/a/banks.
    EXPECT_EQ(PathOnMount("/data", "/@home/a/banks", "/@home/a/banks2/x"), std::nullopt);
}

TEST(VolumeMap, NameIsLabelElseUuidElseSource) {
    EXPECT_EQ(VolumeName("DISK1", "1234-ABCD", "/dev/sdb1"), "DISK1");
    EXPECT_EQ(VolumeName("", "1234-ABCD", "/dev/sdb1"), "1234-ABCD");
    EXPECT_EQ(VolumeName("", "", "server:/banks"), "server:/banks");
}

}  // namespace
}  // namespace nametables

// The drive selector names a volume by its label where the by-label links give one.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "LabelledMachine.h"
#include "TempDir.h"
#include "platform/core/DiskLinks.h"
#include "platform/core/Volumes.h"

namespace nametables {
namespace {

using testing::LabelledMachine;
using testing::TempDir;

// Builds one machine whose mounts cover each way a source can reach, or miss, a by-label link,
// then checks the label found for every mount point. The expectation lists one entry per mount
// point in byte order of the path, not in mount order, and has no entry for /proc.
TEST(DriveLabels, LabelComesFromTheLinkToTheDeviceTheMountShows) {
    LabelledMachine machine;
    const std::string disk = machine.Device("sdb1");
    machine.LabelLink("DISK1", "../../sdb1");
    const std::string spaced = machine.Device("sdc1");
    // The link name holds a udev escape and the mount point below holds a mountinfo octal escape;
    // both are expected decoded to a space, giving "/media/a/My Disk" labelled "My Disk".
    machine.LabelLink("My\\x20Disk", "../../sdc1");
    const std::string unlabelled = machine.Device("sdd1");
    machine.Device("sde1");
    machine.LabelLink("OTHER", "../../sde1");
    const std::string beside = machine.Device("sdf1");
    machine.Device("dm-0");
    machine.Directory("dev/mapper");
    machine.Link("dev/mapper/vol", "../dm-0");  // a source that is a link to its device
    machine.LabelLink("CRYPT", "../../dm-0");
    const std::string odd = machine.Device("sdg1");
    machine.LabelLink("back\\x5cslash\\x2fpart", "../../sdg1");
    const std::string hostile = machine.Device("sdh1");
    // Decoding keeps whatever bytes the escapes give, so this label is expected as an escape byte,
    // "Bad", a 0xff byte and a newline, with nothing filtered out.
    machine.LabelLink("Esc\\x1bBad\\xff\\x0a", "../../sdh1");
    const std::string absolute = machine.Device("sdi1");
    machine.LabelLink("ABS", absolute);
    // No node is made for sdz9, yet /media/gone is expected to read "GONE": the match rests on the
    // link's target path, not on the device being present.
    machine.LabelLink("GONE", "../../sdz9");  // a device that went, its link still there
    machine.Link("image.img", "dev/sdb1");     // a source outside the device directory

    machine.Mount(machine.Path("dev/sda1"), "/");
    machine.Mount(disk, "/media/a/DISK1", "vfat");
    // The bind mount's root "/photos" does not matter: /mnt/bind is expected with "DISK1", like
    // the whole-device mount.
    machine.Mount(disk, "/mnt/bind", "vfat", "/photos");  // a bind mount of the same device
    machine.Mount(spaced, "/media/a/My\\040Disk");
    machine.Mount(unlabelled, "/media/nolink");
    machine.Mount(beside, "/media/other");  // its neighbour sde1 has the label
    machine.Mount(machine.Path("dev/mapper/vol"), "/media/crypt");
    machine.Mount(odd, "/media/odd");
    machine.Mount(hostile, "/media/hostile");
    machine.Mount(absolute, "/media/abs");
    machine.Mount(machine.Path("dev/sdz9"), "/media/gone");
    // /media/image is expected unlabelled even though image.img links to the labelled sdb1, while
    // /media/crypt, whose source is a link inside the device directory, gets "CRYPT".
    machine.Mount(machine.Path("image.img"), "/media/image");
    machine.Mount("server:/export", "/mnt/share", "nfs");
    machine.Mount("tmpfs", "/tmp", "tmpfs");
    machine.Mount(disk, "/media/over");
    // The two mounts at /media/over give one entry, labelled as the later, unlabelled sdd1 rather
    // than as the sdb1 beneath it.
    machine.Mount(unlabelled, "/media/over");  // mounted over it: the one seen there
    // A proc-type mount is expected to be left out of the list even though its source is a
    // labelled device.
    machine.Mount(disk, "/proc", "proc");

    const struct {
        std::string mountPoint, label;
    } expected[] = {
        {"/", ""},
        {"/media/a/DISK1", "DISK1"},
        {"/media/a/My Disk", "My Disk"},
        {"/media/abs", "ABS"},
        {"/media/crypt", "CRYPT"},
        {"/media/gone", "GONE"},
        {"/media/hostile", "Esc\x1b" "Bad\xff\n"},
        {"/media/image", ""},
        {"/media/nolink", ""},
        {"/media/odd", "back\\slash/part"},
        {"/media/other", ""},
        {"/media/over", ""},
        {"/mnt/bind", "DISK1"},
        {"/mnt/share", ""},
        {"/tmp", ""},
    };
    // The volumes are read from the machine's mountinfo file and from its device directory, the
    // one holding the by-label links.
    MountInfoVolumes volumes(machine.MountInfo(), machine.DeviceDirectory());
    const std::vector<LabelledDrive> drives = volumes.LabelledDrives();
    ASSERT_EQ(drives.size(), std::size(expected));
    for (std::size_t i = 0; i < drives.size(); ++i) {
        SCOPED_TRACE(expected[i].mountPoint);
        EXPECT_EQ(drives[i].mountPoint, expected[i].mountPoint);
        EXPECT_EQ(drives[i].label, expected[i].label);
    }
    // The labels change nothing of what a drive is.
    std::vector<std::string> mountPoints;
    for (const LabelledDrive& drive : drives) mountPoints.push_back(drive.mountPoint);
    // Drives() must give the same mount points in the same order as LabelledDrives(), leaving the
    // labels aside.
    EXPECT_EQ(volumes.Drives(), mountPoints);
}

// A device directory that does not exist is expected to give every drive an empty label rather
// than an error.
TEST(DriveLabels, MachineWithoutLinksGivesDrivesWithoutLabels) {
    TempDir dir;
    const std::string table = dir.Write("mountinfo",
                                        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                        "23 22 8:17 / /media/a/DISK1 rw - vfat /dev/sdb1 rw\n");
    MountInfoVolumes volumes(table, dir / "no-dev");
    const std::vector<LabelledDrive> drives = volumes.LabelledDrives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[1].mountPoint, "/media/a/DISK1");
    EXPECT_EQ(drives[1].label, "");
}

TEST(DriveLabels, CaptionIsThePathThenTheLabelInBrackets) {
    EXPECT_EQ(DriveCaption({"/media/a/DISK1", "DISK1"}), "/media/a/DISK1 [DISK1]");
    EXPECT_EQ(DriveCaption({"/", ""}), "/");
    EXPECT_EQ(DriveCaption({"/mnt/x", "a]b"}), "/mnt/x [a]b]");
}

// Only a backslash, "x" and two hex digits form an escape, decoded to that one byte; anything
// shorter or not hexadecimal stays as written. In the text \\x41 the first backslash has no "x"
// after it and stays, and the second starts the escape, so the result is \A.
TEST(DecodeLinkName, DecodesUdevEscapesAndKeepsAnythingElse) {
    const struct {
        std::string name, decoded;
    } cases[] = {
        {"DISK1", "DISK1"},
        {"My\\x20Disk", "My Disk"},
        {"\\x2fslash\\x5c", "/slash\\"},
        {"caps\\xC3\\xA9", "caps\xc3\xa9"},
        {"cut\\x2", "cut\\x2"},      // too short to be an escape
        {"not\\xzz", "not\\xzz"},    // not hexadecimal
        {"\\\\x41", "\\A"},          // a backslash before an escape
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeLinkName(c.name), c.decoded);
    }
}

}  // namespace
}  // namespace nametables

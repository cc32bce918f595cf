/*
 * Tests how drives are found from the kernel's mount table and how each drive's last-visited
 * directory is kept. ParseMountInfo turns mountinfo text into mount point and type pairs,
 * DrivesFromMounts filters and sorts them, and DriveOf and DriveDirectories map a directory to the
 * drive holding it. The last two tests use this machine's real table; one forks a child that
 * mounts a share that never answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "DeadMount.h"
#include "RunProcess.h"
#include "TempDir.h"
#include "platform/core/Volumes.h"

namespace nametables {
namespace {

using testing::TempDir;

// One mountinfo line with the given (already escaped) mount point and type.
std::string MountLine(const std::string& escapedMountPoint, const std::string& fsType) {
    // Fields follow mountinfo's layout: ids, device, root, mount point, options, one optional
    // field, the lone "-", then type, source and super options. Only the fifth field and the one
    // after "-" matter here.
    return "30 1 0:26 / " + escapedMountPoint + " rw,relatime shared:7 - " + fsType + " none rw\n";
}

TEST(ParseMountInfoTest, ReadsMountPointAndTypeAroundOptionalFields) {
    // Lines lacking enough fields, the separator, or a type after it yield no entry, as does the
    // blank line; the last line counts without a newline.
    const std::string text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
        "23 22 0:5 / /proc rw,nosuid - proc proc rw\n"  // no optional fields
        "24 22 8:2 / /media/my\\040usb rw master:3 propagate_from:2 unbindable - vfat /dev/sdb1 "
        "rw\n"
        "25 22 8:3 / /mnt/tab\\011new\\012back\\134slash rw shared:9 - fuse.sshfs host: rw\n"
        "26 22 8:4 /sub /mnt/bad\\0escape\\999 rw - xfs /dev/sdc rw\n"
        "too few fields\n"
        "27 22 8:5 / /mnt/no-separator rw shared:1 xfs /dev/sdd rw\n"
        "28 22 8:6 / /mnt/no-type rw shared:1 -\n"
        "\n"
        "29 22 8:7 / /last rw - btrfs /dev/sde rw";  // no final newline
    const std::vector<MountEntry> mounts = ParseMountInfo(text);

    // Three-digit octal escapes decode: \040 to a space, \011 to a tab, \012 to a newline, \134 to
    // a backslash.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"/", "ext4"},
        {"/proc", "proc"},
        {"/media/my usb", "vfat"},
        {"/mnt/tab\tnew\nback\\slash", "fuse.sshfs"},
        {"/mnt/bad\\0escape\\999", "xfs"},  // not octal escapes: kept as written
        {"/last", "btrfs"},
    };
    ASSERT_EQ(mounts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(mounts[i].mountPoint, expected[i].first);
        EXPECT_EQ(mounts[i].fsType, expected[i].second);
    }
}

// Only the mount table counts: a mount point that is missing or a file (a bind-mounted
// file) is listed like any other, since looking at it could hold the caller for ever.
TEST(DrivesFromMountsTest, KeepsDistinctMountPointsOfRealFileSystemsInByteOrder) {
    const std::string base = "/nowhere/nametables";
    std::string text =
        MountLine(base + "/B", "ext4") +       //
        MountLine(base + "/a\\040b", "xfs") +  //
        MountLine(base + "/a", "tmpfs") +      //
        MountLine("/", "overlay") +            //
        MountLine(base + "/B", "ext4") +       // mounted twice
        MountLine(base + "/\xc3\xa9t\xc3\xa9", "vfat") + MountLine(base + "/missing", "ext4") +  //
        MountLine(base + "/file", "ext4") +                                                      //
        MountLine("/dev", "tmpfs") +                                                             //
        MountLine("/dev/shm", "tmpfs") +                                                         //
        MountLine("/sys/fs/cgroup", "tmpfs") +                                                   //
        MountLine("/proc/sys/fs/binfmt_misc", "binfmt_misc") + MountLine("/proc/acpi", "tmpfs");
    // Each of these types is dropped even at an ordinary mount point, so the filter goes by type
    // as well as by place.
    for (const char* type : {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "mqueue",
                             "debugfs", "tracefs", "securityfs", "pstore", "bpf", "configfs",
                             "fusectl", "hugetlbfs", "binfmt_misc", "autofs", "efivarfs"}) {
        text += MountLine(base + "/pseudo", type);
    }

    // This is plain byte order: "/" first, "B" (0x42) before "a" (0x61), "a" before "a b", and the
    // UTF-8 name, led by 0xC3, last. The twice-mounted /B appears once. tmpfs stays at base/a but
    // is dropped under /dev, /sys and /proc.
    const std::vector<std::string> expected = {"/",
                                               base + "/B",
                                               base + "/a",
                                               base + "/a b",
                                               base + "/file",
                                               base + "/missing",
                                               base + "/\xc3\xa9t\xc3\xa9"};
    EXPECT_EQ(DrivesFromMounts(ParseMountInfo(text)), expected);
}

TEST(DriveOfTest, PicksTheLongestDriveThatHoldsTheDirectory) {
    const std::vector<std::string> drives = {"/", "/home", "/media/usb", "/media/usb/inner"};
    // A drive holds a directory only at a component boundary, so "/homework" falls to "/" despite
    // starting with "/home". Of several holders the longest wins, and a relative path has no
    // drive.
    const struct {
        std::string directory, drive;
    } cases[] = {
        {"/", "/"},
        {"/etc", "/"},
        {"/home", "/home"},
        {"/home/u/docs", "/home"},
        {"/homework", "/"},
        {"/media/usb", "/media/usb"},
        {"/media/usb/x", "/media/usb"},
        {"/media/usb2/x", "/"},
        {"/media/usb/inner/deep", "/media/usb/inner"},
        {"relative/path", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        EXPECT_EQ(DriveOf(drives, c.directory), c.drive);
    }
    // When no listed drive holds the directory, the result is empty, as it is for any directory
    // when the list is empty.
    EXPECT_EQ(DriveOf({"/media/usb"}, "/media/usb2/x"), "");
    EXPECT_EQ(DriveOf({}, "/"), "");
}

TEST(DriveDirectoriesTest, StartsAtTheProcessDirectoryOnItsDriveAndTheMountPointElsewhere) {
    const std::vector<std::string> drives = {"/", "/media/usb", "/mnt/data"};
    DriveDirectories directories("/media/usb/photos");
    EXPECT_EQ(directories.CurrentDirectoryOf(drives, "/media/usb"), "/media/usb/photos");
    EXPECT_EQ(directories.CurrentDirectoryOf(drives, "/"), "/");
    EXPECT_EQ(directories.CurrentDirectoryOf(drives, "/mnt/data"), "/mnt/data");
}

TEST(DriveDirectoriesTest, RemembersTheLastVisitOfEachDrive) {
    const std::vector<std::string> drives = {"/", "/media/usb", "/media/usb2"};
    DriveDirectories directories("/home/u");

    directories.Visit(drives, "/media/usb/a");
    directories.Visit(drives, "/media/usb/b");
    directories.Visit(drives, "/media/usb2/x");
    // /tmp has no drive of its own, so it becomes the directory of "/". A later visit to a drive
    // replaces an earlier one, as /media/usb/b replaces /media/usb/a.
    directories.Visit(drives, "/tmp");
    directories.Visit(drives, "not/absolute");  // on no drive: ignored

    EXPECT_EQ(directories.CurrentDirectoryOf(drives, "/media/usb"), "/media/usb/b");
    EXPECT_EQ(directories.CurrentDirectoryOf(drives, "/media/usb2"), "/media/usb2/x");
    EXPECT_EQ(directories.CurrentDirectoryOf(drives, "/"), "/tmp");
}

TEST(DriveDirectoriesTest, ForgetsAVisitThatNoLongerLiesOnTheDrive) {
    DriveDirectories directories("/home/u");
    directories.Visit({"/"}, "/media/usb/x");
    // The stick is mounted now: the visit was on "/", but "/media/usb/x" is on the stick.
    const std::vector<std::string> drives = {"/", "/media/usb"};
    // With the stick now listed, the stored "/media/usb/x" maps to the stick, not "/". So "/"
    // falls back to the start directory, and the never-visited stick opens at its mount point.
    EXPECT_EQ(directories.CurrentDirectoryOf(drives, "/"), "/home/u");
    EXPECT_EQ(directories.CurrentDirectoryOf(drives, "/media/usb"), "/media/usb");
}

TEST(MountInfoVolumesTest, ListsThisMachinesDrivesInOrder) {
    // The table is this machine's, so only what holds anywhere is checked: root first, sorted, no
    // repeats, nothing inside /proc, /sys or /dev.
    const std::vector<std::string> drives = MakeMountInfoVolumes()->Drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), "/");
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
    EXPECT_EQ(std::adjacent_find(drives.begin(), drives.end()), drives.end());
    for (const std::string& drive : drives) {
        SCOPED_TRACE(drive);
        for (const std::string tree : {"/proc", "/sys", "/dev"}) {
            EXPECT_FALSE(drive == tree || drive.starts_with(tree + "/"));
        }
    }
}

// A share that does not answer is listed without being looked at, and the list comes at
// once. The mount is made in a child, in a mount namespace of its own; should the list wait
// on it, the child's watchdog ends the connection and the child reports the wait.
TEST(MountInfoVolumesTest, ListsAShareThatDoesNotAnswerWithoutWaitingForIt) {
    // Exit codes carry the child's finding to the parent; Unavailable turns into a skip, not a
    // failure, where such a mount cannot be made.
    enum Outcome { Listed = 0, NotListed = 1, Waited = 2, Unavailable = 77 };
    TempDir dir;
    const std::string share = dir.MakeDir("share");
    const int errors = testing::CaptureFile("stderr");
    // The mount and its namespace live only in the forked child, so a hang there cannot hold the
    // test process itself.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(errors, 2);
        testing::DeadMount mount;
        std::string whyNot;
        if (!mount.Make(share, whyNot)) {
            std::fprintf(stderr, "no mount that does not answer here: %s\n", whyNot.c_str());
            ::_exit(Unavailable);
        }
        // If building the list blocks on the share, aborting the mount after ten seconds frees it,
        // and Stop's result then marks the run as Waited.
        testing::Watchdog watchdog(std::chrono::seconds(10), [&mount] { mount.Abort(); });
        std::vector<std::string> drives;
        try {
            drives = MakeMountInfoVolumes()->Drives();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        const bool waited = watchdog.Stop();
        const bool listed = std::find(drives.begin(), drives.end(), share) != drives.end();
        ::_exit(waited ? Waited : listed ? Listed : NotListed);
    }

    bool timedOut = false;
    // Sixty seconds lies well past the child's ten-second watchdog, so a time-out means the
    // watchdog itself did not free the child.
    const testing::ProcessResult result =
        testing::WaitProcessFor({child, -1, errors}, std::chrono::seconds(60), timedOut);
    ASSERT_FALSE(timedOut);
    if (result.ExitedWith(Unavailable)) GTEST_SKIP() << result.err;
    EXPECT_FALSE(result.ExitedWith(Waited)) << "the drive list waited on the share";
    EXPECT_TRUE(result.ExitedWith(Listed)) << result.status << " " << result.err;
}

}  // namespace
}  // namespace nametables

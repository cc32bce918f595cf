#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nametables {

// A drive is a mounted volume, named by its mount point.

// One line of /proc/self/mountinfo, reduced to what the drive list and the catalogue need.
struct MountEntry {
    std::string mountPoint;  // escapes (\040 and the like) decoded
    std::string fsType;
    std::string root = "/";  // the directory of its file system that the mount shows
    std::string source;      // the device or share it mounts ("/dev/sdb1", "server:/x")
};

// The mount table of this process.
inline constexpr std::string_view MountInfoFile = "/proc/self/mountinfo";

// Parses the text of /proc/self/mountinfo. Malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The mount table of this process, from /proc/self/mountinfo. Raises Error naming it when it
// cannot be read.
std::vector<MountEntry> ReadMountTable();

// The drives among the mounts: distinct mount points, without pseudo file systems
// (proc, sysfs, devtmpfs, ...) and mounts below /proc, /sys and /dev; "/" first, then ordered
// by bytes. Built from the mount table alone: no mount point is looked at, since a mount
// that does not answer (a network share whose server is gone) would hold the caller for
// ever. A mount point that is not a directory is a drive too; picking it reports why.
std::vector<std::string> DrivesFromMounts(const std::vector<MountEntry>& mounts);

// The drive that holds `directory`: the longest drive whose mount point equals it or is
// followed in it by "/" ("/media/usb" is not the drive of "/media/usb2/x"). Empty when
// no drive holds it.
std::string DriveOf(const std::vector<std::string>& drives, std::string_view directory);

// A drive and the label of the volume it shows, as the drive selector names it.
struct LabelledDrive {
    std::string mountPoint;
    std::string label;  // empty when the device has no by-label link
};

// The drives of DrivesFromMounts, each with the label that `labelLinks` (device -> label, as
// ReadDiskLinks gives them) holds for the device its mount source resolves to (`resolve`,
// as ResolveDeviceSource does). Where several mounts share a mount point, the last one made
// is the one seen there. A bind mount of a labelled device shows the same label.
std::vector<LabelledDrive> LabelDrives(const std::vector<MountEntry>& mounts,
                                       const std::map<std::string, std::string>& labelLinks,
                                       const std::function<std::string(const std::string&)>& resolve);

// The text that names a drive in the selector: its mount point, then its label in brackets
// when it has one ("/media/a/DISK1 [DISK1]"). Only ever shown: the drive is its mount point.
std::string DriveCaption(const LabelledDrive& drive);

// Where the drive list comes from. The program reads the mount table; tests feed a list.
class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    // The drives as DrivesFromMounts orders them; read again at each call.
    virtual std::vector<std::string> Drives() = 0;
    // The same drives with their labels; a source that knows none gives them without.
    virtual std::vector<LabelledDrive> LabelledDrives();
};

// The drives of a mount table, labelled through the by-label links of a device directory.
// Reads the table, the links and the sources' links; never a mount point or a device.
class MountInfoVolumes : public VolumeSource {
public:
    explicit MountInfoVolumes(std::string mountInfoPath = std::string(MountInfoFile),
                              std::string deviceDirectory = "/dev")
        : mountInfoPath_(std::move(mountInfoPath)), deviceDirectory_(std::move(deviceDirectory)) {}
    std::vector<std::string> Drives() override;
    std::vector<LabelledDrive> LabelledDrives() override;

private:
    std::string mountInfoPath_;
    std::string deviceDirectory_;
};

// The machine's drives, from /proc/self/mountinfo and /dev/disk/by-label.
std::unique_ptr<VolumeSource> MakeMountInfoVolumes();

// A fixed list of drives, for tests and benchmarks.
class FixedVolumes : public VolumeSource {
public:
    explicit FixedVolumes(std::vector<std::string> drives) : drives_(std::move(drives)) {}
    std::vector<std::string> Drives() override { return drives_; }

private:
    std::vector<std::string> drives_;
};

// The current directory of every drive: the directory the browse panel started in for its
// own drive, the mount point for the others, and whatever directory was last visited on a
// drive once the browse panel has moved there.
class DriveDirectories {
public:
    explicit DriveDirectories(std::string startDirectory)
        : startDirectory_(std::move(startDirectory)) {}

    const std::string& StartDirectory() const noexcept { return startDirectory_; }

    std::string CurrentDirectoryOf(const std::vector<std::string>& drives,
                                   const std::string& drive) const;

    // Records `directory` as the current directory of its drive.
    void Visit(const std::vector<std::string>& drives, const std::string& directory);

private:
    std::string startDirectory_;
    std::map<std::string, std::string> visited_;  // drive -> last directory on it
};

}  // namespace nametables

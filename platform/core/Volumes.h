#pragma once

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

// Where the drive list comes from. The program reads the mount table; tests feed a list.
class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    // The drives as DrivesFromMounts orders them; read again at each call.
    virtual std::vector<std::string> Drives() = 0;
};

// The machine's drives, from /proc/self/mountinfo.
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

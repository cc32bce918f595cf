#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Volumes.h"

namespace nametables {

// How a volume is known again wherever it is mounted: its file system's UUID; else its
// label; else its mount source and mount point (a share, a tmpfs).
struct VolumeIdentity {
    std::string key;  // "uuid:UUID", "label:LABEL" or "mount:SOURCE MOUNT-POINT"
    std::string uuid;
    std::string label;
};

// What a device's file system says about itself.
struct ProbedIds {
    std::string uuid;
    std::string label;
};

// Where the mount table and the device names come from: the running system, or a test's.
class VolumeSystem {
public:
    virtual ~VolumeSystem() = default;
    virtual std::vector<MountEntry> Mounts() = 0;
    // The device each /dev/disk/by-uuid (or by-label) link leads to, links resolved, with
    // the link's name decoded ("\x20" is a blank): {"/dev/sdb1", "0a1b-..."}.
    virtual std::map<std::string, std::string> UuidLinks() = 0;
    virtual std::map<std::string, std::string> LabelLinks() = 0;
    // A mount source with its links resolved ("/dev/mapper/x" to "/dev/dm-0"); the source
    // itself when it is not a path under /dev/ or cannot be resolved.
    virtual std::string ResolveSource(const std::string& source) = 0;
    // The UUID and label read from the block device at `device` (libblkid); nothing when it
    // is none or cannot be read.
    virtual std::optional<ProbedIds> Probe(const std::string& device) = 0;
};

// The machine's: /proc/self/mountinfo, /dev/disk/by-uuid and by-label, libblkid.
std::unique_ptr<VolumeSystem> MakeSystemVolumes();

// A mount and the volume it shows.
struct MountedVolume {
    MountEntry mount;
    VolumeIdentity identity;
};

// A path placed on its volume.
struct PlacedPath {
    const MountedVolume* volume = nullptr;  // nothing when no mount holds the path
    std::string inside;                     // the mount's root joined with the path below it
};

// The mounts of the moment, each with its volume, identified when first asked for.
class VolumeMap {
public:
    explicit VolumeMap(VolumeSystem& system);

    // The mount holding `absolutePath` (absolute, without "." or ".." or links to resolve):
    // the one with the longest mount point that equals the path or is followed in it by "/",
    // the last mounted where several share it; and the path inside its volume.
    PlacedPath Place(std::string_view absolutePath);

    // The mounts that show the volume known by `key`, in the mount table's order.
    std::vector<const MountedVolume*> MountsOf(const std::string& key);

private:
    const MountedVolume& Identified(std::size_t index);

    VolumeSystem& system_;
    std::vector<MountEntry> mounts_;
    std::vector<std::optional<MountedVolume>> identified_;
    std::optional<std::map<std::string, std::string>> uuidLinks_;
    std::optional<std::map<std::string, std::string>> labelLinks_;
};

// The path that `inside` (a path inside a volume) has on a mount of it at `mountPoint`
// showing `root`; nothing when the mount does not show it.
std::optional<std::string> PathOnMount(std::string_view mountPoint, std::string_view root,
                                       std::string_view inside);

// The volume's name as the catalogue shows it: its label, else its UUID, else its source.
std::string VolumeName(std::string_view label, std::string_view uuid, std::string_view source);

}  // namespace nametables

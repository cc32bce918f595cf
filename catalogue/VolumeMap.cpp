/*
 * Maps absolute paths to the mounted volumes that hold them, and gives each volume a key that is
 * the same wherever it is mounted. VolumeMap reads the mount table once, at construction. Place
 * picks the mount with the longest matching mount point and asks Identified for its volume.
 * Identified resolves the mount source, looks it up in the by-uuid and by-label link maps, probes
 * the block device with libblkid when no UUID was found, and caches the result for that mount.
 * SystemVolumes supplies all of this from the running machine; another VolumeSystem can be passed
 * in its place.
 */
#include "catalogue/VolumeMap.h"

#include <sys/stat.h>

#include <memory>
#include <stdexcept>

#include "catalogue/LibBlkid.h"
#include "platform/core/DiskLinks.h"
#include "platform/core/Error.h"

namespace nametables {

namespace {

// Whether `inner` is `outer` or lies below it.
bool IsAtOrBelow(std::string_view inner, std::string_view outer) {
    // Example: "/mnt/data" is not at or below "/mnt/d", because the byte after the prefix is "a",
    // not "/". A mount point of "/" matches every absolute path through the outer.back() == '/'
    // test.
    if (!inner.starts_with(outer)) return false;
    return inner.size() == outer.size() || outer.back() == '/' || inner[outer.size()] == '/';
}

class SystemVolumes : public VolumeSystem {
public:
    std::vector<MountEntry> Mounts() override { return ReadMountTable(); }
    std::map<std::string, std::string> UuidLinks() override {
        return ReadDiskLinks("/dev/disk/by-uuid");
    }
    std::map<std::string, std::string> LabelLinks() override {
        return ReadDiskLinks("/dev/disk/by-label");
    }
    std::string ResolveSource(const std::string& source) override {
        return ResolveDeviceSource(source);
    }
    std::optional<ProbedIds> Probe(const std::string& device) override {
        struct stat info {};
        // Only block devices are probed. A missing path, a failed stat or any other kind of file
        // gives nothing.
        if (::stat(device.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) return std::nullopt;
        const LibBlkid* blkid = nullptr;
        try {
            // LoadedBlkid may raise runtime_error when libblkid cannot be loaded; this case is
            // treated like an unreadable device.
            blkid = &LoadedBlkid();
        } catch (const std::runtime_error&) {
            return std::nullopt;  // read no device, as where the device is not readable
        }
        blkid_probe probe = blkid->blkid_new_probe_from_filename(device.c_str());
        if (probe == nullptr) return std::nullopt;  // not readable by this user
        blkid->blkid_probe_enable_superblocks(probe, 1);
        blkid->blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL);
        std::optional<ProbedIds> ids;
        // Only a successful safeprobe fills in ids. It may then hold an empty uuid or label, when
        // the superblock has no such value.
        if (blkid->blkid_do_safeprobe(probe) == 0) {
            ids.emplace();
            const char* value = nullptr;
            std::size_t length = 0;
            if (blkid->blkid_probe_lookup_value(probe, "UUID", &value, &length) == 0 && value)
                ids->uuid = value;
            if (blkid->blkid_probe_lookup_value(probe, "LABEL", &value, &length) == 0 && value)
                ids->label = value;
        }
        // The probe is freed whether or not the probe succeeded, before the result is returned.
        blkid->blkid_free_probe(probe);
        return ids;
    }
};

}  // namespace

std::unique_ptr<VolumeSystem> MakeSystemVolumes() { return std::make_unique<SystemVolumes>(); }

VolumeMap::VolumeMap(VolumeSystem& system)
    : system_(system), mounts_(system.Mounts()), identified_(mounts_.size()) {}

const MountedVolume& VolumeMap::Identified(std::size_t index) {
    // Each mount is identified at most once. identified_ is sized in the constructor and never
    // resized, so the references handed out stay valid as long as the VolumeMap.
    std::optional<MountedVolume>& slot = identified_[index];
    if (slot) return *slot;
    const MountEntry& mount = mounts_[index];
    // Both link maps are read only when some mount is first identified, and are then shared by all
    // later lookups.
    if (!uuidLinks_) uuidLinks_ = system_.UuidLinks();
    if (!labelLinks_) labelLinks_ = system_.LabelLinks();
    VolumeIdentity identity;
    const std::string device = system_.ResolveSource(mount.source);
    if (const auto found = uuidLinks_->find(device); found != uuidLinks_->end())
        identity.uuid = found->second;
    if (const auto found = labelLinks_->find(device); found != labelLinks_->end())
        identity.label = found->second;
    // The device is probed only when the links gave no UUID and the source resolved to a path
    // under /dev/. A probed label is used only when the links gave none.
    if (identity.uuid.empty() && device.starts_with("/dev/")) {
        if (const std::optional<ProbedIds> probed = system_.Probe(device)) {
            identity.uuid = probed->uuid;
            if (identity.label.empty()) identity.label = probed->label;
        }
    }
    // Example: UUID "ab12" gives "uuid:ab12". No UUID but label "Backup" gives "label:Backup". A
    // tmpfs mounted from "tmpfs" on "/run" gives "mount:tmpfs /run".
    if (!identity.uuid.empty())
        identity.key = "uuid:" + identity.uuid;
    else if (!identity.label.empty())
        identity.key = "label:" + identity.label;
    else
        identity.key = "mount:" + mount.source + " " + mount.mountPoint;
    slot = MountedVolume{mount, std::move(identity)};
    return *slot;
}

PlacedPath VolumeMap::Place(std::string_view absolutePath) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < mounts_.size(); ++i) {
        const std::string& point = mounts_[i].mountPoint;
        if (point.empty() || !IsAtOrBelow(absolutePath, point)) continue;
        // Using >= lets a later mount with an equally long, and so identical, mount point replace
        // an earlier one. That keeps the last-mounted rule.
        if (!best || point.size() >= mounts_[*best].mountPoint.size()) best = i;
    }
    if (!best) return {};
    const MountedVolume& volume = Identified(*best);
    const std::string& point = volume.mount.mountPoint;
    // Example: mount point "/mnt/usb" with root "/photos" and path "/mnt/usb/a.jpg" give below
    // "/a.jpg" and inside "/photos/a.jpg". A path equal to a mount point whose root is "/" gives
    // "", which becomes "/".
    std::string_view below = absolutePath.substr(point == "/" ? 0 : point.size());
    std::string inside = volume.mount.root == "/" ? std::string() : volume.mount.root;
    inside += below;
    if (inside.empty()) inside = "/";
    return PlacedPath{&volume, std::move(inside)};
}

std::vector<const MountedVolume*> VolumeMap::MountsOf(const std::string& key) {
    std::vector<const MountedVolume*> found;
    for (std::size_t i = 0; i < mounts_.size(); ++i) {
        // Every mount is identified here, so this call may read the link maps and probe each
        // device.
        const MountedVolume& volume = Identified(i);
        if (volume.identity.key == key) found.push_back(&volume);
    }
    return found;
}

std::optional<std::string> PathOnMount(std::string_view mountPoint, std::string_view root,
                                       std::string_view inside) {
    // Example: inside "/photos/a.jpg" with root "/photos" becomes "/a.jpg", giving "/mnt/p/a.jpg"
    // for mount point "/mnt/p". Inside "/music/x" is not under that root, so the result is
    // nothing.
    if (root != "/") {
        if (!IsAtOrBelow(inside, root)) return std::nullopt;
        inside.remove_prefix(root.size());
    }
    if (inside.empty() || inside == "/") return std::string(mountPoint);
    if (mountPoint == "/") return std::string(inside);
    return std::string(mountPoint) + std::string(inside);
}

std::string VolumeName(std::string_view label, std::string_view uuid, std::string_view source) {
    // Empty values fall through: label "" with UUID "ab12" gives "ab12".
    return std::string(!label.empty() ? label : !uuid.empty() ? uuid : source);
}

}  // namespace nametables

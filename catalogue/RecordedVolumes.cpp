/*
 * Reads every volume row into a map keyed by id, attaching the mounts VolumeMap reports for each
 * volume's key. ShownPath tries each current mount first, then the mount recorded at the last add,
 * then that mount point taken with root "/".
 */
#include "catalogue/RecordedVolumes.h"

#include "platform/core/Error.h"

namespace nametables {

std::string RecordedVolume::ShownPath(std::string_view inside) const {
    for (const MountEntry& mount : mountedAt) {
        if (std::optional<std::string> path = PathOnMount(mount.mountPoint, mount.root, inside))
            return *path;
    }
    if (std::optional<std::string> path = PathOnMount(mountPoint, mountRoot, inside)) return *path;
    // When no mount shows the file, the bare path inside the volume is returned.
    return PathOnMount(mountPoint, "/", inside).value_or(std::string(inside));
}

RecordedVolumes::RecordedVolumes(Database& db, VolumeMap& mounts) : file_(db.File()) {
    Statement rows(db, "SELECT id, key, uuid, label, source, mount_point, mount_root, added "
                       "FROM volumes");
    while (rows.Step()) {
        RecordedVolume volume;
        volume.id = rows.Integer(0);
        volume.key = rows.Bytes(1);
        volume.uuid = rows.Bytes(2);
        volume.label = rows.Bytes(3);
        volume.source = rows.Bytes(4);
        volume.mountPoint = rows.Bytes(5);
        volume.mountRoot = rows.Bytes(6);
        volume.added = rows.Integer(7);
        for (const MountedVolume* mounted : mounts.MountsOf(volume.key))
            volume.mountedAt.push_back(mounted->mount);
        volumes_.emplace(volume.id, std::move(volume));
    }
}

const RecordedVolume& RecordedVolumes::Of(std::int64_t id) const {
    const auto found = volumes_.find(id);
    // A file row naming a volume id that the volumes table lacks is reported as damage to the
    // catalogue file.
    if (found == volumes_.end()) throw Error(file_, "damaged: a file of an unknown volume");
    return found->second;
}

}  // namespace nametables

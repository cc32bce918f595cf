#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/Sqlite.h"
#include "catalogue/VolumeMap.h"

namespace nametables {

// A volume as the catalogue holds it, and where it is now.
struct RecordedVolume {
    std::int64_t id = 0;
    std::string key;
    std::string uuid;
    std::string label;
    std::string source;
    std::string mountPoint;  // where it was mounted when last added
    std::string mountRoot;   // and the root that mount showed
    std::int64_t added = 0;  // when it was last added, seconds since the epoch
    std::vector<MountEntry> mountedAt;  // its mounts now; none: not mounted

    bool Mounted() const noexcept { return !mountedAt.empty(); }
    // Its label, else its UUID, else its mount source.
    std::string Name() const { return VolumeName(label, uuid, source); }
    // Where the file at `inside` (its path inside the volume) is found now: on a mount that
    // shows it, or where the volume was last seen.
    std::string ShownPath(std::string_view inside) const;
};

// The catalogue's volumes, each looked up among the mounts of the moment.
class RecordedVolumes {
public:
    RecordedVolumes(Database& db, VolumeMap& mounts);

    // The volume whose id is `id`; raises Error naming the catalogue when there is none.
    const RecordedVolume& Of(std::int64_t id) const;
    const std::map<std::int64_t, RecordedVolume>& All() const noexcept { return volumes_; }

private:
    std::string file_;
    std::map<std::int64_t, RecordedVolume> volumes_;
};

}  // namespace nametables

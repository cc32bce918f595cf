/*
 * Forgets everything recorded at or below an absolute path. It first maps the path into a volume
 * by trying each volume's current mounts, or its last recorded mount when it is unmounted. The
 * longest matching mount point wins. One write transaction then selects the file rows there,
 * gathers their chunk entries and archive members, deletes the rows, rewrites the chunks, and
 * drops the volume if it is left with no files.
 */
#include "catalogue/Forget.h"

#include <optional>

#include "catalogue/ArchiveMembers.h"
#include "catalogue/NameChunks.h"
#include "catalogue/VolumeMap.h"
#include "platform/core/Paths.h"

namespace nametables {

namespace {

// The best match so far; mountPointLength decides between volumes.
struct Candidate {
    std::int64_t volume = 0;
    std::size_t mountPointLength = 0;
    std::string inside;
};

// Where `path` lies inside a volume mounted at `mountPoint` showing `root`.
std::optional<std::string> InsideOf(const std::string& path, const std::string& mountPoint,
                                    const std::string& root) {
    if (!path.starts_with(mountPoint)) return std::nullopt;
    // The prefix must end at a path component: "/mnt/a" does not hold "/mnt/ab". A mount at "/"
    // holds every path.
    if (path.size() != mountPoint.size() && mountPoint != "/" && path[mountPoint.size()] != '/')
        return std::nullopt;
    const std::string below = mountPoint == "/" ? path : path.substr(mountPoint.size());
    // The path below the mount is joined to the mount's root. With mount "/mnt/usb", root
    // "/photos" and path "/mnt/usb/2020", below is "/2020" and inside is "/photos/2020". The path
    // "/mnt/usb" with root "/" gives "", which becomes "/".
    std::string inside = root == "/" ? below : root + below;
    return inside.empty() ? std::string("/") : inside;
}

}  // namespace

std::size_t ForgetPath(Database& db, const RecordedVolumes& volumes, const std::string& path) {
    std::optional<Candidate> best;
    const auto consider = [&](std::int64_t id, const std::string& point, const std::string& root) {
        const std::optional<std::string> inside = InsideOf(path, point, root);
        // Only a strictly longer mount point replaces the best, so on equal lengths the first seen
        // stays.
        if (inside && (!best || point.size() > best->mountPointLength))
            best = Candidate{id, point.size(), *inside};
    };
    for (const auto& [id, volume] : volumes.All()) {
        if (volume.Mounted()) {
            for (const MountEntry& mount : volume.mountedAt) consider(id, mount.mountPoint, mount.root);
        } else {
            consider(id, volume.mountPoint, volume.mountRoot);
        }
    }
    // No volume holds the path: nothing is opened or written.
    if (!best) return 0;

    WriteTransaction transaction(db);
    const std::string& inside = best->inside;
    const bool root = inside == "/";
    // At the path itself, or anywhere below it.
    const char* where = "WHERE volume = ?1 AND ((dir = ?2 OR (dir > ?3 AND dir < ?4)) OR "
                        "(dir = ?5 AND name = ?6))";
    Statement chosen(db, std::string("SELECT id, chunk, archive FROM files ") + where);
    Statement drop(db, std::string("DELETE FROM files ") + where);
    // Both statements get the same bindings, so the SELECT sees exactly the rows the DELETE
    // removes. '0' is the byte after '/', so dir > inside+"/" and dir < inside+"0" covers every
    // directory below inside.
    for (Statement* statement : {&chosen, &drop}) {
        statement->Bind(1, best->volume)
            .BindBytes(2, inside)
            .BindBytes(3, root ? "/" : inside + "/")
            .BindBytes(4, root ? "0" : inside + "0")
            .BindBytes(5, DirectoryPart(inside))
            .BindBytes(6, root ? std::string() : FileNamePart(inside));
    }
    ChunkRemovals removals;
    while (chosen.Step()) {
        // A null chunk means the file has no tables and so has no entry to remove.
        if (!chosen.IsNull(1)) removals[chosen.Integer(1)].insert(chosen.Integer(0));
        // For an archive read with members, DropMembers is given the same removals, so its
        // members' chunks are rewritten together with the files' chunks.
        if (HoldsMembers(static_cast<ArchiveReading>(chosen.Integer(2))))
            DropMembers(db, chosen.Integer(0), removals);
    }
    // The SELECT is reset before the DELETE runs on the same rows.
    chosen.Reset();
    drop.Run();
    // Read right after the DELETE, so only the rows dropped from files are counted.
    const auto dropped = static_cast<std::size_t>(db.Changes());
    // The touched chunks are rewritten with their entries removed and nothing added.
    ChunkPlacer(db).Write(removals, {});
    // The volume row goes only when no file row refers to it any more.
    Statement emptyVolume(db, "DELETE FROM volumes WHERE id = ? AND NOT EXISTS "
                              "(SELECT 1 FROM files WHERE volume = volumes.id)");
    emptyVolume.Bind(1, best->volume).Run();
    transaction.Commit();
    return dropped;
}

}  // namespace nametables

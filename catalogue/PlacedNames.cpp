/*
 * Turns each match into a FoundName showing the path its volume has now and pointing at that
 * volume, then sorts the lot by path, member, table and slot. An unknown volume makes volumes.Of
 * raise Error, and nothing is returned.
 */
#include "catalogue/PlacedNames.h"

#include <algorithm>

namespace nametables {

std::vector<FoundName> PlaceMatches(const RecordedVolumes& volumes,
                                    const std::vector<NameMatch>& matches) {
    std::vector<FoundName> found;
    found.reserve(matches.size());
    for (const NameMatch& match : matches) {
        const RecordedVolume& volume = volumes.Of(match.volume);
        found.push_back(FoundName{volume.ShownPath(match.inside), match.member, match.system,
                                  match.slot, match.name, &volume});
    }
    // Paths and members compare by bytes through std::string's operator<.
    std::sort(found.begin(), found.end(), [](const FoundName& a, const FoundName& b) {
        if (a.path != b.path) return a.path < b.path;
        if (a.member != b.member) return a.member < b.member;
        if (a.system != b.system) return a.system < b.system;
        return a.slot < b.slot;
    });
    return found;
}

}  // namespace nametables

#pragma once

#include <vector>

#include "catalogue/CatalogueRecords.h"
#include "catalogue/FindNames.h"
#include "catalogue/RecordedVolumes.h"

namespace nametables {

// The names `matches` found, each placed where its file is now (on a mount of its volume, or
// where the volume was last seen), in the answer's order: by path (bytes), then member
// (bytes), then table, then slot. The names point into `volumes`, which must outlive them. Raises
// Error naming the catalogue when a match belongs to no volume it holds.
std::vector<FoundName> PlaceMatches(const RecordedVolumes& volumes,
                                    const std::vector<NameMatch>& matches);

}  // namespace nametables

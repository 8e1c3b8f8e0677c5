#pragma once

// The world listing: the worlds of every scanned game root as one list, with each pack a world
// applies named after the installed pack of that UUID, or after a pack carried inside a world
// folder, or left unnamed (null).

#include <optional>
#include <string>
#include <vector>

#include "library/library_cache.hpp"
#include "library/library_scan.hpp"

namespace tessaline {

// UUID to name and type; the last item with a UUID wins, items without a UUID are skipped.
PackLookup build_pack_lookup(const std::vector<AddonInfo>& items);

// The worlds of all roots (de-duplicated) in the library order. `known_addons` (none: null) stands
// for the installed items of the first root. With a cache in `services`, a pack lookup stored there
// under the roots' key is used before anything else, as it is, without a copy, and a lookup built
// here (and an add-on list scanned here) is stored there for the next listing.
std::vector<AddonInfo> scan_worlds(const std::vector<std::string>& roots, const std::vector<AddonInfo>* known_addons,
                                   const LibraryScanServices& services = {});
std::vector<AddonInfo> scan_worlds(const std::vector<std::string>& roots,
                                   const std::optional<std::vector<AddonInfo>>& known_addons,
                                   const LibraryScanServices& services = {});

}  // namespace tessaline

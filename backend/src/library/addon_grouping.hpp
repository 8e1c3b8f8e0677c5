#pragma once

// Add-ons as the Add-ons page shows them: a behaviour pack and a resource pack linked by a declared
// dependency become one pair; every other item stays on its own.

#include <array>
#include <string_view>
#include <vector>

#include "records/library_records.hpp"

namespace tessaline {

// Dependencies on the game's own packs: never a reason to pair.
inline constexpr std::array<std::string_view, 3> kBuiltInPackUuids = {
    "b26a4d4c-afdf-4690-88f8-931f68f6b422",
    "6f4b6893-1bb6-42fd-b458-7fa3d0c89616",
    "77ec12b4-1b2b-4c98-8d34-d1cd63f849d5",
};

bool is_built_in_pack_uuid(std::string_view uuid);

// Pairs first from the behaviour packs' dependencies, then from the resource packs', each pack in
// at most one pair; a pair is named after its behaviour pack (its resource pack when that name is
// empty). Whether a pack is paired goes by the item itself, so a pack that merely shares a UUID
// (or an empty one) with a paired pack is still listed. Unpaired items come in the library order,
// pairs newest first. Reads nothing and cannot fail.
GroupedAddons group_addons(std::vector<AddonInfo> items);

}  // namespace tessaline

#pragma once

// Applying an add-on profile to a world: the world's two pack lists become exactly the
// profile's resource and behaviour packs.

#include <filesystem>

#include "records/library_records.hpp"
#include "records/profile_records.hpp"
#include "worlds/world.hpp"

namespace tessaline {

// Writes the profile's packs of type exactly "resource" and "behavior", in profile order, as
// {pack_id, version} entries into the world's pack lists through the worlds' one pack-list
// writer (both files or neither). The profile is used as given. Callers check that the path lies
// inside the game's folders. {true, "Applied \"<name>\" to world"}, {false, "World folder not
// found"} or {false, "Failed to apply profile: <system error>"}.
CommandResult apply_profile_to_world(const AddonProfile& profile, const std::filesystem::path& world,
                                     WorldFiles& files = real_world_files());

}  // namespace tessaline

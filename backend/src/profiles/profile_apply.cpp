/*
 * Turns the outcome of the shared pack-list writer into the command's reply, testing for a missing
 * world before the general error so that it gets its own message.
 */
#include "profiles/profile_apply.hpp"

namespace tessaline {

CommandResult apply_profile_to_world(const AddonProfile& profile, const std::filesystem::path& world,
                                     WorldFiles& files) {
  auto written = replace_world_pack_lists(world, profile.packs, PackListEntries::exact, files);
  if (written) return {true, "Applied \"" + profile.name + "\" to world"};
  if (written.error().world_missing) return {false, "World folder not found"};
  return {false, "Failed to apply profile: " + written.error().error};
}

}  // namespace tessaline

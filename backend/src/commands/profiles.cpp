// The add-on profile commands: list, create, update, delete, duplicate and apply to a world.
// A change is saved first, then queued for cloud sync (upserts while profile sync is on, deletes
// always, so that a pull cannot bring a deleted profile back), then announced with
// "profiles:changed"; an unknown id changes nothing and announces nothing.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "profiles/profile_apply.hpp"
#include "profiles/profile_store.hpp"
#include "records/library_records.hpp"
#include "records/profile_records.hpp"
#include "sync/cloud_sync_port.hpp"

namespace tessaline {
namespace {

// After a saved creation or change: queue it while profile sync is on, then tell the interface.
void changed(Services& services, const std::string& profile_id) {
  if (auto queue = services.managed.try_state<sync::CloudSyncPort>()) {
    if (queue->profiles_enabled()) queue->enqueue_sync_operation(SyncQueueOperationType::upsert, profile_id);
  }
  if (services.events) services.events->emit("profiles:changed");
}

// After a saved deletion: always queued, sync settings aside, so that a pull cannot bring the
// profile back; stamped after the profile's last change.
void queue_deletion(Services& services, const AddonProfile& profile) {
  if (auto queue = services.managed.try_state<sync::CloudSyncPort>())
    queue->enqueue_profile_delete(profile.id, profile.updated_at);
  if (services.events) services.events->emit("profiles:changed");
}

Json profile_or_null(const std::optional<AddonProfile>& profile) {
  return profile ? json::encode(*profile) : Json(nullptr);
}

}  // namespace

void register_profile_commands(CommandTable& table) {
  table.bind("profiles_list", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    return json::encode(ctx.services.managed.state<ProfileStore>()->list_profiles());
  });

  table.bind("profiles_create", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto name = args.get<std::string>("name");
    if (!name) return fail(name.error());
    auto description = args.get<std::string>("description");
    if (!description) return fail(description.error());
    auto packs = args.get<std::vector<ProfilePackRef>>("packs");
    if (!packs) return fail(packs.error());
    auto icon_seed = args.opt<std::uint32_t>("iconSeed");
    if (!icon_seed) return fail(icon_seed.error());
    auto created = ctx.services.managed.state<ProfileStore>()->create_addon_profile(*name, *description,
                                                                                   std::move(*packs), *icon_seed);
    if (!created) return fail("Failed to create profile: " + created.error());
    changed(ctx.services, created->id);
    return json::encode(*created);
  });

  table.bind("profiles_update", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto id = args.get<std::string>("id");
    if (!id) return fail(id.error());
    const Json* updates = args.find("updates");
    if (updates == nullptr) return fail(args.missing("updates"));
    auto updated = ctx.services.managed.state<ProfileStore>()->update_addon_profile(*id, read_profile_updates(*updates));
    if (!updated) return fail("Failed to update profile: " + updated.error());
    if (*updated) changed(ctx.services, (*updated)->id);
    return profile_or_null(*updated);
  });

  table.bind("profiles_delete", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto id = args.get<std::string>("id");
    if (!id) return fail(id.error());
    auto deleted = ctx.services.managed.state<ProfileStore>()->delete_addon_profile(*id);
    if (!deleted) return fail("Failed to delete profile: " + deleted.error());
    if (*deleted) queue_deletion(ctx.services, **deleted);
    return Json(deleted->has_value());
  });

  table.bind("profiles_duplicate", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto id = args.get<std::string>("id");
    if (!id) return fail(id.error());
    auto copy = ctx.services.managed.state<ProfileStore>()->duplicate_addon_profile(*id);
    if (!copy) return fail("Failed to duplicate profile: " + copy.error());
    if (*copy) changed(ctx.services, (*copy)->id);
    return profile_or_null(*copy);
  });

  table.bind("profiles_apply", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto profile = args.get<AddonProfile>("profile");
    if (!profile) return fail(profile.error());
    auto world_path = args.get<std::string>("worldPath");
    if (!world_path) return fail(world_path.error());
    // Only worlds inside the scanned game folders; anything else is answered as missing.
    auto world = within_game_content_folders(ctx.services, *world_path);
    if (!world) return json::encode(CommandResult{false, "World folder not found"});
    auto result =
        run_blocking<CommandResult>(ctx.services, [&] { return apply_profile_to_world(*profile, *world); });
    if (!result) return fail(result.error());
    return json::encode(*result);
  });
}

}  // namespace tessaline

// The world commands: create, rename, level.dat read and write, a world's pack lists, and the
// game's global resource packs. Paths that name a world must lie inside the content folders of
// the scanned game folders; any other path is answered as if nothing were there.

#include <cerrno>
#include <filesystem>

#include "app/app.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "game/minecraft_paths.hpp"
#include "platform/os_error.hpp"
#include "records/library_records.hpp"
#include "records/profile_records.hpp"
#include "settings/settings.hpp"
#include "worlds/world.hpp"

namespace tessaline {
namespace fs = std::filesystem;

namespace {

Json reply(const CommandResult& result) { return json::encode(result); }

}  // namespace

void register_worlds_commands(CommandTable& table) {
  table.bind("worlds_create", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    if (!ctx.services.settings) return fail("settings are not available");
    auto options = args.get<Json>("options");
    if (!options) return fail(options.error());
    const fs::path game_folder = settings_install_target(*ctx.services.settings);
    auto read = json::decode<CreateWorldOptions>(*options);
    if (!read) return fail(read.error());
    return reply(create_world(game_folder, *read));
  });

  table.bind("worlds_rename", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto world_path = args.get<std::string>("worldPath");
    if (!world_path) return fail(world_path.error());
    auto new_name = args.get<std::string>("newName");
    if (!new_name) return fail(new_name.error());
    auto world = within_game_content_folders(ctx.services, *world_path);
    if (!world) return reply({false, "World folder not found"});
    return reply(rename_world(*world, *new_name));
  });

  table.bind("worlds_read_level_dat", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto world_path = args.get<std::string>("worldPath");
    if (!world_path) return fail(world_path.error());
    auto world = within_game_content_folders(ctx.services, *world_path);
    if (!world) return Json();
    auto level = load_level_dat(*world);
    if (!level && level.error() == LevelDatReadFailure::too_large) return fail(std::string(kLevelDatTooLarge));
    if (!level) return Json();
    return level_dat_document(std::move(*level));
  });

  table.bind("worlds_write_level_dat", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto world_path = args.get<std::string>("worldPath");
    if (!world_path) return fail(world_path.error());
    auto new_data = args.get<Json>("newData");
    if (!new_data) return fail(new_data.error());
    auto version = args.get<std::int32_t>("version");
    if (!version) return fail(version.error());
    auto world = within_game_content_folders(ctx.services, *world_path);
    // The same reply a folder that is not there gives.
    if (!world) return reply({false, "Failed to save settings: " + platform::os_error_text(ENOENT)});
    return reply(save_level_dat(*world, *new_data, *version));
  });

  table.bind("worlds_update_packs", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto world_path = args.get<std::string>("worldPath");
    if (!world_path) return fail(world_path.error());
    auto packs = args.get<std::vector<ProfilePackRef>>("packs");
    if (!packs) return fail(packs.error());
    auto world = within_game_content_folders(ctx.services, *world_path);
    if (!world) return reply({false, "World folder not found"});
    auto result = run_blocking<CommandResult>(ctx.services, [&] { return write_world_pack_lists(*world, *packs); });
    if (!result) return fail(result.error());
    return reply(*result);
  });

  table.bind("addons_global_resource_packs", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    if (!ctx.services.settings) return fail("settings are not available");
    std::vector<fs::path> folders;
    for (const auto& root : dedupe_paths(settings_scan_roots(*ctx.services.settings))) folders.emplace_back(root);
    return Json(read_global_resource_packs(folders));
  });
}

}  // namespace tessaline

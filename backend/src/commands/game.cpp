#include "app/app.hpp"
#include "commands/commands.hpp"
#include "game/minecraft_paths.hpp"
#include "game/minecraft_status.hpp"
#include "records/library_records.hpp"
#include "settings/settings.hpp"

namespace tessaline {

void register_game_commands(CommandTable& table) {
  table.bind("minecraft_get_path", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    return Json(effective_minecraft_path(*ctx.services.settings));
  });

  // The detected folder, whatever the user chose.
  table.bind("minecraft_get_default_path", [](CommandContext&, const CommandArgs&) -> Result<Json> {
    return Json(default_minecraft_root());
  });

  table.bind("minecraft_get_scanned_paths", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    return Json(settings_scan_roots(*ctx.services.settings));
  });

  table.bind("minecraft_status", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    return Json(ctx.services.game_status->check());
  });

  table.bind("minecraft_launch", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto launched = ctx.services.game_status->launch();
    return json::encode(CommandResult{launched.has_value(), launched ? std::string() : launched.error()});
  });
}

}  // namespace tessaline

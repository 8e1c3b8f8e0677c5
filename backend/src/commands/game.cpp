#include "app.hpp"
#include "commands/commands.hpp"
#include "minecraft_status.hpp"
#include "records/library_records.hpp"

namespace tessaline {

void register_game_commands(CommandTable& table) {
  table.bind("minecraft_status", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    return Json(ctx.services.game_status->check());
  });

  table.bind("minecraft_launch", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto launched = ctx.services.game_status->launch();
    return json::encode(CommandResult{launched.has_value(), launched ? std::string() : launched.error()});
  });
}

}  // namespace tessaline

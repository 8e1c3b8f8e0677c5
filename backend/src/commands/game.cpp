#include "app.hpp"
#include "commands/commands.hpp"
#include "minecraft_status.hpp"

namespace tessaline {

void register_game_commands(CommandTable& table) {
  table.bind("minecraft_status", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    return Json(ctx.services.game_status->check());
  });

  table.bind("minecraft_launch", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto launched = ctx.services.game_status->launch();
    return Json{{"success", launched.has_value()}, {"message", launched ? std::string() : launched.error()}};
  });
}

}  // namespace tessaline

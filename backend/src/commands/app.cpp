#include "app.hpp"
#include "commands/commands.hpp"
#include "deep_link.hpp"

namespace tessaline {

void register_app_commands(CommandTable& table) {
  // Accepts a log line from the page and discards it.
  table.bind("dev_log", [](CommandContext&, const CommandArgs& args) -> Result<Json> {
    auto level = args.get<std::string>("level");
    if (!level) return fail(level.error());
    auto message = args.get<std::string>("message");
    if (!message) return fail(message.error());
    return Json();
  });

  table.bind("frontend_ready", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    ctx.services.deep_links->mark_ready();
    return Json();
  });
}

}  // namespace tessaline

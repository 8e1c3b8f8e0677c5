#include "app/app.hpp"
#include "backup/service.hpp"
#include "commands/commands.hpp"

namespace tessaline {

void register_backup_commands(CommandTable& table) {
  table.bind("byos_status", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto service = ctx.services.managed.state<backup::ByosService>();
    return json::encode(service->build_byos_status());
  });
}

}  // namespace tessaline

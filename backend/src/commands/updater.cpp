// The updater commands: status, check, download and install.

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/command_table.hpp"
#include "commands/commands.hpp"
#include "updater/updater_state.hpp"

namespace tessaline {
namespace {

Result<std::shared_ptr<updater::AppUpdaterState>> updater_state(CommandContext& context) {
  auto state = std::dynamic_pointer_cast<updater::AppUpdaterState>(
      context.services.managed.try_state<updater::UpdaterPort>());
  if (!state) return fail(fmt::format("{} needs the updater, which is not set up", context.command));
  return state;
}

}  // namespace

void register_updater_commands(CommandTable& table) {
  table.bind("updater_status", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    auto state = updater_state(context);
    if (!state) return fail(std::move(state.error()));
    return json::encode((*state)->service()->current_updater_status());
  });
  table.bind("updater_check", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    auto state = updater_state(context);
    if (!state) return fail(std::move(state.error()));
    return json::encode((*state)->check_now(true));
  });
  table.bind("updater_download", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    auto state = updater_state(context);
    if (!state) return fail(std::move(state.error()));
    return json::encode((*state)->request_download());
  });
  table.bind("updater_install", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    auto state = updater_state(context);
    if (!state) return fail(std::move(state.error()));
    return (*state)->install_now();
  });
}

}  // namespace tessaline

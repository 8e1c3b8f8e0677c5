// The account commands that need no account back end.

#include "account/avatar_presets.hpp"
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "commands/commands.hpp"
#include "shell/local_file.hpp"

namespace tessaline {

void register_account_commands(CommandTable& table) {
  table.bind("avatars_get_built_in", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    return json::encode(collect_built_in_avatars(inbuilt_avatar_dir(context.services)));
  });
}

}  // namespace tessaline

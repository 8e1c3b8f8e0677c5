// The pack preview commands of the Peek Inside window. They only read inside the game folders'
// content folders, so a page cannot use them to read arbitrary files.

#include <optional>

#include "app/app.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "packs/manifest.hpp"
#include "shell/local_file.hpp"

namespace tessaline {

void register_preview_commands(CommandTable& table) {
  // A pack without readable details, one outside the game folders and a failed read all give
  // null: the details panel then just shows nothing more.
  table.bind("addons_pack_details", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto pack_path = args.get<std::string>("packPath");
    if (!pack_path) return fail(pack_path.error());
    auto folder = within_game_content_folders(ctx.services, *pack_path);
    if (!folder) return Json(nullptr);
    auto details = run_blocking<std::optional<PackDetailsExtra>>(
        ctx.services, [folder = std::move(*folder)] { return read_pack_details(folder); });
    if (!details) return Json(nullptr);
    return serialize_pack_details_reply(*details);
  });
}

}  // namespace tessaline

// Storing a generated icon for a pack that has none.

#include "app/app.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "packs/pack_icon.hpp"
#include "support/encoding.hpp"
#include "support/text.hpp"

namespace tessaline {

void register_pack_icon_commands(CommandTable& table) {
  table.bind("addons_write_pack_icon", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto& services = ctx.services;
    if (!services.library_cache) return fail("the library cache is not available");
    auto pack_path = args.get<std::string>("packPath");
    if (!pack_path) return fail(pack_path.error());
    auto base64 = args.get<std::string>("base64Png");
    if (!base64) return fail(base64.error());

    auto png = encoding::base64_decode(text::trim(*base64));
    if (!png) return fail("Failed to decode base64: " + png.error());
    if (auto valid = validate_generated_icon(*png); !valid) return fail(valid.error());
    // Only packs in the game's folders take an icon; any other folder is treated as missing.
    auto pack = within_game_content_folders(services, *pack_path);
    if (!pack) return fail("Pack directory does not exist");
    if (auto written = write_pack_icon(*pack, *png); !written) return fail(written.error());

    services.library_cache->clear_addons();
    if (services.events) services.events->emit("addons-updated");
    return Json(nullptr);
  });
}

}  // namespace tessaline

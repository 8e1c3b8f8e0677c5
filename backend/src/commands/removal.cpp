// Removing library items: packs and worlds go to the trash, one or a selection at a time. Only
// paths inside the content folders of the game folders are taken; others count as missing.

#include "app/app.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "library/library_removal.hpp"
#include "platform/recycle_bin.hpp"
#include "shell/local_file.hpp"

namespace tessaline {
namespace fs = std::filesystem;

namespace {

// Asked afresh on each call: the settings may have changed.
std::vector<fs::path> content_folders(Services& services) {
  if (!services.local_file_roots) return {};
  return game_pack_roots(services.local_file_roots->game_data_folders());
}

Status removal_services(Services& services) {
  if (!services.library_cache) return fail("the library cache is not available");
  if (!services.recycle_bin) return fail("the trash is not available");
  return ok();
}

}  // namespace

void register_removal_commands(CommandTable& table) {
  table.bind("addons_remove", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto path = args.get<std::string>("addonPath");
    if (!path) return fail(path.error());
    if (auto usable = removal_services(ctx.services); !usable) return fail(usable.error());
    auto& services = ctx.services;
    auto result = run_blocking<CommandResult>(
        services, [&] { return remove_library_item(*services.recycle_bin, content_folders(services), *path); });
    if (!result) return fail(result.error());
    if (result->success) library_changed(services);
    return json::encode(*result);
  });

  table.bind("addons_bulk_remove", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto paths = args.get<std::vector<std::string>>("addonPaths");
    if (!paths) return fail(paths.error());
    if (auto usable = removal_services(ctx.services); !usable) return fail(usable.error());
    auto& services = ctx.services;
    auto result = run_blocking<RemovedItems>(
        services, [&] { return remove_library_items(*services.recycle_bin, content_folders(services), *paths); });
    if (!result) return fail(result.error());
    if (result->removed > 0) library_changed(services);
    Json reply = Json::object();
    reply["success"] = true;
    reply["removed"] = result->removed;
    reply["failed"] = static_cast<std::uint32_t>(result->failed_paths.size());
    reply["failedPaths"] = result->failed_paths;
    return reply;
  });
}

}  // namespace tessaline

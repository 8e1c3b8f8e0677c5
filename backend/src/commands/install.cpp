// The install commands: which dropped paths can be installed at all, and the install of a batch
// with the user's install settings. Every finished batch leaves the whole library stale, also
// one that installed nothing, since a failed batch may still have written or recycled something.

#include "app/app.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "installer/install_batch.hpp"
#include "installer/naming.hpp"
#include "records/install_records.hpp"
#include "settings/settings.hpp"

namespace tessaline {

void register_install_commands(CommandTable& table) {
  table.bind("addons_filter_installable_paths", [](CommandContext&, const CommandArgs& args) -> Result<Json> {
    auto paths = args.get<std::vector<std::string>>("paths");
    if (!paths) return fail(paths.error());
    Json kept = Json::array();
    for (const std::string& path : *paths)
      if (installer::is_installable_path(path)) kept.push_back(path);
    return kept;
  });

  table.bind("addons_install", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto file_paths = args.get<std::vector<std::string>>("filePaths");
    if (!file_paths) return fail(file_paths.error());
    auto options = args.opt<AddonsInstallOptions>("options");
    if (!options) return fail(options.error());
    Services& services = ctx.services;
    if (!services.settings) return fail("settings are not available");
    if (!services.install_queue) return fail("the installer is not available");

    // Read once, before the batch: a settings change during an install applies to the next one.
    const SettingsState& settings = *services.settings;
    const installer::InstallDestinations destinations{effective_minecraft_path(settings),
                                                      settings_install_target(settings)};
    const bool delete_source = settings.get_setting_value("deleteSourceAfterInstall") == Json(true);
    const Json behavior = settings.get_setting_value("downgradeBehavior");
    const bool allow_downgrades =
        (*options && (*options)->allow_downgrades) || (behavior.is_string() && behavior.get<std::string>() == "allow");
    std::optional<installer::DowngradeDecision> decision;
    if (allow_downgrades) decision = [](const std::vector<AddonVersionConflict>&) { return false; };

    const installer::InstallEnvironment environment{.trash = services.recycle_bin.get()};
    auto queue = services.install_queue;
    auto result = run_blocking<AddonsInstallResult>(services, [&] {
      return queue->run([&] { return installer::install_batch(*file_paths, destinations, delete_source, decision, environment); });
    });
    if (!result) return fail(result.error());
    library_changed(services);
    return json::encode(*result);
  });
}

}  // namespace tessaline

// The library listing commands: scans of the game folders into library items, the lists earlier
// listings left in the library cache, dropping those lists, and holding the folder watcher.
// Unreadable folders and broken packs make shorter lists, never an error.

#include "app/app.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "library/addon_grouping.hpp"
#include "library/folder_size_cache.hpp"
#include "library/library_cache.hpp"
#include "library/library_scan.hpp"
#include "library/library_watch.hpp"
#include "library/world_listing.hpp"
#include "settings/settings.hpp"

namespace tessaline {
namespace {

Result<LibraryCache*> library_cache(Services& services) {
  if (!services.library_cache) return fail("the library cache is not available");
  return services.library_cache.get();
}

Result<SettingsState*> settings_of(Services& services) {
  if (!services.settings) return fail("the settings are not available");
  return services.settings.get();
}

// Listings fill and queue sizes in the shared folder-size cache and start its worker.
LibraryScanServices scan_services(Services& services, LibraryCache* cache) {
  return {services.size_cache.get(), true, cache};
}

// Sizes measured while the listing ran, once its lists are stored: into the cache and the reply.
std::vector<FolderSizeUpdate> settle_sizes(Services& services, LibraryCache& cache,
                                           const std::vector<AddonInfo>& items) {
  if (!services.size_cache) return {};
  auto updates = sizes_measured_since(items, *services.size_cache);
  cache.apply_sizes(updates);
  return updates;
}

std::optional<std::string> language_of(const SettingsState& settings) {
  std::string language = settings_language(settings);
  if (language.empty()) return std::nullopt;
  return language;
}

}  // namespace

void register_library_commands(CommandTable& table) {
  table.bind("addons_scan", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto kind = args.opt<std::string>("kind");
    if (!kind) return fail(kind.error());
    auto cache = library_cache(ctx.services);
    auto settings = settings_of(ctx.services);
    if (!cache) return fail(cache.error());
    if (!settings) return fail(settings.error());

    const std::string root = effective_minecraft_path(**settings);
    const auto language = language_of(**settings);
    auto items = run_blocking<std::vector<AddonInfo>>(ctx.services, [&] {
      return scan_addon_folders(root, *kind, language, scan_services(ctx.services, *cache));
    });
    if (!items) return fail(items.error());
    // A filtered list is not the library: only the full one is kept.
    if (!*kind) (*cache)->store_addons(root, *items);
    apply_folder_sizes(*items, settle_sizes(ctx.services, **cache, *items));
    return json::encode(*items);
  });

  table.bind("addons_scan_grouped", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto cache = library_cache(ctx.services);
    auto settings = settings_of(ctx.services);
    if (!cache) return fail(cache.error());
    if (!settings) return fail(settings.error());

    const std::string root = effective_minecraft_path(**settings);
    if (auto cached = (*cache)->shared_grouped(root)) return json::encode(*cached);

    const auto language = language_of(**settings);
    auto items = run_blocking<std::vector<AddonInfo>>(ctx.services, [&] {
      return scan_addon_folders(root, std::nullopt, language, scan_services(ctx.services, *cache));
    });
    if (!items) return fail(items.error());
    (*cache)->store_addons(root, *items);
    GroupedAddons grouped = group_addons(*items);
    (*cache)->store_grouped(root, grouped);
    apply_folder_sizes(grouped, settle_sizes(ctx.services, **cache, *items));
    return json::encode(grouped);
  });

  table.bind("worlds_scan", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto known = args.opt<std::vector<AddonInfo>>("preScannedAddons");
    if (!known) return fail(known.error());
    auto cache = library_cache(ctx.services);
    auto settings = settings_of(ctx.services);
    if (!cache) return fail(cache.error());
    if (!settings) return fail(settings.error());

    const auto roots = settings_scan_roots(**settings);
    const std::string roots_key = library_roots_key(roots);
    const std::string root = effective_minecraft_path(**settings);
    // An empty array counts as given: the caller knows there are no add-ons.
    const auto cached = *known ? nullptr : (*cache)->shared_addons(root);
    const std::vector<AddonInfo>* addons = *known ? &**known : cached.get();

    auto worlds = run_blocking<std::vector<AddonInfo>>(
        ctx.services, [&] { return scan_worlds(roots, addons, scan_services(ctx.services, *cache)); });
    if (!worlds) return fail(worlds.error());
    const auto stored = (*cache)->store_worlds(roots_key, std::move(*worlds));
    const auto updates = settle_sizes(ctx.services, **cache, *stored);
    if (updates.empty()) return json::encode(*stored);
    std::vector<AddonInfo> sized = *stored;
    apply_folder_sizes(sized, updates);
    return json::encode(sized);
  });

  table.bind("addons_get_cached", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto cache = library_cache(ctx.services);
    auto settings = settings_of(ctx.services);
    if (!cache) return fail(cache.error());
    if (!settings) return fail(settings.error());
    auto grouped = (*cache)->grouped(effective_minecraft_path(**settings));
    return grouped ? json::encode(*grouped) : Json();
  });

  table.bind("addons_get_cached_inventory", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto cache = library_cache(ctx.services);
    auto settings = settings_of(ctx.services);
    if (!cache) return fail(cache.error());
    if (!settings) return fail(settings.error());
    auto items = (*cache)->addons(effective_minecraft_path(**settings));
    return items ? json::encode(*items) : Json();
  });

  table.bind("worlds_get_cached", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto cache = library_cache(ctx.services);
    auto settings = settings_of(ctx.services);
    if (!cache) return fail(cache.error());
    if (!settings) return fail(settings.error());
    auto worlds = (*cache)->worlds(library_roots_key(settings_scan_roots(**settings)));
    return worlds ? json::encode(*worlds) : Json();
  });

  table.bind("library_refresh_addons", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto cache = library_cache(ctx.services);
    if (!cache) return fail(cache.error());
    (*cache)->clear_addons();
    return Json(true);
  });

  table.bind("library_refresh_worlds", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto cache = library_cache(ctx.services);
    if (!cache) return fail(cache.error());
    (*cache)->clear_worlds();
    return Json(true);
  });

  table.bind("library_watchers_acquire", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto watcher = ctx.services.library_watcher;
    auto settings = settings_of(ctx.services);
    if (!watcher) return fail("the folder watcher is not available");
    if (!settings) return fail(settings.error());
    watcher->set_watch_config(effective_minecraft_path(**settings), settings_scan_roots(**settings));
    return Json(true);
  });

  table.bind("library_watchers_release", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto watcher = ctx.services.library_watcher;
    if (!watcher) return fail("the folder watcher is not available");
    watcher->release_watch_config();
    return Json(true);
  });
}

}  // namespace tessaline

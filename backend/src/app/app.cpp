#include "app/app.hpp"

#include <thread>

#include "commands/commands.hpp"
#include "installer/install_batch.hpp"
#include "library/folder_size_cache.hpp"
#include "library/library_cache.hpp"
#include "library/library_watch.hpp"
#include "library/library_watcher.hpp"
#include "packs/fsb_decoder.hpp"
#include "platform/file_dialogs.hpp"
#include "platform/folder_notifier.hpp"
#include "platform/known_folders.hpp"
#include "platform/processes.hpp"
#include "platform/recycle_bin.hpp"
#include "platform/shell_open.hpp"
#include "platform/window_port.hpp"
#include "settings/migration.hpp"
#include "settings/settings.hpp"
#include "shell/deep_link.hpp"
#include "shell/local_file.hpp"
#include "shell/window_events.hpp"
#include "skins/skin_places.hpp"
#include "support/sleeper.hpp"

namespace tessaline {

App::App() : command_pool_(128, 4), blocking_pool_(64, 2) {}

App::~App() { shutdown(); }

Result<std::unique_ptr<App>> App::create(AppOptions options) {
  std::unique_ptr<App> app(new App());
  Services& s = app->services_;
  if (options.endpoints) {
    s.endpoints = std::move(*options.endpoints);
  } else {
    auto endpoints = Endpoints::from_environment();
    if (!endpoints) return fail(std::move(endpoints.error()));
    s.endpoints = std::move(*endpoints);
  }
  s.events = std::make_shared<EventHub>();
  // The settings come first: older data folders are migrated before config.json is read.
  s.data_dir = options.data_dir ? *options.data_dir : platform::app_data_dir();
  migrate_legacy_data(s.data_dir, options.store_fs);
  s.settings = load_settings(s.data_dir, options.store_fs);
  s.settings_fan_out = std::make_shared<SettingsFanOut>(&app->blocking_pool_);
  s.env = options.env ? *options.env : read_app_env_config();
  s.blocking = &app->blocking_pool_;
  s.deep_links = std::make_shared<PendingDeepLinkState>();
  s.dialogs = std::make_shared<platform::CancellingFileDialogs>();
  s.shell = std::make_shared<platform::GioShellOpener>();
  s.recycle_bin = std::make_shared<platform::FreedesktopTrash>();
  s.processes = std::make_shared<platform::ProcProcessChecker>();
  s.folder_notifiers = std::make_shared<platform::InotifyNotifierFactory>();
  auto roots = std::make_shared<SettingsRootsProvider>(s.settings);
  roots->set_skin_folders(skins::skin_editor_folders);
  s.local_file_roots = roots;
  s.sound_banks = std::make_shared<FsbSoundBankDecoder>();
  s.avatar_dir = options.avatar_dir;

  auto settings = s.settings;
  s.hooks.theme_setting = [settings] { return settings->read([](const AppSettings& a) { return a.theme; }); };
  s.hooks.ui_scale = [settings] { return int(settings->read([](const AppSettings& a) { return a.ui_scale; })); };
  Services* services = &s;
  s.settings_fan_out->set_zoom_sink([services](double factor) -> Status {
    auto window = services->window;
    return window ? window->set_zoom(factor) : ok();
  });
  s.settings_fan_out->set_system_theme([services] { return resolve_theme_name(*services); });
  s.timers = std::make_shared<RealSleeper>();

  GameConfig game = options.game ? *options.game : read_game_config();
  s.game_status = MinecraftStatusState::create({
      .probes = std::make_shared<SystemGameProbes>(s.processes, game.image_name),
      .events = s.events,
      .launcher = game.launcher,
      .pool = &app->blocking_pool_,
      .sleeper = s.timers,
  });
  s.hooks.check_game_status = [status = s.game_status] { status->check(); };

  s.size_cache = FolderSizeCache::load(
      s.data_dir, {.events = s.events, .pool = &app->blocking_pool_, .sleeper = s.timers, .fs = options.store_fs});
  s.library_cache = std::make_shared<LibraryCache>();
  s.install_queue = std::make_shared<installer::InstallBatchQueue>();
  auto watcher = std::make_shared<LibraryWatcherState>(LibraryWatcherState::Options{
      .notifiers = s.folder_notifiers,
      .events = s.events,
      .cache = s.library_cache,
      .sizes = s.size_cache,
      .main_window = [services] { return services->window; },
  });
  s.library_watcher = watcher;
  s.hooks.update_watcher_for_window = [watcher] { watcher->update_watcher_for_window(); };
  s.hooks.stop_folder_watcher = [watcher] { watcher->stop_folder_watcher(); };
  s.hooks.restart_folder_watcher = [watcher] { watcher->restart_folder_watcher(); };
  // Measured sizes reach the cached lists before "sizes-updated" goes out.
  s.size_cache->set_sizes_listener(
      [cache = s.library_cache](const std::vector<FolderSizeUpdate>& updates) { cache->apply_sizes(updates); });
  // Other game folders: the cached lists no longer apply, and the watcher follows the new folders.
  s.settings_fan_out->add_game_folders_listener([services](const GameFolders& folders) {
    services->library_cache->clear_addons();
    services->library_cache->clear_worlds();
    if (auto watcher = services->library_watcher) watcher->set_watch_config(folders.current, folders.roots);
  });

  app->table_ = std::make_unique<CommandTable>(app->services_, app->command_pool_);
  register_app_commands(*app->table_);
  register_preview_commands(*app->table_);
  register_settings_commands(*app->table_);
  register_game_commands(*app->table_);
  register_worlds_commands(*app->table_);
  register_library_commands(*app->table_);
  register_removal_commands(*app->table_);
  register_install_commands(*app->table_);
  register_pack_icon_commands(*app->table_);
  register_skin_commands(*app->table_);
  register_account_commands(*app->table_);

  // Background tasks, once every service exists.
  s.game_status->start_poll();
  return app;
}

void App::shutdown() {
  if (stopped_.exchange(true)) return;
  if (services_.timers) services_.timers->stop();
  command_pool_.shutdown();
  blocking_pool_.shutdown();
}

}  // namespace tessaline

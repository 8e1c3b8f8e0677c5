#include "app/app.hpp"

#include <thread>

#include "app/account_listener.hpp"
#include "app/background_tasks.hpp"
#include "account/auth_backend_firebase.hpp"
#include "account/auth_backend_supabase.hpp"
#include "account/auth_callbacks.hpp"
#include "account/auth_service.hpp"
#include "account/auth_store.hpp"
#include "account/session_carry_over.hpp"
#include "app/backup_adapter.hpp"
#include "backup/connection/connect.hpp"
#include "backup/connection/connection_client.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/ports.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/connection/retry.hpp"
#include "backup/run/run.hpp"
#include "backup/run/run_state.hpp"
#include "backup/service.hpp"
#include "backup/settings_follower.hpp"
#include "backup/synced_settings.hpp"
#include "backup/state_store.hpp"
#include "platform/secret_store.hpp"
#include "host/embedded_files.hpp"
#include "support/http_client.hpp"
#include "commands/commands.hpp"
#include "feedback/feedback_service.hpp"
#include "feedback/install_report_service.hpp"
#include "installer/install_batch.hpp"
#include "library/folder_size_cache.hpp"
#include "library/library_cache.hpp"
#include "library/library_watch.hpp"
#include "library/library_watcher.hpp"
#include "marketplace/marketplace_service.hpp"
#include "packs/fsb_decoder.hpp"
#include "platform/file_dialogs.hpp"
#include "platform/folder_notifier.hpp"
#include "platform/known_folders.hpp"
#include "platform/processes.hpp"
#include "platform/recycle_bin.hpp"
#include "platform/shell_open.hpp"
#include "platform/window_port.hpp"
#include "profiles/profile_store.hpp"
#include "sync/rest_backend.hpp"
#include "sync/scheduler.hpp"
#include "sync/sync_service.hpp"
#include "sync/worker_backend.hpp"
#include "settings/migration.hpp"
#include "settings/settings.hpp"
#include "shell/deep_link.hpp"
#include "shell/local_file.hpp"
#include "shell/sound_bank_cache.hpp"
#include "shell/window_events.hpp"
#include "skins/skin_places.hpp"
#include "support/sleeper.hpp"
#include "updater/update_package.hpp"
#include "updater/updater_state.hpp"

namespace tessaline {

App::App() : command_pool_(128, 4), blocking_pool_(64, 2) {}

App::~App() { shutdown(); }

namespace {

std::shared_ptr<Sleeper> real_sleeper() { return std::make_shared<RealSleeper>(); }

}  // namespace

Result<std::unique_ptr<App>> App::create(AppOptions options) {
  std::unique_ptr<App> app(new App());
  Services& s = app->services_;
  ManagedState& managed = s.managed;
  if (options.endpoints) {
    s.endpoints = std::move(*options.endpoints);
  } else {
    auto endpoints = Endpoints::from_environment();
    if (!endpoints) return fail(std::move(endpoints.error()));
    s.endpoints = std::move(*endpoints);
  }
  s.context = std::make_shared<const AppContext>(
      options.context ? std::move(*options.context) : generate_context(host::embedded_file_records(), s.endpoints));
  s.clock = options.clock ? options.clock : system_clock();
  s.timers = options.sleeper ? options.sleeper : real_sleeper();
  s.events = std::make_shared<EventHub>();
  s.blocking = &app->blocking_pool_;

  // Window "main" comes from the first window record; the host opens it.
  if (!s.context->main_window()) return fail("the configuration has no window to open");

  // The data folder (the temporary folder's "tessaline" when it cannot be had), the migration
  // of older folders, then the settings.
  s.data_dir = options.data_dir ? *options.data_dir : platform::app_data_dir();
  migrate_legacy_data(s.data_dir, options.store_fs);
  s.settings = load_settings(s.data_dir, options.store_fs);
  managed.manage(s.settings);
  s.settings_fan_out = std::make_shared<SettingsFanOut>(&app->blocking_pool_);
  auto settings = s.settings;
  s.hooks.theme_setting = [settings] { return settings->read([](const AppSettings& a) { return a.theme; }); };
  // The zoom is applied when the host opens window "main" and after every page load.
  s.hooks.ui_scale = [settings] { return int(settings->read([](const AppSettings& a) { return a.ui_scale; })); };
  Services* services = &s;
  s.settings_fan_out->set_zoom_sink([services](double factor) -> Status {
    auto window = services->window;
    return window ? window->set_zoom(factor) : ok();
  });
  s.settings_fan_out->set_system_theme([services] { return resolve_theme_name(*services); });

  s.dialogs = std::make_shared<platform::CancellingFileDialogs>();
  s.shell = std::make_shared<platform::GioShellOpener>();
  s.recycle_bin = std::make_shared<platform::FreedesktopTrash>();
  s.processes = std::make_shared<platform::ProcProcessChecker>();
  s.folder_notifiers = std::make_shared<platform::InotifyNotifierFactory>();
  auto roots = std::make_shared<SettingsRootsProvider>(s.settings);
  roots->set_skin_folders(skins::skin_editor_folders);
  s.local_file_roots = roots;
  s.local_file_conversions = std::make_shared<LocalFileConversions>();
  s.sound_banks = std::make_shared<CachingSoundBankDecoder>(std::make_unique<FsbSoundBankDecoder>(),
                                                            s.local_file_conversions->budget());
  s.avatar_dir = options.avatar_dir;

  // Game status, folder watcher, library cache, held deep links.
  GameConfig game = options.game ? *options.game : read_game_config();
  s.game_status = MinecraftStatusState::create({
      .probes = std::make_shared<SystemGameProbes>(s.processes, game.image_name),
      .events = s.events,
      .launcher = game.launcher,
      .pool = &app->blocking_pool_,
      .clock = s.clock,
      .sleeper = s.timers,
  });
  s.hooks.check_game_status = [status = s.game_status] { status->check(); };
  managed.manage(s.game_status);

  s.library_cache = std::make_shared<LibraryCache>();
  s.install_queue = std::make_shared<installer::InstallBatchQueue>();
  s.size_cache = FolderSizeCache::load(
      s.data_dir,
      {.events = s.events, .pool = &app->blocking_pool_, .sleeper = s.timers, .fs = options.store_fs, .clock = s.clock});
  auto watcher = std::make_shared<LibraryWatcherState>(LibraryWatcherState::Options{
      .notifiers = s.folder_notifiers,
      .events = s.events,
      .cache = s.library_cache,
      .sizes = s.size_cache,
      .main_window = [services] { return services->window; },
  });
  s.library_watcher = watcher;
  managed.manage(watcher);
  managed.manage(s.library_cache);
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
  s.deep_links = std::make_shared<PendingDeepLinkState>(s.clock);
  managed.manage(s.deep_links);

  // The service configuration and the back ends it selects; the folder-size cache.
  s.env = options.env ? *options.env : read_app_env_config();
  s.backends = choose_backends(s.env);
  managed.manage(s.size_cache);

  // The account store of the mode, whose cached state gives the legacy account id, and the
  // account service over it.
  s.secrets = options.secrets ? options.secrets : platform::open_secret_store(s.data_dir);
  const auto account_store_file = s.data_dir / auth_store_file_name(s.env);
  auto account_store = load_auth_store(account_store_file, {.secrets = s.secrets, .fs = options.store_fs});
  std::optional<std::string> legacy_account_id;
  if (auto cached = account_store->cached_auth_state(); cached && cached->authenticated && cached->profile)
    legacy_account_id = cached->profile->id;
  std::shared_ptr<AuthBackend> account_backend;
  if (options.account_backend) {
    account_backend = options.account_backend(s.env, account_store);
  } else if (s.env.firebase_mode()) {
    account_backend = new_firebase_backend(s.env, account_store, s.endpoints);
  } else {
    // Without its address or key the account stays not configured and nothing is sent.
    account_backend = new_supabase_backend(s.env, account_store);
  }
  auto toolkit_backend = std::dynamic_pointer_cast<FirebaseAuthBackend>(account_backend);
  auto account = AuthService::create({
      .config = s.env,
      .backend = std::move(account_backend),
      .store = account_store,
      .events = s.events,
      .clock = s.clock,
      .spawn = [pool = &app->blocking_pool_](std::function<void()> task) { return pool->post(std::move(task)); },
  });
  managed.manage(account);
  // A session the hosted back end left behind moves over in the background.
  if (toolkit_backend)
    start_session_carry_over({
        .backend = std::move(toolkit_backend),
        .config = s.env,
        .data_dir = s.data_dir,
        .account = account,
        .store_options = {.secrets = s.secrets, .fs = options.store_fs},
        .clock = s.clock,
        .spawn = [pool = &app->blocking_pool_](std::function<void()> task) { return pool->post(std::move(task)); },
    });
  s.account_callbacks = std::make_shared<AuthCallbackRoute>(account, s.events);

  // Feedback and install-problem reports: each request on a fresh client with the default limits.
  const ReportContext reports{.settings = s.settings, .env = s.env, .tokens = account, .clock = s.clock,
                               .limits = http::hosted_request_limits()};
  managed.manage(std::make_shared<FeedbackService>(reports));
  managed.manage(std::make_shared<InstallReportService>(reports));

  // Add-on profiles and cloud sync.
  auto sync_state = sync::CloudSyncFileStore::load(s.data_dir, options.store_fs);
  auto profiles = ProfileStore::load_profiles(s.data_dir, {.fs = options.store_fs, .clock = s.clock});
  managed.manage(profiles);
  // The account's rows live on the own web API when it is configured, else in the hosted tables.
  std::shared_ptr<sync::CloudSyncBackend> sync_backend;
  if (s.env.firebase_mode()) {
    s.worker_api = sync::worker_api_client(s.env.api_url, account);
    sync_backend = std::make_shared<sync::WorkerSyncBackend>(s.worker_api);
  } else {
    sync_backend = sync::sync_rest_client(s.env, account);
  }
  auto cloud_sync = std::make_shared<sync::CloudSyncService>(sync::CloudSyncService::Ports{
      .events = s.events,
      .backend = std::move(sync_backend),
      .state = sync_state,
      .settings = std::make_shared<sync::SettingsSyncView>(s.settings),
      .profiles = std::make_shared<sync::ProfileStoreSyncPort>(profiles),
      .auth = std::make_shared<sync::AccountSyncPort>(account),
      .clock = std::make_shared<sync::SystemSyncClock>(s.clock),
      .packs = std::make_shared<sync::LibraryPackSource>(s.settings, s.library_cache, s.size_cache),
  });
  managed.manage(cloud_sync);
  // Runs started by a settings change go to the blocking pool; nobody waits for them.
  auto sync_scheduler = std::make_shared<sync::CloudSyncScheduler>(sync::CloudSyncScheduler::Parts{
      .service = cloud_sync,
      .sleeper = s.timers,
      .spawn = [pool = &app->blocking_pool_, sleeper = s.timers](std::function<void()> task) {
        (void)pool->post(sleeper->track_task(std::move(task)));
      },
      .random = {},
  });
  s.settings_fan_out->add_cloud_sync_listener(
      [weak = std::weak_ptr(sync_scheduler)](const std::string& key, const Json& value) {
        if (auto scheduler = weak.lock()) scheduler->on_setting_saved(key, value);
      });
  managed.manage<sync::CloudSyncPort>(sync_scheduler);

  // The backup service: the provider client has no overall limit, only the connect time-out
  // and the stall guard; the account-connection client sends no user agent of its own.
  http::ClientOptions connection_options;
  connection_options.user_agent = std::nullopt;
  connection_options.limits.total_timeout = std::chrono::seconds(55);
  auto provider_config = backup::ProviderConfig::standard(s.endpoints);
  if (options.provider_sleeper) provider_config.sleeper = options.provider_sleeper;
  auto byos = backup::ByosService::create({
      .state = backup::load_byos_state(s.data_dir / backup::kStateFileName, s.secrets, options.store_fs),
      .settings = std::make_shared<ByosSettingsPort>(s.settings),
      .events = s.events,
      .clock = s.clock,
      .game_running = [status = s.game_status] { return status->is_running(); },
      .session = backup::account_session_source(account),
      .providers = backup::ProviderClient::live(provider_config),
  });
  // The hosted account-connection service, wherever the configuration names one.
  if (s.env.firebase_mode() || !s.env.supabase_url.empty())
    byos = backup::attach_connection_service(byos, std::make_shared<backup::HostedConnectionClient>(account),
                                             legacy_account_id);
  managed.manage(byos);
  // Backup runs reach the active provider through the retrying handle and pause the folder
  // watcher while they read the game folders.
  backup::ProviderSource backup_provider = [weak = std::weak_ptr(byos)]() -> Result<std::shared_ptr<backup::CloudStorageProvider>> {
    auto service = weak.lock();
    if (!service) return fail(std::string(backup::kNoCloudStorageText));
    auto handle = backup::with_provider_retry(*service);
    if (!handle) return fail(handle.error());
    return std::shared_ptr<backup::CloudStorageProvider>(std::move(*handle));
  };
  // The account's synced backup settings: behind the own web API with the cloud sync, else in
  // the hosted table.
  auto synced_settings = s.worker_api
                             ? backup::SyncedSettingsStore::web_api(s.worker_api)
                             : backup::SyncedSettingsStore::hosted(s.env.supabase_url, s.env.supabase_publishable_key);
  auto backup = std::make_shared<BackupServiceAdapter>(BackupServiceAdapter::Parts{
      .service = byos,
      .state = byos->state_store(),
      .connection_backend = s.backends.connection_backend,
      .provider_client = http::Client(http::ClientOptions{}),
      .connection_client = http::Client(connection_options),
      .clock = s.clock,
      .run_ports = backup::application_run_ports(
          byos, backup_provider, s.hooks.stop_folder_watcher, s.hooks.restart_folder_watcher,
          [pool = &app->blocking_pool_](std::function<void()> task) { return pool->post(std::move(task)); }),
      .synced_settings = synced_settings,
  });
  backup->finish_setup(legacy_account_id);
  // A run or restore the last process was killed in is settled before any status is served.
  backup::finish_interrupted_job(*byos);
  managed.manage<backup::BackupServicePort>(backup);
  // Connecting a storage provider; deep links and second starts reach it as the storage callbacks.
  auto storage_connection = backup::StorageConnection::create({
      .service = byos,
      .synced_settings = synced_settings,
      .summary_provider = backup_provider,
      .options = options.storage_connect ? *options.storage_connect : backup::StorageConnectOptions{},
  });
  managed.manage(storage_connection);
  s.storage_callbacks = storage_connection;
  // The backup service follows changes of the backup settings.
  s.settings_fan_out->set_backup_follower(std::make_shared<backup::ByosSettingsFollower>(backup::ByosSettingsFollower::Parts{
      .service = byos,
      .store = synced_settings,
      .startup_check = backup,
      .retention = backup,
      .spawn = [pool = &app->blocking_pool_](std::function<void()> task) { return pool->post(std::move(task)); },
      .log = nullptr,
  }));

  // The updater: the version the configuration names, "2.2.1" without one. It looks for updates
  // in a release build, or for a run whose endpoints file names the release manifest.
  std::string version = s.context->config.version.empty() ? std::string(kAppVersion) : s.context->config.version;
  const bool updates = options.updater.enabled.value_or(TESSALINE_UPDATER_ENABLED != 0 ||
                                                        s.endpoints.overridden(endpoint::kReleaseManifest));
  auto updater_service = std::make_shared<updater::UpdaterService>(
      version, updater::open_updater_state_store(s.data_dir / updater::kStateFileName, options.store_fs),
      std::make_shared<updater::EventStatusSink>(s.events), updates);
  updater_service->set_app_ready_flags(settings->read([](const AppSettings& a) { return a.auto_download_updates; }));
  const auto& release = s.context->config.plugins.updater;
  auto updater = std::make_shared<updater::AppUpdaterState>(
      updater_service,
      updater::UpdaterEnvironment{
          .data_dir = s.data_dir,
          .settings = {.endpoints = release.endpoints,
                       .public_key = release.public_key,
                       .running_version = version,
                       .install_root = options.updater.install_root,
                       .installer_command = options.updater.installer_command.value_or(TESSALINE_UPDATER_INSTALLER),
                       .steps = options.updater.install_steps ? options.updater.install_steps
                                                              : updater::real_install_steps()},
          .files = options.updater.files ? options.updater.files : options.store_fs,
          .sleeper = s.timers,
          .spawn = [pool = &app->blocking_pool_](std::function<void()> task) { return pool->post(std::move(task)); },
          .restart = options.updater.restart,
          .arguments = options.updater.arguments,
          .end_application =
              [services] {
                if (auto window = services->window) window->request_exit(0);
              },
      });
  updater->remove_install_leftovers();
  managed.manage<updater::UpdaterPort>(updater);
  s.settings_fan_out->add_auto_download_listener(
      [updater_service](bool enabled) { updater_service->set_state_flag(enabled); });
  s.hooks.update_downloaded = [updater] { return updater->update_downloaded(); };
  s.hooks.interface_ready = [updater, pool = &app->blocking_pool_, sleeper = s.timers] {
    updater->remove_installed_pending_updates();
    // The notice waits on its own; the caller goes on with the held deep links.
    auto announce = sleeper->track_task([updater] { updater->announce_installed_update(); });
    if (!pool->post(announce)) announce();
  };

  // The marketplace: its cache, the catalogue when the endpoint table names an origin, the back
  // end (the signed-in user's token when there is one), and the service over them.
  auto marketplace_cache =
      marketplace::load_marketplace_cache(s.data_dir / marketplace::kMarketplaceCacheFile, options.store_fs);
  auto marketplace_catalog = marketplace::create_marketplace_catalog(
      s.data_dir, s.endpoints, {.clock = s.clock, .blocking = &app->blocking_pool_, .fs = options.store_fs});
  auto marketplace_service = std::make_shared<marketplace::MarketplaceService>(marketplace::MarketplaceService::Parts{
      .backend = marketplace::build_marketplace_http_client(s.env, account),
      .cache = std::move(marketplace_cache),
      .clock = s.clock,
      .catalog = std::move(marketplace_catalog),
      .emit = [events = s.events](const Json& page) { events->emit(marketplace::kProjectsUpdatedEvent, page); },
      .spawn = [pool = &app->blocking_pool_](std::function<void()> task) { return pool->post(std::move(task)); },
  });
  managed.manage<marketplace::MarketplacePort>(marketplace_service);

  // The seven background tasks.
  app->tasks_ = std::make_unique<BackgroundTasks>(s.timers);
  app->tasks_->start(s);

  // The back end follows its own account-state event.
  app->account_listener_ = std::make_shared<AccountStateListener>(s.managed);
  app->account_subscription_ =
      s.events->subscribe([listener = app->account_listener_](std::string_view event, const Json& payload) {
        if (event == "auth:state-changed") listener->on_auth_state_changed(json::to_compact(payload));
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
  register_export_commands(*app->table_);
  register_skin_commands(*app->table_);
  register_account_commands(*app->table_);
  register_profile_commands(*app->table_);
  register_backup_commands(*app->table_);
  register_backup_listing_commands(*app->table_);
  register_backup_restore_commands(*app->table_);
  register_updater_commands(*app->table_);
  register_marketplace_commands(*app->table_);
  register_feedback_commands(*app->table_);
  register_sync_commands(*app->table_);
  return app;
}

void App::shutdown() {
  if (stopped_.exchange(true)) return;
  if (services_.events) services_.events->unsubscribe(account_subscription_);
  if (services_.timers) services_.timers->stop();
  // Transfers in progress end, so that the workers below can finish.
  if (auto updater = services_.managed.try_state<updater::UpdaterPort>()) updater->shutdown();
  if (tasks_) tasks_->join();
  if (account_listener_) account_listener_->shutdown();
  command_pool_.shutdown();
  blocking_pool_.shutdown();
}

}  // namespace tessaline

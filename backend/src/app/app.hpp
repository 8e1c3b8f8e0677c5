#pragma once

// The services container and the set-up step that creates every shared service once.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/app_env.hpp"
#include "app/command_table.hpp"
#include "app/context.hpp"
#include "config/endpoints.hpp"
#include "config/event_sink.hpp"
#include "app/managed_state.hpp"
#include "game/minecraft_status.hpp"
#include "shell/shell_services.hpp"
#include "support/result.hpp"
#include "support/task_pool.hpp"
#include "updater/updater_options.hpp"

namespace tessaline {

class PendingDeepLinkState;
class AuthBackend;
class AuthStorage;
class AccountStateListener;
class BackgroundTasks;
class Clock;
class AccountCallbackPort;
class StorageCallbackPort;
class LocalFileRootsProvider;
class SoundBankDecoder;
class Sleeper;
class FolderSizeCache;
class LibraryCache;
class LibraryWatchService;

namespace platform {
class WindowPort;
class FileDialogs;
class ShellOpener;
class RecycleBin;
class ProcessChecker;
class FolderNotifierFactory;
class SecretStore;
}  // namespace platform
class SettingsState;
class SettingsFanOut;
namespace sync {
class WorkerApiClient;
}
namespace installer {
class InstallBatchQueue;
}
namespace backup {
struct StorageConnectOptions;
}
class StoreFileSystem;

struct AppOptions {
  // Injected service configuration; read from the environment when absent.
  std::optional<AppEnvConfig> env;
  // The application's data folder; <APPDATA>/com.tessaline.app when absent.
  std::optional<std::filesystem::path> data_dir;
  // The file operations of the state files (tests force failures); the real ones when absent.
  std::shared_ptr<StoreFileSystem> store_fs;
  // How the game is recognised and started; read from the environment when absent.
  std::optional<GameConfig> game;
  // The fixed public hosts; from TESSALINE_ENDPOINTS (else built in) when absent.
  std::optional<Endpoints> endpoints;
  // The built-in avatar images; found among the resource folders when absent.
  std::optional<std::filesystem::path> avatar_dir;
  // The configuration record the start built; generated here when absent.
  std::optional<AppContext> context;
  // Time and the waits of background work; the system's when absent.
  std::shared_ptr<Clock> clock;
  std::shared_ptr<Sleeper> sleeper;
  // The waits between repeated storage provider requests; real ones when absent (tests record
  // them instead of waiting out back-offs and Retry-After).
  std::shared_ptr<Sleeper> provider_sleeper;
  // Where tokens live: the keyring when one answers, else owner-only files (opened when absent).
  std::shared_ptr<platform::SecretStore> secrets;
  // Whether updates are looked for, the install folder, the restart after an update.
  updater::UpdaterOptions updater;
  // Builds the account back end over the account store in place of the one the configuration
  // chooses (the hosted back end unless the identity-toolkit pair is complete).
  std::function<std::shared_ptr<AuthBackend>(const AppEnvConfig&, std::shared_ptr<AuthStorage>)> account_backend;
  // The storage connect's listener port for Dropbox and its limits (tests); the fixed ones when
  // absent.
  std::shared_ptr<const backup::StorageConnectOptions> storage_connect;
};

// Every shared service, created once by the set-up step; handlers reach them through here.
// The part the shell uses (events, deep links, window, local-file roots) is ShellServices.
struct Services : ShellServices {
  // The shared services by type, registered once each by the set-up step in its order.
  ManagedState managed;
  // The configuration the program carries from its build.
  std::shared_ptr<const AppContext> context;
  std::shared_ptr<Clock> clock;
  // Where the state files live (config.json and the other services' files).
  std::filesystem::path data_dir;
  // The user's settings, and the services that follow a changed setting.
  std::shared_ptr<SettingsState> settings;
  std::shared_ptr<SettingsFanOut> settings_fan_out;
  AppEnvConfig env;
  // Where the account and backup stores keep tokens.
  std::shared_ptr<platform::SecretStore> secrets;
  // The account, sync and storage-connection back ends the configuration selects.
  BackendChoice backends;
  // The one client of the own web API, when the configuration selects it (else none).
  std::shared_ptr<sync::WorkerApiClient> worker_api;
  // Addresses of the fixed public hosts (identity, storage, catalogue, releases).
  Endpoints endpoints;
  // Whether the game runs or is installed, and its launch.
  std::shared_ptr<MinecraftStatusState> game_status;
  // Measured sizes of pack and world folders (folder-size-cache.json) and their worker.
  std::shared_ptr<FolderSizeCache> size_cache;
  // The last library listings (in memory), and the folder watcher that library pages hold.
  std::shared_ptr<LibraryCache> library_cache;
  std::shared_ptr<LibraryWatchService> library_watcher;
  // Install batches take turns.
  std::shared_ptr<installer::InstallBatchQueue> install_queue;

  // Platform ports beside the shell's (window, opener); tests replace any of them with their
  // fakes, and the desktop host sets the dialogs.
  std::shared_ptr<platform::FileDialogs> dialogs;
  std::shared_ptr<platform::RecycleBin> recycle_bin;
  std::shared_ptr<platform::ProcessChecker> processes;
  std::shared_ptr<platform::FolderNotifierFactory> folder_notifiers;
};

class App {
 public:
  static Result<std::unique_ptr<App>> create(AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Services& services() { return services_; }
  CommandTable& commands() { return *table_; }
  EventHub& events() { return *services_.events; }

  // Stops background work; commands still running are allowed to finish.
  void shutdown();

 private:
  App();

  TaskPool command_pool_;
  TaskPool blocking_pool_;
  Services services_;
  std::unique_ptr<CommandTable> table_;
  std::unique_ptr<BackgroundTasks> tasks_;
  std::shared_ptr<AccountStateListener> account_listener_;
  std::uint64_t account_subscription_ = 0;
  std::atomic<bool> stopped_{false};
};

}  // namespace tessaline

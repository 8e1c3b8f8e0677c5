#pragma once

// The updater's shared state: the status the title bar shows (every change stored and sent as
// "updater:status"), the update the last check found, the downloaded package's file, the
// switches, updater-state.json (which carries the "pendingChangelog" notice across the restart
// that installs an update) and the downloaded package files pending_update_<version>.bin, each
// with its signature beside it in pending_update_<version>.bin.sig.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/install_records.hpp"
#include "support/json.hpp"
#include "support/result.hpp"
#include "updater/release_manifest.hpp"
#include "updater/updater_instance.hpp"
#include "updater/updater_port.hpp"

namespace tessaline {
class EventSink;
class Sleeper;
class StoreFileSystem;
}  // namespace tessaline

namespace tessaline::updater {

class RestartPort;

inline constexpr std::string_view kStateFileName = "updater-state.json";
inline constexpr std::string_view kPendingChangelogKey = "pendingChangelog";
// The version whose install failed, with the reason and whether the user was told:
// {"version", "reason", "told"}.
inline constexpr std::string_view kFailedInstallKey = "failedInstall";
inline constexpr std::string_view kFailedInstallText = "This update could not be installed: ";

// Publishes a status.
class UpdaterStatusSink {
 public:
  virtual ~UpdaterStatusSink() = default;
  virtual void emit_updater_status(const UpdaterStatus& status) = 0;
};

// Sends "updater:status" to the interface.
class EventStatusSink final : public UpdaterStatusSink {
 public:
  explicit EventStatusSink(std::shared_ptr<EventSink> events) : events_(std::move(events)) {}
  void emit_updater_status(const UpdaterStatus& status) override;

 private:
  std::shared_ptr<EventSink> events_;
};

// A persistent map of keys to JSON values.
class UpdaterStateStore {
 public:
  virtual ~UpdaterStateStore() = default;
  virtual std::optional<Json> get(std::string_view key) = 0;
  virtual void set(std::string_view key, Json value) = 0;
  virtual void remove(std::string_view key) = 0;
};

// updater-state.json: keys in byte order, two-space indent, no final newline. A missing,
// unreadable or invalid file, or one that is not an object, starts empty.
std::shared_ptr<UpdaterStateStore> open_updater_state_store(const std::filesystem::path& file,
                                                            std::shared_ptr<StoreFileSystem> fs = nullptr);

// The part of the state that tasks share.
class UpdaterService {
 public:
  UpdaterService(std::string current_version, std::shared_ptr<UpdaterStateStore> store,
                 std::shared_ptr<UpdaterStatusSink> sink, bool updater_enabled);

  const std::string& current_version() const { return current_version_; }
  bool updater_enabled() const { return updater_enabled_; }
  UpdaterStateStore& store() { return *store_; }

  // Stores the status, then emits it outside the lock (every call emits).
  void set_updater_status(UpdaterStatus status);
  UpdaterStatus current_updater_status() const;
  bool is_update_downloaded() const;
  void report_update_available(const std::string& version, const std::optional<std::string>& notes);
  void report_update_not_available(const std::string& version);
  // `version`: the release the failure is about, when the user may fetch it again.
  void report_updater_error(const std::string& message, std::optional<std::string> version = std::nullopt);
  // Logs, stores {"version": version} under "pendingChangelog", sets "downloaded".
  void mark_update_downloaded(const std::string& version);

  bool auto_download() const;
  bool install_on_exit() const;
  // Once only: auto_download from the loaded settings, install_on_exit on.
  void set_app_ready_flags(bool auto_download);
  // The setting autoDownloadUpdates changed.
  void set_state_flag(bool auto_download);

  // One download at a time: false when one runs already.
  bool try_begin_download();
  void end_download();
  bool download_running() const;

 private:
  std::string current_version_;
  std::shared_ptr<UpdaterStateStore> store_;
  std::shared_ptr<UpdaterStatusSink> sink_;
  bool updater_enabled_;
  mutable std::mutex status_mutex_;
  UpdaterStatus status_;
  mutable std::mutex auto_download_mutex_;
  bool auto_download_ = true;
  mutable std::mutex install_on_exit_mutex_;
  bool install_on_exit_ = false;
  std::mutex guard_mutex_;
  bool flags_set_ = false;
  std::atomic<bool> downloading_{false};
};

// The one download slot, taken by a download before it starts and given back before its last
// status, so that whoever that status prompts can start the next one.
class DownloadSlot {
 public:
  explicit DownloadSlot(std::shared_ptr<UpdaterService> service) : service_(std::move(service)) {}
  DownloadSlot(const DownloadSlot&) = delete;
  DownloadSlot& operator=(const DownloadSlot&) = delete;
  ~DownloadSlot() { release(); }
  void release() {
    if (auto service = std::exchange(service_, nullptr)) service->end_download();
  }

 private:
  std::shared_ptr<UpdaterService> service_;
};

// A complete package: the update it belongs to and the file that holds it, to be read, and
// checked again, when it is installed. The description's signature is the one the file was
// verified with. A package is never held in memory between its download and its install.
struct DownloadedUpdate {
  UpdateDescription description;
  std::filesystem::path file;
};

// Where the updater's files lie and what it runs on.
struct UpdaterEnvironment {
  std::filesystem::path data_dir;
  UpdaterSettings settings;                  // what an updater instance is built from
  std::shared_ptr<StoreFileSystem> files;    // writes the package files
  std::shared_ptr<Sleeper> sleeper;          // the notice's wait
  // Starts a task that nobody waits for; false when it cannot start (the application stops).
  std::function<bool(std::function<void()>)> spawn;
  // After a successful install: where the restart goes, then the application is asked to end.
  std::shared_ptr<RestartPort> restart;
  std::vector<std::string> arguments;
  std::function<void()> end_application;
};

// The updater's managed service.
class AppUpdaterState final : public UpdaterPort, public std::enable_shared_from_this<AppUpdaterState> {
 public:
  AppUpdaterState(std::shared_ptr<UpdaterService> service, UpdaterEnvironment environment);

  const std::shared_ptr<UpdaterService>& service() const { return service_; }
  const UpdaterEnvironment& environment() const { return environment_; }

  // The slots, each under its own lock.
  std::optional<DownloadedUpdate> take_downloaded_update();
  std::optional<DownloadedUpdate> downloaded_update() const;
  void set_downloaded_update(DownloadedUpdate update);
  std::optional<UpdateDescription> available_update() const;
  void set_available_update(std::optional<UpdateDescription> update);

  // ---------------------------------------------------------------- package files
  std::filesystem::path pending_update_path(std::string_view version) const;
  // Deletes every package file (and its signature) of another version.
  void remove_stale_pending_updates(std::string_view keep);
  void remove_installed_pending_updates() override;

  enum class PendingRead { ok, unreadable, empty, rejected };
  struct PendingPackage {
    PendingRead outcome = PendingRead::unreadable;
    std::filesystem::path file;
    std::string signature;
  };
  // Reads the package file of a version with its signature and verifies it with the configured
  // key, without keeping its bytes: a file that fails is deleted with its signature (rejected); a
  // missing or unreadable one is unreadable; an empty one stays.
  PendingPackage read_pending_update(std::string_view version);
  // Keeps a downloaded package (a complete, flushed file beside the package file) as the package
  // file of the version: writes the signature through a temporary name, then renames the package
  // into place.
  Status keep_pending_update(std::string_view version, const std::filesystem::path& downloaded,
                             std::string_view signature);

  // ---------------------------------------------------------------- interrupted and failed installs
  // At start, before anything else of updates: removes the unpacked trees of an interrupted
  // install beside the install folder and package files cut short while written.
  void remove_install_leftovers();
  // A package that failed to install: its version and the reason are kept, its package file is
  // discarded. `told`: the user has seen the failure already.
  void record_failed_install(const std::string& version, const std::string& reason, bool told);

  // ---------------------------------------------------------------- check, download, install
  // Asks the release host; the status current when it ends. `asked`: the user started it.
  UpdaterStatus check_now(bool asked);
  // The command updater_download: starts a download from "available"; the status current then.
  UpdaterStatus request_download();
  // The command updater_install: false when nothing is downloaded, null after a successful
  // install (the application then restarts), or the failure.
  Result<Json> install_now();

  // ---------------------------------------------------------------- the port
  void check_for_update() override;
  void announce_installed_update() override;
  bool update_downloaded() override;
  void install_update_at_exit() override;
  void shutdown() override;

 private:
  Result<UpdaterInstance> build_instance() const;
  bool stopping() const;
  // The check's and the requested download's use of a complete package file: true when it
  // became the downloaded update.
  bool adopt_pending_update(const UpdateDescription& update, DownloadSlot* slot = nullptr);
  // A found version whose install failed is not offered as an update: a check the user started
  // reports the failure with that version, which a requested download may fetch again; any other
  // reports it once, then "not-available" (after the slot is given back). True then. Another
  // version forgets the failure.
  // `shown`: the status before this check; a failure of this version that the user's own check or
  // install showed is put back as it was, with the release still offered from it.
  bool skip_failed_install(const UpdateDescription& update, bool asked, DownloadSlot* slot = nullptr,
                           const UpdaterStatus* shown = nullptr);
  void start_automatic_download(UpdaterInstance instance, UpdateDescription update);
  void run_requested_download(UpdaterInstance instance, std::optional<UpdateDescription> update, DownloadSlot& slot);
  void fetch_and_store_update(const UpdaterInstance& instance, const UpdateDescription& update, DownloadSlot& slot);
  // A failure of the install itself is recorded (`told`: the caller shows it).
  Result<std::filesystem::path> install_package(const DownloadedUpdate& update, bool told);

  std::shared_ptr<UpdaterService> service_;
  UpdaterEnvironment environment_;
  mutable std::mutex downloaded_mutex_;
  std::optional<DownloadedUpdate> downloaded_;
  mutable std::mutex available_mutex_;
  std::optional<UpdateDescription> available_;
  std::mutex notice_mutex_;
  bool announcing_ = false;
};

// A file read whole (a package or its signature).
Result<std::string> read_whole(const std::filesystem::path& file);

// A package file's version: the name must be UTF-8, at least 15 bytes, start with
// "pending_update_" and end with ".bin"; every leading "pending_update_" and every trailing
// ".bin" are removed. None for any other name.
std::optional<std::string> pending_update_version(std::string_view file_name);

}  // namespace tessaline::updater

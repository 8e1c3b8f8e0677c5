#pragma once

// The user's settings: the record kept in config.json, the service that holds the live copy,
// single-key reads and writes, the readers other services derive from it, the backup settings
// port, and the fan-out through which services follow a changed setting.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/settings_records.hpp"
#include "shell/local_file.hpp"
#include "support/file_store.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline {

class TaskPool;

// ------------------------------------------------------------------ the record

// Every key has a fixed JSON type; a key absent from a stored object takes the value given
// here. Texts are kept as they come: what a text means is decided by its readers.
struct AppSettings {
  std::string minecraft_path;
  std::vector<std::string> minecraft_path_overrides;
  std::string theme = "dark";
  std::string ui_theme_variant = "bedrock";
  std::string ui_theme_accent = "green";
  std::string ui_theme_accent_classic = "violet";
  std::string ui_theme_accent_workshop = "brown";
  std::uint16_t ui_scale = 100;
  bool ember_companion = true;
  bool holiday_decorations = true;
  std::string language = "system";
  bool delete_source_after_install = false;
  std::string downgrade_behavior = "ask";
  std::uint32_t install_history_limit = 50;
  bool auto_download_updates = true;
  bool cloud_sync_enabled = true;
  bool cloud_sync_profiles = true;
  bool cloud_sync_packs = true;
  std::string cloud_sync_trigger = "modification";
  bool byos_enabled = false;
  std::string byos_provider = "google_drive";
  std::string byos_schedule_mode = "daily";  // a stored object without the key; see default_app_settings
  std::string byos_daily_time = "02:00";
  std::uint8_t byos_weekly_day = 0;
  std::string byos_weekly_time = "02:00";
  bool byos_include_worlds = true;
  bool byos_include_resource_packs = true;
  bool byos_include_behavior_packs = true;
  bool byos_include_skins = true;
  bool byos_include_dev_packs = true;
  std::uint32_t byos_snapshot_retention_count = 10;
  std::string byos_item_scope = "all";
  std::vector<std::string> byos_excluded_items;
  std::vector<std::string> byos_selected_items;
  std::vector<std::string> byos_included_items;
  std::optional<std::string> feedback_cooldown_until;
  std::string feedback_client_id;
  std::optional<std::string> engagement_reminder_first_seen_at;
  std::optional<std::string> engagement_reminder_last_shown_at;
  std::optional<std::string> engagement_reminder_sign_in_last_shown_at;
  std::optional<std::string> engagement_reminder_feedback_last_shown_at;
  std::optional<std::string> engagement_reminder_discord_last_shown_at;
  std::optional<std::string> engagement_reminder_discord_clicked_at;
  std::vector<RecentSkinEntry> skin_editor_recent_skins;
  std::vector<std::string> skin_editor_recent_colors;
  std::string skin_editor_default_view = "2d";
  bool skin_editor_show_grid = false;
  std::string skin_editor_grid_style = "normal";
  std::string skin_editor_grid_color = "white";
  std::string skin_editor_canvas_theme = "light";
  std::string skin_editor_preview_background = "transparent";
  std::uint32_t skin_editor_history_limit = 50;
  std::string skin_editor_autosave_delay = "normal";
  std::uint32_t skin_editor_recent_skins_limit = 5;
  // Every other key with its value (an object), written after the named keys, so that keys
  // without a field of their own (lastSeenChangelogVersion, installReportCooldownUntil) persist.
  Json other_keys = Json::object();

  bool operator==(const AppSettings&) const = default;
};

// The record's object form: the named keys in declaration order, then the other keys. It has
// no array form; a named key given twice in a text fails the read.
const json::Record<AppSettings>& json_record(json::Tag<AppSettings>);

// The record of a first start: as an empty object reads, but with backups scheduled weekly.
AppSettings default_app_settings();
// Reads the record from a value (the object of a single-key write, a repaired file).
Result<AppSettings> app_settings_from_value(const Json& value);
// Reads the record from the text of config.json; errors carry their line and column.
Result<AppSettings> deserialize_app_settings(std::string_view text);
// The settings_get reply and the key-addressed view: the named keys, then the other keys.
Json serialize_app_settings(const AppSettings& settings);

// ------------------------------------------------------------------ interface scale

// The scales the interface offers, in per cent.
bool is_supported_ui_scale(std::uint32_t scale);
// The scale when the value is the JSON integer 90, 100 or 110 (no fraction, no text).
std::optional<std::uint16_t> supported_ui_scale(const Json& value);

// ------------------------------------------------------------------ the service

// The live settings behind one lock (not re-entrant), with the file they are saved to.
// Readers copy what they need; every write changes the record and saves config.json while it
// holds the lock, so the file has one writer at a time and a failed save leaves both as before.
class SettingsState {
 public:
  SettingsState(std::shared_ptr<JsonFileStore> store, AppSettings settings);
  SettingsState(const SettingsState&) = delete;
  SettingsState& operator=(const SettingsState&) = delete;

  const std::filesystem::path& config_file() const { return store_->file(); }

  AppSettings snapshot() const;
  // Runs `reader` on the record under the lock; it must only copy what it needs.
  template <class F>
  auto read(F&& reader) const {
    std::lock_guard lock(mutex_);
    return reader(static_cast<const AppSettings&>(settings_));
  }

  // The key's value in the record's object form; null for a key the record does not hold.
  Json get_setting_value(std::string_view key) const;

  enum class WriteOutcome {
    saved,
    rejected,    // the value does not suit the key: nothing changed
    not_saved,   // config.json could not be written: the previous record is back
  };
  // Sets one key (a key the record does not name goes into the other keys), validates the
  // record and saves it. When the save fails, its reason goes to `save_error` (when given).
  WriteOutcome write_setting(std::string_view key, Json value, std::string* save_error = nullptr);
  // True when the value was applied and saved.
  bool set_setting_value(std::string_view key, Json value) {
    return write_setting(key, std::move(value)) == WriteOutcome::saved;
  }

  // Changes the record in place and saves it; the previous record is put back when the save fails.
  Status update(const std::function<void(AppSettings&)>& change);
  // Writes the eleven synced backup fields (the backup service's local copy of a pulled or pushed
  // snapshot) and saves.
  Status apply_byos_settings_locally(const ByosCloudSettings& snapshot);
  // Counts the saved changes of the synced backup fields: a snapshot of them read from the account
  // before a change made here is older than that change and must not undo it.
  std::uint64_t byos_revision() const;
  // As apply_byos_settings_locally, while those fields are still at `revision` and no change of
  // them written by write_setting waits to be sent to the account (a row read then is older than
  // that change); false, with nothing written, otherwise.
  Result<bool> apply_byos_settings_at(const ByosCloudSettings& snapshot, std::uint64_t revision);
  // Changes the synced backup fields in place, under the settings lock, and saves when they differ.
  Status change_byos_settings(const std::function<void(ByosCloudSettings&)>& change);
  // The account has been sent the synced fields as they were at `revision` (or the send was tried).
  void note_byos_sent(std::uint64_t revision);

 private:
  Status save_locked();
  Status update_locked(const std::function<void(AppSettings&)>& change);
  void count_byos_change_locked(const AppSettings& previous);

  std::shared_ptr<JsonFileStore> store_;
  mutable std::mutex mutex_;
  AppSettings settings_;
  std::uint64_t byos_revision_ = 0;
  std::uint64_t byos_changed_here_ = 0;  // the revision of the last write_setting of a synced field
  std::uint64_t byos_sent_ = 0;
};

// Loads <config folder>/config.json. A missing file gives the defaults and is written; a file
// that does not read is repaired where that is possible (a broken recent-skins or recent-colours
// list, an unsupported uiScale) or else replaced by the defaults, each with its warning; its
// content is copied to config.json.corrupt before the next save overwrites it. Never fails.
std::shared_ptr<SettingsState> load_settings(const std::filesystem::path& config_folder,
                                             std::shared_ptr<StoreFileSystem> fs = nullptr);

// ------------------------------------------------------------------ derived readers

// The game data folder in use: minecraftPath without surrounding white space, or the default
// game folder when that leaves nothing.
std::string effective_minecraft_path(const SettingsState& settings);
// The game data folders that listings, watchers and the local-file scheme cover.
std::vector<std::string> settings_scan_roots(const SettingsState& settings);
// The game data folder that installs write into and new worlds are made in.
std::string settings_install_target(const SettingsState& settings);
// The interface language; empty when it follows the operating system.
std::string settings_language(const SettingsState& settings);
// minecraftPath trimmed; nothing when blank.
std::optional<std::string> settings_minecraft_path(const SettingsState& settings);

// What the local-file scheme may serve from: the game folders of the settings as they are at
// each request, and the skin-editor folders as the skins code resolves them at each request.
class SettingsRootsProvider final : public LocalFileRootsProvider {
 public:
  using FolderSource = std::function<std::vector<std::filesystem::path>()>;
  explicit SettingsRootsProvider(std::shared_ptr<SettingsState> settings) : settings_(std::move(settings)) {}
  // The scan roots followed by the current game folder.
  std::vector<std::filesystem::path> game_data_folders() override;
  std::vector<std::filesystem::path> skin_folders() override;
  void set_skin_folders(FolderSource source);

 private:
  std::shared_ptr<SettingsState> settings_;
  std::mutex mutex_;
  FolderSource skin_folders_;
};

// ------------------------------------------------------------------ synced backup settings

// The twelve keys whose change counts as a change of the synced backup settings (the eleven
// fields of ByosCloudSettings and byosSnapshotRetentionCount).
bool is_byos_cloud_setting_key(std::string_view key);
// The synced backup settings as the record holds them; a stored provider, schedule or weekday
// that does not read takes its default alone.
ByosCloudSettings build_byos_settings_snapshot(const AppSettings& settings);
// The row of a pull: as read_byos_cloud_settings, and a weekday the settings cannot hold
// (above 255) makes the row unreadable.
Result<ByosCloudSettings> read_byos_settings_row(const Json& row);

// The backup item selection as the settings hold it: byosItemScope and the three item key lists.
struct ByosItemScope {
  std::string scope = "all";
  std::vector<std::string> selected;
  std::vector<std::string> included;
  std::vector<std::string> excluded;

  bool operator==(const ByosItemScope&) const = default;
};

// The backup service's view of the backup settings: the settings record while the service runs
// inside the application, else a copy of its own.
class ByosSettingsPort {
 public:
  explicit ByosSettingsPort(std::shared_ptr<SettingsState> settings = nullptr);

  ByosCloudSettings load_byos_cloud_settings() const;
  std::uint32_t byos_retention_count() const;
  // The settings' minecraftPathOverrides; none without the settings.
  std::vector<std::string> minecraft_path_overrides() const;
  // Into the settings (saved; a failed save keeps the previous settings), or into the copy.
  void store_byos_settings(const ByosCloudSettings& snapshot);
  // After a change of a backup setting: the settings already hold it, so only the provider is
  // written (and only when `provider` differs), which keeps an older change's snapshot from
  // undoing a newer one. The own copy takes the snapshot with that provider.
  void store_changed_byos_settings(const ByosCloudSettings& snapshot, std::optional<ByosProvider> provider);
  // Changes some of the synced fields under the lock, so that a change made meanwhile elsewhere
  // is not written back over.
  void change_byos_settings(const std::function<void(ByosCloudSettings&)>& change);
  // The account has been sent the synced fields as they were at `revision`.
  void note_byos_settings_sent(std::uint64_t revision);
  // The count of changes of the synced fields (SettingsState::byos_revision, or the copy's own).
  std::uint64_t byos_settings_revision() const;
  // A snapshot read from the account, stored unless the synced fields changed since `revision`
  // (then false: the change made here is newer).
  bool store_pulled_byos_settings(const ByosCloudSettings& snapshot, std::uint64_t revision);
  // Copied under the settings lock, or from the service's own copy.
  ByosItemScope load_byos_item_scope() const;
  // The service's own copy, used while it runs without the application's settings.
  void store_byos_item_scope(ByosItemScope scope);
  void store_byos_retention_count(std::uint32_t count);

 private:
  std::shared_ptr<SettingsState> settings_;
  mutable std::mutex mutex_;
  ByosCloudSettings copy_;
  std::uint64_t revision_ = 0;
  std::uint32_t retention_count_ = 10;
  ByosItemScope item_scope_;
};

// ------------------------------------------------------------------ following a change

struct GameFolders {
  std::string current;             // effective_minecraft_path
  std::vector<std::string> roots;  // settings_scan_roots
};

// The backup service's part in a changed setting.
class BackupSettingsFollower {
 public:
  virtual ~BackupSettingsFollower() = default;
  // The game folder that backups read from and restores write into.
  virtual void set_game_folder(const std::string& path) = 0;
  // Asked as a backup key's change is stored, before its follow-up is queued: the account signed
  // in at that moment, none when nobody is.
  virtual std::optional<std::string> account_at_change() = 0;
  // A backup key changed: store the snapshot through the port, push it to the account it was
  // made under, publish the status, re-run the start-up check and, for the retention count, prune.
  virtual void backup_setting_changed(const std::string& key, const ByosCloudSettings& snapshot,
                                      const std::optional<std::string>& made_under) = 0;
};

// Where services register to follow stored settings; settings_set calls them after a write.
// Services are registered once at set-up and live as long as the application.
class SettingsFanOut {
 public:
  // Backup pushes run on `pool`, one at a time in the order of the changes; inline without one.
  explicit SettingsFanOut(TaskPool* pool = nullptr);
  ~SettingsFanOut();
  SettingsFanOut(const SettingsFanOut&) = delete;
  SettingsFanOut& operator=(const SettingsFanOut&) = delete;

  // Window "main"'s zoom factor; unset while there is no window.
  void set_zoom_sink(std::function<Status(double factor)> sink);
  // "dark" or "light" as the desktop shows the window, for the theme "system"; unset: "dark".
  void set_system_theme(std::function<std::string()> resolve);
  // After minecraftPath or minecraftPathOverrides (library caches cleared, watcher reconfigured),
  // before "addons-updated" and "worlds-updated" go out. Called in registration order.
  void add_game_folders_listener(std::function<void(const GameFolders&)> listener);
  // cloudSyncEnabled, cloudSyncProfiles, cloudSyncPacks, cloudSyncTrigger with the value sent.
  void add_cloud_sync_listener(std::function<void(const std::string& key, const Json& value)> listener);
  // autoDownloadUpdates: true only for the JSON value true.
  void add_auto_download_listener(std::function<void(bool enabled)> listener);
  void set_backup_follower(std::shared_ptr<BackupSettingsFollower> follower);

  // Sets window "main"'s zoom from a scale; true when there is no window or the zoom was set.
  bool set_window_zoom(std::uint16_t ui_scale);
  std::string system_theme();
  void game_folders_changed(const GameFolders& folders);
  void cloud_sync_setting_changed(const std::string& key, const Json& value);
  void auto_download_changed(bool enabled);
  // Sets the backup game folder and hands the snapshot to the backup follower, after every
  // earlier change; `wait` returns once it has been handled.
  void backup_setting_changed(const std::string& key, const std::string& game_folder,
                              const ByosCloudSettings& snapshot, bool wait);

 private:
  struct Queue;

  mutable std::mutex mutex_;
  std::function<Status(double)> zoom_;
  std::function<std::string()> system_theme_;
  std::vector<std::function<void(const GameFolders&)>> game_folders_;
  std::vector<std::function<void(const std::string&, const Json&)>> cloud_sync_;
  std::vector<std::function<void(bool)>> auto_download_;
  std::shared_ptr<BackupSettingsFollower> backup_;
  std::shared_ptr<Queue> queue_;
};

}  // namespace tessaline

/*
 * Keeps the application settings in memory and in config.json, and passes changes on to the parts
 * that follow them. `load_settings` reads or repairs the file and builds the `SettingsState`,
 * whose writers change the settings under one lock, save them and put the old ones back when the
 * save fails. A revision counter tracks changes to the synced backup settings, so that values
 * pulled from elsewhere don't overwrite newer ones made here. `ByosSettingsPort` offers these
 * backup settings either from the `SettingsState` or from a copy of its own. `SettingsFanOut`
 * calls the listeners and queues backup pushes in order.
 */
#include "settings/settings.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <utility>

#include <fmt/format.h>

#include "game/minecraft_paths.hpp"
#include "shell/window_events.hpp"
#include "support/log.hpp"
#include "support/task_pool.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace fs = std::filesystem;

// ------------------------------------------------------------------ the record

const json::Record<AppSettings>& json_record(json::Tag<AppSettings>) {
  using S = AppSettings;
  // These names are also the keys that `get_setting_value` and `write_setting` take, because both
  // work on the encoded object. The optional fields are written as null when empty, and `rest`
  // gathers keys that are not named here in `other_keys`, so they survive a load and the next
  // save.
  static const auto record = json::Record<S>("AppSettings")
                                 .defaulted("minecraftPath", &S::minecraft_path)
                                 .defaulted("minecraftPathOverrides", &S::minecraft_path_overrides)
                                 .defaulted("theme", &S::theme)
                                 .defaulted("uiThemeVariant", &S::ui_theme_variant)
                                 .defaulted("uiThemeAccent", &S::ui_theme_accent)
                                 .defaulted("uiThemeAccentClassic", &S::ui_theme_accent_classic)
                                 .defaulted("uiThemeAccentWorkshop", &S::ui_theme_accent_workshop)
                                 .defaulted("uiScale", &S::ui_scale)
                                 .defaulted("emberCompanion", &S::ember_companion)
                                 .defaulted("holidayDecorations", &S::holiday_decorations)
                                 .defaulted("language", &S::language)
                                 .defaulted("deleteSourceAfterInstall", &S::delete_source_after_install)
                                 .defaulted("downgradeBehavior", &S::downgrade_behavior)
                                 .defaulted("installHistoryLimit", &S::install_history_limit)
                                 .defaulted("autoDownloadUpdates", &S::auto_download_updates)
                                 .defaulted("cloudSyncEnabled", &S::cloud_sync_enabled)
                                 .defaulted("cloudSyncProfiles", &S::cloud_sync_profiles)
                                 .defaulted("cloudSyncPacks", &S::cloud_sync_packs)
                                 .defaulted("cloudSyncTrigger", &S::cloud_sync_trigger)
                                 .defaulted("byosEnabled", &S::byos_enabled)
                                 .defaulted("byosProvider", &S::byos_provider)
                                 .defaulted("byosScheduleMode", &S::byos_schedule_mode)
                                 .defaulted("byosDailyTime", &S::byos_daily_time)
                                 .defaulted("byosWeeklyDay", &S::byos_weekly_day)
                                 .defaulted("byosWeeklyTime", &S::byos_weekly_time)
                                 .defaulted("byosIncludeWorlds", &S::byos_include_worlds)
                                 .defaulted("byosIncludeResourcePacks", &S::byos_include_resource_packs)
                                 .defaulted("byosIncludeBehaviorPacks", &S::byos_include_behavior_packs)
                                 .defaulted("byosIncludeSkins", &S::byos_include_skins)
                                 .defaulted("byosIncludeDevPacks", &S::byos_include_dev_packs)
                                 .defaulted("byosSnapshotRetentionCount", &S::byos_snapshot_retention_count)
                                 .defaulted("byosItemScope", &S::byos_item_scope)
                                 .defaulted("byosExcludedItems", &S::byos_excluded_items)
                                 .defaulted("byosSelectedItems", &S::byos_selected_items)
                                 .defaulted("byosIncludedItems", &S::byos_included_items)
                                 .optional("feedbackCooldownUntil", &S::feedback_cooldown_until, json::Absent::null)
                                 .defaulted("feedbackClientId", &S::feedback_client_id)
                                 .optional("engagementReminderFirstSeenAt", &S::engagement_reminder_first_seen_at,
                                           json::Absent::null)
                                 .optional("engagementReminderLastShownAt", &S::engagement_reminder_last_shown_at,
                                           json::Absent::null)
                                 .optional("engagementReminderSignInLastShownAt",
                                           &S::engagement_reminder_sign_in_last_shown_at, json::Absent::null)
                                 .optional("engagementReminderFeedbackLastShownAt",
                                           &S::engagement_reminder_feedback_last_shown_at, json::Absent::null)
                                 .optional("engagementReminderDiscordLastShownAt",
                                           &S::engagement_reminder_discord_last_shown_at, json::Absent::null)
                                 .optional("engagementReminderDiscordClickedAt",
                                           &S::engagement_reminder_discord_clicked_at, json::Absent::null)
                                 .defaulted("skinEditorRecentSkins", &S::skin_editor_recent_skins)
                                 .defaulted("skinEditorRecentColors", &S::skin_editor_recent_colors)
                                 .defaulted("skinEditorDefaultView", &S::skin_editor_default_view)
                                 .defaulted("skinEditorShowGrid", &S::skin_editor_show_grid)
                                 .defaulted("skinEditorGridStyle", &S::skin_editor_grid_style)
                                 .defaulted("skinEditorGridColor", &S::skin_editor_grid_color)
                                 .defaulted("skinEditorCanvasTheme", &S::skin_editor_canvas_theme)
                                 .defaulted("skinEditorPreviewBackground", &S::skin_editor_preview_background)
                                 .defaulted("skinEditorHistoryLimit", &S::skin_editor_history_limit)
                                 .defaulted("skinEditorAutosaveDelay", &S::skin_editor_autosave_delay)
                                 .defaulted("skinEditorRecentSkinsLimit", &S::skin_editor_recent_skins_limit)
                                 .rest(&S::other_keys);
  return record;
}

namespace {

// Objects inside other keys come back with their members in byte order of the key, as every
// value tree of the settings is written.
Json sorted_members(const Json& value) {
  // Arrays keep their order, since it carries meaning, but their elements are sorted inside. So
  // {"b":[{"d":1,"c":2}],"a":3} becomes {"a":3,"b":[{"c":2,"d":1}]}.
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(sorted_members(element));
    return out;
  }
  if (!value.is_object()) return value;
  // Holds pointers into `value`, so subtrees are not copied just for sorting; `value` outlives the
  // list.
  std::vector<std::pair<std::string, const Json*>> members;
  for (auto it = value.begin(); it != value.end(); ++it) members.emplace_back(it.key(), &it.value());
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Json out = Json::object();
  for (const auto& [key, member] : members) out[key] = sorted_members(*member);
  return out;
}

// Sorts inside the values of the unnamed keys and leaves the order of those keys themselves alone.
// A failed read passes through untouched.
Result<AppSettings> tidy(Result<AppSettings> read) {
  if (read)
    for (auto& [key, value] : read->other_keys.items()) value = sorted_members(value);
  return read;
}

// Used for the strict read and for the repairing read after it, so the second attempt doesn't
// accept a document that breaks these limits.
constexpr json::ReadOptions kFileRead{.duplicates = json::Duplicates::reject, .depth_limit = 128};

}  // namespace

// The weekly schedule is set here and not in the decoder, so it applies to a first start and to
// the fall-back after a failed load. Reading a file without "byosScheduleMode" doesn't come
// through here.
AppSettings default_app_settings() {
  AppSettings settings;
  settings.byos_schedule_mode = "weekly";
  return settings;
}

Result<AppSettings> app_settings_from_value(const Json& value) { return tidy(json::decode<AppSettings>(value)); }

// Reads strictly: nothing is repaired and the interface scale is not corrected. `read_config` adds
// both on top.
Result<AppSettings> deserialize_app_settings(std::string_view text) {
  return tidy(json::read_text<AppSettings>(text, kFileRead));
}

Json serialize_app_settings(const AppSettings& settings) { return json::encode(settings); }

// ------------------------------------------------------------------ interface scale

bool is_supported_ui_scale(std::uint32_t scale) { return scale == 90 || scale == 100 || scale == 110; }

// Accepts only integers, so 100.0 and "100" are refused like 95.
std::optional<std::uint16_t> supported_ui_scale(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  if (value.is_number_unsigned()) {
    const auto scale = value.get<std::uint64_t>();
    // The value is capped before it is narrowed to 32 bits. Without that, 4294967386, which is
    // 2^32 + 90, would wrap to 90 and be accepted; capped, it becomes 4294967295 and is refused.
    if (is_supported_ui_scale(static_cast<std::uint32_t>(std::min<std::uint64_t>(scale, 0xFFFFFFFFu))))
      return static_cast<std::uint16_t>(scale);
    return std::nullopt;
  }
  // Reached by integers held as signed, such as negative ones. The test for a positive value comes
  // first because a negative one would turn into a large number in the cast.
  const auto scale = value.get<std::int64_t>();
  if (scale > 0 && is_supported_ui_scale(static_cast<std::uint32_t>(std::min<std::int64_t>(scale, 0xFFFF))))
    return static_cast<std::uint16_t>(scale);
  return std::nullopt;
}

namespace {

// Loading is lenient where `write_setting` is strict: a 95 found in the file becomes 100, while a
// 95 sent as a change is refused.
std::uint16_t normalized_ui_scale(std::uint16_t scale) { return is_supported_ui_scale(scale) ? scale : 100; }

}  // namespace

// ------------------------------------------------------------------ the service

SettingsState::SettingsState(std::shared_ptr<JsonFileStore> store, AppSettings settings)
    : store_(std::move(store)), settings_(std::move(settings)) {}

// Hands out a copy, so the caller sees one consistent state however long it keeps it, but none of
// the later changes.
AppSettings SettingsState::snapshot() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

// An unknown key gives null, and so does an optional setting without a value; the caller can't
// tell the two apart. Only the encoding needs the lock, as the lookup works on a local object.
Json SettingsState::get_setting_value(std::string_view key) const {
  Json object;
  {
    std::lock_guard lock(mutex_);
    object = serialize_app_settings(settings_);
  }
  auto found = object.find(std::string(key));
  return found == object.end() ? Json() : *found;
}

// The caller must hold `mutex_`. Saving inside the lock makes the file follow the same order as
// the changes in memory, so an older state can't land on top of a newer one.
Status SettingsState::save_locked() { return store_->save(serialize_app_settings(settings_)); }

namespace {

// Keys whose values are short names (a theme, a language, a time); a text far longer than any of
// them is refused rather than stored and saved on every later write.
constexpr std::size_t kMaxNameSetting = 256;
// The limit counts bytes, not characters, and 256 itself still passes. Keys that may hold long
// text, such as "minecraftPath", are not in this list; a new short-name setting has to be added by
// hand.
constexpr std::string_view kNameSettings[] = {
    "theme",          "uiThemeVariant",        "uiThemeAccent",         "uiThemeAccentClassic",
    "uiThemeAccentWorkshop", "language",       "downgradeBehavior",     "cloudSyncTrigger",
    "byosProvider",   "byosScheduleMode",      "byosDailyTime",         "byosWeeklyTime",
    "byosItemScope",  "skinEditorDefaultView", "skinEditorGridStyle",   "skinEditorGridColor",
    "skinEditorCanvasTheme", "skinEditorPreviewBackground", "skinEditorAutosaveDelay",
};

}  // namespace

// Checks the value on its own first, then puts it into the encoded settings and decodes the whole
// object again, so the record itself judges whether the type fits. `rejected` means nothing was
// touched, and `not_saved` means the change was undone and `save_error`, if given, holds the
// reason.
SettingsState::WriteOutcome SettingsState::write_setting(std::string_view key, Json value, std::string* save_error) {
  if (value.is_string() && value.get_ref<const std::string&>().size() > kMaxNameSetting &&
      std::find(std::begin(kNameSettings), std::end(kNameSettings), key) != std::end(kNameSettings)) {
    logf("[settings] error: invalid schema/type for key {}: longer than {} bytes", key, kMaxNameSetting);
    return WriteOutcome::rejected;
  }
  if (key == "uiScale" && !supported_ui_scale(value)) {
    logf("[settings] error: invalid uiScale value: {}", json::to_compact(value));
    return WriteOutcome::rejected;
  }
  // A provider or schedule the backup service cannot use would reset every backup setting when
  // the service reads them back, so such texts are refused here.
  if ((key == "byosProvider" || key == "byosScheduleMode") && value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    std::string problem;
    // `problem` stays empty when the text names a known value. A value that is no string doesn't
    // get here and is left to the decode further down.
    if (key == "byosProvider") {
      if (auto provider = json::enum_from_text<ByosProvider>(text); !provider) problem = provider.error();
    } else if (auto mode = json::enum_from_text<ByosScheduleMode>(text); !mode) {
      problem = mode.error();
    }
    if (!problem.empty()) {
      logf("[settings] error: invalid schema/type for key {}: {}", key, problem);
      return WriteOutcome::rejected;
    }
  }
  // Held from encoding to saving. If it were released in between, two writers of different keys
  // could both start from the same state, and the later one would drop the other's change.
  std::lock_guard lock(mutex_);
  Json object = serialize_app_settings(settings_);
  object[std::string(key)] = std::move(value);
  auto changed = app_settings_from_value(object);
  if (!changed) {
    logf("[settings] error: invalid schema/type for key {}: {}", key, changed.error());
    return WriteOutcome::rejected;
  }
  // The new settings go in before the save because `save_locked` writes `settings_`; the old ones
  // are kept both for undoing it and for the comparison below.
  AppSettings previous = std::exchange(settings_, std::move(*changed));
  if (auto saved = save_locked(); !saved) {
    settings_ = std::move(previous);
    if (save_error) *save_error = std::move(saved.error());
    return WriteOutcome::not_saved;
  }
  const std::uint64_t before = byos_revision_;
  count_byos_change_locked(previous);
  // Marks a backup change made through this method as not yet sent. If the revision goes from 4 to
  // 5, `byos_changed_here_` becomes 5, and pulled settings are turned away until `note_byos_sent`
  // reports 5 or more.
  if (byos_revision_ != before) byos_changed_here_ = byos_revision_;
  return WriteOutcome::saved;
}

// `change` runs while the lock is held, so it should be short and not call back into this object.
Status SettingsState::update(const std::function<void(AppSettings&)>& change) {
  std::lock_guard lock(mutex_);
  return update_locked(change);
}

// For callers that already hold `mutex_`, such as `apply_byos_settings_at`, which must check and
// store in one step. Unlike `write_setting` it doesn't mark a backup change as waiting to be sent.
Status SettingsState::update_locked(const std::function<void(AppSettings&)>& change) {
  AppSettings previous = settings_;
  change(settings_);
  if (auto saved = save_locked(); !saved) {
    settings_ = std::move(previous);
    return saved;
  }
  count_byos_change_locked(previous);
  return ok();
}

void SettingsState::count_byos_change_locked(const AppSettings& previous) {
  // Compares what would be synced and not the raw settings, so a new theme, retention count or
  // item selection leaves the revision as it is. Storing equal values doesn't raise it either.
  if (build_byos_settings_snapshot(previous) != build_byos_settings_snapshot(settings_)) ++byos_revision_;
}

std::uint64_t SettingsState::byos_revision() const {
  std::lock_guard lock(mutex_);
  return byos_revision_;
}

namespace {

// The returned function refers to `s` instead of copying it, so it must run while `s` is alive;
// the callers use it within the same statement. It leaves the retention count and the item lists
// alone, as a snapshot doesn't carry them.
std::function<void(AppSettings&)> byos_fields_of(const ByosCloudSettings& s) {
  return [&s](AppSettings& settings) {
    settings.byos_enabled = s.enabled;
    settings.byos_provider = std::string(json::enum_text(s.provider));
    settings.byos_schedule_mode = std::string(json::enum_text(s.schedule_mode));
    settings.byos_daily_time = s.daily_time;
    settings.byos_weekly_day = static_cast<std::uint8_t>(s.weekly_day);
    settings.byos_weekly_time = s.weekly_time;
    settings.byos_include_worlds = s.include_worlds;
    settings.byos_include_resource_packs = s.include_resource_packs;
    settings.byos_include_behavior_packs = s.include_behavior_packs;
    settings.byos_include_skins = s.include_skins;
    settings.byos_include_dev_packs = s.include_dev_packs;
  };
}

Status check_byos_snapshot(const ByosCloudSettings& s) {
  // The settings keep the day in eight bits: 255 still fits, but 256 would turn into 0 in
  // `byos_fields_of`. This check has to run before that function is applied.
  if (s.weekly_day > 0xFF) return fail(fmt::format("weekly backup day {} is out of range", s.weekly_day));
  return ok();
}

}  // namespace

// Stores without looking at the revision, so it replaces newer values as well. Settings that were
// pulled go through `apply_byos_settings_at` instead.
Status SettingsState::apply_byos_settings_locally(const ByosCloudSettings& s) {
  if (auto checked = check_byos_snapshot(s); !checked) return checked;
  return update(byos_fields_of(s));
}

Result<bool> SettingsState::apply_byos_settings_at(const ByosCloudSettings& s, std::uint64_t revision) {
  if (auto checked = check_byos_snapshot(s); !checked) return fail(std::move(checked.error()));
  std::lock_guard lock(mutex_);
  // `revision` is the one the caller saw before it pulled. If it saw 7 and a local change has made
  // it 8, the pulled values are out of date and false is returned. The second test turns them away
  // even at an equal revision while a change from `write_setting` is still unsent. False is not an
  // error; a failed save is.
  if (byos_revision_ != revision || byos_changed_here_ > byos_sent_) return false;
  if (auto applied = update_locked(byos_fields_of(s)); !applied) return fail(std::move(applied.error()));
  return true;
}

Status SettingsState::change_byos_settings(const std::function<void(ByosCloudSettings&)>& change) {
  std::lock_guard lock(mutex_);
  const ByosCloudSettings before = build_byos_settings_snapshot(settings_);
  ByosCloudSettings snapshot = before;
  change(snapshot);
  // An unchanged snapshot returns before the save, so the file isn't rewritten for nothing.
  // Reading, changing and storing share one lock, so no other change can slip in between.
  if (snapshot == before) return ok();
  if (auto checked = check_byos_snapshot(snapshot); !checked) return checked;
  return update_locked(byos_fields_of(snapshot));
}

void SettingsState::note_byos_sent(std::uint64_t revision) {
  std::lock_guard lock(mutex_);
  // Reports may arrive out of order: after 9, a late 8 leaves the value at 9, so a sent change
  // doesn't count as unsent again.
  byos_sent_ = std::max(byos_sent_, revision);
}

// ------------------------------------------------------------------ loading

namespace {

struct LoadedSettings {
  AppSettings settings;
  std::string incomplete;  // why the file was not taken over as it is; empty when it was
};

// The log names only the file; the reason travels on in `incomplete` and reaches the store through
// `mark_incomplete`.
LoadedSettings parse_warning(const fs::path& file, std::string why) {
  logf("[settings] warning: failed to parse config file at {}. Using defaults.", file.string());
  return {default_app_settings(), std::move(why)};
}

// The strict read; else the three known kinds of damage removed, each with its warning, and the
// rest read again (a named key given twice still fails); else the defaults.
LoadedSettings read_config(std::string_view text, const fs::path& file) {
  if (auto settings = deserialize_app_settings(text)) {
    // A scale corrected here leaves `incomplete` empty, so a file with nothing else wrong counts
    // as taken over in full.
    settings->ui_scale = normalized_ui_scale(settings->ui_scale);
    return {std::move(*settings), {}};
  }
  auto document = json::detail::parse_document(text, kFileRead);
  if (!document) return parse_warning(file, document.error());
  json::detail::DecodeScope scope(*document);
  Json& root = document->root;
  if (!root.is_object()) return parse_warning(file, "not an object");

  std::vector<std::string> repaired;
  // Does nothing when the key is missing or its value is valid. Erasing the key, instead of
  // writing a value, lets the decode below fill in the field's default. Each check covers one key,
  // so damage in one doesn't cost the others.
  auto repair = [&](const char* key, auto valid, const char* message) {
    auto found = root.find(key);
    if (found == root.end() || valid(*found)) return;
    log_line(fmt::format(fmt::runtime(message), file.string()));
    root.erase(key);
    repaired.emplace_back(key);
  };
  repair(
      "skinEditorRecentSkins",
      [](const Json& v) { return json::decode<std::vector<RecentSkinEntry>>(v).has_value(); },
      "[settings] warning: skinEditorRecentSkins in config file at {} is corrupt. Resetting to default.");
  repair(
      "skinEditorRecentColors",
      [](const Json& v) { return json::decode<std::vector<std::string>>(v).has_value(); },
      "[settings] warning: skinEditorRecentColors in config file at {} is corrupt. Resetting to default.");
  // Stricter than the read above: once the repairs have begun, a 95 is erased and reported, not
  // just corrected.
  repair(
      "uiScale", [](const Json& v) { return supported_ui_scale(v).has_value(); },
      "[settings] warning: uiScale in config file at {} is invalid. Resetting to default.");

  auto settings = tidy(json::decode<AppSettings>(root));
  if (!settings) return parse_warning(file, settings.error());
  settings->ui_scale = normalized_ui_scale(settings->ui_scale);
  // Starts with a word of its own so that it is not empty even if no key was erased. With two
  // repairs it reads "reset skinEditorRecentSkins uiScale".
  std::string why = "reset";
  for (const auto& key : repaired) why += " " + key;
  return {std::move(*settings), std::move(why)};
}

}  // namespace

// Gives a usable state whatever the file holds; the problems met on the way are left with the
// store. `settings` starts as the defaults, so each branch that just breaks out falls back to
// them.
std::shared_ptr<SettingsState> load_settings(const fs::path& config_folder, std::shared_ptr<StoreFileSystem> fs) {
  const fs::path file = config_folder / "config.json";
  auto store = std::make_shared<JsonFileStore>(
      file, JsonFileStoreOptions{.log_tag = "[settings]", .layout = json::Layout::indented}, std::move(fs));
  auto raw = store->read();
  AppSettings settings = default_app_settings();
  switch (raw.state) {
    case JsonFileStore::LoadState::missing:
      // First start: the defaults are written out; a failure shows at the next change.
      (void)store->save(serialize_app_settings(settings));
      break;
    case JsonFileStore::LoadState::unreadable:
    // Nothing is written in these two cases, unlike on a first start, so loading leaves the
    // existing file as it was.
    case JsonFileStore::LoadState::unusable:
      break;
    case JsonFileStore::LoadState::loaded: {
      // Checked before parsing, so `read_config` can rely on valid text.
      if (!text::is_valid_utf8(raw.bytes)) {
        store->mark_incomplete("not UTF-8");
        break;
      }
      LoadedSettings loaded = read_config(raw.bytes, file);
      settings = std::move(loaded.settings);
      if (!loaded.incomplete.empty()) store->mark_incomplete(loaded.incomplete);
      break;
    }
  }
  return std::make_shared<SettingsState>(std::move(store), std::move(settings));
}

// ------------------------------------------------------------------ derived readers

std::optional<std::string> settings_minecraft_path(const SettingsState& settings) {
  std::string path = settings.read([](const AppSettings& s) { return s.minecraft_path; });
  // A path made only of blanks counts as not set, which makes `effective_minecraft_path` use the
  // default root.
  std::string trimmed = text::trim(path);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

std::string effective_minecraft_path(const SettingsState& settings) {
  if (auto chosen = settings_minecraft_path(settings)) return std::move(*chosen);
  return default_minecraft_root();
}

std::vector<std::string> settings_scan_roots(const SettingsState& settings) {
  // The chosen or default folder is passed apart from the overrides, since it is also what
  // `settings_install_target` starts from.
  const std::string current = effective_minecraft_path(settings);
  auto overrides = settings.read([](const AppSettings& s) { return s.minecraft_path_overrides; });
  return scanned_minecraft_roots(current, overrides);
}

std::string settings_install_target(const SettingsState& settings) {
  const std::string current = effective_minecraft_path(settings);
  auto overrides = settings.read([](const AppSettings& s) { return s.minecraft_path_overrides; });
  return pick_install_root(current, scanned_minecraft_roots(current, overrides));
}

std::string settings_language(const SettingsState& settings) {
  std::string language = settings.read([](const AppSettings& s) { return s.language; });
  // An empty result means that no language was chosen. "System" and "SYSTEM" count the same as
  // "system".
  if (language.empty() || text::ascii_iequals(language, "system")) return {};
  return language;
}

std::vector<fs::path> SettingsRootsProvider::game_data_folders() {
  std::vector<fs::path> folders;
  for (const auto& root : settings_scan_roots(*settings_)) folders.emplace_back(root);
  // Added whatever the scan returned, so the current folder is in the list in any case and may
  // appear in it twice.
  folders.emplace_back(effective_minecraft_path(*settings_));
  return folders;
}

std::vector<fs::path> SettingsRootsProvider::skin_folders() {
  FolderSource source;
  {
    std::lock_guard lock(mutex_);
    // The source is copied under the lock and called outside it, so a slow source doesn't block
    // `set_skin_folders` and may even call it.
    source = skin_folders_;
  }
  return source ? source() : std::vector<fs::path>{};
}

void SettingsRootsProvider::set_skin_folders(FolderSource source) {
  std::lock_guard lock(mutex_);
  skin_folders_ = std::move(source);
}

// ------------------------------------------------------------------ synced backup settings

bool is_byos_cloud_setting_key(std::string_view key) {
  // Not the same set as a `ByosCloudSettings` snapshot: the retention count is listed here but
  // isn't part of the snapshot, so changing it doesn't raise the backup revision. The item scope
  // and its lists are in neither.
  static constexpr std::string_view kKeys[] = {
      "byosEnabled",       "byosProvider",      "byosScheduleMode",         "byosDailyTime",
      "byosWeeklyDay",     "byosWeeklyTime",    "byosIncludeWorlds",        "byosIncludeResourcePacks",
      "byosIncludeBehaviorPacks",               "byosIncludeSkins",         "byosIncludeDevPacks",
      "byosSnapshotRetentionCount",
  };
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

ByosCloudSettings build_byos_settings_snapshot(const AppSettings& s) {
  ByosCloudSettings snapshot;
  snapshot.enabled = s.byos_enabled;
  // A text that names no known provider or mode leaves the snapshot's own default in place, so
  // building a snapshot can't fail. The stored text itself isn't changed by this.
  if (auto provider = json::enum_from_text<ByosProvider>(s.byos_provider)) snapshot.provider = *provider;
  if (auto mode = json::enum_from_text<ByosScheduleMode>(s.byos_schedule_mode)) snapshot.schedule_mode = *mode;
  snapshot.daily_time = s.byos_daily_time;
  snapshot.weekly_day = s.byos_weekly_day;
  snapshot.weekly_time = s.byos_weekly_time;
  snapshot.include_worlds = s.byos_include_worlds;
  snapshot.include_resource_packs = s.byos_include_resource_packs;
  snapshot.include_behavior_packs = s.byos_include_behavior_packs;
  snapshot.include_skins = s.byos_include_skins;
  snapshot.include_dev_packs = s.byos_include_dev_packs;
  return snapshot;
}

Result<ByosCloudSettings> read_byos_settings_row(const Json& row) {
  auto settings = read_byos_cloud_settings(row);
  // The row's day type is wider than the eight bits the settings have. Refusing 256 here reports
  // it as a bad value of the row, before anything tries to store it.
  if (settings && settings->weekly_day > 0xFF)
    return fail(json::invalid_value(Json(settings->weekly_day), "u8"));
  return settings;
}

// With a `SettingsState`, the backup settings are read from and stored in it. Without one, the
// port works on its own members under its own mutex, and nothing here writes them to disk.
ByosSettingsPort::ByosSettingsPort(std::shared_ptr<SettingsState> settings) : settings_(std::move(settings)) {}

ByosCloudSettings ByosSettingsPort::load_byos_cloud_settings() const {
  if (settings_) return settings_->read([](const AppSettings& s) { return build_byos_settings_snapshot(s); });
  std::lock_guard lock(mutex_);
  return copy_;
}

std::uint32_t ByosSettingsPort::byos_retention_count() const {
  if (settings_) return settings_->read([](const AppSettings& s) { return s.byos_snapshot_retention_count; });
  std::lock_guard lock(mutex_);
  return retention_count_;
}

// Sets the port's own count, which `byos_retention_count` returns only when there is no
// `SettingsState`.
void ByosSettingsPort::store_byos_retention_count(std::uint32_t count) {
  std::lock_guard lock(mutex_);
  retention_count_ = count;
}

std::vector<std::string> ByosSettingsPort::minecraft_path_overrides() const {
  if (settings_) return settings_->read([](const AppSettings& s) { return s.minecraft_path_overrides; });
  return {};
}

void ByosSettingsPort::store_byos_settings(const ByosCloudSettings& snapshot) {
  if (settings_) {
    (void)settings_->apply_byos_settings_locally(snapshot);
    return;
  }
  std::lock_guard lock(mutex_);
  // Compared before the assignment, as afterwards the two would be equal and the revision would
  // stand still.
  if (copy_ != snapshot) ++revision_;
  copy_ = snapshot;
}

std::uint64_t ByosSettingsPort::byos_settings_revision() const {
  if (settings_) return settings_->byos_revision();
  std::lock_guard lock(mutex_);
  return revision_;
}

bool ByosSettingsPort::store_pulled_byos_settings(const ByosCloudSettings& snapshot, std::uint64_t revision) {
  if (settings_) {
    // A failed save keeps the previous settings, as for any other store.
    auto applied = settings_->apply_byos_settings_at(snapshot, revision);
    // False means only that the pulled values were out of date. An error, such as a failed save,
    // gives true, so the caller isn't told to treat its values as outdated.
    return !applied || *applied;
  }
  std::lock_guard lock(mutex_);
  if (revision_ != revision) return false;
  if (copy_ != snapshot) ++revision_;
  copy_ = snapshot;
  return true;
}

void ByosSettingsPort::store_changed_byos_settings(const ByosCloudSettings& snapshot,
                                                   std::optional<ByosProvider> provider) {
  if (settings_) {
    // With a `SettingsState` only the provider is taken from this call; the rest of `snapshot` is
    // ignored, as the stored settings are the ones that count.
    if (!provider) return;
    const std::string text(json::enum_text(*provider));
    // Skips the save when the provider is already stored.
    if (settings_->read([](const AppSettings& s) { return s.byos_provider; }) == text) return;
    // A failed save keeps the previous settings; the push then carries what is stored.
    (void)settings_->update([&](AppSettings& s) { s.byos_provider = text; });
    return;
  }
  std::lock_guard lock(mutex_);
  // The comparison waits until the provider has been put in, so a snapshot and a provider that
  // change together raise the revision once.
  const ByosCloudSettings previous = std::exchange(copy_, snapshot);
  if (provider) copy_.provider = *provider;
  if (copy_ != previous) ++revision_;
}

void ByosSettingsPort::change_byos_settings(const std::function<void(ByosCloudSettings&)>& change) {
  if (settings_) {
    // A failed save keeps the previous settings, as for any other store.
    (void)settings_->change_byos_settings(change);
    return;
  }
  std::lock_guard lock(mutex_);
  // `change` works on a copy, so the result can be compared with the old state before it takes its
  // place.
  ByosCloudSettings changed = copy_;
  change(changed);
  if (changed != copy_) ++revision_;
  copy_ = std::move(changed);
}

void ByosSettingsPort::note_byos_settings_sent(std::uint64_t revision) {
  // Without a `SettingsState` there is nothing to note, because the port's own copy doesn't track
  // unsent changes.
  if (settings_) settings_->note_byos_sent(revision);
}

ByosItemScope ByosSettingsPort::load_byos_item_scope() const {
  if (settings_)
    return settings_->read([](const AppSettings& s) {
      // The fields are filled by position: scope, selected, included, excluded. This is not their
      // order in the settings record, so take care when adding one.
      return ByosItemScope{s.byos_item_scope, s.byos_selected_items, s.byos_included_items, s.byos_excluded_items};
    });
  std::lock_guard lock(mutex_);
  return item_scope_;
}

void ByosSettingsPort::store_byos_item_scope(ByosItemScope scope) {
  std::lock_guard lock(mutex_);
  item_scope_ = std::move(scope);
}

// ------------------------------------------------------------------ following a change

// Backup pushes, one at a time in the order of the changes.
struct SettingsFanOut::Queue : std::enable_shared_from_this<Queue> {
  TaskPool* pool = nullptr;
  std::mutex mutex;
  std::condition_variable idle;
  std::deque<std::function<void()>> tasks;
  // True from the `post` that starts a drain until that drain finds the queue empty. It keeps a
  // second drain from starting, which is what makes tasks run one at a time.
  bool draining = false;

  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex);
      tasks.push_back(std::move(task));
      if (draining) return;
      draining = true;
    }
    // Without a pool, or when the pool refuses the job, the caller runs the tasks itself before
    // `post` returns. The job holds a shared pointer, so the queue lives at least as long as its
    // drain.
    if (!pool || !pool->post([self = shared_from_this()] { self->drain(); })) drain();
  }

  void drain() {
    while (true) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex);
        // Finding the queue empty and clearing `draining` happen under one lock. Otherwise a task
        // posted between the two would see a drain still running, start none of its own and be
        // left lying.
        if (tasks.empty()) {
          draining = false;
          idle.notify_all();
          return;
        }
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      // Runs without the lock, so other threads can post meanwhile and a task may post another,
      // which this loop then picks up.
      task();
    }
  }

  void wait_idle() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [&] { return !draining; });
  }
};

SettingsFanOut::SettingsFanOut(TaskPool* pool) : queue_(std::make_shared<Queue>()) { queue_->pool = pool; }

// Waits for queued pushes to finish instead of dropping them, so destruction can take as long as
// they do.
SettingsFanOut::~SettingsFanOut() { queue_->wait_idle(); }

void SettingsFanOut::set_zoom_sink(std::function<Status(double)> sink) {
  std::lock_guard lock(mutex_);
  zoom_ = std::move(sink);
}

void SettingsFanOut::set_system_theme(std::function<std::string()> resolve) {
  std::lock_guard lock(mutex_);
  system_theme_ = std::move(resolve);
}

// Listeners are called in the order they were added, and there is no way to remove one, so
// whatever a listener refers to has to outlive this object.
void SettingsFanOut::add_game_folders_listener(std::function<void(const GameFolders&)> listener) {
  std::lock_guard lock(mutex_);
  game_folders_.push_back(std::move(listener));
}

void SettingsFanOut::add_cloud_sync_listener(std::function<void(const std::string&, const Json&)> listener) {
  std::lock_guard lock(mutex_);
  cloud_sync_.push_back(std::move(listener));
}

void SettingsFanOut::add_auto_download_listener(std::function<void(bool)> listener) {
  std::lock_guard lock(mutex_);
  auto_download_.push_back(std::move(listener));
}

void SettingsFanOut::set_backup_follower(std::shared_ptr<BackupSettingsFollower> follower) {
  std::lock_guard lock(mutex_);
  backup_ = std::move(follower);
}

bool SettingsFanOut::set_window_zoom(std::uint16_t ui_scale) {
  std::function<Status(double)> zoom;
  {
    std::lock_guard lock(mutex_);
    zoom = zoom_;
  }
  // No sink counts as success, since there is no window that could refuse the zoom.
  if (!zoom) return true;
  return zoom(zoom_for_ui_scale(ui_scale)).has_value();
}

std::string SettingsFanOut::system_theme() {
  std::function<std::string()> resolve;
  {
    std::lock_guard lock(mutex_);
    resolve = system_theme_;
  }
  // "dark" is the answer as long as no resolver is set.
  return resolve ? resolve() : "dark";
}

void SettingsFanOut::game_folders_changed(const GameFolders& folders) {
  decltype(game_folders_) listeners;
  std::shared_ptr<BackupSettingsFollower> backup;
  {
    std::lock_guard lock(mutex_);
    // The list is copied so that listeners run without the lock; one of them may add another,
    // which is then called from the next change on.
    listeners = game_folders_;
    backup = backup_;
  }
  for (const auto& listener : listeners) listener(folders);
  if (backup) backup->set_game_folder(folders.current);
}

void SettingsFanOut::cloud_sync_setting_changed(const std::string& key, const Json& value) {
  decltype(cloud_sync_) listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = cloud_sync_;
  }
  for (const auto& listener : listeners) listener(key, value);
}

void SettingsFanOut::auto_download_changed(bool enabled) {
  decltype(auto_download_) listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = auto_download_;
  }
  for (const auto& listener : listeners) listener(enabled);
}

// Sets the follower's game folder at once on the calling thread and queues only the push. With
// `wait` it returns after this push and those queued before it. It must not be called with `wait`
// from a task of this queue, which would then wait for itself.
void SettingsFanOut::backup_setting_changed(const std::string& key, const std::string& game_folder,
                                            const ByosCloudSettings& snapshot, bool wait) {
  std::shared_ptr<BackupSettingsFollower> follower;
  {
    std::lock_guard lock(mutex_);
    follower = backup_;
  }
  if (!follower) return;
  follower->set_game_folder(game_folder);
  // Asked now: by the time the follow-up runs, another account may have signed in.
  std::optional<std::string> made_under = follower->account_at_change();
  // Shared because `std::function` needs a callable that can be copied, while a promise can only
  // be moved.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  // Captures everything by value, since the references passed in may be gone by the time the pool
  // runs the task.
  queue_->post([follower, key, snapshot, made_under = std::move(made_under), done] {
    // A push that fails must not hold back the ones after it, nor a waiting command.
    try {
      follower->backup_setting_changed(key, snapshot, made_under);
    } catch (const std::exception& e) {
      logf("[settings] error: following {} failed: {}", key, e.what());
    }
    done->set_value();
  });
  if (wait) finished.wait();
}

}  // namespace tessaline

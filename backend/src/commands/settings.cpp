#include <string>

#include "app/app.hpp"
#include "commands/commands.hpp"
#include "settings/settings.hpp"

namespace tessaline {
namespace {

bool is_cloud_sync_key(std::string_view key) {
  return key == "cloudSyncEnabled" || key == "cloudSyncProfiles" || key == "cloudSyncPacks" ||
         key == "cloudSyncTrigger";
}

// The colour scheme the page shows for a theme value; anything that is not a text follows the
// desktop, an unknown text is dark.
std::string theme_payload(SettingsFanOut& fan_out, const Json& value) {
  if (!value.is_string()) return fan_out.system_theme();
  const auto& theme = value.get_ref<const std::string&>();
  if (theme == "light") return "light";
  if (theme == "system") return fan_out.system_theme();
  return "dark";
}

// A value the key does not take answers false; a value that could not be saved answers the
// reason, so that the page can tell a full disk from a refusal.
Result<Json> write_reply(SettingsState::WriteOutcome outcome, const std::string& save_error) {
  if (outcome == SettingsState::WriteOutcome::not_saved) return fail(save_error);
  return Json(outcome == SettingsState::WriteOutcome::saved);
}

// The zoom follows at once; a window that refuses it puts the previous scale back.
Result<Json> set_ui_scale(SettingsState& settings, SettingsFanOut& fan_out, const Json& value) {
  auto scale = supported_ui_scale(value);
  if (!scale) return Json(settings.set_setting_value("uiScale", value));  // refused, with its log line
  const std::uint16_t current = settings.read([](const AppSettings& s) { return s.ui_scale; });
  if (*scale == current) {
    fan_out.set_window_zoom(current);
    return Json(true);
  }
  std::string save_error;
  if (auto outcome = settings.write_setting("uiScale", value, &save_error);
      outcome != SettingsState::WriteOutcome::saved)
    return write_reply(outcome, save_error);
  if (fan_out.set_window_zoom(*scale)) return Json(true);
  (void)settings.set_setting_value("uiScale", Json(current));
  return Json(false);
}

// What follows a write of `key`; it runs whether or not the value was saved, with the settings
// as they are now stored. A refused backup value is not pushed; cloud sync follows saved values
// only.
void follow(Services& services, SettingsState& settings, SettingsFanOut& fan_out, const std::string& key,
            const Json& value, SettingsState::WriteOutcome outcome) {
  if (key == "theme") {
    services.events->emit("theme:changed", Json(theme_payload(fan_out, value)));
  } else if (is_cloud_sync_key(key)) {
    // A refused or unsaved value must not start a sync.
    if (outcome == SettingsState::WriteOutcome::saved) fan_out.cloud_sync_setting_changed(key, value);
  } else if (key == "autoDownloadUpdates") {
    fan_out.auto_download_changed(value.is_boolean() && value.get<bool>());
  } else if (key == "minecraftPath" || key == "minecraftPathOverrides") {
    fan_out.game_folders_changed(GameFolders{effective_minecraft_path(settings), settings_scan_roots(settings)});
    services.events->emit("addons-updated");
    services.events->emit("worlds-updated");
  } else if (is_byos_cloud_setting_key(key) && outcome != SettingsState::WriteOutcome::rejected) {
    const ByosCloudSettings snapshot =
        settings.read([](const AppSettings& s) { return build_byos_settings_snapshot(s); });
    // A provider change waits for its push: the account's connected provider may override it.
    fan_out.backup_setting_changed(key, effective_minecraft_path(settings), snapshot, key == "byosProvider");
  }
}

}  // namespace

void register_settings_commands(CommandTable& table) {
  table.bind("settings_get", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto settings = ctx.services.settings;
    if (!settings) return fail("settings are not available");
    return serialize_app_settings(settings->snapshot());
  });

  table.bind("settings_set", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto key = args.get<std::string>("key");
    if (!key) return fail(key.error());
    const Json* value = args.find("value");
    if (value == nullptr) return fail(args.missing("value"));
    auto settings = ctx.services.settings;
    auto fan_out = ctx.services.settings_fan_out;
    if (!settings || !fan_out) return fail("settings are not available");

    if (*key == "uiScale") return set_ui_scale(*settings, *fan_out, *value);
    std::string save_error;
    const auto outcome = settings->write_setting(*key, *value, &save_error);
    follow(ctx.services, *settings, *fan_out, *key, *value, outcome);
    return write_reply(outcome, save_error);
  });
}

}  // namespace tessaline

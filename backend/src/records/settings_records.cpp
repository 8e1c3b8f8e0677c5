/*
 * Holds the JSON texts of the backup and skin enumerations, the two JSON forms of the synced
 * backup settings, and the clock arithmetic of the backup schedule. Settings come in through the
 * ByosCloudSettings record, which knows both spellings of a key, and go out either through it or
 * as a table row built by serialize_byos_cloud_settings. The daily and weekly times travel as
 * unchecked text; parse_schedule_time gives them a meaning when schedule_time_reached compares
 * them with the clock.
 */
#include "records/settings_records.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tessaline {

// The texts are what saved settings and the account's row contain, so changing one makes existing
// data unreadable. The C++ enumerator can be renamed freely, as it does not appear in the JSON.
const json::Enum<ByosProvider>& json_enum(json::Tag<ByosProvider>) {
  static const json::Enum<ByosProvider> table("ByosProvider", {{ByosProvider::google_drive, "google_drive"},
                                                               {ByosProvider::onedrive, "onedrive"},
                                                               {ByosProvider::dropbox, "dropbox"}},
                                                  json::EnumForms::text_or_tagged);
  return table;
}

// An unknown text fails to read instead of falling back to a mode; read_synced_byos_settings then
// replaces the whole record, not just the mode.
const json::Enum<ByosScheduleMode>& json_enum(json::Tag<ByosScheduleMode>) {
  static const json::Enum<ByosScheduleMode> table("ByosScheduleMode",
                                                  {{ByosScheduleMode::manual_only, "manual_only"},
                                                   {ByosScheduleMode::startup_only, "startup_only"},
                                                   {ByosScheduleMode::daily, "daily"},
                                                   {ByosScheduleMode::weekly, "weekly"}},
                                                  json::EnumForms::text_or_tagged);
  return table;
}

const json::Enum<ByosBackupType>& json_enum(json::Tag<ByosBackupType>) {
  static const json::Enum<ByosBackupType> table(
      "ByosBackupType", {{ByosBackupType::full, "full"}, {ByosBackupType::incremental, "incremental"}},
      json::EnumForms::text_or_tagged);
  return table;
}

const json::Enum<ByosPausedReason>& json_enum(json::Tag<ByosPausedReason>) {
  static const json::Enum<ByosPausedReason> table("ByosPausedReason",
                                                  {{ByosPausedReason::reauth_required, "reauth_required"},
                                                   {ByosPausedReason::quota_exceeded, "quota_exceeded"},
                                                   {ByosPausedReason::sync_error, "sync_error"}},
                                                  json::EnumForms::text_or_tagged);
  return table;
}

const json::Enum<BackupItemType>& json_enum(json::Tag<BackupItemType>) {
  static const json::Enum<BackupItemType> table("BackupItemType", {{BackupItemType::resource, "resource"},
                                                                   {BackupItemType::behavior, "behavior"},
                                                                   {BackupItemType::skin, "skin"},
                                                                   {BackupItemType::world, "world"}},
                                                  json::EnumForms::text_or_tagged);
  return table;
}

// Unlike the backup enumerations above, this table does not ask for text_or_tagged, so {"ready":
// null} is not a way to write "ready".
const json::Enum<ByosConnectionState>& json_enum(json::Tag<ByosConnectionState>) {
  static const json::Enum<ByosConnectionState> table(
      "ByosConnectionState", {{ByosConnectionState::resolving, "resolving"},
                              {ByosConnectionState::ready, "ready"},
                              {ByosConnectionState::unavailable, "unavailable"},
                              {ByosConnectionState::migration_conflict, "migration_conflict"},
                              {ByosConnectionState::legacy_owner_required, "legacy_owner_required"},
                              {ByosConnectionState::disconnect_pending, "disconnect_pending"},
                              {ByosConnectionState::reconnect_required, "reconnect_required"}});
  return table;
}

// Read from plain text only, also where it appears as modelType of a recent skin.
const json::Enum<ModelType>& json_enum(json::Tag<ModelType>) {
  static const json::Enum<ModelType> table("ModelType", {{ModelType::classic, "classic"}, {ModelType::slim, "slim"}});
  return table;
}

// ------------------------------------------------------------------ synced backup settings

const json::Record<ByosCloudSettings>& json_record(json::Tag<ByosCloudSettings>) {
  using S = ByosCloudSettings;
  // An alias belongs to the field named just before it, so the pairs must stay together when lines
  // are moved. Both spellings fill the same member, and giving both in one object counts as a
  // repeated field and fails.
  static const auto record = json::Record<S>("ByosCloudSettings")
                                 .defaulted("byosEnabled", &S::enabled)
                                 .alias("byos_enabled")
                                 .defaulted("byosProvider", &S::provider)
                                 .alias("byos_provider")
                                 .defaulted("byosScheduleMode", &S::schedule_mode)
                                 .alias("byos_schedule_mode")
                                 .defaulted("byosDailyTime", &S::daily_time)
                                 .alias("byos_daily_time")
                                 .defaulted("byosWeeklyDay", &S::weekly_day)
                                 .alias("byos_weekly_day")
                                 .defaulted("byosWeeklyTime", &S::weekly_time)
                                 .alias("byos_weekly_time")
                                 .defaulted("byosIncludeWorlds", &S::include_worlds)
                                 .alias("byos_include_worlds")
                                 .defaulted("byosIncludeResourcePacks", &S::include_resource_packs)
                                 .alias("byos_include_resource_packs")
                                 .defaulted("byosIncludeBehaviorPacks", &S::include_behavior_packs)
                                 .alias("byos_include_behavior_packs")
                                 .defaulted("byosIncludeSkins", &S::include_skins)
                                 .alias("byos_include_skins")
                                 .defaulted("byosIncludeDevPacks", &S::include_dev_packs)
                                 .alias("byos_include_dev_packs");
  return record;
}

// The row is built by hand because the record writes camelCase keys. A new setting therefore has
// to be added to the struct, to the record and here; if it is forgotten here, it is silently
// missing from the row.
Json serialize_byos_cloud_settings(std::string_view user_id, const ByosCloudSettings& s) {
  Json row = Json::object();
  row["user_id"] = std::string(user_id);
  row["byos_enabled"] = s.enabled;
  // The enumerations pass through json::encode to get their texts, for example "google_drive"; the
  // other members convert directly.
  row["byos_provider"] = json::encode(s.provider);
  row["byos_schedule_mode"] = json::encode(s.schedule_mode);
  row["byos_daily_time"] = s.daily_time;
  row["byos_weekly_day"] = s.weekly_day;
  row["byos_weekly_time"] = s.weekly_time;
  row["byos_include_worlds"] = s.include_worlds;
  row["byos_include_resource_packs"] = s.include_resource_packs;
  row["byos_include_behavior_packs"] = s.include_behavior_packs;
  row["byos_include_skins"] = s.include_skins;
  row["byos_include_dev_packs"] = s.include_dev_packs;
  return row;
}

Result<ByosCloudSettings> read_byos_cloud_settings(const Json& value) { return json::decode<ByosCloudSettings>(value); }

// The fallback is all or nothing. {"byosEnabled": true, "byosWeeklyDay": "x"} fails on the day, so
// the result has enabled false as well. The error is dropped, so a caller who must tell a default
// from a failure needs read_byos_cloud_settings.
ByosCloudSettings read_synced_byos_settings(const Json& value) {
  auto read = read_byos_cloud_settings(value);
  return read ? std::move(*read) : ByosCloudSettings{};
}

// ------------------------------------------------------------------ schedule times

namespace {

// An unsigned 32-bit decimal: an optional "+", then digits only.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  // from_chars does not accept a leading "+", so it is taken off first; a lone "+" is then empty
  // and gives no value.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Refuses blanks and any further sign, so " 7" and "+-7" give no value.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Numbers above 4294967295 give no value, which the caller treats differently from one that is
  // merely too large for a clock.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Starts from the default 02:00 and overwrites the parts that read, each independently of the
// other: "x:30" gives 02:30 and "7:5" gives 07:05.
ScheduleTime parse_schedule_time(std::string_view text) {
  ScheduleTime time;
  const auto colon = text.find(':');
  // Without a colon nothing is read, so "0530" gives 02:00.
  if (colon == std::string_view::npos) return time;
  // "99:00" is capped to 23:00, but "4294967296:00" does not fit parse_u32 and keeps hour 2.
  if (auto hour = parse_u32(text.substr(0, colon))) time.hour = std::min<std::uint32_t>(*hour, 23);
  // The minute is everything after the first colon, so a text with seconds loses its minutes:
  // "05:30:15" leaves "30:15", which does not read, and gives 05:00.
  if (auto minute = parse_u32(text.substr(colon + 1))) time.minute = std::min<std::uint32_t>(*minute, 59);
  return time;
}

// Stays true from the scheduled minute until local midnight and then turns false again. It
// remembers no earlier run, so a caller who wants one backup a day must keep track of that itself.
bool schedule_time_reached(SystemTime now, std::chrono::seconds utc_offset, std::string_view time_text) {
  constexpr std::int64_t kDay = 86'400;
  const std::int64_t seconds =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() + utc_offset.count();
  // In C++ the remainder of a negative number is negative or zero, which can occur before 1970 or
  // with a negative offset close to it. Adding a day and reducing again brings it into 0..86399:
  // -3600 becomes 82800, that is 23:00.
  const std::int64_t of_day = ((seconds % kDay) + kDay) % kDay;
  const auto hour = static_cast<unsigned>(of_day / 3600);
  // The remainder is taken before the division: 52200 leaves 1800 seconds after 14 hours, so 30
  // minutes. Seconds are dropped, so the time counts as reached from the start of its minute.
  const auto minute = static_cast<unsigned>(of_day % 3600 / 60);
  const ScheduleTime scheduled = parse_schedule_time(time_text);
  // Minutes matter only within the same hour: with 02:30 scheduled, 03:00 has been reached
  // although 0 is less than 30.
  return hour > scheduled.hour || (hour == scheduled.hour && minute >= scheduled.minute);
}

// ------------------------------------------------------------------ recent skins

const json::Record<RecentSkinEntry>& json_record(json::Tag<RecentSkinEntry>) {
  using E = RecentSkinEntry;
  // The order of these lines is part of the format, since an entry may also come as an array
  // matched by position. Swapping name and path would read such arrays wrongly without an error,
  // as both are texts.
  static const auto record = json::Record<E>("RecentSkinEntry")
                                 .required("id", &E::id)
                                 .required("name", &E::name)
                                 .required("path", &E::path)
                                 .required("modelType", &E::model_type)
                                 .required("openedAt", &E::opened_at);
  return record;
}

}  // namespace tessaline

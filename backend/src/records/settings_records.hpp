#pragma once

// The small enumerations of the backup side and the skin editor, the synced backup settings
// that follow the user across devices, and one entry of the skin editor's recent-skins list.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/result.hpp"
#include "support/time.hpp"

namespace tessaline {

// ------------------------------------------------------------------ enumerations
// Written as their texts, read by exact text; the declaration order is their numeric order. The
// five backup enumerations are also read from an object of one member named by the text, with
// the value null ({"dropbox": null}).

enum class ByosProvider { google_drive, onedrive, dropbox };
enum class ByosScheduleMode { manual_only, startup_only, daily, weekly };
enum class ByosBackupType { full, incremental };
enum class ByosPausedReason { reauth_required, quota_exceeded, sync_error };
enum class BackupItemType { resource, behavior, skin, world };
enum class ByosConnectionState {
  resolving,
  ready,
  unavailable,
  migration_conflict,
  legacy_owner_required,
  disconnect_pending,
  reconnect_required,
};
enum class ModelType { classic, slim };

const json::Enum<ByosProvider>& json_enum(json::Tag<ByosProvider>);
const json::Enum<ByosScheduleMode>& json_enum(json::Tag<ByosScheduleMode>);
const json::Enum<ByosBackupType>& json_enum(json::Tag<ByosBackupType>);
const json::Enum<ByosPausedReason>& json_enum(json::Tag<ByosPausedReason>);
const json::Enum<BackupItemType>& json_enum(json::Tag<BackupItemType>);
const json::Enum<ByosConnectionState>& json_enum(json::Tag<ByosConnectionState>);
const json::Enum<ModelType>& json_enum(json::Tag<ModelType>);

// ------------------------------------------------------------------ synced backup settings

// The eleven backup settings mirrored between the local settings and the user's account.
// Read from camelCase or snake_case names (a field given under both is a repeat); written in
// camelCase in declaration order, or as the hosted table's row.
struct ByosCloudSettings {
  bool enabled = false;
  ByosProvider provider = ByosProvider::google_drive;
  ByosScheduleMode schedule_mode = ByosScheduleMode::daily;
  std::string daily_time = "02:00";
  std::uint32_t weekly_day = 0;
  std::string weekly_time = "02:00";
  bool include_worlds = true;
  bool include_resource_packs = true;
  bool include_behavior_packs = true;
  bool include_skins = true;
  bool include_dev_packs = true;

  bool operator==(const ByosCloudSettings&) const = default;
};

const json::Record<ByosCloudSettings>& json_record(json::Tag<ByosCloudSettings>);

// The row of the synced backup settings table: "user_id" and the eleven snake_case columns.
// Callers write it with sorted keys, as every value-tree record is written.
Json serialize_byos_cloud_settings(std::string_view user_id, const ByosCloudSettings& settings);

// Strict: a repeated field, a wrong type, null or an unknown provider or schedule text fails.
Result<ByosCloudSettings> read_byos_cloud_settings(const Json& value);
// The same, giving the complete default record when the value does not read.
ByosCloudSettings read_synced_byos_settings(const Json& value);

// ------------------------------------------------------------------ schedule times

struct ScheduleTime {
  unsigned hour = 2;    // 0..23
  unsigned minute = 0;  // 0..59

  bool operator==(const ScheduleTime&) const = default;
};

// "HH:MM" as the backup schedule reads it: each part that does not read takes its fallback
// (hour 2, minute 0); larger numbers are capped at 23 and 59.
ScheduleTime parse_schedule_time(std::string_view text);

// Whether the local time of day at `now` (universal time plus `utc_offset`) has reached the
// scheduled time. Dates play no part.
bool schedule_time_reached(SystemTime now, std::chrono::seconds utc_offset, std::string_view time_text);

// ------------------------------------------------------------------ recent skins

// One skin the skin editor opened lately; read from an object (other members skipped) or from
// an array of the five values in order.
struct RecentSkinEntry {
  std::string id;
  std::string name;
  std::string path;
  ModelType model_type = ModelType::classic;
  std::string opened_at;

  bool operator==(const RecentSkinEntry&) const = default;
};

const json::Record<RecentSkinEntry>& json_record(json::Tag<RecentSkinEntry>);

}  // namespace tessaline

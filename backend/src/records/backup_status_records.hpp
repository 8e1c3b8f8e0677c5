#pragma once

// Records of the backup status, the backup events and the backup commands' replies and rows.
// Each is written in the compact form with its members in the order declared here: an optional
// member is either written as null or left out, as each record says. The progress of a running
// job (sent in the status, stored in the backup state) and the restore command's input are
// also read.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/settings_records.hpp"
#include "support/json.hpp"

namespace tessaline {

// Progress of the running backup or restore job; every member is required when read.
struct ByosProgressStatus {
  std::string operation;  // "backup" or "restore"
  std::string stage;
  std::uint32_t percent = 0;
  std::uint32_t completed = 0;
  std::uint32_t total = 0;

  bool operator==(const ByosProgressStatus&) const = default;
};

const json::Record<ByosProgressStatus>& json_record(json::Tag<ByosProgressStatus>);

// The "input" argument of the restore command: every member optional, null meaning not given.
struct ByosRestoreInput {
  std::optional<std::string> snapshot_id;
  std::optional<std::vector<std::string>> item_keys;
  // Per conflicting target path, the chosen resolution text.
  std::optional<std::map<std::string, std::string>> conflict_resolutions;
  std::optional<bool> force_overwrite;

  bool operator==(const ByosRestoreInput&) const = default;
};

const json::Record<ByosRestoreInput>& json_record(json::Tag<ByosRestoreInput>);

// One provider's entry in the status: whether the service holds access for it.
struct ByosProviderConnection {
  ByosProvider provider = ByosProvider::google_drive;
  bool connected = false;
  std::optional<std::string> account_email;  // null when unknown
  std::optional<std::string> expires_at;     // instant; null without access
  bool operator==(const ByosProviderConnection&) const = default;
};

const json::Record<ByosProviderConnection>& json_record(json::Tag<ByosProviderConnection>);

// The backup status snapshot: the reply of byos_status and the payload of
// "byos:status-changed". Every member is always written; absent values as null.
struct ByosStatus {
  ByosConnectionState connection_state = ByosConnectionState::resolving;
  std::optional<std::string> connection_key;  // "<key>:<revision>", the only snake_case member
  bool enabled = false;
  bool supabase_authenticated = false;
  ByosProvider selected_provider = ByosProvider::google_drive;
  std::optional<ByosProvider> active_provider;
  bool connected = false;
  bool running = false;
  std::optional<ByosPausedReason> paused_reason;
  std::optional<std::string> last_error;
  std::optional<std::string> last_run_message;
  std::optional<std::string> last_backup_at;
  std::optional<ByosBackupType> last_backup_type;
  std::optional<std::string> retry_next_at;
  std::uint32_t snapshot_count = 0;
  std::optional<std::string> latest_remote_backup_at;
  std::optional<std::uint32_t> remote_protected_item_count;
  ByosScheduleMode schedule_mode = ByosScheduleMode::daily;
  std::string daily_time;
  std::uint32_t weekly_day = 0;
  std::string weekly_time;
  bool restore_suggestion_pending = false;
  std::vector<std::string> backed_up_addon_keys;
  std::vector<std::string> backed_up_world_uuids;
  std::uint32_t last_discovered_item_count = 0;
  std::uint32_t last_committed_item_count = 0;
  std::optional<std::string> last_restore_check_at;
  std::optional<ByosProgressStatus> current_progress;
  std::optional<std::uint64_t> backup_storage_bytes;
  std::optional<std::string> backup_storage_calculated_at;
  bool onboarding_prompt_pending = false;
  std::optional<ByosProvider> onboarding_prompt_provider;
  bool onboarding_dismissed_forever = false;
  // One entry per provider, written in the providers' order.
  std::map<ByosProvider, ByosProviderConnection> connections;

  bool operator==(const ByosStatus&) const = default;
};

const json::Record<ByosStatus>& json_record(json::Tag<ByosStatus>);

// The payload of "byos:backup-failed".
struct ByosBackupFailedPayload {
  std::string message;
  std::optional<ByosPausedReason> paused_reason;  // null when none
  std::optional<ByosProvider> provider;           // the active provider; null when none
  bool operator==(const ByosBackupFailedPayload&) const = default;
};

const json::Record<ByosBackupFailedPayload>& json_record(json::Tag<ByosBackupFailedPayload>);

// The reply of byos_export_item_to_archive and the payload of "byos:connect-result".
struct ByosExportResult {
  bool success = false;
  std::string message;
  bool operator==(const ByosExportResult&) const = default;
};

const json::Record<ByosExportResult>& json_record(json::Tag<ByosExportResult>);

// The reply of byos_backup_now and of a refused or failed run.
struct ByosBackupNowResult {
  bool success = false;
  std::string message;
  std::optional<std::string> snapshot_id;  // left out when absent
  std::uint32_t uploaded = 0;
  std::uint32_t skipped = 0;
  std::uint32_t failed = 0;
  bool operator==(const ByosBackupNowResult&) const = default;
};

const json::Record<ByosBackupNowResult>& json_record(json::Tag<ByosBackupNowResult>);

// A local place a restore would overwrite.
struct ByosRestoreTarget {
  std::string target_path;  // the key of conflictResolutions in ByosRestoreInput
  std::string item_key;
  std::string item_name;
  bool operator==(const ByosRestoreTarget&) const = default;
};

const json::Record<ByosRestoreTarget>& json_record(json::Tag<ByosRestoreTarget>);

// An item of a restore preview.
struct ByosRestoreItem {
  std::string item_key;
  BackupItemType item_type = BackupItemType::resource;
  std::string name;
  std::string uuid;
  std::optional<std::string> icon_path;  // left out when absent
  bool operator==(const ByosRestoreItem&) const = default;
};

const json::Record<ByosRestoreItem>& json_record(json::Tag<ByosRestoreItem>);

// The reply of byos_preview_restore; conflicts and items are always written.
struct ByosRestorePreview {
  bool success = false;
  std::string message;
  std::optional<std::string> snapshot_id;  // left out when absent
  std::uint32_t total_files = 0;
  std::uint32_t pending_restore_count = 0;
  std::uint32_t conflict_count = 0;
  std::uint32_t missing_count = 0;
  std::uint32_t in_sync_count = 0;
  std::vector<ByosRestoreTarget> conflicts;
  std::optional<std::vector<std::string>> actionable_item_keys;  // left out when absent
  std::optional<std::vector<std::string>> actionable_file_keys;  // left out when absent
  std::vector<ByosRestoreItem> items;
  bool operator==(const ByosRestorePreview&) const = default;
};

const json::Record<ByosRestorePreview>& json_record(json::Tag<ByosRestorePreview>);

// The reply of byos_restore.
// An item a restore could not put in place, and why, in a sentence.
struct ByosRestoreFailure {
  std::string item_key;
  std::string item_name;
  std::string reason;
  bool operator==(const ByosRestoreFailure&) const = default;
};

const json::Record<ByosRestoreFailure>& json_record(json::Tag<ByosRestoreFailure>);

struct ByosRestoreResult {
  bool success = false;
  std::string message;
  std::uint32_t restored = 0;
  std::uint32_t skipped = 0;
  std::uint32_t failed = 0;
  std::optional<std::vector<ByosRestoreTarget>> conflicts;  // left out when absent
  std::optional<bool> requires_resolution;                   // left out when absent
  std::optional<std::vector<ByosRestoreFailure>> failures;   // in item order; left out when none
  bool operator==(const ByosRestoreResult&) const = default;
};

const json::Record<ByosRestoreResult>& json_record(json::Tag<ByosRestoreResult>);

// A row of byos_list_backup_candidates.
struct ByosBackupCandidate {
  std::string scope_key;
  BackupItemType item_type = BackupItemType::resource;
  std::string name;
  bool is_development = false;
  std::optional<std::string> icon_path;    // null when absent
  std::string root_path;
  std::optional<std::uint64_t> size_bytes;  // null when not asked for or not known
  bool operator==(const ByosBackupCandidate&) const = default;
};

const json::Record<ByosBackupCandidate>& json_record(json::Tag<ByosBackupCandidate>);

// A row of byos_item_backup_states.
struct ByosItemBackupState {
  std::string root_path;
  std::string scope_key;
  std::optional<std::string> last_backed_up_at;  // null when never
  bool up_to_date = false;
  bool operator==(const ByosItemBackupState&) const = default;
};

const json::Record<ByosItemBackupState>& json_record(json::Tag<ByosItemBackupState>);

// A row of byos_list_item_histories.
struct ByosItemHistorySummary {
  std::string item_key;
  BackupItemType item_type = BackupItemType::resource;
  std::string name;
  std::string uuid;
  std::uint32_t version_count = 0;
  std::optional<std::string> latest_snapshot_id;  // null when none
  std::optional<std::string> latest_version_at;   // null when none
  std::uint64_t total_size_bytes = 0;
  std::optional<std::string> icon_path;  // left out when absent
  bool operator==(const ByosItemHistorySummary&) const = default;
};

const json::Record<ByosItemHistorySummary>& json_record(json::Tag<ByosItemHistorySummary>);

}  // namespace tessaline

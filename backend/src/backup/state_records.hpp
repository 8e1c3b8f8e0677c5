#pragma once

// The persisted backup state (byos-cloud-backup.json) and the small records nested in it.
//
// The file holds the 37 members of `BackupStoreState` in their fixed order, every one of them
// every time (null, false, 0, [] and {} when empty), in the indented form. `pendingConnect` is
// read when a file has it but never written. Readers are strict: a repeated key, a wrong type,
// a counter out of range or an unknown provider text fails the whole state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/backup_status_records.hpp"
#include "records/settings_records.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

// The stored access of one provider connection.
struct ProviderTokenSet {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_at = 0;  // Unix milliseconds
  std::string connected_at;
  std::optional<std::string> account_email;         // written as null when none
  std::optional<std::string> google_root_folder_id;  // left out when none

  bool operator==(const ProviderTokenSet&) const = default;
};

// One measurement of the space the backups take at a provider.
struct BackupStorageUsage {
  std::uint64_t bytes_used = 0;
  std::string calculated_at;

  bool operator==(const BackupStorageUsage&) const = default;
};

// When an item was last backed up and its modification time then.
struct BackedUpItemRecord {
  std::string at;
  double mtime_ms = 0;  // Unix milliseconds; a value that is not finite is written as 0
  // A folder's file-list digest from the backup's walk: a rename or a move inside it keeps the
  // newest time. Absent for a single file and in records written before it was kept.
  std::optional<std::string> files_digest;

  bool operator==(const BackedUpItemRecord&) const = default;
};

// A disconnect that the hosted connection service still has to confirm.
struct PendingAccountDisconnect {
  std::string account_id;
  std::uint64_t revision = 0;

  bool operator==(const PendingAccountDisconnect&) const = default;
};

// A provider connection in flight; kept in memory only.
struct PendingConnectState {
  ByosProvider provider = ByosProvider::google_drive;
  std::string state;
  std::int64_t created_at = 0;  // Unix milliseconds
  std::optional<std::string> redirect_uri;

  bool operator==(const PendingConnectState&) const = default;
};

template <class T>
using ProviderMap = std::unordered_map<ByosProvider, T>;

struct BackupStoreState {
  std::optional<std::string> credential_owner_account_id;
  std::optional<std::string> connection_history_account_id;
  std::optional<std::string> connection_history_subject;
  std::optional<PendingAccountDisconnect> pending_account_disconnect;
  ProviderMap<ProviderTokenSet> tokens_by_provider;
  std::optional<ByosProvider> active_provider;
  bool running = false;
  std::optional<ByosPausedReason> paused_reason;
  std::optional<std::string> last_error;
  std::optional<std::string> last_run_message;
  std::optional<std::string> last_backup_at;
  std::optional<ByosBackupType> last_backup_type;
  std::uint32_t retry_attempt = 0;
  std::optional<std::string> retry_next_at;
  bool retention_cleanup_pending = false;
  // The deletions of a retention pass not known to be done yet, in order.
  std::vector<std::string> retention_pending_deletes;
  // What a run is storing for a snapshot not yet listed; a run that never listed it left them,
  // and the next retention pass removes those no kept snapshot names.
  std::vector<std::string> uncommitted_uploads;
  std::optional<std::string> last_daily_marker;
  std::optional<std::string> last_weekly_marker;
  std::vector<std::string> backed_up_addon_keys;
  std::vector<std::string> backed_up_world_uuids;
  std::unordered_map<std::string, BackedUpItemRecord> backed_up_items;
  bool restore_suggestion_pending = false;
  std::optional<std::string> last_seen_snapshot_id;
  std::uint32_t last_discovered_item_count = 0;
  std::uint32_t last_committed_item_count = 0;
  std::optional<std::string> last_restore_check_at;
  std::optional<ByosProgressStatus> current_progress;
  ProviderMap<BackupStorageUsage> backup_storage_usage_by_provider;
  bool onboarding_prompt_pending = false;
  std::optional<ByosProvider> onboarding_prompt_provider;
  std::optional<std::string> onboarding_dismissed_account_id;
  ProviderMap<std::uint32_t> cached_snapshot_count;
  ProviderMap<std::string> cached_latest_remote_backup_at;
  ProviderMap<std::uint32_t> cached_remote_item_count;
  std::optional<ByosProvider> history_provider;
  std::optional<std::string> last_legacy_sweep_at;
  std::uint32_t legacy_sweep_clean_runs = 0;
  std::optional<PendingConnectState> pending_connect;  // never written

  bool operator==(const BackupStoreState&) const = default;
};

const json::Record<ProviderTokenSet>& json_record(json::Tag<ProviderTokenSet>);
const json::Record<BackupStorageUsage>& json_record(json::Tag<BackupStorageUsage>);
const json::Record<BackedUpItemRecord>& json_record(json::Tag<BackedUpItemRecord>);
const json::Record<PendingAccountDisconnect>& json_record(json::Tag<PendingAccountDisconnect>);
const json::Record<PendingConnectState>& json_record(json::Tag<PendingConnectState>);
const json::Record<BackupStoreState>& json_record(json::Tag<BackupStoreState>);

// The file's text: the 37 members in order, indented by two spaces, no final line break.
std::string serialize_backup_store_state(const BackupStoreState& state);
// A whole file's bytes; the reader's error text (with line and column) when they do not read.
Result<BackupStoreState> deserialize_backup_store_state(std::string_view bytes);

}  // namespace tessaline::backup

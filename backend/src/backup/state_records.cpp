/*
 * Maps the persisted backup state to and from JSON text. Each json_record overload ties JSON keys
 * to the members of one type, and its tag argument carries no data, only the type that selects the
 * overload. The two functions at the end are the way in: they convert a whole BackupStoreState,
 * whose table in turn relies on the tables of the types nested in it. The key strings are the
 * saved format, so renaming one cuts off the values already stored under the old name.
 */
#include "backup/state_records.hpp"

#include <cmath>

namespace tessaline::backup {

const json::Record<ProviderTokenSet>& json_record(json::Tag<ProviderTokenSet>) {
  using T = ProviderTokenSet;
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid; C++ makes this first construction safe when several threads arrive at once. The other
  // tables here work the same way.
  static const auto record = json::Record<T>("ProviderTokenSet")
                                 .required("accessToken", &T::access_token)
                                 .required("refreshToken", &T::refresh_token)
                                 .required("expiresAt", &T::expires_at)
                                 .required("connectedAt", &T::connected_at)
                                 .optional("accountEmail", &T::account_email, json::Absent::null)
                                 .optional("googleRootFolderId", &T::google_root_folder_id, json::Absent::omit);
  return record;
}

const json::Record<BackupStorageUsage>& json_record(json::Tag<BackupStorageUsage>) {
  using U = BackupStorageUsage;
  static const auto record = json::Record<U>("BackupStorageUsage")
                                 .required("bytesUsed", &U::bytes_used)
                                 .required("calculatedAt", &U::calculated_at);
  return record;
}

// Only the writing of mtimeMs is special: 1234.5 is written unchanged, while NaN or an infinity
// becomes 0.0. The item in memory keeps its value, so it can differ from what the next start reads
// back.
const json::Record<BackedUpItemRecord>& json_record(json::Tag<BackedUpItemRecord>) {
  using B = BackedUpItemRecord;
  // A time that is not finite would be written as null, which no reader takes back: the whole
  // state would be lost at the next start. It is written as 0 instead.
  static const auto record =
      json::Record<B>("BackedUpItemRecord")
          .required("at", &B::at)
          .required("mtimeMs", &B::mtime_ms,
                    json::Codec<double>{nullptr, [](const double& v) { return Json(std::isfinite(v) ? v : 0.0); }})
          .optional("filesDigest", &B::files_digest, json::Absent::omit)
          .short_arrays();
  return record;
}

// Account and revision are both required, so a stored disconnect can't come back with one half
// missing.
const json::Record<PendingAccountDisconnect>& json_record(json::Tag<PendingAccountDisconnect>) {
  using P = PendingAccountDisconnect;
  static const auto record = json::Record<P>("PendingAccountDisconnect")
                                 .required("accountId", &P::account_id)
                                 .required("revision", &P::revision);
  return record;
}

const json::Record<PendingConnectState>& json_record(json::Tag<PendingConnectState>) {
  using P = PendingConnectState;
  static const auto record = json::Record<P>("PendingConnectState")
                                 .required("provider", &P::provider)
                                 .required("state", &P::state)
                                 .required("createdAt", &P::created_at)
                                 .optional("redirectUri", &P::redirect_uri, json::Absent::null);
  return record;
}

// Unlike the nested records, this table requires no key, so a state file written before a member
// was added can still be read. A nested record that is present must still bring its own required
// keys: a token set without refreshToken, for example, does not read.
const json::Record<BackupStoreState>& json_record(json::Tag<BackupStoreState>) {
  using S = BackupStoreState;
  constexpr auto null = json::Absent::null;
  // A new member of BackupStoreState needs a line here as well; without one it lives in memory
  // only and is back at its default after a restart.
  static const auto record =
      json::Record<S>("BackupStoreState")
          .optional("credentialOwnerAccountId", &S::credential_owner_account_id, null)
          .optional("connectionHistoryAccountId", &S::connection_history_account_id, null)
          .optional("connectionHistorySubject", &S::connection_history_subject, null)
          .optional("pendingAccountDisconnect", &S::pending_account_disconnect, null)
          .defaulted("tokensByProvider", &S::tokens_by_provider)
          .optional("activeProvider", &S::active_provider, null)
          .defaulted("running", &S::running)
          .optional("pausedReason", &S::paused_reason, null)
          .optional("lastError", &S::last_error, null)
          .optional("lastRunMessage", &S::last_run_message, null)
          .optional("lastBackupAt", &S::last_backup_at, null)
          .optional("lastBackupType", &S::last_backup_type, null)
          .defaulted("retryAttempt", &S::retry_attempt)
          .optional("retryNextAt", &S::retry_next_at, null)
          .defaulted("retentionCleanupPending", &S::retention_cleanup_pending)
          .defaulted("retentionPendingDeletes", &S::retention_pending_deletes)
          .defaulted("uncommittedUploads", &S::uncommitted_uploads)
          .optional("lastDailyMarker", &S::last_daily_marker, null)
          .optional("lastWeeklyMarker", &S::last_weekly_marker, null)
          .defaulted("backedUpAddonKeys", &S::backed_up_addon_keys)
          .defaulted("backedUpWorldUuids", &S::backed_up_world_uuids)
          .defaulted("backedUpItems", &S::backed_up_items)
          .defaulted("restoreSuggestionPending", &S::restore_suggestion_pending)
          .optional("lastSeenSnapshotId", &S::last_seen_snapshot_id, null)
          .defaulted("lastDiscoveredItemCount", &S::last_discovered_item_count)
          .defaulted("lastCommittedItemCount", &S::last_committed_item_count)
          .optional("lastRestoreCheckAt", &S::last_restore_check_at, null)
          .optional("currentProgress", &S::current_progress, null)
          .defaulted("backupStorageUsageByProvider", &S::backup_storage_usage_by_provider)
          .defaulted("onboardingPromptPending", &S::onboarding_prompt_pending)
          .optional("onboardingPromptProvider", &S::onboarding_prompt_provider, null)
          .optional("onboardingDismissedAccountId", &S::onboarding_dismissed_account_id, null)
          .defaulted("cachedSnapshotCount", &S::cached_snapshot_count)
          .defaulted("cachedLatestRemoteBackupAt", &S::cached_latest_remote_backup_at)
          .defaulted("cachedRemoteItemCount", &S::cached_remote_item_count)
          .optional("historyProvider", &S::history_provider, null)
          .optional("lastLegacySweepAt", &S::last_legacy_sweep_at, null)
          .defaulted("legacySweepCleanRuns", &S::legacy_sweep_clean_runs)
          .optional("pendingConnect", &S::pending_connect, null)
          .read_only()
          .short_arrays();
  return record;
}

// Reads the state by reference and takes no lock, so the caller passes a copy or holds the lock
// that guards the live state.
std::string serialize_backup_store_state(const BackupStoreState& state) {
  return json::to_indented(json::encode(state));
}

// Failure comes back in the Result, with no partly filled state beside it. The values are returned
// as stored, running and currentProgress included; what a run cut off by a restart means is left
// to the caller.
Result<BackupStoreState> deserialize_backup_store_state(std::string_view bytes) {
  return json::read_text<BackupStoreState>(bytes);
}

}  // namespace tessaline::backup

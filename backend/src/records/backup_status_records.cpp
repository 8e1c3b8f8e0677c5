#include "records/backup_status_records.hpp"

namespace tessaline {

const json::Record<ByosProgressStatus>& json_record(json::Tag<ByosProgressStatus>) {
  using P = ByosProgressStatus;
  static const auto record = json::Record<P>("ByosProgressStatus")
                                 .required("operation", &P::operation)
                                 .required("stage", &P::stage)
                                 .required("percent", &P::percent)
                                 .required("completed", &P::completed)
                                 .required("total", &P::total);
  return record;
}

const json::Record<ByosRestoreInput>& json_record(json::Tag<ByosRestoreInput>) {
  using I = ByosRestoreInput;
  static const auto record = json::Record<I>("ByosRestoreInput")
                                 .optional("snapshotId", &I::snapshot_id, json::Absent::omit)
                                 .optional("itemKeys", &I::item_keys, json::Absent::omit)
                                 .optional("conflictResolutions", &I::conflict_resolutions, json::Absent::omit)
                                 .optional("forceOverwrite", &I::force_overwrite, json::Absent::omit)
                                 .short_arrays();
  return record;
}

const json::Record<ByosProviderConnection>& json_record(json::Tag<ByosProviderConnection>) {
  using C = ByosProviderConnection;
  static const auto record = json::Record<C>("ByosProviderConnection")
                                 .required("provider", &C::provider)
                                 .required("connected", &C::connected)
                                 .optional("accountEmail", &C::account_email, json::Absent::null)
                                 .optional("expiresAt", &C::expires_at, json::Absent::null);
  return record;
}

const json::Record<ByosStatus>& json_record(json::Tag<ByosStatus>) {
  using S = ByosStatus;
  constexpr auto null = json::Absent::null;
  static const auto record =
      json::Record<S>("ByosStatus")
          .required("connectionState", &S::connection_state)
          .optional("connection_key", &S::connection_key, null)
          .required("enabled", &S::enabled)
          .required("supabaseAuthenticated", &S::supabase_authenticated)
          .required("selectedProvider", &S::selected_provider)
          .optional("activeProvider", &S::active_provider, null)
          .required("connected", &S::connected)
          .required("running", &S::running)
          .optional("pausedReason", &S::paused_reason, null)
          .optional("lastError", &S::last_error, null)
          .optional("lastRunMessage", &S::last_run_message, null)
          .optional("lastBackupAt", &S::last_backup_at, null)
          .optional("lastBackupType", &S::last_backup_type, null)
          .optional("retryNextAt", &S::retry_next_at, null)
          .required("snapshotCount", &S::snapshot_count)
          .optional("latestRemoteBackupAt", &S::latest_remote_backup_at, null)
          .optional("remoteProtectedItemCount", &S::remote_protected_item_count, null)
          .required("scheduleMode", &S::schedule_mode)
          .required("dailyTime", &S::daily_time)
          .required("weeklyDay", &S::weekly_day)
          .required("weeklyTime", &S::weekly_time)
          .required("restoreSuggestionPending", &S::restore_suggestion_pending)
          .required("backedUpAddonKeys", &S::backed_up_addon_keys)
          .required("backedUpWorldUuids", &S::backed_up_world_uuids)
          .required("lastDiscoveredItemCount", &S::last_discovered_item_count)
          .required("lastCommittedItemCount", &S::last_committed_item_count)
          .optional("lastRestoreCheckAt", &S::last_restore_check_at, null)
          .optional("currentProgress", &S::current_progress, null)
          .optional("backupStorageBytes", &S::backup_storage_bytes, null)
          .optional("backupStorageCalculatedAt", &S::backup_storage_calculated_at, null)
          .required("onboardingPromptPending", &S::onboarding_prompt_pending)
          .optional("onboardingPromptProvider", &S::onboarding_prompt_provider, null)
          .required("onboardingDismissedForever", &S::onboarding_dismissed_forever)
          .required("connections", &S::connections);
  return record;
}

const json::Record<ByosBackupFailedPayload>& json_record(json::Tag<ByosBackupFailedPayload>) {
  using P = ByosBackupFailedPayload;
  static const auto record = json::Record<P>("ByosBackupFailedPayload")
                                 .required("message", &P::message)
                                 .optional("pausedReason", &P::paused_reason, json::Absent::null)
                                 .optional("provider", &P::provider, json::Absent::null);
  return record;
}

const json::Record<ByosExportResult>& json_record(json::Tag<ByosExportResult>) {
  using R = ByosExportResult;
  static const auto record =
      json::Record<R>("ByosExportResult").required("success", &R::success).required("message", &R::message);
  return record;
}

const json::Record<ByosBackupNowResult>& json_record(json::Tag<ByosBackupNowResult>) {
  using R = ByosBackupNowResult;
  static const auto record = json::Record<R>("ByosBackupNowResult")
                                 .required("success", &R::success)
                                 .required("message", &R::message)
                                 .optional("snapshotId", &R::snapshot_id, json::Absent::omit)
                                 .required("uploaded", &R::uploaded)
                                 .required("skipped", &R::skipped)
                                 .required("failed", &R::failed);
  return record;
}

const json::Record<ByosRestoreTarget>& json_record(json::Tag<ByosRestoreTarget>) {
  using T = ByosRestoreTarget;
  static const auto record = json::Record<T>("ByosRestoreTarget")
                                 .required("targetPath", &T::target_path)
                                 .required("itemKey", &T::item_key)
                                 .required("itemName", &T::item_name);
  return record;
}

const json::Record<ByosRestoreItem>& json_record(json::Tag<ByosRestoreItem>) {
  using I = ByosRestoreItem;
  static const auto record = json::Record<I>("ByosRestoreItem")
                                 .required("itemKey", &I::item_key)
                                 .required("itemType", &I::item_type)
                                 .required("name", &I::name)
                                 .required("uuid", &I::uuid)
                                 .optional("iconPath", &I::icon_path, json::Absent::omit);
  return record;
}

const json::Record<ByosRestorePreview>& json_record(json::Tag<ByosRestorePreview>) {
  using P = ByosRestorePreview;
  constexpr auto omit = json::Absent::omit;
  static const auto record = json::Record<P>("ByosRestorePreview")
                                 .required("success", &P::success)
                                 .required("message", &P::message)
                                 .optional("snapshotId", &P::snapshot_id, omit)
                                 .required("totalFiles", &P::total_files)
                                 .required("pendingRestoreCount", &P::pending_restore_count)
                                 .required("conflictCount", &P::conflict_count)
                                 .required("missingCount", &P::missing_count)
                                 .required("inSyncCount", &P::in_sync_count)
                                 .required("conflicts", &P::conflicts)
                                 .optional("actionableItemKeys", &P::actionable_item_keys, omit)
                                 .optional("actionableFileKeys", &P::actionable_file_keys, omit)
                                 .required("items", &P::items);
  return record;
}

const json::Record<ByosRestoreResult>& json_record(json::Tag<ByosRestoreResult>) {
  using R = ByosRestoreResult;
  constexpr auto omit = json::Absent::omit;
  static const auto record = json::Record<R>("ByosRestoreResult")
                                 .required("success", &R::success)
                                 .required("message", &R::message)
                                 .required("restored", &R::restored)
                                 .required("skipped", &R::skipped)
                                 .required("failed", &R::failed)
                                 .optional("conflicts", &R::conflicts, omit)
                                 .optional("requiresResolution", &R::requires_resolution, omit)
                                 .optional("failures", &R::failures, omit);
  return record;
}

const json::Record<ByosRestoreFailure>& json_record(json::Tag<ByosRestoreFailure>) {
  using F = ByosRestoreFailure;
  static const auto record = json::Record<F>("ByosRestoreFailure")
                                 .required("itemKey", &F::item_key)
                                 .required("itemName", &F::item_name)
                                 .required("reason", &F::reason);
  return record;
}

const json::Record<ByosBackupCandidate>& json_record(json::Tag<ByosBackupCandidate>) {
  using C = ByosBackupCandidate;
  constexpr auto null = json::Absent::null;
  static const auto record = json::Record<C>("ByosBackupCandidate")
                                 .required("scopeKey", &C::scope_key)
                                 .required("itemType", &C::item_type)
                                 .required("name", &C::name)
                                 .required("isDevelopment", &C::is_development)
                                 .optional("iconPath", &C::icon_path, null)
                                 .required("rootPath", &C::root_path)
                                 .optional("sizeBytes", &C::size_bytes, null);
  return record;
}

const json::Record<ByosItemBackupState>& json_record(json::Tag<ByosItemBackupState>) {
  using S = ByosItemBackupState;
  static const auto record = json::Record<S>("ByosItemBackupState")
                                 .required("rootPath", &S::root_path)
                                 .required("scopeKey", &S::scope_key)
                                 .optional("lastBackedUpAt", &S::last_backed_up_at, json::Absent::null)
                                 .required("upToDate", &S::up_to_date);
  return record;
}

const json::Record<ByosItemHistorySummary>& json_record(json::Tag<ByosItemHistorySummary>) {
  using H = ByosItemHistorySummary;
  constexpr auto null = json::Absent::null;
  static const auto record = json::Record<H>("ByosItemHistorySummary")
                                 .required("itemKey", &H::item_key)
                                 .required("itemType", &H::item_type)
                                 .required("name", &H::name)
                                 .required("uuid", &H::uuid)
                                 .required("versionCount", &H::version_count)
                                 .optional("latestSnapshotId", &H::latest_snapshot_id, null)
                                 .optional("latestVersionAt", &H::latest_version_at, null)
                                 .required("totalSizeBytes", &H::total_size_bytes)
                                 .optional("iconPath", &H::icon_path, json::Absent::omit);
  return record;
}

}  // namespace tessaline

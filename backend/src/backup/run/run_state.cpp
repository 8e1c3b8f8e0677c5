#include "backup/run/run_state.hpp"

#include <string_view>
#include <unordered_set>

#include "backup/state_store.hpp"
#include "config/event_sink.hpp"

namespace tessaline::backup {

// The state changes here report nothing but a run's outcome: a failed save loses the change and
// the status still goes out.
namespace {


void clear_outcome_errors(BackupStoreState& state) {
  state.last_error.reset();
  state.paused_reason.reset();
  state.retry_attempt = 0;
  state.retry_next_at.reset();
}

// The backed-up keys of a run in the order they were first recorded: their readers take them as a
// set, and a list given in the order of each run's scan would be journaled whole every run.
void replace_keeping_order(std::vector<std::string>& stored, const std::vector<std::string>& now) {
  const std::unordered_set<std::string_view> wanted(now.begin(), now.end());
  if (wanted.size() != now.size()) {
    stored = now;
    return;
  }
  std::vector<std::string> out;
  out.reserve(now.size());
  std::unordered_set<std::string_view> placed;
  for (const auto& key : stored)
    if (wanted.contains(key) && placed.insert(key).second) out.push_back(key);
  for (const auto& key : now)
    if (placed.insert(key).second) out.push_back(key);
  stored = std::move(out);
}

// A newest remote snapshot that this device has not seen asks for a restore suggestion.
bool is_unseen(const BackupStoreState& state, const std::optional<std::string>& newest) {
  return newest && state.last_seen_snapshot_id != newest;
}

}  // namespace

void clear_errors(ByosService& service) {
  (void)service.change_state([](BackupStoreState& state) {
    state.last_error.reset();
    state.last_run_message.reset();
    state.paused_reason.reset();
  });
}

void set_running(ByosService& service, bool running) {
  (void)service.change_state([running](BackupStoreState& state) {
    state.running = running;
    if (!running) state.current_progress.reset();
  });
}

void clear_retry_state(ByosService& service) {
  (void)service.change_state([](BackupStoreState& state) {
    state.last_run_message.reset();
    state.retry_attempt = 0;
    state.retry_next_at.reset();
  });
}

void set_progress(ByosService& service, std::optional<ByosProgressStatus> progress) {
  (void)service.change_state([&](BackupStoreState& state) { state.current_progress = progress; });
}

void ThrottledProgress::operator()(const ByosProgressStatus& status) {
  std::lock_guard lock(mutex_);
  if (saved_operation_ != status.operation) {
    saved_operation_ = status.operation;
    set_progress(service_, status);
  }
  note_progress(service_, status);
}

void ThrottledProgress::item_bytes(const ByosProgressStatus& status, const ItemBytesProgress& item) {
  std::lock_guard lock(mutex_);
  note_progress(service_, status, &item);
}

void note_progress(ByosService& service, const ByosProgressStatus& progress, const ItemBytesProgress* item) {
  service.state_store()->update_unsaved([&](BackupStoreState& state) { state.current_progress = progress; });
  EventSink* events = service.event_sink();
  if (events == nullptr) return;
  Json payload = json::encode(progress);
  if (item) {
    payload["itemName"] = item->name;
    payload["itemBytes"] = item->done;
    payload["itemTotalBytes"] = item->total;
  }
  try {
    events->emit("byos:progress", payload);
  } catch (...) {
    // A failed delivery is dropped; the run goes on.
  }
}

void set_discovered_item_count(ByosService& service, std::uint32_t count) {
  (void)service.change_state([count](BackupStoreState& state) { state.last_discovered_item_count = count; });
}

void record_nothing_to_back_up(ByosService& service) {
  (void)service.change_state([](BackupStoreState& state) {
    clear_outcome_errors(state);
    state.last_run_message = std::string(kNothingToBackUpText);
  });
}

Status record_backup_up_to_date(ByosService& service, UpToDateRecord record) {
  return service.change_state([&](BackupStoreState& state) {
    if (record.provider) {
      state.cached_snapshot_count[*record.provider] = record.snapshot_count;
      state.history_provider = record.provider;
    }
    state.last_committed_item_count = record.committed_item_count;
    replace_keeping_order(state.backed_up_addon_keys, record.addon_keys);
    replace_keeping_order(state.backed_up_world_uuids, record.world_uuids);
    clear_outcome_errors(state);
    state.last_run_message = std::string(kUpToDateText);
    if (record.message) state.last_run_message = record.message;
  });
}

Status record_backup_success(ByosService& service, BackupSuccessRecord record) {
  return service.change_state([&](BackupStoreState& state) {
    if (record.provider) {
      state.cached_snapshot_count[*record.provider] = record.snapshot_count;
      state.history_provider = record.provider;
      state.backup_storage_usage_by_provider.erase(*record.provider);
    }
    state.last_backup_at = record.backup_at;
    state.last_backup_type = ByosBackupType::incremental;
    clear_outcome_errors(state);
    state.last_run_message = std::string(kBackupCompletedText);
    if (record.message) state.last_run_message = record.message;
    state.restore_suggestion_pending = false;
    state.last_seen_snapshot_id = record.snapshot_id;
    state.last_committed_item_count = record.committed_item_count;
    replace_keeping_order(state.backed_up_addon_keys, record.addon_keys);
    replace_keeping_order(state.backed_up_world_uuids, record.world_uuids);
    state.current_progress = record.progress;
  });
}

void mark_retention_cleanup_pending(ByosService& service, std::optional<ByosProgressStatus> progress) {
  (void)service.change_state([&](BackupStoreState& state) {
    state.retention_cleanup_pending = true;
    state.current_progress = progress;
  });
}

RetentionJournal retention_journal(ByosService& service) {
  RetentionJournal journal;
  journal.pending = service.read_state([](const BackupStoreState& state) { return state.retention_pending_deletes; });
  journal.record = [&service](const std::vector<std::string>& keys) {
    return service.change_state([&](BackupStoreState& state) {
      state.retention_pending_deletes = keys;
      state.retention_cleanup_pending = true;
    });
  };
  journal.finished = [&service](const std::vector<std::string>& left) {
    (void)service.change_state([&](BackupStoreState& state) {
      state.retention_pending_deletes = left;
      state.retention_cleanup_pending = false;
    });
  };
  return journal;
}

void clear_retention_cleanup_pending(ByosService& service) {
  (void)service.change_state([](BackupStoreState& state) { state.retention_cleanup_pending = false; });
}

void record_uncommitted_uploads(ByosService& service, const std::vector<std::string>& keys) {
  (void)service.change_state([&](BackupStoreState& state) {
    std::unordered_set<std::string> seen(state.uncommitted_uploads.begin(), state.uncommitted_uploads.end());
    for (const auto& key : keys)
      if (seen.insert(key).second) state.uncommitted_uploads.push_back(key);
  });
}

void clear_uncommitted_uploads(ByosService& service) {
  (void)service.change_state([](BackupStoreState& state) { state.uncommitted_uploads.clear(); });
}

void record_backed_up_items(ByosService& service, const std::string& at, std::span<const BackupFileEntry> entries,
                            const std::unordered_set<std::string>& keep) {
  (void)service.change_state([&](BackupStoreState& state) {
    auto items = std::move(state.backed_up_items);
    state.backed_up_items.clear();
    std::erase_if(items, [&](const auto& entry) { return !keep.contains(entry.first); });
    for (const auto& entry : entries)
      items.insert_or_assign(entry.item_key, BackedUpItemRecord{at, entry.mtime_ms, entry.files_digest});
    state.backed_up_items = std::move(items);
  });
}

void finish_interrupted_job(ByosService& service) {
  JobSnapshot job = service.job_snapshot();
  if (!job.running && !job.progress) return;
  (void)service.change_state([&](BackupStoreState& state) {
    state.running = false;
    state.current_progress.reset();
    if (!job.running || !job.progress) return;
    if (job.progress->operation == "backup") state.last_run_message = std::string(kBackupInterruptedText);
    else if (job.progress->operation == "restore") state.last_run_message = std::string(kRestoreInterruptedText);
  });
}

void clear_paused_reason(ByosService& service) {
  (void)service.change_state([](BackupStoreState& state) { state.paused_reason.reset(); });
}

void record_snapshot_count_and_suggestion(ByosService& service, ByosProvider provider, std::uint32_t count,
                                          std::optional<std::string> newest_snapshot_id) {
  (void)service.change_state([&](BackupStoreState& state) {
    state.cached_snapshot_count[provider] = count;
    if (is_unseen(state, newest_snapshot_id)) {
      state.restore_suggestion_pending = true;
      state.history_provider = provider;
    } else {
      state.restore_suggestion_pending = false;
    }
  });
}

void record_snapshot_listing(ByosService& service, ByosProvider provider, std::uint32_t count,
                             std::optional<std::string> newest_snapshot_id) {
  (void)service.change_state([&](BackupStoreState& state) {
    state.cached_snapshot_count[provider] = count;
    if (is_unseen(state, newest_snapshot_id)) state.restore_suggestion_pending = true;
  });
}

void set_cached_snapshot_count(ByosService& service, ByosProvider provider, std::uint32_t count) {
  (void)service.change_state([&](BackupStoreState& state) { state.cached_snapshot_count[provider] = count; });
}

void record_remote_summary(ByosService& service, ByosProvider provider, std::optional<std::string> latest_backup_at,
                           std::uint32_t item_count) {
  (void)service.change_state([&](BackupStoreState& state) {
    if (latest_backup_at) state.cached_latest_remote_backup_at[provider] = *latest_backup_at;
    else state.cached_latest_remote_backup_at.erase(provider);
    state.cached_remote_item_count[provider] = item_count;
  });
}

void record_storage_usage(ByosService& service, ByosProvider provider, BackupStorageUsage usage) {
  (void)service.change_state([&](BackupStoreState& state) { state.backup_storage_usage_by_provider[provider] = usage; });
}

void suggest_restore(ByosService& service, std::string message, std::optional<ByosProvider> provider) {
  (void)service.change_state([&](BackupStoreState& state) {
    state.restore_suggestion_pending = true;
    state.last_run_message = message;
    if (provider) state.history_provider = provider;
  });
}

void dismiss_restore_suggestion(ByosService& service) {
  (void)service.change_state([](BackupStoreState& state) { state.restore_suggestion_pending = false; });
}

void mark_snapshot_restored(ByosService& service, std::string snapshot_id, bool whole) {
  auto provider = service.active_provider();
  (void)service.change_state([&](BackupStoreState& state) {
    state.restore_suggestion_pending = false;
    state.last_seen_snapshot_id = snapshot_id;
    if (provider) state.history_provider = provider;
    // A restore that put everything in place has finished what an interrupted one began.
    if (whole && state.last_run_message == kRestoreInterruptedText) state.last_run_message.reset();
  });
}

void record_restore_check(ByosService& service) {
  auto provider = service.active_provider();
  std::string now = service.byos_now_utc();
  (void)service.change_state([&](BackupStoreState& state) {
    state.last_restore_check_at = now;
    if (provider) state.history_provider = provider;
  });
}

void set_onboarding_prompt_provider(ByosService& service, std::optional<ByosProvider> provider) {
  (void)service.change_state([provider](BackupStoreState& state) {
    state.onboarding_prompt_provider = provider;
    state.onboarding_prompt_pending = provider.has_value();
  });
}

void clear_onboarding_dismissal(ByosService& service) {
  (void)service.change_state([](BackupStoreState& state) { state.onboarding_dismissed_account_id.reset(); });
}

void dismiss_onboarding_forever(ByosService& service, std::optional<std::string> account_id) {
  (void)service.change_state([&](BackupStoreState& state) {
    state.onboarding_dismissed_account_id = account_id;
    state.onboarding_prompt_pending = false;
    state.onboarding_prompt_provider.reset();
  });
}

void reset_run_history(BackupStoreState& state, std::optional<ByosProvider> provider) {
  state.last_error.reset();
  state.last_run_message.reset();
  state.last_backup_at.reset();
  state.last_backup_type.reset();
  state.retry_next_at.reset();
  state.last_seen_snapshot_id.reset();
  state.last_restore_check_at.reset();
  state.last_legacy_sweep_at.reset();
  state.paused_reason.reset();
  state.onboarding_prompt_provider.reset();
  state.retry_attempt = 0;
  state.last_discovered_item_count = 0;
  state.last_committed_item_count = 0;
  state.legacy_sweep_clean_runs = 0;
  state.retention_cleanup_pending = false;
  state.retention_pending_deletes.clear();
  state.uncommitted_uploads.clear();
  state.restore_suggestion_pending = false;
  state.onboarding_prompt_pending = false;
  state.backed_up_addon_keys.clear();
  state.backed_up_world_uuids.clear();
  state.backed_up_items.clear();
  state.history_provider = provider;
}

}  // namespace tessaline::backup

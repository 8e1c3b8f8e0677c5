#pragma once

// The changes a backup run, a restore and the start-up handling make to the run side of the
// persisted backup state. Each is one update_byos_state call followed by the status
// announcement; only a run's outcome reports a failed save (the change is lost, the status
// still goes out, saying that the state could not be saved).

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "backup/backup_items.hpp"
#include "backup/repository/repository.hpp"
#include "backup/run/retention.hpp"
#include "backup/service.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kNothingToBackUpText = "No items found to back up.";
inline constexpr std::string_view kUpToDateText = "Files are already up to date. No new snapshot was created.";
inline constexpr std::string_view kBackupCompletedText = "Backup completed. Cloud storage is in sync.";
inline constexpr std::string_view kBackupInterruptedText =
    "Previous backup was interrupted because the app was closed. Run backup again to continue.";
inline constexpr std::string_view kRestoreInterruptedText =
    "Previous recovery was interrupted because the app was closed. Start recovery again to continue.";

// ---- run progress and outcome

void clear_errors(ByosService& service);
// False also clears the progress.
void set_running(ByosService& service, bool running);
void clear_retry_state(ByosService& service);
void set_progress(ByosService& service, std::optional<ByosProgressStatus> progress);
// Progress between the points a restart must find: kept in memory (the next write of the state
// carries it) and sent to the page as "byos:progress", with the bytes done within the current
// item when given; no status announcement.
void note_progress(ByosService& service, const ByosProgressStatus& progress, const ItemBytesProgress* item = nullptr);
// Progress of a long run: every step to the page, the state file once, with the first step. A
// restart needs no more than that an operation was under way, and the file holds what grows with
// the library: rewritten on a clock, its writes grew with the library times the run's length.
class ThrottledProgress {
 public:
  explicit ThrottledProgress(ByosService& service) : service_(service) {}
  void operator()(const ByosProgressStatus& status);
  // The bytes done within an item: to the page only. Steps and bytes come from several workers;
  // one lock keeps the page's last word and the progress held in memory the same.
  void item_bytes(const ByosProgressStatus& status, const ItemBytesProgress& item);

 private:
  ByosService& service_;
  std::mutex mutex_;
  std::optional<std::string> saved_operation_;
};
void set_discovered_item_count(ByosService& service, std::uint32_t count);
void record_nothing_to_back_up(ByosService& service);

// What a run that changed nothing, or one that committed a snapshot, records.
// `message`, when present, replaces the "in sync" texts: the run completed but left items or
// files out, which it names. Neither record sets an error: what was backed up is on record.
struct UpToDateRecord {
  std::optional<ByosProvider> provider;
  std::uint32_t snapshot_count = 0;
  std::uint32_t committed_item_count = 0;
  std::vector<std::string> addon_keys;
  std::vector<std::string> world_uuids;
  std::optional<std::string> message;
};
struct BackupSuccessRecord {
  std::optional<ByosProvider> provider;
  std::uint32_t snapshot_count = 0;
  std::string backup_at;
  std::string snapshot_id;
  std::uint32_t committed_item_count = 0;
  std::vector<std::string> addon_keys;
  std::vector<std::string> world_uuids;
  std::optional<ByosProgressStatus> progress;
  std::optional<std::string> message;
};
// Both return the save's result: a run whose outcome is not on record says so. The add-on keys
// and world ids replace the stored ones, those kept keeping their place and new ones going last.
Status record_backup_up_to_date(ByosService& service, UpToDateRecord record);
Status record_backup_success(ByosService& service, BackupSuccessRecord record);

void mark_retention_cleanup_pending(ByosService& service, std::optional<ByosProgressStatus> progress);
// The flag only: the deletions still to make belong to the retention journal.
void clear_retention_cleanup_pending(ByosService& service);
// A retention pass's journal in the backup state: the deletions it is about to make are saved
// with the cleanup flag set (a failed save stops the pass), and once it has made them only the
// keys left for a later pass stay, with the flag cleared.
RetentionJournal retention_journal(ByosService& service);
// Adds keys a run is about to store for a snapshot not yet listed (kept once each, in order).
void record_uncommitted_uploads(ByosService& service, const std::vector<std::string>& keys);
// After a retention pass that removed those of them no kept snapshot names.
void clear_uncommitted_uploads(ByosService& service);
// Rebuilds backedUpItems: entries outside `keep` are dropped, then every file entry sets its
// item to {at, its mtimeMs}, the last entry of an item deciding.
void record_backed_up_items(ByosService& service, const std::string& at, std::span<const BackupFileEntry> entries,
                            const std::unordered_set<std::string>& keep);
// Clears the running mark and progress a process left behind, explaining a backup or restore
// it interrupted. Changes and announces nothing when there is nothing to clear.
void finish_interrupted_job(ByosService& service);
void clear_paused_reason(ByosService& service);

// ---- remote summary per provider

void record_snapshot_count_and_suggestion(ByosService& service, ByosProvider provider, std::uint32_t count,
                                          std::optional<std::string> newest_snapshot_id);
// As above, but it only ever raises the suggestion.
void record_snapshot_listing(ByosService& service, ByosProvider provider, std::uint32_t count,
                             std::optional<std::string> newest_snapshot_id);
void set_cached_snapshot_count(ByosService& service, ByosProvider provider, std::uint32_t count);
void record_remote_summary(ByosService& service, ByosProvider provider, std::optional<std::string> latest_backup_at,
                           std::uint32_t item_count);
void record_storage_usage(ByosService& service, ByosProvider provider, BackupStorageUsage usage);

// ---- restore suggestion

void suggest_restore(ByosService& service, std::string message, std::optional<ByosProvider> provider);
void dismiss_restore_suggestion(ByosService& service);
// `whole`: every chosen item was put in place; an earlier "interrupted" message then goes.
void mark_snapshot_restored(ByosService& service, std::string snapshot_id, bool whole = false);
void record_restore_check(ByosService& service);

// ---- onboarding prompt

void set_onboarding_prompt_provider(ByosService& service, std::optional<ByosProvider> provider);
void clear_onboarding_dismissal(ByosService& service);
void dismiss_onboarding_forever(ByosService& service, std::optional<std::string> account_id);

// The run history reset that connection changes apply inside their own change: outcomes,
// retries, counts, backed-up lists and the suggestion and prompt flags go; the schedule
// markers, running and progress, tokens, provider, connection bookkeeping and the per-provider
// caches stay. `historyProvider` becomes `provider`.
void reset_run_history(BackupStoreState& state, std::optional<ByosProvider> provider);

}  // namespace tessaline::backup

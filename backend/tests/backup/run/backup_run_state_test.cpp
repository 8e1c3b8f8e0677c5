// The run-side changes of the backup state: each operation's changed fields, its save and its
// status announcement, also when the save fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "backup/run/run_state.hpp"
#include "backup/state_store.hpp"
#include "backup/service_fixture.hpp"

namespace tessaline::backup {
namespace {

using testing::ServiceFixture;

const ByosProgressStatus kUploading{"backup", "uploading", 40, 2, 5};

// Something in every field the run operations touch, with entries for two providers.
BackupStoreState busy_state() {
  BackupStoreState s;
  s.active_provider = ByosProvider::google_drive;
  s.running = true;
  s.paused_reason = ByosPausedReason::sync_error;
  s.last_error = "HTTP 500";
  s.last_run_message = "earlier";
  s.last_backup_at = "2025-01-01T00:00:00.000Z";
  s.last_backup_type = ByosBackupType::full;
  s.retry_attempt = 3;
  s.retry_next_at = "2025-01-01T00:04:00.000Z";
  s.last_daily_marker = "2025-01-01";
  s.last_weekly_marker = "2025-W01";
  s.backed_up_addon_keys = {"resource:a"};
  s.backed_up_world_uuids = {"w1"};
  s.backed_up_items["world:w1"] = {"2025-01-01T00:00:00.000Z", 1};
  s.backed_up_items["resource:gone"] = {"2025-01-01T00:00:00.000Z", 2};
  s.restore_suggestion_pending = true;
  s.last_seen_snapshot_id = "snap-1";
  s.last_discovered_item_count = 6;
  s.last_committed_item_count = 5;
  s.current_progress = kUploading;
  s.backup_storage_usage_by_provider[ByosProvider::google_drive] = {10, "c1"};
  s.backup_storage_usage_by_provider[ByosProvider::dropbox] = {20, "c2"};
  s.cached_snapshot_count[ByosProvider::google_drive] = 1;
  s.cached_latest_remote_backup_at[ByosProvider::google_drive] = "2025-01-01T00:00:00.000Z";
  s.cached_remote_item_count[ByosProvider::google_drive] = 4;
  s.onboarding_prompt_pending = true;
  s.onboarding_prompt_provider = ByosProvider::onedrive;
  s.onboarding_dismissed_account_id = "acct";
  s.history_provider = ByosProvider::dropbox;
  return s;
}

struct Case {
  const char* name;
  std::function<void(ByosService&)> operation;
  std::function<void(BackupStoreState&)> expected_change;  // applied to busy_state()
};

// Runs each case on a fresh service: the live state, the file and one announcement.
void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceFixture f({.state = busy_state()});
    BackupStoreState expected = busy_state();
    c.expected_change(expected);
    c.operation(*f.service);
    EXPECT_EQ(f.state(), expected);
    EXPECT_EQ(f.saved(), expected);
    auto statuses = f.statuses();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0], json::encode(f.service->build_byos_status()));
  }
}

TEST(RunState, ProgressAndOutcome) {
  check({
      {"clear_errors", clear_errors,
       [](BackupStoreState& s) {
         s.last_error.reset();
         s.last_run_message.reset();
         s.paused_reason.reset();
       }},
      {"set_running true keeps the progress", [](ByosService& v) { set_running(v, true); }, [](BackupStoreState&) {}},
      {"set_running false clears the progress", [](ByosService& v) { set_running(v, false); },
       [](BackupStoreState& s) {
         s.running = false;
         s.current_progress.reset();
       }},
      {"clear_retry_state", clear_retry_state,
       [](BackupStoreState& s) {
         s.last_run_message.reset();
         s.retry_attempt = 0;
         s.retry_next_at.reset();
       }},
      {"set_progress none", [](ByosService& v) { set_progress(v, std::nullopt); },
       [](BackupStoreState& s) { s.current_progress.reset(); }},
      {"set_discovered_item_count", [](ByosService& v) { set_discovered_item_count(v, 0); },
       [](BackupStoreState& s) { s.last_discovered_item_count = 0; }},
      {"record_nothing_to_back_up", record_nothing_to_back_up,
       [](BackupStoreState& s) {
         s.last_error.reset();
         s.paused_reason.reset();
         s.retry_attempt = 0;
         s.retry_next_at.reset();
         s.last_run_message = "No items found to back up.";
       }},
      {"record_backup_up_to_date with a provider",
       [](ByosService& v) { record_backup_up_to_date(v, {ByosProvider::onedrive, 7, 3, {}, {"w2"}}); },
       [](BackupStoreState& s) {
         s.cached_snapshot_count[ByosProvider::onedrive] = 7;
         s.history_provider = ByosProvider::onedrive;
         s.last_committed_item_count = 3;
         s.backed_up_addon_keys.clear();
         s.backed_up_world_uuids = {"w2"};
         s.last_error.reset();
         s.paused_reason.reset();
         s.retry_attempt = 0;
         s.retry_next_at.reset();
         s.last_run_message = "Files are already up to date. No new snapshot was created.";
         // lastBackupAt, lastBackupType, lastSeenSnapshotId and the suggestion stay.
       }},
      {"record_backup_up_to_date without a provider",
       [](ByosService& v) { record_backup_up_to_date(v, {std::nullopt, 7, 5, {"resource:a"}, {"w1"}}); },
       [](BackupStoreState& s) {
         s.last_error.reset();
         s.paused_reason.reset();
         s.retry_attempt = 0;
         s.retry_next_at.reset();
         s.last_run_message = "Files are already up to date. No new snapshot was created.";
       }},
      {"record_backup_success with a provider",
       [](ByosService& v) {
         record_backup_success(v, {ByosProvider::google_drive, 2, "2025-02-01T00:00:00.000Z", "snap-2", 8,
                                   {"resource:b"}, {}, ByosProgressStatus{"backup", "finishing", 100, 1, 1}});
       },
       [](BackupStoreState& s) {
         s.cached_snapshot_count[ByosProvider::google_drive] = 2;
         s.history_provider = ByosProvider::google_drive;
         s.backup_storage_usage_by_provider.erase(ByosProvider::google_drive);  // Dropbox's stays
         s.last_backup_at = "2025-02-01T00:00:00.000Z";
         s.last_backup_type = ByosBackupType::incremental;
         s.last_error.reset();
         s.paused_reason.reset();
         s.retry_attempt = 0;
         s.retry_next_at.reset();
         s.last_run_message = "Backup completed. Cloud storage is in sync.";
         s.restore_suggestion_pending = false;
         s.last_seen_snapshot_id = "snap-2";
         s.last_committed_item_count = 8;
         s.backed_up_addon_keys = {"resource:b"};
         s.backed_up_world_uuids.clear();
         s.current_progress = ByosProgressStatus{"backup", "finishing", 100, 1, 1};
       }},
      {"record_backup_success without a provider",
       [](ByosService& v) { record_backup_success(v, {std::nullopt, 2, "t", "", 0, {}, {}, std::nullopt}); },
       [](BackupStoreState& s) {
         s.last_backup_at = "t";
         s.last_backup_type = ByosBackupType::incremental;
         s.last_error.reset();
         s.paused_reason.reset();
         s.retry_attempt = 0;
         s.retry_next_at.reset();
         s.last_run_message = "Backup completed. Cloud storage is in sync.";
         s.restore_suggestion_pending = false;
         s.last_seen_snapshot_id = "";  // an empty id is stored as given
         s.last_committed_item_count = 0;
         s.backed_up_addon_keys.clear();
         s.backed_up_world_uuids.clear();
         s.current_progress.reset();
       }},
      {"mark_retention_cleanup_pending",
       [](ByosService& v) { mark_retention_cleanup_pending(v, ByosProgressStatus{"backup", "finishing", 98, 0, 1}); },
       [](BackupStoreState& s) {
         s.retention_cleanup_pending = true;
         s.current_progress = ByosProgressStatus{"backup", "finishing", 98, 0, 1};
       }},
      {"clear_retention_cleanup_pending", clear_retention_cleanup_pending, [](BackupStoreState&) {}},
      {"clear_paused_reason", clear_paused_reason, [](BackupStoreState& s) { s.paused_reason.reset(); }},
  });
}

TEST(RunState, BackedUpItemsKeepOnlyTheKeptKeysAndTakeEachItemsLastEntry) {
  std::vector<BackupFileEntry> entries(3);
  entries[0].item_key = "world:w1";
  entries[0].mtime_ms = 100;
  entries[1].item_key = "skin:s";
  entries[1].mtime_ms = 5.5;
  entries[2].item_key = "world:w1";
  entries[2].mtime_ms = 200;
  check({
      {"keep one earlier key",
       [&](ByosService& v) { record_backed_up_items(v, "2025-03-01T00:00:00.000Z", entries, {"resource:gone"}); },
       [](BackupStoreState& s) {
         s.backed_up_items = {{"resource:gone", {"2025-01-01T00:00:00.000Z", 2}},
                              {"world:w1", {"2025-03-01T00:00:00.000Z", 200}},
                              {"skin:s", {"2025-03-01T00:00:00.000Z", 5.5}}};
       }},
      {"an empty keep set keeps nothing and no entries leave nothing",
       [](ByosService& v) { record_backed_up_items(v, "t", {}, {}); },
       [](BackupStoreState& s) { s.backed_up_items.clear(); }},
  });
}

TEST(RunState, RemoteSummaryAndRestoreSuggestion) {
  check({
      {"count and suggestion: no newest snapshot lowers it",
       [](ByosService& v) { record_snapshot_count_and_suggestion(v, ByosProvider::onedrive, 0, std::nullopt); },
       [](BackupStoreState& s) {
         s.cached_snapshot_count[ByosProvider::onedrive] = 0;
         s.restore_suggestion_pending = false;
       }},
      {"count and suggestion: the seen snapshot lowers it",
       [](ByosService& v) { record_snapshot_count_and_suggestion(v, ByosProvider::onedrive, 2, "snap-1"); },
       [](BackupStoreState& s) {
         s.cached_snapshot_count[ByosProvider::onedrive] = 2;
         s.restore_suggestion_pending = false;
       }},
      {"count and suggestion: an unseen snapshot raises it for the provider",
       [](ByosService& v) { record_snapshot_count_and_suggestion(v, ByosProvider::onedrive, 2, "snap-1 "); },
       [](BackupStoreState& s) {
         s.cached_snapshot_count[ByosProvider::onedrive] = 2;
         s.history_provider = ByosProvider::onedrive;
       }},
      {"listing: no newest snapshot leaves it raised",
       [](ByosService& v) { record_snapshot_listing(v, ByosProvider::google_drive, 0, std::nullopt); },
       [](BackupStoreState& s) { s.cached_snapshot_count[ByosProvider::google_drive] = 0; }},
      {"listing: the seen snapshot leaves it raised",
       [](ByosService& v) { record_snapshot_listing(v, ByosProvider::google_drive, 9, "snap-1"); },
       [](BackupStoreState& s) { s.cached_snapshot_count[ByosProvider::google_drive] = 9; }},
      {"set_cached_snapshot_count", [](ByosService& v) { set_cached_snapshot_count(v, ByosProvider::dropbox, 4); },
       [](BackupStoreState& s) { s.cached_snapshot_count[ByosProvider::dropbox] = 4; }},
      {"remote summary without an instant",
       [](ByosService& v) { record_remote_summary(v, ByosProvider::google_drive, std::nullopt, 0); },
       [](BackupStoreState& s) {
         s.cached_latest_remote_backup_at.erase(ByosProvider::google_drive);
         s.cached_remote_item_count[ByosProvider::google_drive] = 0;
       }},
      {"remote summary with an instant", [](ByosService& v) { record_remote_summary(v, ByosProvider::dropbox, "t", 2); },
       [](BackupStoreState& s) {
         s.cached_latest_remote_backup_at[ByosProvider::dropbox] = "t";
         s.cached_remote_item_count[ByosProvider::dropbox] = 2;
       }},
      {"storage usage", [](ByosService& v) { record_storage_usage(v, ByosProvider::dropbox, {30, "c3"}); },
       [](BackupStoreState& s) { s.backup_storage_usage_by_provider[ByosProvider::dropbox] = {30, "c3"}; }},
      {"suggest_restore without a provider", [](ByosService& v) { suggest_restore(v, "Restore?", std::nullopt); },
       [](BackupStoreState& s) { s.last_run_message = "Restore?"; }},
      {"suggest_restore with a provider", [](ByosService& v) { suggest_restore(v, "", ByosProvider::onedrive); },
       [](BackupStoreState& s) {
         s.last_run_message = "";
         s.history_provider = ByosProvider::onedrive;
       }},
      {"dismiss_restore_suggestion", dismiss_restore_suggestion,
       [](BackupStoreState& s) { s.restore_suggestion_pending = false; }},
      {"mark_snapshot_restored", [](ByosService& v) { mark_snapshot_restored(v, "snap-9"); },
       [](BackupStoreState& s) {
         s.restore_suggestion_pending = false;
         s.last_seen_snapshot_id = "snap-9";
         s.history_provider = ByosProvider::google_drive;  // the active provider
       }},
      {"record_restore_check",
       [](ByosService& v) {
         v.set_clock_override(1'735'689'600'000);
         record_restore_check(v);
       },
       [](BackupStoreState& s) {
         s.last_restore_check_at = "2025-01-01T00:00:00.000Z";
         s.history_provider = ByosProvider::google_drive;
       }},
  });
}

TEST(RunState, WithoutAnActiveProviderTheRestoreMarksLeaveTheHistoryProvider) {
  BackupStoreState state = busy_state();
  state.active_provider.reset();
  ServiceFixture f({.state = state});
  mark_snapshot_restored(*f.service, "snap-3");
  record_restore_check(*f.service);
  EXPECT_EQ(f.state().history_provider, ByosProvider::dropbox);
  EXPECT_EQ(f.state().last_seen_snapshot_id, "snap-3");
  // Nothing was seen yet: any newest snapshot raises the suggestion.
  BackupStoreState unseen;
  ServiceFixture g({.state = unseen});
  record_snapshot_listing(*g.service, ByosProvider::dropbox, 1, "");
  EXPECT_TRUE(g.state().restore_suggestion_pending);
}

TEST(RunState, OnboardingPrompt) {
  check({
      {"a provider raises the prompt",
       [](ByosService& v) { set_onboarding_prompt_provider(v, ByosProvider::dropbox); },
       [](BackupStoreState& s) { s.onboarding_prompt_provider = ByosProvider::dropbox; }},
      {"none hides it", [](ByosService& v) { set_onboarding_prompt_provider(v, std::nullopt); },
       [](BackupStoreState& s) {
         s.onboarding_prompt_provider.reset();
         s.onboarding_prompt_pending = false;
       }},
      {"clear_onboarding_dismissal", clear_onboarding_dismissal,
       [](BackupStoreState& s) { s.onboarding_dismissed_account_id.reset(); }},
      {"dismiss_onboarding_forever without an account",
       [](ByosService& v) { dismiss_onboarding_forever(v, std::nullopt); },
       [](BackupStoreState& s) {
         s.onboarding_dismissed_account_id.reset();
         s.onboarding_prompt_pending = false;
         s.onboarding_prompt_provider.reset();
       }},
      {"dismiss_onboarding_forever for an account", [](ByosService& v) { dismiss_onboarding_forever(v, "u2"); },
       [](BackupStoreState& s) {
         s.onboarding_dismissed_account_id = "u2";
         s.onboarding_prompt_pending = false;
         s.onboarding_prompt_provider.reset();
       }},
  });
}

TEST(RunState, AnInterruptedJobIsExplainedByItsOperation) {
  struct Case {
    bool running;
    std::optional<std::string> operation;  // the stored progress's, none for no progress
    bool changes;
    std::optional<std::string> message;
  };
  const std::string backup_text(kBackupInterruptedText);
  const std::string restore_text(kRestoreInterruptedText);
  const Case cases[] = {
      {false, std::nullopt, false, "earlier"},   {true, std::nullopt, true, "earlier"},
      {false, "backup", true, "earlier"},        {false, "restore", true, "earlier"},
      {true, "backup", true, backup_text},       {true, "restore", true, restore_text},
      {true, "export", true, "earlier"},         {true, "Backup", true, "earlier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "running " << c.running << ", " << c.operation.value_or("no progress"));
    BackupStoreState state;
    state.running = c.running;
    state.last_run_message = "earlier";
    if (c.operation) state.current_progress = ByosProgressStatus{*c.operation, "uploading", 1, 1, 2};
    ServiceFixture f({.state = state});
    finish_interrupted_job(*f.service);
    auto after = f.saved();
    EXPECT_FALSE(after.running);
    EXPECT_EQ(after.current_progress, std::nullopt);
    EXPECT_EQ(after.last_run_message, c.message);
    EXPECT_EQ(f.statuses().size(), c.changes ? 1u : 0u);
  }
}

TEST(RunState, TheHistoryResetKeepsMarkersConnectionAndCaches) {
  BackupStoreState state = busy_state();
  state.tokens_by_provider[ByosProvider::google_drive] = ProviderTokenSet{"a", "r", 1, "c", {}, {}};
  state.credential_owner_account_id = "owner";
  state.connection_history_account_id = "owner";
  state.connection_history_subject = "sub";
  state.pending_account_disconnect = PendingAccountDisconnect{"old", 2};
  state.pending_connect = PendingConnectState{ByosProvider::dropbox, "s", 1, {}};
  state.last_restore_check_at = "t";
  state.last_legacy_sweep_at = "t";
  state.legacy_sweep_clean_runs = 2;
  state.retention_cleanup_pending = true;

  BackupStoreState reset = state;
  reset_run_history(reset, ByosProvider::onedrive);

  BackupStoreState expected = state;
  for (auto* text : {&expected.last_error, &expected.last_run_message, &expected.last_backup_at,
                     &expected.retry_next_at, &expected.last_seen_snapshot_id, &expected.last_restore_check_at,
                     &expected.last_legacy_sweep_at})
    text->reset();
  expected.last_backup_type.reset();
  expected.paused_reason.reset();
  expected.onboarding_prompt_provider.reset();
  expected.retry_attempt = 0;
  expected.last_discovered_item_count = 0;
  expected.last_committed_item_count = 0;
  expected.legacy_sweep_clean_runs = 0;
  expected.retention_cleanup_pending = false;
  expected.restore_suggestion_pending = false;
  expected.onboarding_prompt_pending = false;
  expected.backed_up_addon_keys.clear();
  expected.backed_up_world_uuids.clear();
  expected.backed_up_items.clear();
  expected.history_provider = ByosProvider::onedrive;
  EXPECT_EQ(reset, expected);
  EXPECT_EQ(reset.last_daily_marker, "2025-01-01");
  EXPECT_EQ(reset.last_weekly_marker, "2025-W01");
  EXPECT_TRUE(reset.running);
  EXPECT_EQ(reset.current_progress, kUploading);

  reset_run_history(reset, std::nullopt);
  EXPECT_EQ(reset.history_provider, std::nullopt);
}

// Holds the first progress event until told, noting whether a second one came in while it was held.
class HoldingSink final : public EventSink {
 public:
  void emit(std::string_view event, const Json& payload) override {
    if (event != "byos:progress") return;
    std::unique_lock lock(mutex_);
    max_in_flight_ = std::max(max_in_flight_, ++in_flight_);
    const bool first = order_.empty() && !held_;
    held_ = true;
    changed_.notify_all();
    if (first) changed_.wait_for(lock, std::chrono::seconds(10), [&] { return released_; });
    order_.push_back(payload["stage"].get<std::string>());
    --in_flight_;
  }
  void wait_until_held() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return held_; });
  }
  // Gives a second event the time to come in beside the held one, then lets the first go.
  void release_after_a_second_or(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return in_flight_ > 1; });
    released_ = true;
    changed_.notify_all();
  }
  int max_in_flight() const {
    std::lock_guard lock(mutex_);
    return max_in_flight_;
  }
  std::vector<std::string> order() const {
    std::lock_guard lock(mutex_);
    return order_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int in_flight_ = 0;
  int max_in_flight_ = 0;
  bool held_ = false;
  bool released_ = false;
  std::vector<std::string> order_;
};

// Steps and an item's bytes come from different workers; one must wait for the other, so the page's
// last progress is the one the run holds.
TEST(RunState, AStepAndAnItemsBytesReachThePageOneAtATime) {
  auto sink = std::make_shared<HoldingSink>();
  ServiceFixture f({.state = busy_state(), .event_sink = sink});
  ThrottledProgress progress(*f.service);
  const ByosProgressStatus step{"backup", "scanning", 10, 1, 5};
  const ByosProgressStatus bytes{"backup", "uploading", 20, 1, 5};

  std::thread first([&] { progress(step); });
  sink->wait_until_held();
  std::thread second([&] { progress.item_bytes(bytes, ItemBytesProgress{"World", 10, 100}); });
  sink->release_after_a_second_or(std::chrono::milliseconds(300));
  first.join();
  second.join();

  EXPECT_EQ(sink->max_in_flight(), 1);
  EXPECT_EQ(sink->order(), (std::vector<std::string>{"scanning", "uploading"}));
  EXPECT_EQ(f.state().current_progress, bytes);
}

// The state file cannot be written: every operation returns normally and leaves the file as it
// was; the status it announces says so instead of showing the file's last outcome as current.
TEST(RunState, AFailedSaveKeepsTheFileAndTheStatusSaysSo) {
  std::vector<BackupFileEntry> entries(1);
  entries[0].item_key = "skin:s";
  const std::vector<std::pair<const char*, std::function<void(ByosService&)>>> operations = {
      {"clear_errors", clear_errors},
      {"set_running", [](ByosService& v) { set_running(v, false); }},
      {"clear_retry_state", clear_retry_state},
      {"set_progress", [](ByosService& v) { set_progress(v, std::nullopt); }},
      {"set_discovered_item_count", [](ByosService& v) { set_discovered_item_count(v, 1); }},
      {"record_nothing_to_back_up", record_nothing_to_back_up},
      {"record_backup_up_to_date", [](ByosService& v) { record_backup_up_to_date(v, {}); }},
      {"record_backup_success", [](ByosService& v) { record_backup_success(v, {ByosProvider::dropbox}); }},
      {"mark_retention_cleanup_pending", [](ByosService& v) { mark_retention_cleanup_pending(v, std::nullopt); }},
      {"clear_retention_cleanup_pending", clear_retention_cleanup_pending},
      {"record_backed_up_items", [&](ByosService& v) { record_backed_up_items(v, "t", entries, {}); }},
      {"finish_interrupted_job", finish_interrupted_job},
      {"clear_paused_reason", clear_paused_reason},
      {"record_snapshot_count_and_suggestion",
       [](ByosService& v) { record_snapshot_count_and_suggestion(v, ByosProvider::dropbox, 1, std::nullopt); }},
      {"record_snapshot_listing", [](ByosService& v) { record_snapshot_listing(v, ByosProvider::dropbox, 1, "x"); }},
      {"set_cached_snapshot_count", [](ByosService& v) { set_cached_snapshot_count(v, ByosProvider::dropbox, 1); }},
      {"record_remote_summary", [](ByosService& v) { record_remote_summary(v, ByosProvider::dropbox, "t", 1); }},
      {"record_storage_usage", [](ByosService& v) { record_storage_usage(v, ByosProvider::dropbox, {}); }},
      {"suggest_restore", [](ByosService& v) { suggest_restore(v, "m", std::nullopt); }},
      {"dismiss_restore_suggestion", dismiss_restore_suggestion},
      {"mark_snapshot_restored", [](ByosService& v) { mark_snapshot_restored(v, "s"); }},
      {"record_restore_check", record_restore_check},
      {"set_onboarding_prompt_provider", [](ByosService& v) { set_onboarding_prompt_provider(v, std::nullopt); }},
      {"clear_onboarding_dismissal", clear_onboarding_dismissal},
      {"dismiss_onboarding_forever", [](ByosService& v) { dismiss_onboarding_forever(v, "x"); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    ServiceFixture f({.state = busy_state()});
    f.break_saves();
    operation(*f.service);
    EXPECT_EQ(f.saved(), busy_state());
    BackupStoreState live = busy_state();
    live.last_error = std::string(kStateNotSavedText);
    live.last_run_message.reset();
    EXPECT_EQ(f.state(), live);
    auto statuses = f.statuses();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_TRUE(statuses[0]["lastRunMessage"].is_null());
    EXPECT_EQ(statuses[0]["lastError"], kStateNotSavedText);
    EXPECT_EQ(statuses[0]["running"], true);
  }
}

// Counts what is written to the state file's journal.
class JournalBytes final : public StoreFileSystem {
 public:
  Status append_synced(const std::filesystem::path& file, std::string_view bytes) override {
    count(file, bytes);
    return StoreFileSystem::append_synced(file, bytes);
  }
  Status write_synced(const std::filesystem::path& file, std::string_view bytes) override {
    count(file, bytes);
    return StoreFileSystem::write_synced(file, bytes);
  }
  std::uint64_t bytes = 0;

 private:
  void count(const std::filesystem::path& file, std::string_view written) {
    if (file.filename().string().starts_with("byos-cloud-backup.journal")) bytes += written.size();
  }
};

// Each run hands over its add-on keys and world ids in its own order; a change of two of 800
// is recorded as those two, and the state reads back as it was.
TEST(RunState, BackedUpKeysAChangeOfTwoRecordsTwo) {
  auto files = std::make_shared<JournalBytes>();
  ServiceFixture f({.fs = files});
  std::vector<std::string> keys, worlds;
  for (int i = 0; i < 800; ++i) keys.push_back("resource:" + std::to_string(i) + "-0000-4000-8000-000000000000");
  for (int i = 0; i < 40; ++i) worlds.push_back("world-" + std::to_string(i));
  ASSERT_TRUE(record_backup_success(*f.service, {.addon_keys = keys, .world_uuids = worlds}));
  const auto first = f.state().backed_up_addon_keys;

  std::vector<std::string> next(keys.rbegin(), keys.rend());
  next.erase(next.begin() + 100);
  next.push_back("resource:new-one");
  std::vector<std::string> next_worlds(worlds.begin() + 1, worlds.end());
  std::reverse(next_worlds.begin(), next_worlds.end());
  next_worlds.push_back("world-new");
  files->bytes = 0;
  ASSERT_TRUE(record_backup_success(*f.service, {.addon_keys = next, .world_uuids = next_worlds}));
  EXPECT_LT(files->bytes, 400u);

  const auto state = f.state();
  // The same keys as the run gave; those kept stay where they were, the new one goes last.
  EXPECT_EQ(std::multiset<std::string>(state.backed_up_addon_keys.begin(), state.backed_up_addon_keys.end()),
            std::multiset<std::string>(next.begin(), next.end()));
  std::vector<std::string> expected = first;
  std::erase(expected, keys[699]);  // the one taken out of the reversed list
  expected.push_back("resource:new-one");
  EXPECT_EQ(state.backed_up_addon_keys, expected);
  EXPECT_EQ(std::multiset<std::string>(state.backed_up_world_uuids.begin(), state.backed_up_world_uuids.end()),
            std::multiset<std::string>(next_worlds.begin(), next_worlds.end()));
  EXPECT_EQ(f.saved(), state);
}

}  // namespace
}  // namespace tessaline::backup

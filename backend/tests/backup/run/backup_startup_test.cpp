#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backup/repository/remote_summary.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/run/run.hpp"
#include "backup/run/startup_check.hpp"
#include "fakes/memory_provider.hpp"
#include "backup/service_fixture.hpp"
#include "support/files.hpp"

namespace tessaline::backup {
namespace {

using tessaline::testing::MemoryProvider;

ByosSnapshotSummary summary_row(std::string id, std::string at, std::uint32_t items) {
  ByosSnapshotSummary r;
  r.snapshot_id = std::move(id);
  r.created_at = std::move(at);
  r.item_count = items;
  return r;
}

struct Harness {
  Harness() : fixture_(options()) {
    ByosCloudSettings settings;
    settings.enabled = true;
    settings.schedule_mode = ByosScheduleMode::startup_only;
    fixture_.settings->store_byos_settings(settings);
    fixture_.service->set_minecraft_root_path((fixture_.dir.path() / "game").string());
    ports_.provider = [this]() -> Result<std::shared_ptr<CloudStorageProvider>> {
      ++provider_calls_;
      return std::shared_ptr<CloudStorageProvider>(memory_);
    };
    ports_.list_candidates = [this](const std::string&) {
      ++listings_;
      return candidates_;
    };
    ports_.signed_in = [] { return true; };
    ports_.archive.temp_dir = fixture_.dir.path() / "tmp";
  }
  static testing::ServiceFixture::Options options() {
    testing::ServiceFixture::Options o;
    o.state.active_provider = ByosProvider::dropbox;
    return o;
  }
  void add_local_item() {
    const auto folder = fixture_.dir.path() / "game" / "resource_packs" / "P";
    tessaline::testing::write_file(folder / "f", "x");
    candidates_.push_back(BackupScanItem{.name = "P",
                                         .container_folder = "resource_packs",
                                         .folder_name = "P",
                                         .root_path = folder.string(),
                                         .uuid = "p"});
  }
  void put_indexes(const BackupIndex& v1, const V2BackupIndex& v2) {
    memory_->put("index.json", serialize_backup_index(v1));
    memory_->put("v2/index.json", serialize_v2_backup_index(v2));
  }
  // Whether a backup ran: it loads the indexes and records an outcome.
  bool backup_ran() const { return fixture_.state().last_run_message.has_value() && !suggested(); }
  bool suggested() const { return fixture_.state().restore_suggestion_pending; }

  testing::ServiceFixture fixture_;
  std::shared_ptr<MemoryProvider> memory_ = std::make_shared<MemoryProvider>(ByosProvider::dropbox);
  std::vector<BackupScanItem> candidates_;
  BackupRunPorts ports_;
  int provider_calls_ = 0;
  int listings_ = 0;
};

class StartupAndSummary : public ::testing::Test, public Harness {};

TEST_F(StartupAndSummary, TheCheckBacksUpOrSuggestsARestore) {
  struct Case {
    const char* name;
    bool local_items;
    std::function<void(Harness&)> arrange;
    bool expect_suggestion;
  };
  const std::vector<Case> cases = {
      {"local items: a backup, the cloud is not asked first", true, [](Harness&) {}, false},
      {"empty library, only empty snapshots", false,
       [](Harness& t) {
         BackupIndex v1;
         v1.snapshots = {summary_row("a", "2024-01-01T00:00:00Z", 0), summary_row("b", "2024-01-02T00:00:00Z", 0)};
         t.put_indexes(v1, {});
       },
       false},
      {"empty library, a v2 history and no rows", false,
       [](Harness& t) {
         V2BackupIndex v2;
         v2.item_histories.push_back(V2ItemHistoryRecord{.item_key = "k", .name = "World"});
         t.put_indexes({}, v2);
       },
       true},
      {"empty library, both indexes failing", false,
       [](Harness& t) { t.memory_->fail("download", "", {"HTTP 500", 500}); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness t;
    if (c.local_items) t.add_local_item();
    c.arrange(t);
    run_startup_backup_check(*t.fixture_.service, t.ports_);
    auto state = t.fixture_.state();
    EXPECT_EQ(state.restore_suggestion_pending, c.expect_suggestion);
    if (c.expect_suggestion) {
      EXPECT_EQ(state.last_run_message, std::string(kRestoreSuggestionText));
      EXPECT_EQ(state.history_provider, ByosProvider::dropbox);
      EXPECT_FALSE(state.last_error);
      EXPECT_TRUE(t.memory_->calls("upload").empty());
    } else {
      // A "startup" run happened: it recorded an outcome other than the suggestion.
      EXPECT_TRUE(state.last_run_message.has_value() || state.last_error.has_value());
      EXPECT_NE(state.last_run_message, std::string(kRestoreSuggestionText));
    }
    if (c.local_items) {
      EXPECT_FALSE(t.memory_->calls("upload").empty());
    }
    // Done until re-armed: a second call does nothing.
    const auto listings = t.listings_;
    t.memory_->clear_calls();
    run_startup_backup_check(*t.fixture_.service, t.ports_);
    EXPECT_EQ(t.listings_, listings);
    EXPECT_TRUE(t.memory_->calls().empty());
  }
}

TEST_F(StartupAndSummary, TheCheckIsDoneEvenWhenNoBackupIsWantedAndRunsAgainOnceRearmed) {
  ByosCloudSettings manual;
  manual.enabled = true;
  manual.schedule_mode = ByosScheduleMode::manual_only;
  fixture_.settings->store_byos_settings(manual);
  run_startup_backup_check(*fixture_.service, ports_);
  EXPECT_EQ(listings_, 0);
  EXPECT_EQ(provider_calls_, 0);
  EXPECT_TRUE(fixture_.service->startup_check_done());

  ByosCloudSettings startup = manual;
  startup.schedule_mode = ByosScheduleMode::startup_only;
  fixture_.settings->store_byos_settings(startup);
  run_startup_backup_check(*fixture_.service, ports_);
  EXPECT_EQ(listings_, 0);
  fixture_.service->rearm_startup_check();
  add_local_item();
  run_startup_backup_check(*fixture_.service, ports_);
  EXPECT_GE(listings_, 1);
  EXPECT_FALSE(memory_->calls("upload").empty());
}

TEST_F(StartupAndSummary, SummaryFiguresPerProvider) {
  // Empty repository: the suggestion goes and the counts are 0.
  (void)fixture_.service->change_state([](BackupStoreState& s) {
    s.restore_suggestion_pending = true;
    s.cached_latest_remote_backup_at[ByosProvider::dropbox] = "2020-01-01T00:00:00Z";
  });
  ASSERT_TRUE(refresh_remote_snapshot_summary(*fixture_.service, ports_.provider));
  auto state = fixture_.state();
  EXPECT_FALSE(state.restore_suggestion_pending);
  EXPECT_EQ(state.cached_snapshot_count.at(ByosProvider::dropbox), 0u);
  EXPECT_EQ(state.cached_remote_item_count.at(ByosProvider::dropbox), 0u);
  EXPECT_FALSE(state.cached_latest_remote_backup_at.contains(ByosProvider::dropbox));

  // One id in both indexes counts once; the newest is unseen: suggestion and history provider.
  BackupIndex v1;
  v1.snapshots = {summary_row("shared", "2024-01-02T00:00:00Z", 4), summary_row("old", "2024-01-01T00:00:00Z", 2)};
  V2BackupIndex v2;
  v2.snapshots = {summary_row("shared", "2024-01-02T00:00:00Z", 5)};
  put_indexes(v1, v2);
  ASSERT_TRUE(refresh_remote_snapshot_summary(*fixture_.service, ports_.provider));
  state = fixture_.state();
  EXPECT_EQ(state.cached_snapshot_count.at(ByosProvider::dropbox), 2u);
  EXPECT_EQ(state.cached_latest_remote_backup_at.at(ByosProvider::dropbox), "2024-01-02T00:00:00Z");
  EXPECT_EQ(state.cached_remote_item_count.at(ByosProvider::dropbox), 5u);  // the v2 row's count
  EXPECT_TRUE(state.restore_suggestion_pending);
  EXPECT_EQ(state.history_provider, ByosProvider::dropbox);

  // Item histories give the count; the newest seen clears the suggestion.
  v2.item_histories = {V2ItemHistoryRecord{.item_key = "a"}, V2ItemHistoryRecord{.item_key = "b"},
                       V2ItemHistoryRecord{.item_key = "c"}};
  put_indexes(v1, v2);
  (void)fixture_.service->change_state([](BackupStoreState& s) { s.last_seen_snapshot_id = "shared"; });
  ASSERT_TRUE(refresh_remote_snapshot_summary(*fixture_.service, ports_.provider));
  state = fixture_.state();
  EXPECT_EQ(state.cached_remote_item_count.at(ByosProvider::dropbox), 3u);
  EXPECT_FALSE(state.restore_suggestion_pending);

  // index.json unreadable: the refresh fails and nothing changes.
  memory_->put("index.json", "{not json");
  const auto before = fixture_.state();
  auto failed = refresh_remote_snapshot_summary(*fixture_.service, ports_.provider);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("backup index 'index.json' is corrupt"));
  EXPECT_EQ(fixture_.state(), before);

  // No active provider: no request at all.
  (void)fixture_.service->change_state([](BackupStoreState& s) { s.active_provider.reset(); });
  provider_calls_ = 0;
  ASSERT_TRUE(refresh_remote_snapshot_summary(*fixture_.service, ports_.provider));
  EXPECT_EQ(provider_calls_, 0);
}

}  // namespace
}  // namespace tessaline::backup

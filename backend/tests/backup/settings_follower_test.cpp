#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backup/run/operation_slot.hpp"
#include "backup/settings_follower.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "service_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

using tessaline::testing::HostedBackendFake;
using tessaline::testing::Reply;
using testing::ServiceFixture;

constexpr const char* kFollowerUpsertTarget = "/rest/v1/synced_byos_settings?on_conflict=user_id";

// The start-up check as far as this side sees it: it runs once per arming of the flag.
struct CountingStartupCheck final : StartupCheckPort {
  explicit CountingStartupCheck(ByosService& service) : service(service) {}
  // Every entry is counted and announced before it may block, so a test can wait for a check that
  // is held. The wait gives up the mutex, which lets release() in. calls grows on each entry, runs
  // only when the service's flag was still clear: two entries with no change between them give
  // calls 2 and runs 1.
  void run_startup_backup_check() override {
    std::unique_lock lock(mutex);
    ++calls;
    changed.notify_all();
    released.wait(lock, [&] { return !hold; });
    if (service.startup_check_done()) return;
    service.set_startup_check_done(true);
    ++runs;
  }
  void release() {
    // hold changes under the mutex, so a check that has just tested it cannot miss the wake-up.
    std::lock_guard lock(mutex);
    hold = false;
    released.notify_all();
  }
  ByosService& service;
  std::mutex mutex;
  std::condition_variable changed;
  std::condition_variable released;
  bool hold = false;
  int calls = 0;
  int runs = 0;
};

// Records the counts asked for and answers with what a prune of `stored` snapshots would leave.
struct RecordingRetention final : RetentionPort {
  // The count is noted before the error is looked at, so a failing prune still shows what it was
  // asked. A success reports the smaller of count and stored: 3 with six stored leaves 3, and 9
  // would leave 6.
  Result<RetentionOutcome> prune_to_retention(std::uint32_t count) override {
    counts.push_back(count);
    if (error) return fail(*error);
    return RetentionOutcome{ByosProvider::onedrive, std::min(count, stored)};
  }
  std::uint32_t stored = 6;
  std::optional<std::string> error;
  std::vector<std::uint32_t> counts;
};

// Whoever the test signs in, as the account service would tell it.
struct SwitchedSession final : CloudSessionSource {
  CloudSession current_session() override {
    std::lock_guard lock(mutex);
    return session;
  }
  void set(CloudSession next) {
    std::lock_guard lock(mutex);
    session = std::move(next);
  }
  std::mutex mutex;
  CloudSession session;
};

class SettingsFollowerTest : public ::testing::Test {
 protected:
  // Each call replaces fixture, check and follower, while hosted, retention and lines carry over.
  // With signed_in false and no session set, the service gets no session source unless the options
  // bring one.
  void start(ServiceFixture::Options options = {}, bool signed_in = true) {
    user = hosted.add_user({.id = "user-1", .email = "a@example.test", .password = "pw"});
    const std::string token = hosted.issue_session(user).access_token;
    if (signed_in)
      options.session = fixed_session_source(
          {.account = CloudSessionAccount{user, ""}, .access_token = token, .configured = true, .authenticated = true});
    if (session) options.session = session;
    fixture = std::make_unique<ServiceFixture>(std::move(options));
    check = std::make_shared<CountingStartupCheck>(*fixture->service);
    // spawn is copied here, so setting it later has no effect on this follower; retention is
    // shared, so its fields can still be changed afterwards.
    follower = std::make_shared<ByosSettingsFollower>(ByosSettingsFollower::Parts{
        .service = fixture->service,
        .store = SyncedSettingsStore::hosted(hosted.base_url(), tessaline::testing::kFakePublishableKey),
        .startup_check = check,
        .retention = retention,
        .spawn = spawn,
        .log = [this](std::string_view line) { lines.emplace_back(line); },
    });
  }
  // A change as settings_set hands it over: the account asked as it is stored, the rest after.
  void follow(const std::string& key, const ByosCloudSettings& snapshot) {
    follower->backup_setting_changed(key, snapshot, follower->account_at_change());
  }
  CloudSession signed_in_as(const std::string& id) {
    return {.account = CloudSessionAccount{id, ""}, .access_token = hosted.issue_session(id).access_token,
            .configured = true, .authenticated = true};
  }
  std::size_t posts() const { return hosted.requests_to("POST", "/rest/v1/synced_byos_settings").size(); }
  std::optional<std::string> pushed_provider() {
    auto row = hosted.byos_table().row(user);
    if (!row) return std::nullopt;
    return (*row)["byos_provider"].get<std::string>();
  }
  ByosCloudSettings local() const { return fixture->settings->load_byos_cloud_settings(); }
  // Writes the connection straight into the service's runtime, so no provider has to be contacted.
  // It belongs to the current service and is gone after the next start().
  void connect(ByosProvider provider, std::string status) {
    fixture->service->with_connection_runtime([&](ByosConnectionRuntime& runtime) {
      runtime.connection = AccountConnection{.provider = provider, .revision = 1, .status = std::move(status)};
    });
  }

  // Declared first and so destroyed last, after the members that send requests to it.
  HostedBackendFake hosted;
  std::string user;
  std::unique_ptr<ServiceFixture> fixture;
  std::shared_ptr<CountingStartupCheck> check;
  std::shared_ptr<RecordingRetention> retention = std::make_shared<RecordingRetention>();
  ByosSettingsFollower::Spawner spawn;  // inline unless a test sets one
  std::shared_ptr<SwitchedSession> session;  // a fixed one unless a test sets this
  std::shared_ptr<ByosSettingsFollower> follower;
  std::vector<std::string> lines;
};

TEST_F(SettingsFollowerTest, ChangeIsStoredPushedAnnouncedAndRechecked) {
  start();
  // Marked done beforehand, so the one run counted below shows that the change cleared the flag.
  fixture->service->set_startup_check_done(true);
  ByosCloudSettings snapshot;
  snapshot.include_skins = false;
  follow("byosIncludeSkins", snapshot);
  EXPECT_EQ(local(), snapshot);
  ASSERT_EQ(posts(), 1u);
  EXPECT_EQ(hosted.byos_table().row(user).value()["byos_include_skins"], false);
  EXPECT_EQ(fixture->statuses().size(), 1u);
  EXPECT_EQ(check->runs, 1);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(retention->counts.empty());
}

TEST_F(SettingsFollowerTest, SignedOutStoresAndAnnouncesWithoutRequest) {
  start({}, false);
  ByosCloudSettings snapshot;
  snapshot.include_skins = false;
  follow("byosIncludeSkins", snapshot);
  EXPECT_EQ(local(), snapshot);
  EXPECT_EQ(posts(), 0u);
  EXPECT_EQ(fixture->statuses().size(), 1u);
  EXPECT_TRUE(lines.empty());
}

// A change's follow-up can run after a sign-in or an account switch. What it pushes is this
// device's settings, which belong to the account of the change: another account keeps its row,
// and its sign-in's pull brings that row here.
TEST_F(SettingsFollowerTest, APushGoesOnlyToTheAccountTheChangeWasMadeUnder) {
  // The account's row has its own provider and schedule mode, so the settings at the end show
  // whether the row or this device's copy won.
  ByosCloudSettings accounts;
  accounts.enabled = true;
  accounts.provider = ByosProvider::dropbox;
  accounts.schedule_mode = ByosScheduleMode::manual_only;
  const struct {
    const char* name;
    std::optional<std::string> at_change;
    bool pushed;
  } cases[] = {
      {"signed out at the change", std::nullopt, false},
      {"another account at the change", "user-2", false},
      {"the same account", "user-1", true},
  };
  hosted.add_user({.id = "user-2", .email = "b@example.test", .password = "pw"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir config;
    const auto settings = load_settings(config.path());
    session = std::make_shared<SwitchedSession>();
    start({.settings_state = settings});
    // Put back in each pass, and after start(), which sets user.
    hosted.byos_table().put_row(user, serialize_byos_cloud_settings(user, accounts));
    if (c.at_change) session->set(signed_in_as(*c.at_change));

    ASSERT_TRUE(settings->set_setting_value("byosIncludeSkins", false));
    ByosCloudSettings changed = local();
    // The account is noted before the switch and handed over after it, as when the follow-up runs
    // late. For user-2 the change carries user-2 while the session already says user-1, so nothing
    // may be posted.
    const auto made_under = follower->account_at_change();
    session->set(signed_in_as(user));
    follower->backup_setting_changed("byosIncludeSkins", changed, made_under);

    if (c.pushed) {
      EXPECT_EQ(hosted.byos_table().row(user).value()["byos_include_skins"], false);
      continue;
    }
    // Holds only because the pushing case comes last: posts() covers the earlier passes too.
    EXPECT_EQ(posts(), 0u);
    EXPECT_EQ(hosted.byos_table().row(user).value(), serialize_byos_cloud_settings(user, accounts));
    ASSERT_TRUE(pull_synced_byos_settings(*fixture->service, *SyncedSettingsStore::hosted(
                                                                  hosted.base_url(), tessaline::testing::kFakePublishableKey)));
    // The unsent include_skins change gives way to the row here, since it was not made under this
    // account.
    EXPECT_EQ(local(), accounts);
  }
}

TEST_F(SettingsFollowerTest, ConnectedProviderWinsOverTheChosenOne) {
  struct Case {
    const char* status;
    ByosProvider expected;
  };
  for (const auto& c : {Case{"connected", ByosProvider::google_drive}, Case{"reconnect_required", ByosProvider::google_drive},
                        Case{"disconnected", ByosProvider::dropbox}}) {
    SCOPED_TRACE(c.status);
    start();
    connect(ByosProvider::google_drive, c.status);
    ByosCloudSettings snapshot;
    snapshot.provider = ByosProvider::dropbox;
    follow("byosProvider", snapshot);
    // The snapshot asks for dropbox. With connected or reconnect_required, google_drive is stored
    // in its place; with disconnected the choice stands.
    EXPECT_EQ(local().provider, c.expected);
    EXPECT_EQ(pushed_provider(), std::string(json::enum_text(c.expected)));
  }
}

TEST_F(SettingsFollowerTest, FailedPushIsLoggedAndTheRestStillFollows) {
  start();
  const std::vector<std::pair<Reply, std::string>> cases{
      {Reply::json(409, {{"code", "23505"}, {"message", "duplicate key value"}}), "duplicate key value"},
      {Reply::json(401, {{"message", "JWT expired"}}), "JWT expired"},
      {Reply::text(503, ""), "HTTP 503"},
  };
  // Each change adds one log line, one status and one check run, so this one counter is the
  // expected number for all three.
  int changes = 0;
  for (const auto& [reply, text] : cases) {
    // One reply is scripted per pass, so the failure meets this pass's push and no later one.
    hosted.script("POST", kFollowerUpsertTarget, reply, 1);
    ByosCloudSettings snapshot;
    // Gives 01:00, 02:00 and 03:00, so the stored settings prove that this very change was kept
    // although its push failed.
    snapshot.daily_time = "0" + std::to_string(++changes) + ":00";
    follow("byosDailyTime", snapshot);
    ASSERT_EQ(lines.size(), std::size_t(changes));
    EXPECT_EQ(lines.back(), "[BYOS] Failed to sync local BYOS settings to cloud: " + text);
    EXPECT_EQ(local(), snapshot);
    EXPECT_EQ(fixture->statuses().size(), std::size_t(changes));
    EXPECT_EQ(check->runs, changes);
  }
  // A connection closed mid-reply: the client's own text after the prefix.
  hosted.script("POST", kFollowerUpsertTarget, Reply::dropped(), 1);
  follow("byosDailyTime", ByosCloudSettings{});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_GT(lines.back().size(), std::string("[BYOS] Failed to sync local BYOS settings to cloud: ").size());
  // The next change pushes again.
  ByosCloudSettings last;
  last.include_worlds = false;
  follow("byosIncludeWorlds", last);
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(hosted.byos_table().row(user).value()["byos_include_worlds"], false);
}

TEST_F(SettingsFollowerTest, EveryChangeLetsTheStartupCheckRunOnceMore) {
  start();
  ByosCloudSettings snapshot;
  snapshot.enabled = true;
  snapshot.schedule_mode = ByosScheduleMode::startup_only;
  // With no spawner set the check runs inside this call, so the flag is set again on return.
  follow("byosScheduleMode", snapshot);
  check->run_startup_backup_check();  // the scheduler's tick: already done
  EXPECT_EQ(check->runs, 1);
  follow("byosEnabled", snapshot);
  // Two changes give two runs; the tick between them found the flag set and was not counted.
  EXPECT_EQ(check->runs, 2);
}

TEST_F(SettingsFollowerTest, StartupCheckRunsOnItsOwnTask) {
  std::vector<std::thread> threads;
  spawn = [&threads](std::function<void()> task) {
    threads.emplace_back(std::move(task));
    return true;
  };
  start();
  check->hold = true;  // a long start-up backup
  follow("byosProvider", ByosCloudSettings{});
  // The change has been handled (stored, pushed, announced) while the check still runs.
  EXPECT_EQ(posts(), 1u);
  EXPECT_EQ(fixture->statuses().size(), 1u);
  {
    std::unique_lock lock(check->mutex);
    // Testing calls covers a check that entered before the wait began. The time limit makes a
    // check that never starts a failed test instead of a hang.
    ASSERT_TRUE(check->changed.wait_for(lock, std::chrono::seconds(10), [&] { return check->calls == 1; }));
    EXPECT_EQ(check->runs, 0);
  }
  // The lock above must be given up by now, as release() takes the same mutex.
  check->release();
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(check->runs, 1);
}

class RetentionFollowerTest : public SettingsFollowerTest {
 protected:
  // A service with a provider in use whose settings hold the retention count.
  void start_with_count(std::uint32_t count, std::optional<ByosProvider> provider = ByosProvider::onedrive) {
    settings = load_settings(config.path());
    ASSERT_TRUE(settings->update([&](AppSettings& s) { s.byos_snapshot_retention_count = count; }));
    BackupStoreState state;
    state.active_provider = provider;
    start({.state = state, .settings_state = settings});
  }
  void change_count() { follow("byosSnapshotRetentionCount", local()); }

  TempDir config;
  std::shared_ptr<SettingsState> settings;
};

TEST_F(RetentionFollowerTest, PrunesUnderTheSlotKeepingAtLeastOne) {
  struct Case {
    const char* name;
    std::uint32_t count;
    bool game_running;
    std::uint32_t asked;
  };
  for (const auto& c : {Case{"three of six", 3, false, 3}, Case{"zero keeps one", 0, false, 1},
                        Case{"game running", 3, true, 3}}) {
    SCOPED_TRACE(c.name);
    retention->counts.clear();
    start_with_count(c.count);
    fixture->game->store(c.game_running);
    change_count();
    // A count of 0 is raised to 1 before the prune is asked for, and a running game does not hold
    // the prune back.
    EXPECT_EQ(retention->counts, std::vector<std::uint32_t>{c.asked});
    EXPECT_EQ(fixture->state().cached_snapshot_count.at(ByosProvider::onedrive), c.asked);
    // The change's own status, then the new count's.
    EXPECT_EQ(fixture->statuses().size(), 2u);
    EXPECT_TRUE(fixture->service->operation_slot_free());
    EXPECT_FALSE(fixture->state().retention_cleanup_pending);
  }
}

TEST_F(RetentionFollowerTest, NothingWithoutProviderOrOnFailure) {
  start_with_count(3, std::nullopt);
  change_count();
  EXPECT_TRUE(retention->counts.empty());
  EXPECT_EQ(fixture->statuses().size(), 1u);

  retention->error = "Failed to download backup index 'index.json': HTTP 500";
  start_with_count(3);
  change_count();
  // The prune was tried, but its failure leaves no cached count, sends no second status and adds
  // no log line.
  EXPECT_EQ(retention->counts, std::vector<std::uint32_t>{3});
  EXPECT_TRUE(fixture->state().cached_snapshot_count.empty());
  EXPECT_EQ(fixture->statuses().size(), 1u);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(fixture->service->operation_slot_free());
}

TEST_F(RetentionFollowerTest, BusySlotLeavesThePruneToTheNextRun) {
  start_with_count(3);
  auto guard = begin_restore_attempt(*fixture->service);
  ASSERT_TRUE(guard);
  change_count();
  EXPECT_TRUE(retention->counts.empty());
  // The prune is put off by this mark in the state, not dropped.
  EXPECT_TRUE(fixture->state().retention_cleanup_pending);
  EXPECT_TRUE(fixture->state().running);  // the restore's progress and mark untouched
  guard->release();
}

}  // namespace
}  // namespace tessaline::backup

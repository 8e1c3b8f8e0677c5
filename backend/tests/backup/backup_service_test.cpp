// The backup service object: its status snapshot, events, clock and reads.

#include <gtest/gtest.h>

#include <thread>

#include "backup/run/failure.hpp"
#include "backup/run/operation_slot.hpp"
#include "backup/run/run_state.hpp"
#include "backup/service_fixture.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"

namespace tessaline::backup {
namespace {

using testing::ServiceFixture;
using tessaline::testing::write_file;
namespace fs = std::filesystem;

// Builds a token set in which the expiry, in epoch milliseconds, and the email are the varying
// parts. The rest is fixed, so two calls with the same arguments give equal sets, and tests can
// compare what the service returns with a fresh call.
ProviderTokenSet held_access(std::int64_t expires_at, std::optional<std::string> email = std::nullopt) {
  ProviderTokenSet set;
  set.access_token = "at";
  set.refresh_token = "rt";
  set.expires_at = expires_at;
  set.connected_at = "2025-01-01T00:00:00.000Z";
  set.account_email = std::move(email);
  return set;
}

// A state with every per-provider fact for Google Drive and the backed-up lists filled.
BackupStoreState remembered_state() {
  // No active provider and no tokens are set here. Each test adds them itself, since those two
  // decide whether the facts below reach the status.
  BackupStoreState state;
  state.backed_up_addon_keys = {"resource:a"};
  state.backed_up_world_uuids = {"w1"};
  state.last_committed_item_count = 4;
  state.cached_snapshot_count[ByosProvider::google_drive] = 3;
  state.cached_latest_remote_backup_at[ByosProvider::google_drive] = "2025-01-02T00:00:00.000Z";
  state.cached_remote_item_count[ByosProvider::google_drive] = 5;
  // The pair is the byte count and the time it was calculated; the status shows them as
  // backup_storage_bytes and backup_storage_calculated_at.
  state.backup_storage_usage_by_provider[ByosProvider::google_drive] = {1234, "2025-01-03T00:00:00.000Z"};
  return state;
}

// Dropbox has tokens but is not the active provider, so the top-level connected flag stays false
// while its own entry under connections is true.
TEST(ByosStatusBuild, WithoutAnActiveProviderTheRemoteFactsAndListsAreLeftOut) {
  BackupStoreState state = remembered_state();
  state.tokens_by_provider[ByosProvider::dropbox] = held_access(0, "d@x.y");
  ServiceFixture f({.state = state});
  // Backups are turned on so that the empty lists below come from the missing active provider and
  // not from the switch.
  f.settings->store_byos_settings(ByosCloudSettings{.enabled = true});

  ByosStatus status = f.service->build_byos_status();
  EXPECT_EQ(status.active_provider, std::nullopt);
  EXPECT_FALSE(status.connected);
  // The count falls back to 0, while the other remote facts fall back to nullopt.
  EXPECT_EQ(status.snapshot_count, 0u);
  EXPECT_EQ(status.latest_remote_backup_at, std::nullopt);
  EXPECT_EQ(status.remote_protected_item_count, std::nullopt);
  EXPECT_EQ(status.backup_storage_bytes, std::nullopt);
  EXPECT_EQ(status.backup_storage_calculated_at, std::nullopt);
  EXPECT_TRUE(status.backed_up_addon_keys.empty());
  EXPECT_TRUE(status.backed_up_world_uuids.empty());
  // This count is stored once for the whole state and not per provider, so it survives without an
  // active provider.
  EXPECT_EQ(status.last_committed_item_count, 4u);
  // The provider with stored tokens still shows as connected among the three.
  ASSERT_EQ(status.connections.size(), 3u);
  EXPECT_TRUE(status.connections.at(ByosProvider::dropbox).connected);
  EXPECT_EQ(status.connections.at(ByosProvider::dropbox).account_email, "d@x.y");
  // An expiry of 0 is a real instant and is written as the epoch, not treated as absent. It also
  // lies long before the fixture's clock, so connected here depends on holding tokens and not on
  // their expiry.
  EXPECT_EQ(status.connections.at(ByosProvider::dropbox).expires_at, "1970-01-01T00:00:00.000Z");
  // The expected value names just the provider, so a provider without tokens must have its other
  // fields at their defaults.
  EXPECT_EQ(status.connections.at(ByosProvider::google_drive), (ByosProviderConnection{ByosProvider::google_drive}));
  EXPECT_EQ(status.connections.at(ByosProvider::onedrive), (ByosProviderConnection{ByosProvider::onedrive}));
}

// Goes through the four combinations of access and the backup switch. connected follows access
// alone; the lists need both. With access held and backups off, for example, the status is
// connected but both lists are empty.
TEST(ByosStatusBuild, TheBackedUpListsNeedBothAccessAndBackupsTurnedOn) {
  struct Case {
    bool access;
    bool enabled;
    bool connected;
    bool lists;
  };
  for (const Case c : {Case{true, true, true, true}, Case{true, false, true, false}, Case{false, true, false, false},
                       Case{false, false, false, false}}) {
    BackupStoreState state = remembered_state();
    state.active_provider = ByosProvider::google_drive;
    // The expiry equals the fixture clock's reading, 1'700'000'000'000, and the row still expects
    // connected to be true.
    if (c.access) state.tokens_by_provider[ByosProvider::google_drive] = held_access(1'700'000'000'000);
    ServiceFixture f({.state = state});
    f.settings->store_byos_settings(ByosCloudSettings{.enabled = c.enabled});
    ByosStatus status = f.service->build_byos_status();
    // The four rows share the same assertions, so the trace tells which row a failure belongs to.
    SCOPED_TRACE(::testing::Message() << "access " << c.access << ", enabled " << c.enabled);
    EXPECT_EQ(status.connected, c.connected);
    EXPECT_EQ(status.backed_up_addon_keys.size(), c.lists ? 1u : 0u);
    EXPECT_EQ(status.backed_up_world_uuids.size(), c.lists ? 1u : 0u);
    EXPECT_EQ(status.last_committed_item_count, 4u);
    // The active provider's remote facts show whether or not access is held.
    EXPECT_EQ(status.snapshot_count, 3u);
    EXPECT_EQ(status.latest_remote_backup_at, "2025-01-02T00:00:00.000Z");
    EXPECT_EQ(status.remote_protected_item_count, 5u);
    EXPECT_EQ(status.backup_storage_bytes, 1234u);
    EXPECT_EQ(status.backup_storage_calculated_at, "2025-01-03T00:00:00.000Z");
  }
}

// Fills the stored state and the settings with distinct values and compares the whole encoded
// status, so a field that is dropped, renamed or swapped shows up. OneDrive is active without
// tokens, hence connected is false and the lists are empty arrays, not null.
TEST(ByosStatusBuild, SettingsAndStoredFieldsAreCarriedOver) {
  BackupStoreState state;
  state.active_provider = ByosProvider::onedrive;
  state.running = true;
  state.paused_reason = ByosPausedReason::sync_error;
  state.last_error = "boom";
  // An empty message is a set value and must be encoded as "", whereas an unset field becomes
  // null.
  state.last_run_message = "";
  state.last_backup_at = "2025-01-01T00:00:00.000Z";
  state.last_backup_type = ByosBackupType::incremental;
  state.retry_next_at = "2025-01-01T00:01:00.000Z";
  state.restore_suggestion_pending = true;
  state.last_discovered_item_count = 9;
  state.last_restore_check_at = "2025-01-01T00:02:00.000Z";
  // The values are operation, stage, percent, completed and total, in that order.
  state.current_progress = ByosProgressStatus{"backup", "uploading", 42, 5, 12};
  state.onboarding_prompt_pending = true;
  state.onboarding_prompt_provider = ByosProvider::dropbox;
  ServiceFixture f({.state = state});
  // The provider chosen in the settings differs from the active one in the state, so
  // selectedProvider and activeProvider cannot be mixed up unnoticed.
  f.settings->store_byos_settings(ByosCloudSettings{.enabled = true,
                                                    .provider = ByosProvider::dropbox,
                                                    .schedule_mode = ByosScheduleMode::weekly,
                                                    .daily_time = "07:05",
                                                    .weekly_day = 3,
                                                    .weekly_time = "22:10"});
  // Shown in the JSON as supabaseAuthenticated. It comes from the service object and not from the
  // stored state or the settings.
  f.service->set_account_signed_in(true);
  Json status = json::encode(f.service->build_byos_status());
  // Note connection_key, the one top-level key in snake case among camel case names. A reader of
  // this JSON has to use that exact spelling.
  Json expected = Json::parse(R"({
    "connectionState": "resolving", "connection_key": null, "enabled": true, "supabaseAuthenticated": true,
    "selectedProvider": "dropbox", "activeProvider": "onedrive", "connected": false, "running": true,
    "pausedReason": "sync_error", "lastError": "boom", "lastRunMessage": "",
    "lastBackupAt": "2025-01-01T00:00:00.000Z", "lastBackupType": "incremental",
    "retryNextAt": "2025-01-01T00:01:00.000Z", "snapshotCount": 0, "latestRemoteBackupAt": null,
    "remoteProtectedItemCount": null, "scheduleMode": "weekly", "dailyTime": "07:05", "weeklyDay": 3,
    "weeklyTime": "22:10", "restoreSuggestionPending": true, "backedUpAddonKeys": [], "backedUpWorldUuids": [],
    "lastDiscoveredItemCount": 9, "lastCommittedItemCount": 0, "lastRestoreCheckAt": "2025-01-01T00:02:00.000Z",
    "currentProgress": {"operation": "backup", "stage": "uploading", "percent": 42, "completed": 5, "total": 12},
    "backupStorageBytes": null, "backupStorageCalculatedAt": null, "onboardingPromptPending": true,
    "onboardingPromptProvider": "dropbox", "onboardingDismissedForever": false,
    "connections": {
      "google_drive": {"provider": "google_drive", "connected": false, "accountEmail": null, "expiresAt": null},
      "onedrive": {"provider": "onedrive", "connected": false, "accountEmail": null, "expiresAt": null},
      "dropbox": {"provider": "dropbox", "connected": false, "accountEmail": null, "expiresAt": null}}})");
  // Compared as compact text, so the order of the keys counts as well as their values. A new
  // status field has to be added to the expected text at the matching place.
  EXPECT_EQ(json::to_compact(status), json::to_compact(expected));
}

TEST(ByosStatusBuild, ExpiryInstantsOutsideTheFourDigitYearsAreNull) {
  // Each limit is tested on both sides: 253'402'300'799'999 is the last millisecond of year 9999
  // and one more gives null; -62'167'219'200'000 starts year 0 and one less gives null. The -1 row
  // needs rounding down to the previous second, and the int64 extremes must not overflow on the
  // way.
  const std::pair<std::int64_t, std::optional<std::string>> cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {1'738'314'307'123, "2025-01-31T09:05:07.123Z"},
      {253'402'300'799'999, "9999-12-31T23:59:59.999Z"},
      {253'402'300'800'000, std::nullopt},
      {-62'167'219'200'000, "0000-01-01T00:00:00.000Z"},
      {-62'167'219'200'001, std::nullopt},
      {std::numeric_limits<std::int64_t>::max(), std::nullopt},
      {std::numeric_limits<std::int64_t>::min(), std::nullopt},
  };
  for (const auto& [ms, text] : cases) {
    BackupStoreState state;
    // No provider is made active, since the entries under connections are filled from the tokens
    // without one.
    state.tokens_by_provider[ByosProvider::onedrive] = held_access(ms);
    ServiceFixture f({.state = state});
    EXPECT_EQ(f.service->build_byos_status().connections.at(ByosProvider::onedrive).expires_at, text) << ms;
  }
}

// The key shown is the connection key, a colon and the connection's revision. With either half
// missing it is null, so the test adds the key first, then the connection, then removes the key.
TEST(ByosStatusBuild, ConnectionKeyNeedsBothTheKeyAndACurrentConnection) {
  ServiceFixture f({.connection_service = true});
  // Builds a fresh status on each call, so every check sees the change made just before it.
  auto key_of = [&] { return f.service->build_byos_status().connection_key; };
  EXPECT_EQ(key_of(), std::nullopt);
  // The callback runs inside the connection lock, so it just edits the runtime. Calling back into
  // the service from it would take a second lock, which the service counts as nested.
  f.service->with_connection_runtime([](ByosConnectionRuntime& runtime) {
    runtime.connection_key = "acct";
    // Differs from the connection's revision, 7, so that using the wrong one would give "acct:3"
    // instead of "acct:7".
    runtime.key_revision = 3;
    runtime.state = ByosConnectionState::ready;
  });
  EXPECT_EQ(key_of(), std::nullopt) << "no current connection";
  f.service->with_connection_runtime([](ByosConnectionRuntime& runtime) {
    runtime.connection = AccountConnection{.provider = ByosProvider::google_drive, .revision = 7, .status = "connected"};
  });
  EXPECT_EQ(key_of(), "acct:7") << "the connection's revision, not the key's";
  EXPECT_EQ(f.service->build_byos_status().connection_state, ByosConnectionState::ready);
  f.service->with_connection_runtime([](ByosConnectionRuntime& runtime) { runtime.connection_key.reset(); });
  EXPECT_EQ(key_of(), std::nullopt);
}

// With a connection service attached, access is read from the connection runtime and the stored
// tokens are ignored; without one, the stored tokens count. The expiries 5 and 1000 tell the two
// sources apart.
TEST(ByosStatusBuild, AnAttachedConnectionServiceHoldsTheProviderAccess) {
  BackupStoreState state;
  state.active_provider = ByosProvider::google_drive;
  state.tokens_by_provider[ByosProvider::google_drive] = held_access(5);
  ServiceFixture f({.state = state, .connection_service = true});
  EXPECT_EQ(f.service->cached_provider_access(ByosProvider::google_drive), std::nullopt) << "stored tokens unused";
  EXPECT_FALSE(f.service->build_byos_status().connected);
  f.service->with_connection_runtime([](ByosConnectionRuntime& runtime) {
    runtime.provider_access[ByosProvider::google_drive] = held_access(1000, "g@x.y");
  });
  EXPECT_EQ(f.service->cached_provider_access(ByosProvider::google_drive), held_access(1000, "g@x.y"));
  ByosStatus status = f.service->build_byos_status();
  EXPECT_TRUE(status.connected);
  EXPECT_EQ(status.connections.at(ByosProvider::google_drive).expires_at, "1970-01-01T00:00:01.000Z");

  // The same stored state without a connection service: now the stored tokens are the access.
  ServiceFixture without({.state = state});
  EXPECT_EQ(without.service->cached_provider_access(ByosProvider::google_drive), held_access(5));
}

TEST(ByosStatusBuild, OnboardingDismissedForeverOnlyForTheSignedInAccount) {
  struct Case {
    std::optional<std::string> account;
    std::optional<std::string> dismissed;
    bool forever;
  };
  // Plain equality would be wrong for the first two rows: two empty ids, or two missing ones, are
  // equal but name no account. Of these rows, the one with "a" on both sides gives true.
  const Case cases[] = {
      {"", "", false}, {std::nullopt, std::nullopt, false}, {"a", "a", true}, {"a", "b", false}, {"a", std::nullopt, false},
  };
  for (const auto& c : cases) {
    BackupStoreState state;
    state.onboarding_dismissed_account_id = c.dismissed;
    ServiceFixture f({.state = state});
    f.service->set_account_id(c.account);
    EXPECT_EQ(f.service->build_byos_status().onboarding_dismissed_forever, c.forever)
        << c.account.value_or("none") << " / " << c.dismissed.value_or("none");
  }
}

// A failure is announced while the retry count is 0 or 1 and an error is stored; at 2 it is a
// repeat and stays quiet. An empty error text still counts as an error, because the optional is
// set.
TEST(ByosEvents, BackupFailedIsAnnouncedForANewFailureOnly) {
  struct Case {
    std::optional<std::string> last_error;
    std::uint32_t retry_attempt;
    bool emit;
  };
  for (const Case& c : {Case{"x", 0, true}, Case{"x", 1, true}, Case{"x", 2, false}, Case{std::nullopt, 0, false},
                        Case{"", 0, true}}) {
    BackupStoreState state;
    state.last_error = c.last_error;
    state.retry_attempt = c.retry_attempt;
    ServiceFixture f({.state = state});
    EXPECT_EQ(f.service->should_emit_backup_failed(), c.emit) << c.last_error.value_or("none") << c.retry_attempt;
  }

  BackupStoreState state;
  state.paused_reason = ByosPausedReason::quota_exceeded;
  state.active_provider = ByosProvider::dropbox;
  ServiceFixture f({.state = state});
  // The state holds no last_error, yet the event goes out: emitting does not consult
  // should_emit_backup_failed, so that check is up to the caller. The message is the argument,
  // while the reason and provider come from the state.
  f.service->emit_backup_failed("Dropbox is full");
  emit_connect_result(f.events.get(), {true, "Connected."});
  // A null sink is accepted and the event dropped, which is why two events are expected below and
  // not three.
  emit_connect_result(nullptr, {true, "nowhere"});
  auto events = f.events->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "byos:backup-failed");
  EXPECT_EQ(json::to_compact(events[0].second),
            R"({"message":"Dropbox is full","pausedReason":"quota_exceeded","provider":"dropbox"})");
  EXPECT_EQ(events[1].first, "byos:connect-result");
  EXPECT_EQ(json::to_compact(events[1].second), R"({"success":true,"message":"Connected."})");
}

// The fixture's recorder still exists but the service is not given it, so it must stay empty. The
// running flag must reach both the status and the saved state all the same.
TEST(ByosEvents, AServiceWithoutASinkSendsNothingAndStillAnswers) {
  ServiceFixture f({.events = false});
  set_running(*f.service, true);
  f.service->emit_byos_status();
  f.service->emit_backup_failed("x");
  EXPECT_TRUE(f.events->events().empty());
  EXPECT_TRUE(f.service->build_byos_status().running);
  EXPECT_TRUE(f.saved().running);
}

TEST(ByosClock, TheOverrideDecidesEveryReading) {
  ServiceFixture f;
  // Read before the override so that the end of the test can check that removing it brings back
  // the same clock.
  const std::int64_t real = f.service->byos_now_ms();
  EXPECT_EQ(real, 1'700'000'000'000) << "the fixture's fake clock";
  f.service->set_clock_override(1'735'689'600'123);  // 2025-01-01T00:00:00.123Z
  EXPECT_EQ(f.service->byos_now_ms(), 1'735'689'600'123);
  EXPECT_EQ(f.service->byos_now_utc(), "2025-01-01T00:00:00.123Z");
  // Local time is the same instant moved by the zone's offset.
  auto local = f.service->byos_now_local();
  std::time_t seconds = 1'735'689'600;
  std::tm tm{};
  localtime_r(&seconds, &tm);
  // tm_gmtoff is in seconds east of UTC, hence the factor 1000. In a zone two hours ahead, 7200
  // seconds give 1'735'696'800'123. Taking the offset from localtime_r lets the test pass in
  // whatever zone the machine uses.
  EXPECT_EQ(local.time_since_epoch().count(), 1'735'689'600'123 + std::int64_t(tm.tm_gmtoff) * 1000);
  f.service->set_clock_override(std::nullopt);
  EXPECT_EQ(f.service->byos_now_ms(), real);
}

// Every getter is checked against one state whose fields hold different values, so a getter that
// reads a neighbouring field fails.
TEST(ByosReads, CopiesOfTheStoredFields) {
  BackupStoreState state;
  state.active_provider = ByosProvider::dropbox;
  state.running = true;
  state.current_progress = ByosProgressStatus{"restore", "restoring", 1, 2, 3};
  state.retry_next_at = "r";
  state.last_daily_marker = "2025-01-01";
  state.last_weekly_marker = "2025-W01";
  state.retention_cleanup_pending = true;
  state.last_discovered_item_count = 8;
  state.backup_storage_usage_by_provider[ByosProvider::dropbox] = {9, "c"};
  state.pending_connect = PendingConnectState{ByosProvider::dropbox, "s", 5, std::nullopt};
  ServiceFixture f({.state = state});
  auto& s = *f.service;
  EXPECT_EQ(s.active_provider(), ByosProvider::dropbox);
  auto job = s.job_snapshot();
  EXPECT_TRUE(job.running);
  EXPECT_EQ(job.progress, state.current_progress);
  auto schedule = s.schedule_snapshot();
  EXPECT_EQ(schedule.retry_next_at, "r");
  EXPECT_EQ(schedule.last_daily_marker, "2025-01-01");
  EXPECT_EQ(schedule.last_weekly_marker, "2025-W01");
  EXPECT_TRUE(schedule.running);
  EXPECT_EQ(schedule.active_provider, ByosProvider::dropbox);
  EXPECT_TRUE(s.is_retention_cleanup_pending());
  EXPECT_EQ(s.last_discovered_item_count(), 8u);
  EXPECT_EQ(s.storage_usage_for_provider(ByosProvider::dropbox), (BackupStorageUsage{9, "c"}));
  // A provider with no stored usage gives nullopt, which differs from a usage of zero bytes.
  EXPECT_EQ(s.storage_usage_for_provider(ByosProvider::onedrive), std::nullopt);
  EXPECT_EQ(s.pending_connect(), state.pending_connect);

  s.with_connection_runtime([](ByosConnectionRuntime& runtime) {
    runtime.connection_key = "k";
    runtime.key_revision = 4;
    runtime.connection = AccountConnection{.revision = 11, .status = "connected"};
  });
  // The result of the reader passed in comes back as value, beside the key and both revisions.
  // Those are 4 for the key and 11 for the connection, so they cannot be confused.
  auto snapshot = s.connection_access_snapshot([] { return std::string("read"); });
  EXPECT_EQ(snapshot.key, "k");
  EXPECT_EQ(snapshot.key_revision, 4u);
  EXPECT_EQ(snapshot.value, "read");
  EXPECT_EQ(snapshot.connection_revision, 11u);

  // A failed preview has the full shape of a successful one, with zero counts and empty arrays
  // instead of missing fields.
  EXPECT_EQ(json::to_compact(json::encode(failed_restore_preview(false, "Snapshot manifest could not be loaded."))),
            R"({"success":false,"message":"Snapshot manifest could not be loaded.","totalFiles":0,)"
            R"("pendingRestoreCount":0,"conflictCount":0,"missingCount":0,"inSyncCount":0,"conflicts":[],"items":[]})");
}

// The roots come from the settings' overrides when there are any, else from the folders beside
// the game folder; the root chosen is the first one that is not the game folder itself.
TEST(ByosGameRoots, OverridesOrTheNeighbouringFoldersGiveTheRoots) {
  TempDir temp;
  const fs::path users = temp.path() / "Users";
  const std::string shared = (users / "Shared" / "games" / "com.mojang").string();
  const std::string steve = (users / "Steve" / "games" / "com.mojang").string();
  fs::create_directories(shared);
  fs::create_directories(steve);

  auto plain = ByosService::create({});
  plain->set_minecraft_root_path(shared);
  // The game folder comes first, then the same subfolder of the neighbouring user.
  EXPECT_EQ(plain->minecraft_roots_for(shared), (std::vector<std::string>{shared, steve}));
  // The pair is the game folder and the root chosen beside it.
  EXPECT_EQ(plain->scan_minecraft_roots(), std::pair(shared, steve));

  const std::string a = (temp.path() / "a").string(), b = (temp.path() / "b").string();
  fs::create_directories(temp.path() / "config");
  // The third override is the first one with a trailing slash and must be merged with it, leaving
  // two roots. The file has to be written before load_settings reads the folder below.
  write_file(temp.path() / "config" / "config.json",
             json::to_compact(Json{{"minecraftPathOverrides", Json::array({a, b, a + "/"})}}));
  auto configured =
      ByosService::create({.settings = std::make_shared<ByosSettingsPort>(load_settings(temp.path() / "config"))});
  // Overrides replace the neighbouring folders altogether, so the game folder passed in is not in
  // the result. Neither a nor b exists on disk, so overrides are not dropped for being absent.
  EXPECT_EQ(configured->minecraft_roots_for(shared), (std::vector<std::string>{a, b}));
  configured->set_minecraft_root_path(a);
  EXPECT_EQ(configured->scan_minecraft_roots(), std::pair(a, b));
  // The game folder is returned as it was set, slash included. The first root, a, is a different
  // folder and is therefore chosen.
  configured->set_minecraft_root_path(b + "/");
  EXPECT_EQ(configured->scan_minecraft_roots(), std::pair(b + "/", a));
}

// Status builds, gates and state changes from many threads at once; run under ThreadSanitizer
// as well. No thread ever takes a second service lock outside the backup gate.
TEST(ByosConcurrency, StatusGatesAndChangesRunTogetherWithoutNestedLocks) {
  BackupStoreState state;
  state.active_provider = ByosProvider::google_drive;
  state.tokens_by_provider[ByosProvider::google_drive] = held_access(1);
  ServiceFixture f({.state = state, .in_memory = true});
  f.settings->store_byos_settings(ByosCloudSettings{.enabled = true});
  constexpr int kRounds = 300;
  std::vector<std::thread> threads;
  // Reads the full status while the other three threads change the data it is built from.
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) (void)f.service->build_byos_status();
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      f.game->store(i % 3 == 0);
      // The guard lives until the end of the if, so the progress is set while the slot is held.
      // When another thread has the slot or the game flag forbids it, the attempt yields no guard
      // and the round does nothing more.
      if (auto guard = begin_backup_attempt(*f.service, i % 2 ? "manual" : "scheduled")) {
        set_progress(*f.service, ByosProgressStatus{"backup", "uploading", 50, 1, 2});
      }
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Competes with the backup thread for the same slot. The next two calls discard their
      // results, so whatever they claimed is given up at the end of each statement.
      if (auto guard = begin_restore_attempt(*f.service)) set_progress(*f.service, std::nullopt);
      (void)begin_exclusive_operation(*f.service);
      (void)claim_slot_for_prune(*f.service);
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      (void)record_backup_failure(*f.service, i % 2 ? "Connection reset by peer" : "HTTP 401");
      // These setters change account, connection and clock data without holding the slot, so they
      // can land in the middle of a running backup or restore attempt.
      f.service->set_account_id(std::to_string(i));
      f.service->set_account_signed_in(i % 2 == 0);
      f.service->with_connection_runtime([&](ByosConnectionRuntime& runtime) { runtime.key_revision = i; });
      f.service->set_clock_override(i);
    }
  });
  // All threads must be finished before the counter and the final state are read, or the checks
  // would race with them.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(f.service->nested_lock_count(), 0u);
  // A second lock taken inside the connection lock is counted.
  f.service->with_connection_runtime([&](ByosConnectionRuntime&) { (void)f.service->account_signed_in(); });
  EXPECT_EQ(f.service->nested_lock_count(), 1u);
  // All guards are gone by now, so the slot must be free and the running flag cleared. A backup
  // round does not reset the progress it sets, so ending the attempt has to do that.
  EXPECT_TRUE(f.service->operation_slot_free());
  auto after = f.state();
  EXPECT_FALSE(after.running);
  EXPECT_EQ(after.current_progress, std::nullopt);
}

}  // namespace
}  // namespace tessaline::backup

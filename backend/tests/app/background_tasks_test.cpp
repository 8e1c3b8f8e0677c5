// The seven background tasks on a simulated clock: when each first acts, its period, the backup
// schedule with its legacy sweep, and the game status poll against a real process.

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <mutex>

#include <fmt/format.h>

#include "app/app.hpp"
#include "fakes/google_drive_fake.hpp"
#include "fakes/mock_auth_backend.hpp"
#include "app/background_tasks.hpp"
#include "backup/repository/keys.hpp"
#include "backup/service.hpp"
#include "backup/state_store.hpp"
#include "platform/processes.hpp"
#include "settings/settings.hpp"
#include "support/app_fixture.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::duration_cast;
using std::chrono::milliseconds;
using testing::create_simulated_app;
using testing::SimulatedApp;

// When (on the simulated clock, since the start) each call of the name came.
std::vector<milliseconds> times_of(CallLog& log, const std::string& call) {
  std::vector<milliseconds> times;
  for (const auto& entry : log.entries())
    if (entry.call == call) times.push_back(duration_cast<milliseconds>(log.since_start(entry)));
  return times;
}

void use_google_drive(BackupServiceAdapter& backup) {
  ASSERT_TRUE(backup::update_byos_state(*backup.state_store(), [](backup::BackupStoreState& state) {
    state.active_provider = ByosProvider::google_drive;
  }));
}

class BackgroundTasksTest : public ::testing::Test {
 protected:
  void start(AppOptions options = {}) {
    auto created = create_simulated_app(temp.path(), std::move(options));
    ASSERT_TRUE(created) << created.error();
    app = std::move(*created);
  }
  void run_until(std::chrono::nanoseconds time) { ASSERT_TRUE(app.sleeper->run_until(time)); }
  // When each "not-available" status came.
  std::function<std::vector<milliseconds>()> record_update_checks() {
    app.services().events->subscribe([this](std::string_view event, const Json& payload) {
      if (event != "updater:status" || payload.value("status", "") != "not-available") return;
      std::lock_guard lock(update_mutex);
      update_checks.push_back(duration_cast<milliseconds>(app.sleeper->elapsed()));
    });
    return [this] {
      std::lock_guard lock(update_mutex);
      return update_checks;
    };
  }

  std::mutex update_mutex;
  std::vector<milliseconds> update_checks;
  TempDir temp;
  SimulatedApp app;
};

TEST_F(BackgroundTasksTest, EachTaskActsOnItsOwnSchedule) {
  start();
  // The update check of this build reports at once that it looks for no updates.
  auto checks = record_update_checks();
  auto sync_service = app.sync()->service();
  // The start-up run (signed out: nothing to pull or send) ends by starting the periodic count.
  run_until(999ms);
  EXPECT_TRUE(sync_service->sync_interval_due(1h));
  run_until(4900ms);
  EXPECT_TRUE(sync_service->sync_interval_due(3900ms));
  EXPECT_FALSE(sync_service->sync_interval_due(3900ms + 1ms));
  EXPECT_TRUE(app.backup()->log().calls().empty());
  EXPECT_TRUE(checks().empty());

  // Under an interval trigger the scheduler's wake-ups keep the count of the start-up run.
  ASSERT_EQ(app.app->commands().call("settings_set", Json{{"key", "cloudSyncTrigger"}, {"value", "2h"}}).value(), Json(true));
  run_until(310s);
  // Nothing started another start-up run meanwhile.
  EXPECT_TRUE(sync_service->sync_interval_due(309s));
  EXPECT_FALSE(sync_service->sync_interval_due(309s + 1ms));
  EXPECT_EQ(checks(), std::vector<milliseconds>{5s}) << "once only";

  // The backup scheduler's start phase at 5 s, then a tick every 60 s; the first due test at 65 s.
  auto& backup = app.backup()->log();
  auto calls = backup.calls();
  ASSERT_GE(calls.size(), 5u);
  std::vector<std::string> start_phase(calls.begin(), calls.begin() + 5);
  EXPECT_EQ(start_phase, (std::vector<std::string>{"set_minecraft_root_path", "resolve_connection_state(force)",
                                                   "pull_synced_byos_settings", "refresh_remote_snapshot_summary",
                                                   "run_startup_backup_check"}));
  // The set-up step settled what a killed run left; a run started since is never taken for it.
  EXPECT_EQ(backup.count("finish_interrupted_job"), 0u);
  EXPECT_EQ(times_of(backup, "is_scheduled_backup_due"), (std::vector<milliseconds>{65s, 125s, 185s, 245s, 305s}));
  EXPECT_EQ(times_of(backup, "resolve_connection_state").front(), 65s);
  // The game folder of the backups is the default one when minecraftPath is blank.
  EXPECT_EQ(app.backup()->minecraft_root(), fs::path(effective_minecraft_path(*app.services().settings)));
}

TEST_F(BackgroundTasksTest, TheAccountIsAskedForAfter10sThenEvery300s) {
  // A configured account whose back end answers nobody signed in: the first ask resolves at
  // once, the later ones (the state then stale) answer the stored state and refresh behind it.
  auto clock = std::make_shared<FakeClock>();
  auto asked = std::make_shared<CallLog>(clock);
  auto backend = std::make_shared<::testing::NiceMock<testing::MockAuthBackend>>();
  ON_CALL(*backend, get_user()).WillByDefault([asked] {
    asked->add("get_user");
    return AuthResult<std::optional<AuthUser>>(std::nullopt);
  });
  AppOptions options;
  options.clock = clock;
  options.env = AppEnvConfig{.supabase_url = "https://hosted.example.test", .supabase_publishable_key = "key"};
  options.account_backend = [backend](const AppEnvConfig&, std::shared_ptr<AuthStorage>) { return backend; };
  start(std::move(options));
  // No connection refresh succeeds, so the backup scheduler's settings pull does not ask for the
  // account either: only the account task does.
  app.backup()->set_connection_result(fail("offline"));
  // Cloud sync off: its start-up run reads no account state.
  ASSERT_EQ(app.app->commands().call("settings_set", Json{{"key", "cloudSyncEnabled"}, {"value", false}}).value(), Json(true));
  run_until(9s);
  EXPECT_EQ(asked->count("get_user"), 0u);
  run_until(310s);
  ASSERT_TRUE(asked->wait_for("get_user", 2));
  EXPECT_EQ(times_of(*asked, "get_user"), (std::vector<milliseconds>{10s, 310s}));
  EXPECT_EQ(app.account()->get_auth_state(), (CloudAuthState{.configured = true}));
}

TEST_F(BackgroundTasksTest, ADueBackupRunsAtTheTickWithItsTrigger) {
  start();
  app.backup()->set_due(true);
  run_until(64s);
  EXPECT_EQ(app.backup()->log().count("start_backup_run(scheduled)"), 0u);
  run_until(65s);
  EXPECT_EQ(times_of(app.backup()->log(), "start_backup_run(scheduled)"), std::vector<milliseconds>{65s});
  app.backup()->set_due(true, /*retry=*/true);
  run_until(125s);
  EXPECT_EQ(times_of(app.backup()->log(), "start_backup_run(retry)"), std::vector<milliseconds>{125s});
}

TEST_F(BackgroundTasksTest, TheBackupClockMovedAMinuteTicksTheSchedulerAtOnce) {
  start();
  run_until(70s);
  auto service = app.services().managed.state<backup::ByosService>();
  // The clock of the last tick, at 65 s.
  const std::int64_t tick = service->byos_now_ms() - 5'000;
  auto& log = app.backup()->log();
  // Less than a minute on: the tick keeps its time.
  service->set_clock_override(tick + 59'999);
  app.services().timers->wake();
  run_until(71s);
  EXPECT_EQ(times_of(log, "is_scheduled_backup_due"), std::vector<milliseconds>{65s});
  service->set_clock_override(tick + 60'000);
  app.services().timers->wake();
  run_until(72s);
  EXPECT_EQ(times_of(log, "is_scheduled_backup_due"), (std::vector<milliseconds>{65s, 71s}));
  // A clock set back ticks too; then the minute counts from there, and real time still ticks.
  service->set_clock_override(tick);
  app.services().timers->wake();
  run_until(140s);
  EXPECT_EQ(times_of(log, "is_scheduled_backup_due"), (std::vector<milliseconds>{65s, 71s, 72s, 132s}));
}

// The clock moved a minute while the start phase still ran (a slow settings pull or summary):
// the scheduler ticks as soon as that phase ends instead of taking the moved clock for its last tick.
TEST_F(BackgroundTasksTest, TheBackupClockMovedDuringTheStartPhaseTicksWhenItEnds) {
  start();
  auto service = app.services().managed.state<backup::ByosService>();
  auto& log = app.backup()->log();
  log.on_add([&](const std::string& call) {
    if (call != "refresh_remote_snapshot_summary") return;
    service->set_clock_override(service->byos_now_ms() + 60'000);
    app.services().timers->wake();
  });
  run_until(10s);
  log.on_add(nullptr);
  EXPECT_EQ(times_of(log, "is_scheduled_backup_due"), std::vector<milliseconds>{5s});
}

TEST_F(BackgroundTasksTest, ATickWhoseConnectionFailsNeitherTestsTheScheduleNorSweeps) {
  start();
  auto backup = app.backup();
  backup->set_due(true);
  use_google_drive(*backup);
  backup->set_sweep_outcome({std::nullopt, 0});
  backup->set_connection_result(fail("offline"));
  run_until(185s);
  EXPECT_EQ(backup->log().count("resolve_connection_state"), 3u);
  EXPECT_EQ(backup->log().count("is_scheduled_backup_due"), 0u);
  EXPECT_EQ(backup->log().count("legacy_sweep(1000)"), 0u);
  // The start phase skipped only the settings pull.
  EXPECT_EQ(backup->log().count("pull_synced_byos_settings"), 0u);
  EXPECT_EQ(backup->log().count("refresh_remote_snapshot_summary"), 1u);
  backup->set_connection_result(ok());
  run_until(245s);
  EXPECT_EQ(times_of(backup->log(), "start_backup_run(scheduled)"), std::vector<milliseconds>{245s});
  EXPECT_EQ(times_of(backup->log(), "legacy_sweep(1000)"), std::vector<milliseconds>{245s});
}

TEST_F(BackgroundTasksTest, TheLegacySweepReachesGoogleDriveAndIsRecorded) {
  testing::GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  drive.add_file(backup::google_flat_file_name("objects/0123"), root, "old");
  const fs::path data = temp.path() / "appdata" / "com.tessaline.app";
  testing::write_file(data / "byos-cloud-backup.json",
                      fmt::format(R"({{"activeProvider":"google_drive","tokensByProvider":{{"google_drive":{{)"
                                  R"("accessToken":"{}","refreshToken":"r","expiresAt":253402300799000,)"
                                  R"("connectedAt":"2026-01-01T00:00:00.000Z","accountEmail":null}}}}}})",
                                  testing::kFakeAccessToken));
  Json table = Json::object();
  for (const auto& [name, address] : drive.endpoints()) table[name] = address;
  testing::write_file(temp.path() / "endpoints.json", json::to_compact(table));
  auto endpoints = Endpoints::from_file(temp.path() / "endpoints.json");
  ASSERT_TRUE(endpoints) << endpoints.error();
  AppOptions options;
  options.endpoints = *endpoints;
  start(std::move(options));

  run_legacy_sweep(*app.backup());
  EXPECT_FALSE(drive.requests().empty()) << "the sweep never reached the storage";
  const auto state = app.backup()->state_snapshot();
  EXPECT_EQ(state.last_legacy_sweep_at, app.backup()->now_utc());
}

TEST_F(BackgroundTasksTest, TheLegacySweepRunsDailyThenWeeklyAndOnlyForGoogleDrive) {
  using Outcome = backup::LegacySweepOutcome;
  const auto day = 24h;
  struct Case {
    const char* name;
    const char* provider;  // as the state file names it
    std::optional<std::chrono::hours> last_ago;  // none: never swept
    std::optional<std::string> last_text;        // a stored text that is not a time
    std::uint32_t clean_runs;
    Outcome outcome;
    bool asks;     // the provider's sweep is called
    bool records;  // its time and outcome are stored
    std::uint32_t runs_after;
  } cases[] = {
      {"2 clean runs, 2 days ago", "\"google_drive\"", 2 * day, {}, 2, {{}, 0}, true, true, 3},
      {"3 clean runs, 2 days ago", "\"google_drive\"", 2 * day, {}, 3, {{}, 0}, false, false, 3},
      {"3 clean runs, 6 days ago", "\"google_drive\"", 6 * day, {}, 3, {{}, 0}, false, false, 3},
      {"3 clean runs, 7 days ago", "\"google_drive\"", 7 * day, {}, 3, {{}, 0}, true, true, 4},
      {"1 clean run, 23 hours ago", "\"google_drive\"", 23h, {}, 1, {{}, 0}, false, false, 1},
      {"never swept, items found", "\"google_drive\"", {}, {}, 0, {{}, 12}, true, true, 0},
      {"a word instead of a time", "\"google_drive\"", {}, "monday", 5, {{}, 0}, true, true, 6},
      {"a failed sweep", "\"google_drive\"", 2 * day, {}, 2, {{}, fail("quota")}, true, true, 0},
      {"no provider access", "\"google_drive\"", 2 * day, {}, 2, {"No access token", 0}, true, false, 2},
      {"Dropbox", "\"dropbox\"", {}, {}, 0, {{}, 0}, false, false, 0},
      {"OneDrive", "\"onedrive\"", {}, {}, 0, {{}, 0}, false, false, 0},
      {"no provider", "null", {}, {}, 0, {{}, 0}, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    auto clock = std::make_shared<FakeClock>();
    std::optional<std::string> last = c.last_text;
    if (c.last_ago) last = format_rfc3339_millis(clock->now() - *c.last_ago);
    fs::path data = folder.path() / "appdata" / "com.tessaline.app";
    fs::create_directories(data);
    std::ofstream(data / "byos-cloud-backup.json")
        << fmt::format(R"({{"activeProvider":{},"lastLegacySweepAt":{},"legacySweepCleanRuns":{}}})", c.provider,
                       last ? "\"" + *last + "\"" : "null", c.clean_runs);
    AppOptions options;
    options.clock = clock;
    auto created = create_simulated_app(folder.path(), std::move(options));
    ASSERT_TRUE(created) << created.error();
    SimulatedApp sim = std::move(*created);
    auto backup = sim.backup();
    ASSERT_EQ(backup->state_snapshot().legacy_sweep_clean_runs, c.clean_runs) << "the state file was read";
    backup->set_sweep_outcome(c.outcome);
    ASSERT_TRUE(sim.sleeper->run_until(65s));
    auto after = backup->state_snapshot();
    EXPECT_EQ(backup->log().count("legacy_sweep(1000)"), c.asks ? 1u : 0u);
    EXPECT_EQ(backup->log().count("announce_status"), c.records ? 1u : 0u);
    EXPECT_EQ(after.legacy_sweep_clean_runs, c.runs_after);
    // The sweep's time is the tick's.
    EXPECT_EQ(after.last_legacy_sweep_at, c.records ? std::optional(format_rfc3339_millis(clock->now())) : last);
  }
}

TEST_F(BackgroundTasksTest, ASweepWaitsWhileARestoreHoldsTheSlot) {
  start();
  auto backup = app.backup();
  use_google_drive(*backup);
  backup->set_sweep_outcome({std::nullopt, 0});
  backup->set_slot_free(false);
  run_until(65s);
  EXPECT_EQ(backup->log().count("legacy_sweep(1000)"), 0u);
  backup->set_slot_free(true);
  run_until(185s);
  // Made at the first tick after the restore; the next is a day away.
  EXPECT_EQ(times_of(backup->log(), "legacy_sweep(1000)"), std::vector<milliseconds>{125s});
}

TEST_F(BackgroundTasksTest, ABackupTheLastRunLeftRunningIsExplainedBeforeTheFirstStatus) {
  fs::path data = temp.path() / "appdata" / "com.tessaline.app";
  fs::create_directories(data);
  std::ofstream(data / "byos-cloud-backup.json")
      << R"({"running":true,"currentProgress":{"operation":"backup","stage":"uploading","percent":40,)"
         R"("completed":2,"total":5}})";
  start();
  std::vector<Json> announced;
  std::mutex mutex;
  auto id = app.app->events().subscribe([&](std::string_view event, const Json& payload) {
    std::lock_guard lock(mutex);
    if (event == "byos:status-changed") announced.push_back(payload);
  });
  // Settled by the set-up step: the first status asked for already tells the truth.
  auto settled = app.backup()->state_snapshot();
  EXPECT_FALSE(settled.running);
  EXPECT_EQ(settled.current_progress, std::nullopt);
  EXPECT_EQ(settled.last_run_message, "Previous backup was interrupted because the app was closed. Run backup again "
                                      "to continue.");
  run_until(5s);
  app.app->events().unsubscribe(id);
  EXPECT_EQ(app.backup()->state_snapshot().last_run_message, settled.last_run_message);
  std::lock_guard lock(mutex);
  for (const Json& status : announced) EXPECT_EQ(status["running"], false);
}

TEST_F(BackgroundTasksTest, StartingTheGameIsNoticedAtTheNextPoll) {
  AppOptions options;
  GameConfig game;
  game.image_name = "tsl-game-" + std::to_string(::getpid());
  options.game = game;
  start(std::move(options));
  std::vector<std::pair<milliseconds, Json>> seen;
  std::mutex mutex;
  app.services().events->subscribe([&](std::string_view event, const Json& payload) {
    if (event != "minecraft:status-changed") return;
    std::lock_guard lock(mutex);
    seen.emplace_back(duration_cast<milliseconds>(app.sleeper->elapsed()), payload);
  });
  auto events = [&] {
    std::lock_guard lock(mutex);
    return seen;
  };
  run_until(0s);  // the poll's first reading: not running, nothing emitted

  fs::path program = temp.path() / game.image_name;
  fs::copy_file("/bin/sleep", program);
  auto child = platform::spawn_child({program.string(), "120"});
  ASSERT_TRUE(child) << child.error();
  run_until(9s);
  EXPECT_TRUE(events().empty());
  run_until(10s);
  EXPECT_EQ(events(), (std::vector<std::pair<milliseconds, Json>>{{10s, "running"}}));
  run_until(40s);
  EXPECT_EQ(events().size(), 1u) << "one event while the game keeps running";

  ::kill(child->pid(), SIGKILL);
  (void)child->wait();
  run_until(50s);
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events()[1].first, 50s);
  EXPECT_NE(events()[1].second, "running");
}

}  // namespace
}  // namespace tessaline

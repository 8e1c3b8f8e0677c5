// When cloud sync runs, on a simulated clock: the debounced flush, the scheduled steps of the
// interval triggers, the responses to saved settings and the retry of failed runs.

#include "sync/scheduler.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "support/simulated_time.hpp"
#include "sync/sync_device.hpp"

namespace tessaline::sync {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using Op = MemorySyncBackend::Operation;
using tessaline::testing::SimulatedSleeper;

constexpr std::chrono::milliseconds kSchedulerStart{1'740'820'527'042};

std::string at(std::chrono::milliseconds since_start) {
  return format_rfc3339_millis(SystemTime(kSchedulerStart + since_start));
}

// Stamps of one moment may move on by a few milliseconds: every reading is later than the last.
::testing::AssertionResult stamped_at(const std::optional<std::string>& text, std::chrono::milliseconds since_start) {
  if (!text) return ::testing::AssertionFailure() << "no time";
  const std::int64_t offset = parse_timestamp_millis(*text) - (kSchedulerStart + since_start).count();
  if (offset < 0 || offset > 20) return ::testing::AssertionFailure() << *text << " is not " << at(since_start);
  return ::testing::AssertionSuccess();
}

struct Scheduled {
  std::shared_ptr<MemorySyncBackend> memory = std::make_shared<MemorySyncBackend>();
  std::shared_ptr<SwitchableBackend> backend = std::make_shared<SwitchableBackend>(memory);
  Device device{backend, SystemTime(kSchedulerStart)};
  std::shared_ptr<SimulatedSleeper> sleeper = std::make_shared<SimulatedSleeper>(device.clock);
  std::shared_ptr<CloudSyncScheduler> scheduler;
  std::vector<std::thread> threads;

  explicit Scheduled(CloudSyncTrigger trigger) {
    device.settings->trigger = trigger;
    scheduler = std::make_shared<CloudSyncScheduler>(CloudSyncScheduler::Parts{
        .service = device.service, .sleeper = sleeper, .spawn = {}, .random = {}});
  }
  ~Scheduled() {
    sleeper->stop();
    for (auto& thread : threads) thread.join();
  }
  // As the set-up step starts it.
  void start_scheduler() {
    scheduler->announce_status();
    threads.emplace_back(sleeper->track_task([s = scheduler] { s->run_scheduler(); }));
  }
  void start_startup_task() {
    threads.emplace_back(sleeper->track_task([s = scheduler] { s->run_startup_sync_task(); }));
  }
  void run_until(std::chrono::nanoseconds time) { ASSERT_TRUE(sleeper->run_until(time)); }
  int calls(Op op) const { return memory->calls(op); }
  std::optional<std::string> last_push() { return device.service->state().last_push_at(); }
  std::optional<std::string> last_pull() { return device.service->state().last_pull_at(); }
};

TEST(Scheduler, ABurstOfEditsLeadsToOneFlushAfterTheLastOne) {
  Scheduled f(0);
  f.start_scheduler();
  f.run_until(0ms);
  EXPECT_EQ(f.device.event_names(), std::vector<std::string>{"cloud-sync:status-changed"}) << "a status at once";
  const std::string id = f.device.create("P");
  for (int edit = 1; edit <= 4; ++edit) {
    f.run_until(edit * 500ms);
    f.device.edit(id, "P" + std::to_string(edit));
  }
  f.run_until(3199ms);
  EXPECT_EQ(f.calls(Op::upsert_profile), 0);
  EXPECT_EQ(f.last_push(), std::nullopt);
  f.run_until(3200ms);
  EXPECT_EQ(f.calls(Op::upsert_profile), 1);
  EXPECT_TRUE(stamped_at(f.last_push(), 3200ms));
  f.run_until(5min);
  EXPECT_EQ(f.calls(Op::upsert_profile), 1);
  EXPECT_EQ(f.calls(Op::list_profiles), 0) << "the modification trigger never pulls on its own";
  EXPECT_EQ(f.memory->profile_rows("user-1").at(0)["profile_name"], "P4");
}

TEST(Scheduler, AnEditWhileSyncIsOffWaitsUntilSyncIsSwitchedOn) {
  Scheduled f(0);
  f.device.settings->enabled = false;
  f.start_scheduler();
  f.device.create("P");
  f.run_until(10s);
  EXPECT_EQ(f.device.queue().size(), 1u);
  EXPECT_EQ(f.memory->total_calls(), 0) << "the debounce fired without a flush";

  f.device.settings->enabled = true;
  f.scheduler->on_setting_saved("cloudSyncEnabled", Json(true));
  f.run_until(20s);
  EXPECT_EQ(f.calls(Op::list_profiles), 1);
  EXPECT_EQ(f.calls(Op::upsert_profile), 1);
  EXPECT_TRUE(f.device.queue().empty());
}

TEST(Scheduler, AnIntervalTriggerRunsAtOnceAndThenOncePerPeriod) {
  Scheduled f(0);
  f.start_scheduler();
  f.run_until(40s);
  EXPECT_EQ(f.calls(Op::list_profiles), 0);

  f.device.settings->trigger = sync_trigger_from_text("1h");
  f.scheduler->on_setting_saved("cloudSyncTrigger", Json("1h"));
  f.run_until(40s);
  EXPECT_EQ(f.calls(Op::list_profiles), 1);
  EXPECT_TRUE(stamped_at(f.last_pull(), 40s));

  f.run_until(40s + 3599s);
  EXPECT_EQ(f.calls(Op::list_profiles), 1);
  f.run_until(40s + 3630s);
  EXPECT_EQ(f.calls(Op::list_profiles), 2);
  const auto second = parse_timestamp_millis(*f.last_pull()) - (kSchedulerStart + 40s).count();
  EXPECT_GE(second, 3'600'000);
  EXPECT_LE(second, 3'630'000);
}

TEST(Scheduler, StartupOnlyRunsNothingAfterTheStartUpRun) {
  Scheduled f(1);
  f.start_scheduler();
  f.start_startup_task();
  f.run_until(1s);
  EXPECT_EQ(f.calls(Op::list_profiles), 1);
  f.device.create("P");
  f.run_until(3h);
  EXPECT_EQ(f.calls(Op::list_profiles), 1);
  EXPECT_EQ(f.calls(Op::upsert_profile), 0);
  EXPECT_EQ(f.device.queue().size(), 1u);
}

TEST(Scheduler, ASwitchToTheModificationTriggerFlushesOnlyAQueue) {
  struct Case {
    std::string text;
    int queued;
  } cases[] = {{"modification", 3}, {"modification", 0}, {"weekly", 3}, {"", 3}};
  for (const auto& c : cases) {
    Scheduled f(1);
    for (int i = 0; i < c.queued; ++i) f.device.create("P" + std::to_string(i));
    f.device.settings->trigger = sync_trigger_from_text(c.text);
    f.scheduler->on_setting_saved("cloudSyncTrigger", Json(c.text));
    EXPECT_EQ(f.calls(Op::upsert_profile), c.queued) << c.text;
    // Every flush also syncs the pack metadata: no listing, no flush.
    EXPECT_EQ(f.calls(Op::list_pack_metadata_brief), c.queued > 0 ? 1 : 0) << c.text;
    EXPECT_EQ(f.calls(Op::list_profiles), 0) << c.text;
  }
}

TEST(Scheduler, ACategorySwitchedOnPullsAndFlushesSwitchedOffOnlyTellsTheStatus) {
  for (bool on : {false, true}) {
    Scheduled f(0);
    f.device.settings->packs = on;
    f.scheduler->on_setting_saved("cloudSyncPacks", Json(on));
    const auto events = f.device.event_names();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "cloud-sync:status-changed") << on;
    EXPECT_EQ(events.size(), on ? 2u : 1u) << "a pull tells its status too";
    EXPECT_EQ(f.calls(Op::list_profiles), on ? 1 : 0) << on;
    EXPECT_TRUE(f.device.service->settings_notify().pending()) << "the scheduled step follows";
  }
}

TEST(Scheduler, BothNotificationsPendingAtEveryPassAreEachServedWithinAFewPasses) {
  std::mt19937 engine(20240501);
  std::array<int, 4> last_served{0, 0, 0, 0};
  int longest_wait = 0;
  for (int pass = 1; pass <= 100; ++pass) {
    // Settings and change pending; neither timer due.
    auto which = CloudSyncScheduler::first_ready({false, true, true, false}, engine() % 4);
    ASSERT_TRUE(which == 1u || which == 2u);
    last_served[*which] = pass;
    longest_wait = std::max({longest_wait, pass - last_served[1], pass - last_served[2]});
  }
  EXPECT_LE(longest_wait, 20);
  EXPECT_GT(last_served[1], 88);
  EXPECT_GT(last_served[2], 88);
  // Only ready wake-ups are served, whatever the start.
  EXPECT_EQ(CloudSyncScheduler::first_ready({false, false, false, true}, 0), 3u);
  EXPECT_EQ(CloudSyncScheduler::first_ready({true, false, false, false}, 3), 0u);
  EXPECT_EQ(CloudSyncScheduler::first_ready({false, false, false, false}, 1), std::nullopt);
}

TEST(Scheduler, AFailedStartUpRunIsRetriedWithGrowingPausesUntilItIsClean) {
  Scheduled f(1);  // no run of its own besides the start-up run
  f.device.create("P");
  f.backend->down = true;
  f.start_scheduler();
  f.start_startup_task();
  f.run_until(120s);
  EXPECT_EQ(f.backend->refused_listings, 3) << "at 1 s, 31 s and 91 s";
  EXPECT_EQ(f.last_pull(), std::nullopt);

  f.backend->down = false;
  f.run_until(210s);
  EXPECT_EQ(f.last_pull(), std::nullopt);
  f.run_until(211s);
  EXPECT_TRUE(stamped_at(f.last_pull(), 211s));
  EXPECT_TRUE(f.device.queue().empty());
  EXPECT_EQ(f.scheduler->retry_at(), std::nullopt) << "a clean run ends the back-off";
  f.run_until(2h);
  EXPECT_EQ(f.calls(Op::list_profiles), 1);
}

TEST(Scheduler, AFlushThatLeavesFailedOperationsIsRetried) {
  Scheduled f(0);
  f.start_scheduler();
  f.run_until(0ms);
  f.backend->down = true;
  f.device.create("P");
  f.run_until(10s);
  EXPECT_EQ(f.device.queue().size(), 1u);
  f.backend->down = false;
  // Retried 30 s after the failed flush at 1.2 s.
  f.run_until(31199ms);
  EXPECT_EQ(f.device.queue().size(), 1u);
  f.run_until(31200ms);
  EXPECT_TRUE(f.device.queue().empty());
  EXPECT_TRUE(stamped_at(f.last_pull(), 31200ms));
}

TEST(Scheduler, OneStartUpRunPerSignedInUser) {
  Scheduled f(0);
  f.start_startup_task();
  f.run_until(1s);
  EXPECT_EQ(f.calls(Op::list_profiles), 1);
  // The listener's answer to the session restored at launch, and to a refreshed one.
  f.scheduler->run_startup_sync();
  f.scheduler->run_startup_sync();
  EXPECT_EQ(f.calls(Op::list_profiles), 1);

  // A sign-out, then the same user signs in again: a new start-up run.
  f.device.auth->sign_out();
  f.scheduler->note_signed_out();
  {
    std::lock_guard lock(f.device.auth->mutex);
    f.device.auth->user = "user-1";
  }
  f.scheduler->run_startup_sync();
  EXPECT_EQ(f.calls(Op::list_profiles), 2);
  // Another account without a sign-out between: a run for it too.
  {
    std::lock_guard lock(f.device.auth->mutex);
    f.device.auth->user = "user-2";
  }
  f.scheduler->run_startup_sync();
  EXPECT_EQ(f.calls(Op::list_profiles), 3);
}

TEST(Scheduler, NoRetryWhileSignedOut) {
  Scheduled f(1);
  f.backend->down = true;
  f.start_scheduler();
  f.scheduler->run_startup_sync();
  ASSERT_NE(f.scheduler->retry_at(), std::nullopt);
  f.device.auth->sign_out();
  f.run_until(10min);
  EXPECT_EQ(f.backend->refused_listings, 1);
  EXPECT_EQ(f.scheduler->retry_at(), std::nullopt);
}

}  // namespace
}  // namespace tessaline::sync

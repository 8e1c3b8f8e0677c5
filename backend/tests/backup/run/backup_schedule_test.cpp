// When automatic backups are due (local time of Europe/Berlin, the service clock's override),
// the period markers, the memory of failed or empty automatic attempts, and the backup scope.

#include <gtest/gtest.h>

#include <chrono>

#include "backup/run/failure.hpp"
#include "backup/run/operation_slot.hpp"
#include "backup/run/run_state.hpp"
#include "backup/run/schedule.hpp"
#include "backup/service_fixture.hpp"
#include "support/scoped_env.hpp"

namespace tessaline::backup {
namespace {

using namespace std::chrono;
using testing::ServiceFixture;

// Berlin's offsets ahead of UTC, winter and summer. Tests pass the one in force at the moment they
// mean, so expected instants are worked out without asking the time zone code under test.
constexpr hours kCet{1};
constexpr hours kCest{2};
constexpr std::int64_t kMinute = 60'000;

// Unix milliseconds of a Berlin wall-clock time, given the offset in force then.
std::int64_t berlin(year_month_day day, minutes time, hours offset, seconds extra = 0s) {
  // The offset is subtracted because Berlin runs ahead of UTC: 2025-03-07 02:00 with kCet becomes
  // 01:00 UTC. With an offset of zero the wall-clock time is already UTC, which is how utc()
  // reuses this.
  return duration_cast<milliseconds>((sys_days(day) + time + extra - offset).time_since_epoch()).count();
}

std::int64_t utc(year_month_day day, minutes time) { return berlin(day, time, hours(0)); }

// Fields not set here keep their defaults, and some tests lean on that: the weekly tests expect
// the default weekly_day to mean Sunday, and the scope tests expect the include switches to start
// switched on.
ByosCloudSettings schedule(ByosScheduleMode mode, std::string daily_time = "02:00") {
  ByosCloudSettings s;
  s.enabled = true;
  s.schedule_mode = mode;
  s.daily_time = std::move(daily_time);
  s.weekly_time = "02:00";
  return s;
}

// An active provider is a precondition for anything being due, so tests that expect a run start
// from this state.
BackupStoreState active_state() {
  BackupStoreState s;
  s.active_provider = ByosProvider::google_drive;
  return s;
}

class BerlinTime : public ::testing::Test {
 protected:
  // The override stays in force after the call. A set_schedule_markers that follows therefore
  // records the period of the instant just tested, which the autumn loop below relies on.
  bool due_at(ServiceFixture& f, std::int64_t ms) {
    f.service->set_clock_override(ms);
    return is_scheduled_backup_due(*f.service);
  }

 private:
  // As a fixture member this is set before each test body runs, so every local day, weekday and
  // ISO week in these tests is reckoned in Berlin time, whatever the machine's own zone.
  ScopedEnv tz_{{"TZ", "Europe/Berlin"}};
};

TEST(TimeOfDay, EachPartThatDoesNotReadTakesItsFallback) {
  // Hour and minute fall back separately, to 2 and 0. ":30" keeps its minute and gives 02:30,
  // while " 7:5" loses its hour to the leading space and gives 02:05. Numbers that read but are
  // too large are clamped instead, so "25:99" is 23:59. In "09:30:15" the text after the first
  // colon is not a plain number, so the minute becomes 0.
  const std::pair<const char*, ScheduleTime> cases[] = {
      {"7:5", {7, 5}},    {"25:99", {23, 59}}, {"10:", {10, 0}}, {":30", {2, 30}}, {"09:30:15", {9, 0}},
      {"+7:5", {7, 5}},   {" 7:5", {2, 5}},    {"", {2, 0}},     {"noon", {2, 0}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_time_of_day(text), expected) << '"' << text << '"';
}

TEST(TimeOfDay, ReachedByHourAndMinuteSecondsIgnored) {
  const local_days day{2025y / March / 7};
  // The last millisecond before 9:30 is still too early. The next checks guard against comparing
  // hour and minute separately: 10:00 has passed 9:30 although its minute is smaller, and 9:59 has
  // not reached 10:00 although its minute is larger.
  EXPECT_FALSE(is_local_time_at_or_after(day + 9h + 29min + 59s + 999ms, "9:30"));
  EXPECT_TRUE(is_local_time_at_or_after(day + 9h + 30min, "9:30"));
  EXPECT_TRUE(is_local_time_at_or_after(day + 10h, "9:30"));
  EXPECT_FALSE(is_local_time_at_or_after(day + 9h + 59min, "10:0"));
  // The clamp to 23:59 keeps an oversized time reachable; an unclamped 25:99 would never come due.
  EXPECT_TRUE(is_local_time_at_or_after(day + 23h + 59min, "25:99"));
}

TEST_F(BerlinTime, DailyIsDueFromItsTimeUntilTheMarkerOfTheLocalDay) {
  ServiceFixture f({.state = active_state()});
  f.settings->store_byos_settings(schedule(ByosScheduleMode::daily));
  const year_month_day day = 2025y / March / 7, next = 2025y / March / 8;

  EXPECT_FALSE(due_at(f, berlin(day, 1h + 59min, kCet, 59s)));
  // With no marker stored, the schedule stays due from 02:00 to the end of the day, so a late tick
  // still catches the day's run.
  EXPECT_TRUE(due_at(f, berlin(day, 2h, kCet)));
  EXPECT_TRUE(due_at(f, berlin(day, 23h + 59min, kCet)));

  // The marker is taken from the service clock, so the clock goes back to the moment of the run
  // before markers are set.
  f.service->set_clock_override(berlin(day, 2h, kCet));
  set_schedule_markers(*f.service);
  EXPECT_EQ(f.saved().last_daily_marker, "2025-03-07");
  EXPECT_FALSE(due_at(f, berlin(day, 2h + 1min, kCet)));
  EXPECT_FALSE(due_at(f, berlin(day, 23h + 59min, kCet, 59s)));
  // On the next day the old marker no longer matches, but the time of day still has to be reached:
  // 01:59 is too early and 02:00 is due.
  EXPECT_FALSE(due_at(f, berlin(next, 1h + 59min, kCet)));
  EXPECT_TRUE(due_at(f, berlin(next, 2h, kCet)));
}

TEST_F(BerlinTime, ClockChangesRunTheDailyScheduleOnce) {
  // 2025-03-30: 02:00 CET becomes 03:00 CEST; 02:30 never happens.
  {
    ServiceFixture f({.state = active_state()});
    f.settings->store_byos_settings(schedule(ByosScheduleMode::daily, "02:30"));
    std::optional<std::int64_t> first;
    // Steps through real minutes and stops at the first due one, since without a marker every
    // later minute would be due as well.
    for (std::int64_t t = berlin(2025y / March / 30, 0min, kCet); !first && t < utc(2025y / March / 30, 6h);
         t += kMinute)
      if (due_at(f, t)) first = t;
    // The local clock jumps from 01:59 to 03:00, which is already past 02:30, so the run comes at
    // 03:00 CEST (01:00 UTC) and the day is not skipped.
    EXPECT_EQ(first, berlin(2025y / March / 30, 3h, kCest));
  }
  // 2025-10-26: 03:00 CEST becomes 02:00 CET; 02:30 happens twice.
  {
    ServiceFixture f({.state = active_state()});
    f.settings->store_byos_settings(schedule(ByosScheduleMode::daily, "02:30"));
    std::vector<std::int64_t> runs;
    // Local midnight to 04:00 spans five real hours on this day, because the hour from 02:00 to
    // 03:00 is passed twice.
    for (std::int64_t t = berlin(2025y / October / 26, 0min, kCest); t <= berlin(2025y / October / 26, 4h, kCet);
         t += kMinute) {
      if (!due_at(f, t)) continue;
      runs.push_back(t);
      // Without the marker the loop would collect every minute from 02:30 on. With it, the second
      // 02:30 (01:30 UTC) falls on a day already marked, leaving the first one (00:30 UTC).
      set_schedule_markers(*f.service);
    }
    EXPECT_EQ(runs, std::vector<std::int64_t>{berlin(2025y / October / 26, 2h + 30min, kCest)});
  }
}

TEST_F(BerlinTime, WeeklyRunsOnTheLocalWeekdayOncePerIsoWeek) {
  ServiceFixture f({.state = active_state()});
  ByosCloudSettings weekly = schedule(ByosScheduleMode::weekly);
  f.settings->store_byos_settings(weekly);
  // Monday 2025-03-03 to Sunday 2025-03-09 (ISO week 10), at noon.
  std::vector<unsigned> due_days;
  // No marker is set inside the loop, so the weekday alone decides, noon being past the weekly
  // time on each day.
  for (unsigned d = 3; d <= 9; ++d)
    if (due_at(f, berlin(2025y / March / day(d), 12h, kCet))) due_days.push_back(d);
  EXPECT_EQ(due_days, std::vector<unsigned>{9}) << "weeklyDay 0 is Sunday";
  EXPECT_FALSE(due_at(f, berlin(2025y / March / 9, 1h + 59min, kCet)));
  // Sunday 23:30 UTC is already Monday in Berlin.
  EXPECT_FALSE(due_at(f, utc(2025y / March / 9, 23h + 30min)));

  f.service->set_clock_override(berlin(2025y / March / 9, 12h, kCet));
  set_schedule_markers(*f.service);
  EXPECT_EQ(f.saved().last_weekly_marker, "2025-W10");
  EXPECT_FALSE(due_at(f, berlin(2025y / March / 9, 13h, kCet)));
  // 16 March is the Sunday of ISO week 11, so the stored W10 no longer holds the run back.
  EXPECT_TRUE(due_at(f, berlin(2025y / March / 16, 2h, kCet))) << "the next week";

  // Weekdays count from 0 to 6, so 7 matches none and is not treated as another Sunday. The loop
  // covers all seven days of week 11 at noon, with W10 as the stored marker, so nothing but the
  // weekday can hold the run back.
  weekly.weekly_day = 7;
  f.settings->store_byos_settings(weekly);
  for (unsigned d = 10; d <= 16; ++d) EXPECT_FALSE(due_at(f, berlin(2025y / March / day(d), 12h, kCet))) << d;
}

TEST_F(BerlinTime, ADueRetryCountsInEveryModeButNotWhileRunning) {
  const std::int64_t now = berlin(2025y / March / 7, 1h, kCet);  // before any schedule time
  struct Case {
    const char* name;
    // Kept as text, as the state stores it, so the cases can include an equal instant written with
    // an offset and a value that does not parse.
    std::optional<std::string> retry_next_at;
    bool running;
    bool due;
  };
  // The comparison includes equality: a retry at exactly now is due, one a millisecond later is
  // not. Text that is not an instant is never due and raises no error.
  const Case cases[] = {
      {"equal to now", format_instant_millis(now), false, true},
      {"the same instant with an offset", "2025-03-07T01:00:00+01:00", false, true},
      {"one millisecond later", format_instant_millis(now + 1), false, false},
      {"not an instant", "soon", false, false},
      {"due but running", format_instant_millis(now - kMinute), true, false},
  };
  for (const auto& c : cases) {
    for (ByosScheduleMode mode : {ByosScheduleMode::manual_only, ByosScheduleMode::startup_only,
                                  ByosScheduleMode::daily, ByosScheduleMode::weekly}) {
      SCOPED_TRACE(::testing::Message() << c.name << " in mode " << static_cast<int>(mode));
      BackupStoreState state = active_state();
      state.retry_next_at = c.retry_next_at;
      state.running = c.running;
      ServiceFixture f({.state = state, .in_memory = true});
      f.settings->store_byos_settings(schedule(mode));
      // This asks merely whether a retry is stored, not whether it is due or readable, so even
      // "soon" counts. That is why the due test has to come first when a trigger is chosen.
      EXPECT_EQ(has_scheduled_retry(*f.service), c.retry_next_at.has_value());
      EXPECT_EQ(due_at(f, now), c.due);
    }
  }
}

TEST_F(BerlinTime, NothingIsDueWithoutBackupsProviderOrCategories) {
  // Noon is past the daily time, and each case also stores a retry that is a minute overdue. Both
  // routes to a due run are therefore open, and a false result can come only from the missing
  // precondition.
  const std::int64_t now = berlin(2025y / March / 7, 12h, kCet);
  ByosCloudSettings off = schedule(ByosScheduleMode::daily);
  off.enabled = false;
  ByosCloudSettings no_categories = schedule(ByosScheduleMode::daily);
  // include_dev_packs keeps its value on purpose: it filters items and does not count as a
  // category.
  no_categories.include_worlds = no_categories.include_resource_packs = no_categories.include_behavior_packs =
      no_categories.include_skins = false;
  struct Case {
    const char* name;
    ByosCloudSettings settings;
    bool provider;
    ByosItemScope scope;
  };
  const Case cases[] = {
      {"backups off", off, true, {}},
      {"no active provider", schedule(ByosScheduleMode::daily), false, {}},
      {"every switch off", no_categories, true, {}},
      {"selected mode, nothing selected", schedule(ByosScheduleMode::daily), true, {.scope = "selected"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BackupStoreState state;
    if (c.provider) state.active_provider = ByosProvider::dropbox;
    state.retry_next_at = format_instant_millis(now - kMinute);
    ServiceFixture f({.state = state, .in_memory = true});
    f.settings->store_byos_settings(c.settings);
    f.settings->store_byos_item_scope(c.scope);
    EXPECT_FALSE(due_at(f, now));
    EXPECT_FALSE(should_back_up_at_startup(*f.service));
  }
}

TEST_F(BerlinTime, TheStartUpCheckByMode) {
  // The start-up check does not wait for the time of day: at 00:00:30, long before 02:00, a
  // missing or older marker is enough. The date is a Friday, so the weekly case shows that the
  // weekday is ignored too.
  const std::int64_t now = berlin(2025y / March / 7, 0min, kCet, 30s);  // before the daily time
  struct Case {
    ByosScheduleMode mode;
    std::optional<std::string> daily_marker;
    std::optional<std::string> weekly_marker;
    bool expected;
  };
  // Each periodic mode reads its own marker: daily with today's marker is false although no week
  // is stored, and weekly with W09 is true although the day is marked. Startup-only ignores both
  // markers.
  const Case cases[] = {
      {ByosScheduleMode::manual_only, std::nullopt, std::nullopt, false},
      {ByosScheduleMode::startup_only, "2025-03-07", "2025-W10", true},
      {ByosScheduleMode::daily, std::nullopt, std::nullopt, true},
      {ByosScheduleMode::daily, "2025-03-06", "2025-W10", true},
      {ByosScheduleMode::daily, "2025-03-07", std::nullopt, false},
      {ByosScheduleMode::weekly, "2025-03-07", "2025-W09", true},
      {ByosScheduleMode::weekly, std::nullopt, "2025-W10", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.mode) << " " << c.daily_marker.value_or("-") << " "
                                      << c.weekly_marker.value_or("-"));
    BackupStoreState state = active_state();
    state.last_daily_marker = c.daily_marker;
    state.last_weekly_marker = c.weekly_marker;
    state.running = true;  // not consulted
    ServiceFixture f({.state = state, .in_memory = true});
    f.settings->store_byos_settings(schedule(c.mode));
    f.service->set_clock_override(now);
    EXPECT_EQ(should_back_up_at_startup(*f.service), c.expected);
  }
}

TEST_F(BerlinTime, MarkersAreTheLocalDayOrIsoWeekOfTheMode) {
  struct Case {
    ByosScheduleMode mode;
    std::int64_t at;
    std::optional<std::string> daily;
    std::optional<std::string> weekly;
  };
  // The ISO week's year can differ from the calendar year. Sunday 2027-01-03 belongs to the week
  // whose Thursday is 2026-12-31, hence 2026-W53.
  const Case cases[] = {
      {ByosScheduleMode::daily, berlin(2025y / March / 7, 10h, kCet), "2025-03-07", "old-week"},
      // 23:30 UTC on the 7th is the 8th in Berlin.
      {ByosScheduleMode::daily, utc(2025y / March / 7, 23h + 30min), "2025-03-08", "old-week"},
      {ByosScheduleMode::weekly, berlin(2025y / March / 7, 10h, kCet), "old-day", "2025-W10"},
      {ByosScheduleMode::weekly, berlin(2027y / January / 3, 10h, kCet), "old-day", "2026-W53"},
      {ByosScheduleMode::manual_only, berlin(2025y / March / 7, 10h, kCet), "old-day", "old-week"},
      {ByosScheduleMode::startup_only, berlin(2025y / March / 7, 10h, kCet), "old-day", "old-week"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.mode) << " at " << c.at);
    BackupStoreState state;
    // Recognisable old values show that a mode leaves the other mode's marker alone, and that
    // manual and startup-only modes touch neither.
    state.last_daily_marker = "old-day";
    state.last_weekly_marker = "old-week";
    ServiceFixture f({.state = state});
    f.settings->store_byos_settings(schedule(c.mode));
    f.service->set_clock_override(c.at);
    set_schedule_markers(*f.service);
    EXPECT_EQ(f.saved().last_daily_marker, c.daily);
    EXPECT_EQ(f.saved().last_weekly_marker, c.weekly);
    // The status event goes out together with a marker change; modes without a period write
    // nothing and stay silent.
    const bool changed = c.mode == ByosScheduleMode::daily || c.mode == ByosScheduleMode::weekly;
    EXPECT_EQ(f.count("byos:status-changed"), changed ? 1u : 0u);
  }
}

// One tick of the scheduler task and the run it starts: the due test, the gate with the trigger
// the task would choose, then the run's outcome; the guard's release ends the run.
struct Scheduler {
  std::shared_ptr<ByosService> service;
  // Takes the place of the backup itself: it records how the run ended, and that record decides
  // when the next tick is let through.
  std::function<void(ByosService&)> outcome;
  // Instants at which the gate let a run start. Ticks that were due but refused leave no entry.
  std::vector<std::int64_t> attempts;

  void tick(std::int64_t at) {
    service->set_clock_override(at);
    if (!is_scheduled_backup_due(*service)) return;
    // The trigger is chosen from the stored retry before the run changes it. The gate can still
    // refuse a due tick, for instance while the game runs or when this period already had an empty
    // attempt.
    auto guard = begin_backup_attempt(*service, has_scheduled_retry(*service) ? "retry" : "scheduled");
    if (!guard) return;
    attempts.push_back(at);
    // The guard lives to the end of tick, so the outcome is recorded while the run still holds its
    // slot. Its release then clears the way for the next tick.
    set_running(*service, true);
    outcome(*service);
  }
  void run(std::int64_t from, std::int64_t to) {
    // Both ends are included, so a window ending exactly on an expected minute still tests that
    // minute.
    for (std::int64_t t = from; t <= to; t += kMinute) tick(t);
  }
};

// The message text is what makes this failure count as a sync error, the paused reason checked
// below.
void fail_with_sync_error(ByosService& service) { (void)record_backup_failure(service, "Upload failed: HTTP 503"); }

std::vector<std::int64_t> minutes_after(std::int64_t start, std::initializer_list<std::int64_t> offsets) {
  std::vector<std::int64_t> out;
  for (auto m : offsets) out.push_back(start + m * kMinute);
  return out;
}

TEST_F(BerlinTime, AFailingDailyRunIsRetriedByBackOffNotEveryMinute) {
  ServiceFixture f({.state = active_state()});
  f.settings->store_byos_settings(schedule(ByosScheduleMode::daily));
  Scheduler scheduler{f.service, fail_with_sync_error};
  const std::int64_t two = berlin(2025y / March / 7, 2h, kCet);
  // Starts ten minutes early to show that nothing runs before 02:00, then ticks each minute to
  // 02:40.
  scheduler.run(two - 10 * kMinute, two + 40 * kMinute);
  // The gaps between attempts are 1, 2, 4, 8 and 16 minutes, doubling after each failure. They add
  // up to minutes 1, 3, 7, 15 and 31.
  EXPECT_EQ(scheduler.attempts, minutes_after(two, {0, 1, 3, 7, 15, 31}));
  EXPECT_EQ(f.state().paused_reason, ByosPausedReason::sync_error);
}

TEST_F(BerlinTime, ARunWithNothingToBackUpScansOncePerDay) {
  ServiceFixture f({.state = active_state()});
  f.settings->store_byos_settings(schedule(ByosScheduleMode::daily));
  Scheduler scheduler{f.service, record_nothing_to_back_up};
  const std::int64_t two = berlin(2025y / March / 7, 2h, kCet);

  // A manual run earlier that day takes no period's place.
  f.service->set_clock_override(two - 60 * kMinute);
  {
    // The inner block ends the manual run by releasing its guard before the scheduler starts. The
    // 02:00 attempt expected below proves that this empty run did not use up the day.
    auto manual = begin_backup_attempt(*f.service, kManualTrigger);
    ASSERT_TRUE(manual);
    record_nothing_to_back_up(*f.service);
  }
  scheduler.run(two - 10 * kMinute, two + 24 * 60 * kMinute + 10 * kMinute);
  // One attempt at 02:00 on each of the two days, although every minute was ticked: an empty run
  // is remembered for its period.
  EXPECT_EQ(scheduler.attempts, minutes_after(two, {0, 24 * 60}));

  // A restart forgets the attempt: one more in the same day, then none.
  auto restarted = ByosService::create({.state = load_byos_state(f.state_file()), .settings = f.settings});
  // The new service starts from the saved state file. That it attempts once more shows the empty
  // attempt lives in the service's memory and wrote no daily marker, so the day is not recorded as
  // backed up.
  Scheduler again{restarted, record_nothing_to_back_up};
  again.run(two + 24 * 60 * kMinute + 20 * kMinute, two + 24 * 60 * kMinute + 30 * kMinute);
  EXPECT_EQ(again.attempts, minutes_after(two, {24 * 60 + 20}));
}

TEST_F(BerlinTime, AWeeklyRunWithNothingToBackUpScansOncePerWeek) {
  ServiceFixture f({.state = active_state()});
  f.settings->store_byos_settings(schedule(ByosScheduleMode::weekly));
  Scheduler scheduler{f.service, record_nothing_to_back_up};
  const std::int64_t sunday = berlin(2025y / March / 9, 2h, kCet);
  scheduler.run(sunday, sunday + 30 * kMinute);
  // No clock change lies between the two Sundays, so adding seven times 24 hours lands on 02:00
  // local time again.
  scheduler.run(sunday + 7 * 24 * 60 * kMinute, sunday + 7 * 24 * 60 * kMinute + 5 * kMinute);
  EXPECT_EQ(scheduler.attempts, minutes_after(sunday, {0, 7 * 24 * 60}));
}

TEST_F(BerlinTime, ARunPostponedForTheGameStartsAtTheFirstTickAfterIt) {
  ServiceFixture f({.state = active_state()});
  f.settings->store_byos_settings(schedule(ByosScheduleMode::daily));
  // Setting the markers is what a completed run does, so the day is closed after the first
  // attempt.
  Scheduler scheduler{f.service, [](ByosService& s) { set_schedule_markers(s); }};
  const std::int64_t two = berlin(2025y / March / 7, 2h, kCet);
  f.game->store(true);
  scheduler.run(two - 2 * kMinute, two + 4 * kMinute);
  // The game makes the gate refuse, so no attempt is recorded and the day is not used up.
  EXPECT_TRUE(scheduler.attempts.empty());
  EXPECT_EQ(f.state().last_run_message,
            "Backup postponed: Minecraft is currently running. Will back up after the game closes.");
  f.game->store(false);
  scheduler.run(two + 5 * kMinute, two + 60 * kMinute);
  // 02:05 is the first tick with the game closed. The ticks up to 03:00 add nothing, because the
  // marker is set by then.
  EXPECT_EQ(scheduler.attempts, minutes_after(two, {5}));
}

// ------------------------------------------------------------------ scope

BackupScanItem candidate(BackupItemType type, std::string uuid, bool development = false) {
  // The uuid also forms the name, the folder and the end of the root path, so the scope test can
  // check that a kept item still carries its own data.
  return BackupScanItem{.name = uuid,
                        .container_folder = "folder",
                        .folder_name = uuid,
                        .root_path = "/games/" + uuid,
                        .uuid = uuid,
                        .is_development = development,
                        .item_type = type};
}

TEST(BackupScope, SwitchesListsAndDevelopmentItems) {
  // Types and development items are mixed on purpose: results are compared in order, so a resolver
  // that grouped by type would fail.
  const std::vector<BackupScanItem> candidates = {
      candidate(BackupItemType::resource, "r-1"),       candidate(BackupItemType::behavior, "b-1"),
      candidate(BackupItemType::skin, "custom:Steve"),  candidate(BackupItemType::world, "w-dev", true),
      candidate(BackupItemType::world, "w-1"),          candidate(BackupItemType::behavior, "b-dev", true),
  };
  ByosCloudSettings all = schedule(ByosScheduleMode::daily);
  ByosCloudSettings none = all;
  none.include_worlds = none.include_resource_packs = none.include_behavior_packs = none.include_skins = false;
  ByosCloudSettings no_dev = all;
  no_dev.include_dev_packs = false;
  ByosCloudSettings only_dev = none;
  only_dev.include_dev_packs = true;
  ByosCloudSettings worlds_no_dev = none;
  worlds_no_dev.include_worlds = true;
  worlds_no_dev.include_dev_packs = false;

  struct Case {
    const char* name;
    ByosCloudSettings settings;
    ByosItemScope scope;
    // What has_backup_categories should answer. It judges settings and scope without looking at
    // candidates, so it can be true where the kept list turns out short.
    bool categories;
    std::vector<std::string> kept;
  };
  // Selected mode ignores the switches, keeps the candidates' order and drops keys that match no
  // candidate, such as "resource:elsewhere". The mode text is case-sensitive. In category mode,
  // included items add to what the switches choose, even a development item while those are off,
  // and excluded items are removed last: r-1 is in both lists and goes, w-dev stays, and b-dev
  // falls to the development switch.
  const Case cases[] = {
      {"every switch on", all, {}, true,
       {"resource:r-1", "behavior:b-1", "skin:custom:Steve", "world:w-dev", "world:w-1", "behavior:b-dev"}},
      {"selected mode, empty selection", all, {.scope = "selected"}, false, {}},
      {"selected mode keeps the candidates' order", none,
       {.scope = "selected", .selected = {"world:w-1", "behavior:b-1", "resource:elsewhere"}}, true,
       {"behavior:b-1", "world:w-1"}},
      {"another scope text is category mode", all, {.scope = "Selected"}, true,
       {"resource:r-1", "behavior:b-1", "skin:custom:Steve", "world:w-dev", "world:w-1", "behavior:b-dev"}},
      {"every switch off, one item included", none, {.included = {"skin:custom:Steve"}}, true,
       {"skin:custom:Steve"}},
      {"development packs alone choose nothing", only_dev, {}, false, {}},
      {"development items left out", worlds_no_dev, {}, true, {"world:w-1"}},
      {"an included development world", worlds_no_dev, {.included = {"world:w-dev"}}, true,
       {"world:w-dev", "world:w-1"}},
      {"excluded wins over included", no_dev,
       {.included = {"resource:r-1", "world:w-dev"}, .excluded = {"resource:r-1", "world:w-1"}}, true,
       {"behavior:b-1", "skin:custom:Steve", "world:w-dev"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceFixture f({.in_memory = true});
    f.settings->store_byos_settings(c.settings);
    f.settings->store_byos_item_scope(c.scope);
    EXPECT_EQ(has_backup_categories(*f.service, c.settings), c.categories);
    std::vector<std::string> kept;
    for (const auto& item : resolve_backup_scope(*f.service, candidates)) {
      // The key is the type, a colon and the uuid. A uuid may hold a colon itself, as in
      // "skin:custom:Steve", so a key cannot be split at its last colon.
      kept.push_back(item.scope_key);
      EXPECT_EQ(item.item.root_path, "/games/" + item.item.uuid);
    }
    EXPECT_EQ(kept, c.kept);
  }
}

}  // namespace
}  // namespace tessaline::backup

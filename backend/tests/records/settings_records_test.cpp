/*
 * Covers the backup settings as they travel to and from a synced row, and the schedule time that
 * goes with them. read_byos_cloud_settings is strict and returns an error, while
 * read_synced_byos_settings answers the same bad input with complete defaults.
 * read_byos_settings_row adds a narrower range for the weekday. serialize_byos_cloud_settings
 * builds the row, which must read back unchanged. The schedule tests turn text into hour and
 * minute and compare it with a local time of day.
 */
#include <gtest/gtest.h>

#include "records/settings_records.hpp"
#include "settings/settings.hpp"

namespace tessaline {
namespace {

using namespace std::chrono;

TEST(ByosCloudSettings, ReadsEitherSpellingWithDefaultsForWhatIsMissing) {
  EXPECT_EQ(read_synced_byos_settings(Json::object()), ByosCloudSettings{});

  // Snake case and camel case names may be mixed in one row. user_id, updated_at and
  // byosSnapshotRetentionCount must leave no trace, as the whole record is compared below.
  ByosCloudSettings row = read_synced_byos_settings(
      Json::parse(R"({"user_id":"u1","byos_enabled":true,"byos_provider":"dropbox","updated_at":"x",
                      "byosWeeklyDay":6,"byos_weekly_time":"03:30","byosSnapshotRetentionCount":3})"));
  ByosCloudSettings expected;
  expected.enabled = true;
  expected.provider = ByosProvider::dropbox;
  expected.weekly_day = 6;
  expected.weekly_time = "03:30";
  EXPECT_EQ(row, expected);

  // 4294967295 is the largest u32. This reader checks only the type's range, not that the number
  // is a day of the week.
  auto widest = read_byos_cloud_settings(Json::parse(R"({"byos_weekly_day":4294967295})"));
  ASSERT_TRUE(widest) << widest.error();
  EXPECT_EQ(widest->weekly_day, 4294967295u);

  // The array form holds the eleven values in order.
  auto array = read_byos_cloud_settings(
      Json::parse(R"([true,"onedrive","manual_only","01:00",2,"04:00",false,true,true,true,false])"));
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(array->schedule_mode, ByosScheduleMode::manual_only);
  EXPECT_FALSE(array->include_dev_packs);
}

TEST(ByosCloudSettings, AnythingThatDoesNotReadGivesTheCompleteDefaults) {
  struct Case {
    const char* value;
    const char* error;
  };
  // Both spellings stand for one field, so giving both is a duplicate even when the values agree,
  // and the message uses the camel case name. Most cases also hold a readable byos_enabled, which
  // must not survive on its own.
  const Case cases[] = {
      {R"({"byos_enabled":true,"byos_provider":"box"})", "unknown variant `box`, expected one of"},
      {R"({"byos_enabled":true,"byos_provider":"Dropbox"})", "unknown variant `Dropbox`"},
      {R"({"byosEnabled":true,"byos_enabled":true})", "duplicate field `byosEnabled`"},
      {R"({"byos_enabled":true,"byos_weekly_day":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"byos_enabled":true,"byos_weekly_day":1.5})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"byos_enabled":true,"byosDailyTime":null})", "invalid type: null, expected a string"},
      {R"({"byos_enabled":"yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"("settings")", "invalid type: string \"settings\", expected struct ByosCloudSettings"},
  };
  for (const auto& c : cases) {
    const Json value = Json::parse(c.value);
    auto strict = read_byos_cloud_settings(value);
    ASSERT_FALSE(strict) << c.value;
    // Only the start is compared, because some expected texts stop before the list of variants.
    EXPECT_TRUE(strict.error().starts_with(c.error)) << c.value << " → " << strict.error();
    EXPECT_EQ(read_synced_byos_settings(value), ByosCloudSettings{}) << c.value;
  }
}

TEST(ByosCloudSettings, ARowOfAPullMustHoldAWeekdayTheSettingsCanKeep) {
  // 255 is the largest u8 and passes. 300 fits the u32 of the general reader but is refused here.
  EXPECT_TRUE(read_byos_settings_row(Json::parse(R"({"byos_weekly_day":255})")));
  auto row = read_byos_settings_row(Json::parse(R"({"byos_enabled":true,"byos_weekly_day":300})"));
  ASSERT_FALSE(row);
  EXPECT_EQ(row.error(), "invalid value: integer `300`, expected u8");
}

TEST(ByosCloudSettings, TheRowCarriesTheUserAndTheElevenColumnsInKeyOrder) {
  ByosCloudSettings settings;
  settings.enabled = true;
  settings.provider = ByosProvider::onedrive;
  settings.schedule_mode = ByosScheduleMode::weekly;
  settings.daily_time = "7:5";  // sent as stored
  settings.weekly_day = 3;
  settings.include_skins = false;
  // Sorted output keeps this text independent of the order in which the keys were added.
  // weekly_time was not set above, so its default 02:00 appears.
  EXPECT_EQ(json::write(serialize_byos_cloud_settings("user-1", settings), json::Layout::compact,
                        json::KeyOrder::sorted),
            R"({"byos_daily_time":"7:5","byos_enabled":true,"byos_include_behavior_packs":true,)"
            R"("byos_include_dev_packs":true,"byos_include_resource_packs":true,"byos_include_skins":false,)"
            R"("byos_include_worlds":true,"byos_provider":"onedrive","byos_schedule_mode":"weekly",)"
            R"("byos_weekly_day":3,"byos_weekly_time":"02:00","user_id":"user-1"})");
  // What is sent reads back the same.
  EXPECT_EQ(read_synced_byos_settings(serialize_byos_cloud_settings("user-1", settings)), settings);
}

TEST(ScheduleTime, EachPartThatDoesNotReadTakesItsFallback) {
  // The hour falls back to 2 and the minute to 0, each on its own. Numbers that read but are too
  // large are clamped: 24 becomes 23 and 75 becomes 59. 4294967296 no longer fits 32 bits and
  // falls back, while 4294967295 still reads and is clamped to 23. In 12:30:15 the minute part is
  // 30:15, which does not read. Without a colon both parts fall back.
  const std::pair<const char*, ScheduleTime> cases[] = {
      {"7:5", {7, 5}},    {"24:00", {23, 0}}, {"02:75", {2, 59}}, {"0200", {2, 0}},
      {"x:30", {2, 30}},  {"03:", {3, 0}},    {" 3:00", {2, 0}},  {"+4:+7", {4, 7}},
      {"4294967296:1", {2, 1}}, {"4294967295:1", {23, 1}}, {"", {2, 0}}, {"12:30:15", {12, 0}},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(parse_schedule_time(text), expected) << '"' << text << '"';
}

TEST(ScheduleTime, TheTimeIsReachedByTheLocalTimeOfDay) {
  // Starting at midnight UTC makes each added duration the time of day itself. In the last check,
  // 01:00 UTC less three hours is 22:00 on 30 April, which is past 21:30.
  const SystemTime midnight_utc = sys_days{year{2024} / 5 / 1};
  struct Case {
    minutes local;
    bool reached;
  };
  // The set minute itself counts as reached, and it stays reached until the local day ends.
  const Case cases[] = {{1h + 59min, false}, {2h, true}, {2h + 30min, true}, {23h, true}, {0min, false}};
  for (const auto& c : cases) {
    // The same local time reached from UTC and from two hours east of it.
    EXPECT_EQ(schedule_time_reached(midnight_utc + c.local, 0s, "02:00"), c.reached) << c.local.count();
    // The moment is two hours earlier and the offset adds them back: 01:59 local is 23:59 UTC of
    // the day before.
    EXPECT_EQ(schedule_time_reached(midnight_utc + c.local - 2h, 2h, "02:00"), c.reached) << c.local.count();
  }
  // West of UTC the local day can still be the day before.
  EXPECT_TRUE(schedule_time_reached(midnight_utc + 1h, -3h, "21:30"));
}

}  // namespace
}  // namespace tessaline

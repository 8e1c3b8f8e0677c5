/*
 * Checks the time helpers against fixed instants: RFC 3339 text in both directions, local day and
 * week markers, and the fake clock. The formatting cases start from 1,700,000,000 seconds after
 * the Unix epoch, which is 2023-11-14T22:13:20 UTC. The marker test changes the process's time
 * zone through LocalZone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "support/hostile_input.hpp"
#include "support/time.hpp"

namespace tessaline {
namespace {

using namespace std::chrono;

TEST(Time, Rfc3339Forms) {
  const SystemTime base = from_unix_millis(1'700'000'000'000);
  EXPECT_EQ(format_rfc3339_millis(base + 123ms), "2023-11-14T22:13:20.123Z");
  EXPECT_EQ(format_rfc3339_millis(base + 123999us), "2023-11-14T22:13:20.123Z");  // cut, not rounded
  EXPECT_EQ(format_rfc3339_millis(from_unix_millis(-1)), "1969-12-31T23:59:59.999Z");

  struct Case {
    nanoseconds offset;
    std::string text;
  };
  // The fraction takes no digits, three, six or nine, whichever is the shortest that loses
  // nothing: 120 ms gives .120, 1 ns needs all nine.
  const Case cases[] = {
      {0ns, "2023-11-14T22:13:20+00:00"},
      {120ms, "2023-11-14T22:13:20.120+00:00"},
      {123456us, "2023-11-14T22:13:20.123456+00:00"},
      {1ns, "2023-11-14T22:13:20.000000001+00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_rfc3339_offset(base + c.offset), c.text);
}

TEST(Time, ParsesRfc3339) {
  // All five texts name this instant: 23:13:20 less one hour and 20:43:20 plus an hour and a half
  // are both 22:13:20. The last one's tenth digit lies below a nanosecond and is dropped.
  const SystemTime expected = from_unix_millis(1'700'000'000'123);
  for (const char* text : {"2023-11-14T22:13:20.123Z", "2023-11-14t22:13:20.123z", "2023-11-14 23:13:20.123+01:00",
                           "2023-11-14T20:43:20.123-01:30", "2023-11-14T22:13:20.1230000009Z"})
    EXPECT_EQ(parse_rfc3339(text), expected) << text;
  EXPECT_EQ(parse_rfc3339("2024-02-29T00:00:00Z"), SystemTime(sys_days(2024y / February / 29)));
  // A leap second reads as the first second of the next day, while second 61 below is an error.
  EXPECT_EQ(parse_rfc3339("2016-12-31T23:59:60Z"), SystemTime(sys_days(2017y / January / 1)));

  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"2023-11-14", "premature end of input"},
      {"2023-11-14T22:13:20", "premature end of input"},
      {"2023-11-14T22:13:20.Z", "input contains invalid characters"},
      {"2023-11-14X22:13:20Z", "input contains invalid characters"},
      {"2023-11-14T22:13:20+0100", "input contains invalid characters"},
      {"2023-11-14T22:13:20Zjunk", "trailing input"},
      {"2023-13-01T00:00:00Z", "input is out of range"},
      {"2023-02-29T00:00:00Z", "input is out of range"},
      {"2023-11-14T24:00:00Z", "input is out of range"},
      {"2023-11-14T23:59:61Z", "input is out of range"},
      {"", "premature end of input"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_rfc3339(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.error) << c.text;
  }
  // Far years read as milliseconds; only the clock's own count is too narrow for them.
  EXPECT_EQ(parse_rfc3339_unix_millis("9999-12-31T23:59:59.9999Z"), 253402300799999);
  // The offset puts this one minute before year 0 begins in UTC, so 60,000 ms below
  // -62167219200000.
  EXPECT_EQ(parse_rfc3339_unix_millis("0000-01-01T00:00:00+00:01"), -62167219260000);
  // Half a millisecond before the epoch rounds down to -1, not towards zero.
  EXPECT_EQ(parse_rfc3339_unix_millis("1969-12-31T23:59:59.9995Z"), -1);
  EXPECT_EQ(parse_rfc3339("9999-12-31T23:59:59Z").error(), "input is out of range");
  // The largest count a signed 64-bit nanosecond clock can hold is refused too.
  EXPECT_EQ(parse_rfc3339("2262-04-11T23:47:16.854775807Z").error(), "input is out of range");
  const SystemTime now = system_clock()->now();
  EXPECT_EQ(parse_rfc3339(format_rfc3339_offset(now)), now);
  EXPECT_EQ(unix_millis(*parse_rfc3339(format_rfc3339_millis(now))), unix_millis(now));
}

TEST(Time, HostileTextEndsInAnErrorOrAStableTime) {
  testing::for_each_hostile_input({"2023-11-14T22:13:20.123Z", "1999-12-31 23:59:59.999999999+14:00", "0000-01-01T00:00:00-23:59"},
                                  5000, 9, [](const std::string& input) {
                                    auto parsed = parse_rfc3339(input);
                                    // Rejecting the text is a valid outcome; an accepted time must
                                    // survive formatting and parsing unchanged.
                                    if (!parsed) return;
                                    EXPECT_EQ(parse_rfc3339(format_rfc3339_offset(*parsed)), *parsed) << input;
                                  });
}

// Sets TZ for one scope. TZ belongs to the whole process, so two of these must end in reverse
// order of their making.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~LocalZone() {
    if (saved_) ::setenv("TZ", saved_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(Time, DayAndWeekMarkersUseLocalTime) {
  // Monday 2021-01-04 03:00 UTC is still Sunday evening five hours west.
  const SystemTime instant = SystemTime(sys_days(2021y / January / 4) + 3h);
  {
    LocalZone utc("UTC0");
    EXPECT_EQ(local_day_marker(instant), "2021-01-04");
    EXPECT_EQ(local_week_marker(instant), "2021-W01");
  }
  {
    // POSIX writes zones west of Greenwich as positive, so EST5 is five hours behind UTC and the
    // instant becomes Sunday 22:00.
    LocalZone west("EST5");
    EXPECT_EQ(local_day_marker(instant), "2021-01-03");
    EXPECT_EQ(local_week_marker(instant), "2020-W53");  // the ISO year differs from the calendar year
  }
}

TEST(Time, FakeClockMovesOnlyWhenTold) {
  FakeClock clock(from_unix_millis(1000));
  const SteadyTime steady = clock.steady_now();
  EXPECT_EQ(unix_millis(clock.now()), 1000);
  clock.advance(2500ms);
  EXPECT_EQ(unix_millis(clock.now()), 3500);
  // Steady time is compared as a difference, so its starting value does not matter.
  EXPECT_EQ(clock.steady_now() - steady, 2500ms);
  clock.set(from_unix_millis(0));  // a wall-clock change leaves monotonic time alone
  EXPECT_EQ(unix_millis(clock.now()), 0);
  EXPECT_EQ(clock.steady_now() - steady, 2500ms);
}

}  // namespace
}  // namespace tessaline

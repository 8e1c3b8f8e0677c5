#pragma once

// Time: a replaceable clock, RFC 3339 texts, Unix milliseconds and the local day and week markers.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tessaline {

using SystemTime = std::chrono::system_clock::time_point;
using SteadyTime = std::chrono::steady_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  // Wall time, for what is stored or shown.
  virtual SystemTime now() const = 0;
  // Monotonic time, for intervals and deadlines.
  virtual SteadyTime steady_now() const = 0;
};

std::shared_ptr<Clock> system_clock();

// A clock that moves only when told to; both times move together.
class FakeClock : public Clock {
 public:
  explicit FakeClock(SystemTime start = SystemTime(std::chrono::milliseconds(1'700'000'000'000)));
  SystemTime now() const override;
  SteadyTime steady_now() const override;
  void set(SystemTime time);  // wall time only, as when the system clock is changed
  void advance(std::chrono::nanoseconds by);

 private:
  mutable std::mutex mutex_;
  SystemTime wall_;
  SteadyTime steady_;
};

// "2024-05-01T10:20:30.123Z": UTC, exactly three fraction digits.
std::string format_rfc3339_millis(SystemTime time);
// "2024-05-01T10:20:30.123+00:00": UTC, 0, 3, 6 or 9 fraction digits as the value needs.
std::string format_rfc3339_offset(SystemTime time);
// Date, "T" (or "t" or a blank), time, optional fraction, "Z" (or "z") or an offset "+hh:mm".
// Second 60 (a leap second) reads as the first second of the next minute; fraction digits past
// the ninth are dropped.
// Errors: "premature end of input", "input contains invalid characters", "input is out of range",
// "trailing input".
Result<SystemTime> parse_rfc3339(std::string_view text);
// The same instant as Unix milliseconds (sub-millisecond digits cut towards the earlier time), for
// every year the form allows (0000 to 9999), also those the clock's own count cannot hold.
Result<std::int64_t> parse_rfc3339_unix_millis(std::string_view text);

std::int64_t unix_millis(SystemTime time);
SystemTime from_unix_millis(std::int64_t millis);

// "%Y-%m-%d" and "%G-W%V" (ISO year and week) of the local time zone.
std::string local_day_marker(SystemTime time);
std::string local_week_marker(SystemTime time);

}  // namespace tessaline

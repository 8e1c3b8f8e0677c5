#include "support/time.hpp"

#include <ctime>
#include <limits>

#include <date/date.h>
#include <fmt/format.h>

namespace tessaline {
namespace {

class SystemClock : public Clock {
 public:
  SystemTime now() const override { return std::chrono::system_clock::now(); }
  SteadyTime steady_now() const override { return std::chrono::steady_clock::now(); }
};

struct Parts {
  std::string date_time;   // "YYYY-MM-DDTHH:MM:SS"
  std::int64_t nanos = 0;  // 0 to 999 999 999
};

Parts split(SystemTime time) {
  using namespace std::chrono;
  auto ns = time_point_cast<nanoseconds>(time);
  auto day = date::floor<date::days>(ns);
  auto in_day = ns - day;
  auto secs = duration_cast<seconds>(in_day);
  date::year_month_day ymd(day);
  date::hh_mm_ss<seconds> hms(secs);
  Parts parts;
  parts.date_time = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                                hms.hours().count(), hms.minutes().count(), hms.seconds().count());
  parts.nanos = (in_day - secs).count();
  return parts;
}

std::string local_strftime(SystemTime time, const char* format) {
  std::time_t t = std::chrono::system_clock::to_time_t(date::floor<std::chrono::seconds>(time));
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[64];
  std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}

// Reads the fixed-width fields of an RFC 3339 text.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  void skip() { ++pos_; }
  std::size_t pos() const { return pos_; }

  Status digits(std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (at_end()) return fail("premature end of input");
      char c = text_[pos_];
      if (c < '0' || c > '9') return fail("input contains invalid characters");
      value = value * 10 + (c - '0');
      ++pos_;
    }
    return ok();
  }

  Status expect(std::string_view allowed) {
    if (at_end()) return fail("premature end of input");
    if (allowed.find(text_[pos_]) == std::string_view::npos) return fail("input contains invalid characters");
    ++pos_;
    return ok();
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::shared_ptr<Clock> system_clock() {
  static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

FakeClock::FakeClock(SystemTime start) : wall_(start), steady_(SteadyTime(std::chrono::hours(1))) {}

SystemTime FakeClock::now() const {
  std::lock_guard lock(mutex_);
  return wall_;
}

SteadyTime FakeClock::steady_now() const {
  std::lock_guard lock(mutex_);
  return steady_;
}

void FakeClock::set(SystemTime time) {
  std::lock_guard lock(mutex_);
  wall_ = time;
}

void FakeClock::advance(std::chrono::nanoseconds by) {
  std::lock_guard lock(mutex_);
  wall_ += std::chrono::duration_cast<SystemTime::duration>(by);
  steady_ += std::chrono::duration_cast<SteadyTime::duration>(by);
}

std::string format_rfc3339_millis(SystemTime time) {
  Parts parts = split(time);
  return fmt::format("{}.{:03}Z", parts.date_time, parts.nanos / 1'000'000);
}

std::string format_rfc3339_offset(SystemTime time) {
  Parts parts = split(time);
  std::string fraction;
  if (parts.nanos == 0) fraction = "";
  else if (parts.nanos % 1'000'000 == 0) fraction = fmt::format(".{:03}", parts.nanos / 1'000'000);
  else if (parts.nanos % 1'000 == 0) fraction = fmt::format(".{:06}", parts.nanos / 1'000);
  else fraction = fmt::format(".{:09}", parts.nanos);
  return parts.date_time + fraction + "+00:00";
}

namespace {

struct Instant {
  std::int64_t seconds = 0;  // since 1970-01-01T00:00:00Z
  std::int64_t nanos = 0;    // 0 to 999 999 999
};

Result<Instant> parse_instant(std::string_view text) {
  Scanner in(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  Status status = in.digits(4, year);
  if (status) status = in.expect("-");
  if (status) status = in.digits(2, month);
  if (status) status = in.expect("-");
  if (status) status = in.digits(2, day);
  if (status) status = in.expect("Tt ");
  if (status) status = in.digits(2, hour);
  if (status) status = in.expect(":");
  if (status) status = in.digits(2, minute);
  if (status) status = in.expect(":");
  if (status) status = in.digits(2, second);
  if (!status) return fail(status.error());

  std::int64_t nanos = 0;
  if (!in.at_end() && in.peek() == '.') {
    in.skip();
    std::size_t start = in.pos();
    std::int64_t scale = 100'000'000;
    while (!in.at_end() && in.peek() >= '0' && in.peek() <= '9') {
      nanos += (in.peek() - '0') * scale;  // digits past nanoseconds are dropped
      scale /= 10;
      in.skip();
    }
    if (in.pos() == start) return fail(in.at_end() ? "premature end of input" : "input contains invalid characters");
  }

  if (in.at_end()) return fail("premature end of input");
  int offset_minutes = 0;
  bool offset_ok = true;
  char zone = in.peek();
  if (zone == 'Z' || zone == 'z') {
    in.skip();
  } else if (zone == '+' || zone == '-') {
    in.skip();
    int oh = 0, om = 0;
    status = in.digits(2, oh);
    if (status) status = in.expect(":");
    if (status) status = in.digits(2, om);
    if (!status) return fail(status.error());
    offset_ok = oh <= 23 && om <= 59;
    offset_minutes = (oh * 60 + om) * (zone == '-' ? -1 : 1);
  } else {
    return fail("input contains invalid characters");
  }
  if (!in.at_end()) return fail("trailing input");

  date::year_month_day ymd{date::year(year), date::month(static_cast<unsigned>(month)),
                           date::day(static_cast<unsigned>(day))};
  // A leap second (60) counts as the first second of the next minute.
  if (!offset_ok || !ymd.ok() || hour > 23 || minute > 59 || second > 60) return fail("input is out of range");
  using namespace std::chrono;
  auto utc = date::sys_days(ymd) + hours(hour) + minutes(minute) + seconds(second) - minutes(offset_minutes);
  return Instant{utc.time_since_epoch().count(), nanos};
}

}  // namespace

Result<SystemTime> parse_rfc3339(std::string_view text) {
  auto instant = parse_instant(text);
  if (!instant) return fail(std::move(instant.error()));
  // Years far from 1970 do not fit the clock's nanosecond count.
  constexpr std::int64_t kLimit = std::numeric_limits<SystemTime::rep>::max() / 1'000'000'000 - 1;
  if (instant->seconds > kLimit || instant->seconds < -kLimit) return fail("input is out of range");
  return SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::seconds(instant->seconds) +
                                                                     std::chrono::nanoseconds(instant->nanos)));
}

Result<std::int64_t> parse_rfc3339_unix_millis(std::string_view text) {
  auto instant = parse_instant(text);
  if (!instant) return fail(std::move(instant.error()));
  return instant->seconds * 1000 + instant->nanos / 1'000'000;
}

std::int64_t unix_millis(SystemTime time) {
  return date::floor<std::chrono::milliseconds>(time).time_since_epoch().count();
}

SystemTime from_unix_millis(std::int64_t millis) { return SystemTime(std::chrono::milliseconds(millis)); }

std::string local_day_marker(SystemTime time) { return local_strftime(time, "%Y-%m-%d"); }
std::string local_week_marker(SystemTime time) { return local_strftime(time, "%G-W%V"); }

}  // namespace tessaline

#include "support/backoff.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tessaline {

std::chrono::nanoseconds backoff_ceiling(std::chrono::nanoseconds base, unsigned failed_attempt,
                                         std::chrono::nanoseconds cap) {
  std::chrono::nanoseconds ceiling = std::min(base, cap);
  for (unsigned i = 1; i < failed_attempt && ceiling < cap; ++i) ceiling = std::min(ceiling * 2, cap);
  return ceiling;
}

std::chrono::nanoseconds full_jitter(std::chrono::nanoseconds ceiling, RandomSource& random) {
  if (ceiling <= std::chrono::nanoseconds::zero()) return std::chrono::nanoseconds::zero();
  std::array<unsigned char, 8> bytes{};
  random.fill(bytes);
  std::uint64_t value = 0;
  for (unsigned char byte : bytes) value = (value << 8) | byte;
  // The largest draw gives the ceiling itself, the smallest nothing.
  const long double share = static_cast<long double>(value) / static_cast<long double>(UINT64_MAX);
  return std::chrono::nanoseconds(std::llround(share * static_cast<long double>(ceiling.count())));
}

bool BackoffGate::open(SteadyTime now) const {
  std::lock_guard lock(mutex_);
  return !until_ || now >= *until_;
}

void BackoffGate::refused(SteadyTime now, std::optional<std::chrono::seconds> retry_after, RandomSource& random) {
  std::lock_guard lock(mutex_);
  ++refusals_;
  std::chrono::nanoseconds wait = full_jitter(backoff_ceiling(base_, refusals_, cap_), random);
  if (retry_after) wait = std::max<std::chrono::nanoseconds>(wait, std::min<std::chrono::nanoseconds>(*retry_after, cap_));
  until_ = now + std::chrono::duration_cast<SteadyTime::duration>(wait);
}

void BackoffGate::reset() {
  std::lock_guard lock(mutex_);
  refusals_ = 0;
  until_.reset();
}

}  // namespace tessaline

#pragma once

// Waits between attempts that a service asked to slow down. Every exponential back-off draws its
// wait evenly below the growing ceiling ("full jitter"), so that clients refused together do not
// come back together.

#include <chrono>
#include <mutex>
#include <optional>

#include "support/ids.hpp"
#include "support/time.hpp"

namespace tessaline {

// base × 2^(failed_attempt − 1), at most `cap`; failed_attempt 0 counts as 1.
std::chrono::nanoseconds backoff_ceiling(std::chrono::nanoseconds base, unsigned failed_attempt,
                                         std::chrono::nanoseconds cap);

// A wait drawn evenly from [0, ceiling]; the largest draw of `random` gives the ceiling.
std::chrono::nanoseconds full_jitter(std::chrono::nanoseconds ceiling, RandomSource& random = system_random());

// Keeps a client from asking again before a growing, jittered pause has passed since a refusal
// that asked it to wait. Thread-safe.
class BackoffGate {
 public:
  BackoffGate(std::chrono::nanoseconds base, std::chrono::nanoseconds cap) : base_(base), cap_(cap) {}
  // Whether a request may go out at `now`.
  bool open(SteadyTime now) const;
  // A refusal at `now`: the gate closes for the next jittered wait, or for `retry_after` when
  // the service named a longer one (at most the cap).
  void refused(SteadyTime now, std::optional<std::chrono::seconds> retry_after,
               RandomSource& random = system_random());
  // An answer that did not ask to wait: the pauses start small again.
  void reset();

 private:
  const std::chrono::nanoseconds base_;
  const std::chrono::nanoseconds cap_;
  mutable std::mutex mutex_;
  unsigned refusals_ = 0;
  std::optional<SteadyTime> until_;
};

}  // namespace tessaline

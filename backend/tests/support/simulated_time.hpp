#pragma once

// Background tasks on a simulated clock. Time stands still until the test lets it run; then it
// jumps from one due wait to the next, and moves only while every tracked task waits, so each
// task sees the times its schedule names whatever the machine's speed.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

#include "support/sleeper.hpp"
#include "support/time.hpp"

namespace tessaline::testing {

class SimulatedSleeper final : public Sleeper {
 public:
  explicit SimulatedSleeper(std::shared_ptr<FakeClock> clock);

  bool sleep_for(std::chrono::nanoseconds duration) override;
  void stop() override;
  std::function<void()> track_task(std::function<void()> body) override;
  bool sleep_until_ready(std::chrono::nanoseconds duration, const std::function<bool()>& ready) override;
  void wake() override;

  // Lets time run to `since_start` after this sleeper was made, waking the waits that fall due
  // on the way in their order; returns once every tracked task waits again with nothing due
  // before that time. False when that did not happen within `limit` of real time.
  bool run_until(std::chrono::nanoseconds since_start,
                 std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Time on the clock since this sleeper was made.
  std::chrono::nanoseconds elapsed() const;
  const std::shared_ptr<FakeClock>& clock() const { return clock_; }

 private:
  struct Waiter {
    SteadyTime deadline;
    bool tracked = false;
    bool released = false;
    const std::function<bool()>* ready = nullptr;
  };
  bool wait_locked(std::unique_lock<std::mutex>& lock, std::chrono::nanoseconds duration,
                   const std::function<bool()>* ready);
  void advance_locked();
  void release_due_locked();
  bool settled_locked() const;

  std::shared_ptr<FakeClock> clock_;
  SteadyTime start_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  SteadyTime horizon_;
  int tracked_ = 0;
  int tracked_waiting_ = 0;
  std::list<Waiter*> waiters_;
  bool stopped_ = false;
};

}  // namespace tessaline::testing

#pragma once

// Waits of background work: cut short when the application stops, and replaceable in tests so
// that a schedule of many seconds runs at once against a FakeClock.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tessaline {

class FakeClock;

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  // Waits for the duration; false when the sleeper was stopped (before or during the wait).
  virtual bool sleep_for(std::chrono::nanoseconds duration) = 0;
  // Ends every wait at once, and every later one too.
  virtual void stop() = 0;
  // Wraps the body of a background task about to start on a thread of its own. A simulated
  // clock counts the task from this call until the body returns, and moves only while every
  // counted task waits; a real sleeper returns the body as it is.
  virtual std::function<void()> track_task(std::function<void()> body) { return body; }
  // Waits for the duration or until `ready` holds: looked at first and again after every
  // `wake`. False when the sleeper was stopped. `ready` runs under the sleeper's lock, so it must
  // not call back into the sleeper. A sleeper that does not really wait asks once and sleeps.
  virtual bool sleep_until_ready(std::chrono::nanoseconds duration, const std::function<bool()>& ready) {
    if (ready()) return true;
    return sleep_for(duration);
  }
  // Makes every wait of sleep_until_ready look at its condition again.
  virtual void wake() {}
};

class RealSleeper final : public Sleeper {
 public:
  bool sleep_for(std::chrono::nanoseconds duration) override;
  void stop() override;
  bool sleep_until_ready(std::chrono::nanoseconds duration, const std::function<bool()>& ready) override;
  void wake() override;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
};

// Does not wait: moves the clock by the duration and remembers it.
class FakeSleeper final : public Sleeper {
 public:
  explicit FakeSleeper(std::shared_ptr<FakeClock> clock) : clock_(std::move(clock)) {}
  bool sleep_for(std::chrono::nanoseconds duration) override;
  void stop() override;
  std::vector<std::chrono::nanoseconds> sleeps() const;

 private:
  std::shared_ptr<FakeClock> clock_;
  mutable std::mutex mutex_;
  std::vector<std::chrono::nanoseconds> sleeps_;
  bool stopped_ = false;
};

}  // namespace tessaline

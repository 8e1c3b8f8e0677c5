#include "support/sleeper.hpp"

#include "support/time.hpp"

namespace tessaline {

bool RealSleeper::sleep_for(std::chrono::nanoseconds duration) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, duration, [this] { return stopped_; });
}

void RealSleeper::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  wake_.notify_all();
}

bool RealSleeper::sleep_until_ready(std::chrono::nanoseconds duration, const std::function<bool()>& ready) {
  std::unique_lock lock(mutex_);
  const auto until = std::chrono::steady_clock::now() + duration;
  wake_.wait_until(lock, until, [&] { return stopped_ || ready(); });
  return !stopped_;
}

void RealSleeper::wake() {
  // Taking the lock orders this after a waiter's look at its condition.
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
}

bool FakeSleeper::sleep_for(std::chrono::nanoseconds duration) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    sleeps_.push_back(duration);
  }
  clock_->advance(duration);
  return true;
}

void FakeSleeper::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
}

std::vector<std::chrono::nanoseconds> FakeSleeper::sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

}  // namespace tessaline

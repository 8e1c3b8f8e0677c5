/*
 * Blocks tasks on a condition variable and moves a fake clock from deadline to deadline. Each wait
 * lists a Waiter from its own stack, calls advance_locked and sleeps until released or stopped;
 * run_until raises horizon_, the limit up to which advance_locked may move time. mutex_ guards the
 * list and the counters, and tracked_waiting_ counts tracked waiters not yet released, so
 * releasing one must lower it at once.
 */
#include "support/simulated_time.hpp"

#include <algorithm>

namespace tessaline::testing {
namespace {

// The simulated sleeper whose tracked task runs on this thread, if any.
thread_local const SimulatedSleeper* tracked_by = nullptr;

}  // namespace

SimulatedSleeper::SimulatedSleeper(std::shared_ptr<FakeClock> clock)
    : clock_(std::move(clock)), start_(clock_->steady_now()), horizon_(start_) {}

bool SimulatedSleeper::sleep_for(std::chrono::nanoseconds duration) {
  std::unique_lock lock(mutex_);
  return wait_locked(lock, duration, nullptr);
}

bool SimulatedSleeper::sleep_until_ready(std::chrono::nanoseconds duration, const std::function<bool()>& ready) {
  std::unique_lock lock(mutex_);
  if (stopped_) return false;
  // Checked under the mutex that wake takes, so a change followed by wake is either seen here or
  // finds the waiter listed.
  if (ready()) return true;
  return wait_locked(lock, duration, &ready);
}

void SimulatedSleeper::wake() {
  std::lock_guard lock(mutex_);
  for (Waiter* waiter : waiters_) {
    if (waiter->released || waiter->ready == nullptr || !(*waiter->ready)()) continue;
    waiter->released = true;
    if (waiter->tracked) --tracked_waiting_;
  }
  advance_locked();
  changed_.notify_all();
}

bool SimulatedSleeper::wait_locked(std::unique_lock<std::mutex>& lock, std::chrono::nanoseconds duration,
                                   const std::function<bool()>* ready) {
  if (stopped_) return false;
  Waiter waiter{clock_->steady_now() + duration, tracked_by == this, false, ready};
  waiters_.push_back(&waiter);
  if (waiter.tracked) ++tracked_waiting_;
  advance_locked();
  changed_.notify_all();
  changed_.wait(lock, [&] { return waiter.released || stopped_; });
  waiters_.remove(&waiter);
  // Whoever releases a waiter has already uncounted it; one ended by stop still has to be.
  if (!waiter.released && waiter.tracked) --tracked_waiting_;
  changed_.notify_all();
  return waiter.released;
}

void SimulatedSleeper::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

std::function<void()> SimulatedSleeper::track_task(std::function<void()> body) {
  {
    std::lock_guard lock(mutex_);
    // Counted on wrapping, before the body runs, so the clock cannot run ahead of a task still
    // starting.
    ++tracked_;
  }
  return [this, body = std::move(body)] {
    tracked_by = this;
    body();
    tracked_by = nullptr;
    std::lock_guard lock(mutex_);
    --tracked_;
    advance_locked();
    changed_.notify_all();
  };
}

void SimulatedSleeper::release_due_locked() {
  auto now = clock_->steady_now();
  for (Waiter* waiter : waiters_) {
    if (waiter->released || waiter->deadline > now) continue;
    waiter->released = true;
    if (waiter->tracked) --tracked_waiting_;
  }
}

void SimulatedSleeper::advance_locked() {
  if (stopped_) return;
  // Whatever changes here, the waits and run_until look again.
  changed_.notify_all();
  release_due_locked();
  // Time moves only while every tracked task waits.
  if (tracked_waiting_ < tracked_) return;
  Waiter* next = nullptr;
  for (Waiter* waiter : waiters_)
    if (!waiter->released && (!next || waiter->deadline < next->deadline)) next = waiter;
  auto now = clock_->steady_now();
  // With horizon_ at 10 s and waits due at 3 s and 12 s, time jumps to 3 s and releases the first.
  // If that waiter is tracked, time then stands until its task waits again or ends; with only the
  // 12 s wait left, it goes to 10 s.
  if (next && next->deadline <= horizon_) {
    clock_->advance(next->deadline - now);
    release_due_locked();
  } else if (now < horizon_) {
    clock_->advance(horizon_ - now);
  }
}

bool SimulatedSleeper::settled_locked() const {
  if (stopped_) return true;
  if (tracked_waiting_ < tracked_ || clock_->steady_now() < horizon_) return false;
  return std::none_of(waiters_.begin(), waiters_.end(),
                      [&](const Waiter* waiter) { return !waiter->released && waiter->deadline <= horizon_; });
}

bool SimulatedSleeper::run_until(std::chrono::nanoseconds since_start, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // max keeps the horizon from moving back when a smaller time is passed.
  horizon_ = std::max(horizon_, start_ + since_start);
  advance_locked();
  changed_.notify_all();
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!settled_locked()) {
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return settled_locked();
    advance_locked();
  }
  return true;
}

std::chrono::nanoseconds SimulatedSleeper::elapsed() const { return clock_->steady_now() - start_; }

}  // namespace tessaline::testing

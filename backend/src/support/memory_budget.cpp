#include "support/memory_budget.hpp"

#include <malloc.h>

#include <algorithm>

namespace tessaline {

MemoryBudget::Lease& MemoryBudget::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    release();
    budget_ = other.budget_;
    bytes_ = other.bytes_;
    other.budget_ = nullptr;
  }
  return *this;
}

void MemoryBudget::Lease::release() {
  if (!budget_) return;
  budget_->give_back(bytes_);
  budget_ = nullptr;
}

MemoryBudget::Lease MemoryBudget::take(std::uint64_t bytes) {
  bytes = std::min(bytes, limit_);
  std::unique_lock lock(mutex_);
  if (waiters_.empty() && bytes <= limit_ - used_) {
    hold(bytes);
  } else {
    Waiter waiter{bytes};
    waiters_.push_back(&waiter);
    // A newcomer may fit beside the ones ahead of it.
    grant_waiting();
    waiter.turn.wait(lock, [&] { return waiter.granted; });
  }
  Lease lease(this, bytes);
  auto hook = on_taken_;
  lock.unlock();
  if (hook) hook(bytes);
  return lease;
}

void MemoryBudget::on_taken(std::function<void(std::uint64_t)> hook) {
  std::lock_guard lock(mutex_);
  on_taken_ = std::move(hook);
}

void MemoryBudget::hold(std::uint64_t bytes) {
  used_ += bytes;
  ++holders_;
  if (used_ > peak_) peak_ = used_;
  peak_holders_ = std::max(peak_holders_, holders_);
}

void MemoryBudget::give_back(std::uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    used_ -= std::min(used_, bytes);
    --holders_;
    grant_waiting();
  }
  // A large piece's blocks stay with its thread's arena once freed: without this, pieces that ran
  // one after another on many threads would hold one such arena each for good.
  if (bytes >= kTrimAfter) ::malloc_trim(0);
}

void MemoryBudget::grant_waiting() {
  while (!waiters_.empty() && waiters_.front()->bytes <= limit_ - used_) {
    Waiter* waiter = waiters_.front();
    waiters_.pop_front();
    hold(waiter->bytes);
    waiter->granted = true;
    waiter->turn.notify_one();
  }
}

std::uint64_t MemoryBudget::used() const {
  std::lock_guard lock(mutex_);
  return used_;
}

std::uint64_t MemoryBudget::peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

std::size_t MemoryBudget::peak_holders() const {
  std::lock_guard lock(mutex_);
  return peak_holders_;
}

std::size_t MemoryBudget::waiting() const {
  std::lock_guard lock(mutex_);
  return waiters_.size();
}

}  // namespace tessaline

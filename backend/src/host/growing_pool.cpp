#include "host/growing_pool.hpp"

#include <algorithm>
#include <utility>

namespace tessaline::host {

GrowingPool::GrowingPool(std::size_t max_workers, std::size_t kept_workers, std::chrono::milliseconds idle_time)
    : max_workers_(std::max<std::size_t>(max_workers, 1)),
      kept_workers_(std::min(kept_workers, max_workers_)),
      idle_time_(idle_time) {}

GrowingPool::~GrowingPool() { shutdown(); }

std::size_t GrowingPool::workers() const {
  std::lock_guard lock(mutex_);
  return running_;
}

// Takes the threads of workers that have ended, to be joined outside the lock.
void GrowingPool::reap_locked(std::vector<std::thread>& out) {
  for (auto id : ended_) {
    auto it = std::find_if(threads_.begin(), threads_.end(), [id](const std::thread& t) { return t.get_id() == id; });
    if (it == threads_.end()) continue;
    out.push_back(std::move(*it));
    threads_.erase(it);
  }
  ended_.clear();
}

void GrowingPool::enqueue(std::function<void()> fn) {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(mutex_);
    if (shutdown_) return;
    jobs_.push_back(std::move(fn));
    reap_locked(ended);
    // A new worker only when every worker is busy with a job of its own.
    if (idle_ < jobs_.size() && running_ < max_workers_) {
      ++running_;
      threads_.emplace_back([this] { work(); });
    } else {
      wake_.notify_one();
    }
  }
  for (auto& t : ended) t.join();
}

void GrowingPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (jobs_.empty() && !shutdown_) {
      ++idle_;
      const bool woken = wake_.wait_for(lock, idle_time_, [this] { return !jobs_.empty() || shutdown_; });
      --idle_;
      if (!woken && running_ > kept_workers_) break;
      if (!woken) continue;
    }
    if (jobs_.empty()) break;  // shut down with nothing left to run
    auto fn = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    fn();
    fn = nullptr;
    lock.lock();
  }
  --running_;
  if (!shutdown_) ended_.push_back(std::this_thread::get_id());
}

void GrowingPool::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
    threads = std::move(threads_);
    threads_.clear();
    ended_.clear();
  }
  wake_.notify_all();
  for (auto& t : threads)
    if (t.joinable()) t.join();
}

}  // namespace tessaline::host

#include "support/task_pool.hpp"

#include <chrono>

#include "support/log.hpp"

namespace tessaline {

TaskPool::TaskPool(std::size_t max_threads, std::size_t keep_idle)
    : max_threads_(max_threads == 0 ? 1 : max_threads), keep_idle_(keep_idle) {}

TaskPool::~TaskPool() { shutdown(); }

bool TaskPool::post(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  if (stopping_) return false;
  queue_.push_back(std::move(task));
  if (idle_ == 0 && threads_ < max_threads_) {
    ++threads_;
    std::thread(&TaskPool::worker, this).detach();
  } else {
    wake_.notify_one();
  }
  return true;
}

void TaskPool::worker() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (stopping_) break;
      ++idle_;
      bool timed_out = !wake_.wait_for(lock, std::chrono::seconds(30),
                                       [this] { return !queue_.empty() || stopping_; });
      --idle_;
      if (timed_out && queue_.empty() && threads_ > keep_idle_) break;
      continue;
    }
    auto task = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      log_line(std::string("[tasks] error: a task failed: ") + e.what());
    } catch (...) {
      log_line("[tasks] error: a task failed");
    }
    lock.lock();
    --running_;
  }
  --threads_;
  if (threads_ == 0) drained_.notify_all();
}

void TaskPool::shutdown() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  drained_.wait(lock, [this] { return threads_ == 0; });
}

}  // namespace tessaline

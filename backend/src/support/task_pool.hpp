#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaline {

// A pool that starts threads as work arrives (up to a ceiling) and lets idle ones end.
// Commands run here: a slow command never holds back a quick one made after it.
class TaskPool {
 public:
  explicit TaskPool(std::size_t max_threads = 64, std::size_t keep_idle = 2);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Returns false (the task is dropped) once the pool is shutting down.
  bool post(std::function<void()> task);
  // Waits until every posted task has finished and stops the threads.
  void shutdown();

 private:
  void worker();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::function<void()>> queue_;
  std::size_t max_threads_;
  std::size_t keep_idle_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  std::size_t running_ = 0;
  bool stopping_ = false;
};

}  // namespace tessaline

#pragma once

// The serve host's HTTP workers: started as requests arrive, up to a ceiling, and ended after a
// while without work, so that an idle program holds a handful of threads rather than the most
// it could ever need (event streams each hold a worker for as long as their page is open).

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaline::host {

class GrowingPool : public httplib::TaskQueue {
 public:
  GrowingPool(std::size_t max_workers, std::size_t kept_workers, std::chrono::milliseconds idle_time);
  ~GrowingPool() override;
  GrowingPool(const GrowingPool&) = delete;
  GrowingPool& operator=(const GrowingPool&) = delete;

  void enqueue(std::function<void()> fn) override;
  // Runs what is queued, then joins every worker.
  void shutdown() override;

  std::size_t workers() const;

 private:
  void work();
  void reap_locked(std::vector<std::thread>& out);

  const std::size_t max_workers_;
  const std::size_t kept_workers_;
  const std::chrono::milliseconds idle_time_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::vector<std::thread::id> ended_;  // retired workers not yet joined
  std::size_t running_ = 0;             // workers alive
  std::size_t idle_ = 0;                // workers waiting for a job
  bool shutdown_ = false;
};

}  // namespace tessaline::host

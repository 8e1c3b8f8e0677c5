#pragma once

// Work handed to the GTK main thread from other threads. Once the loop has ended nothing runs
// any more: a waiting caller gets a failure instead of waiting for ever.

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/result.hpp"

namespace tessaline::host {

class MainQueue : public std::enable_shared_from_this<MainQueue> {
 public:
  // `ran` is true when the task ran, false when the loop ended first.
  using Task = std::function<void(bool ran)>;

  MainQueue() : main_thread_(std::this_thread::get_id()) {}
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // Queues the task for the main loop; false when the loop has ended.
  bool post(Task task);
  // Runs fn on the main thread and waits for it (directly when already there).
  template <class T>
  Result<T> call(std::function<Result<T>()> fn) {
    if (on_main_thread()) return fn();
    auto promise = std::make_shared<std::promise<Result<T>>>();
    auto future = promise->get_future();
    if (!post([promise, fn](bool ran) {
          if (ran) promise->set_value(fn());
          else promise->set_value(fail("the window is closed"));
        }))
      return fail("the window is closed");
    return future.get();
  }
  // Runs queued tasks; called on the main thread.
  void drain();
  // The loop has ended: queued and later tasks are told they did not run.
  void close();

 private:
  std::thread::id main_thread_;
  std::mutex mutex_;
  std::vector<Task> tasks_;
  bool scheduled_ = false;
  bool closed_ = false;
};

}  // namespace tessaline::host

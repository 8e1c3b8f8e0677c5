#pragma once

// Deep links that arrive before the interface listens are held back until frontend_ready.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tessaline {

class PendingDeepLinkState {
 public:
  bool is_ready() const { return ready_.load(); }
  // Sets the ready flag; returns whether it was already set.
  bool mark_ready() { return ready_.exchange(true); }
  // Queues a URL while not ready; returns false (nothing queued) once ready.
  bool queue_if_not_ready(const std::string& url);
  std::vector<std::string> take_queue();

 private:
  std::atomic<bool> ready_{false};
  std::mutex mutex_;
  std::vector<std::string> queue_;
};

}  // namespace tessaline

/*
 * Queues URLs under a mutex; calling mark_ready before take_queue ensures that each URL is either
 * drained or refused, never stranded.
 */
#include "deep_link.hpp"

namespace tessaline {

bool PendingDeepLinkState::queue_if_not_ready(const std::string& url) {
  std::lock_guard lock(mutex_);
  if (ready_.load()) return false;
  queue_.push_back(url);
  return true;
}

std::vector<std::string> PendingDeepLinkState::take_queue() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> taken;
  taken.swap(queue_);
  return taken;
}

}  // namespace tessaline

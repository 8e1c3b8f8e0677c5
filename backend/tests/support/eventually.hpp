#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tessaline::testing {

// Waits for a condition that other threads or processes bring about, looking every `interval`,
// for at most `limit`; false when it never held.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(5),
                       std::chrono::milliseconds interval = std::chrono::milliseconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

}  // namespace tessaline::testing

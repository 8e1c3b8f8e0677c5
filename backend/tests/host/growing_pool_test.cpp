#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/growing_pool.hpp"

namespace tessaline::host {
namespace {

using namespace std::chrono_literals;

// Waits up to five seconds for a condition that other threads make true.
template <class Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

struct Gate {
  std::mutex mutex;
  std::condition_variable opened_cv;
  bool opened = false;
  void wait() {
    std::unique_lock lock(mutex);
    opened_cv.wait(lock, [this] { return opened; });
  }
  void open() {
    {
      std::lock_guard lock(mutex);
      opened = true;
    }
    opened_cv.notify_all();
  }
};

TEST(GrowingPool, StartsWorkersAsJobsWaitAndEndsThemWhenIdle) {
  GrowingPool pool(8, 1, 50ms);
  EXPECT_EQ(pool.workers(), 0u);
  Gate gate;
  std::atomic<int> started{0};
  for (int i = 0; i < 5; ++i) pool.enqueue([&] {
      ++started;
      gate.wait();
    });
  // Five jobs that each hold their worker all run at once.
  ASSERT_TRUE(eventually([&] { return started == 5; }));
  EXPECT_EQ(pool.workers(), 5u);
  gate.open();
  EXPECT_TRUE(eventually([&] { return pool.workers() == 1; })) << pool.workers() << " workers left";
  // A later job finds the kept worker, or a new one.
  std::atomic<bool> ran{false};
  pool.enqueue([&] { ran = true; });
  EXPECT_TRUE(eventually([&] { return ran.load(); }));
  EXPECT_LE(pool.workers(), 1u);
}

TEST(GrowingPool, QueuesBeyondItsCeilingAndRunsEverythingBeforeShuttingDown) {
  GrowingPool pool(2, 0, 1000ms);
  Gate gate;
  std::atomic<int> done{0};
  for (int i = 0; i < 6; ++i) pool.enqueue([&] {
      gate.wait();
      ++done;
    });
  ASSERT_TRUE(eventually([&] { return pool.workers() == 2; }));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(pool.workers(), 2u);
  gate.open();
  pool.shutdown();
  EXPECT_EQ(done, 6);
  EXPECT_EQ(pool.workers(), 0u);
  // Jobs after the shutdown are dropped, as the server no longer serves.
  pool.enqueue([&] { ++done; });
  EXPECT_EQ(done, 6);
}

}  // namespace
}  // namespace tessaline::host

// The memory budget that conversions and game file reads share: pieces that fit run together,
// the others wait their turn in the order they asked, and one larger than the budget runs alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/eventually.hpp"
#include "support/memory_budget.hpp"

namespace tessaline {
namespace {

// Pieces that take their share on threads of their own and hold it until told to let go.
class Pieces {
 public:
  explicit Pieces(MemoryBudget& budget) : budget_(budget) {}
  ~Pieces() {
    for (auto& [name, piece] : pieces_) finish(name);
  }

  void start(const std::string& name, std::uint64_t bytes) {
    auto& piece = pieces_[name];
    piece.thread = std::thread([this, name, bytes, &piece] {
      auto lease = budget_.take(bytes);
      {
        std::unique_lock lock(mutex_);
        started_.push_back(name);
        piece.held = lease.bytes();
        changed_.notify_all();
        changed_.wait(lock, [&] { return piece.done; });
      }
    });
  }
  void finish(const std::string& name) {
    auto& piece = pieces_[name];
    {
      std::lock_guard lock(mutex_);
      piece.done = true;
      changed_.notify_all();
    }
    if (piece.thread.joinable()) piece.thread.join();
  }
  std::vector<std::string> started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  std::uint64_t held(const std::string& name) {
    std::lock_guard lock(mutex_);
    return pieces_[name].held;
  }
  bool waiting(std::size_t count) {
    return testing::eventually([&] { return budget_.waiting() == count; });
  }
  bool started_count(std::size_t count) {
    return testing::eventually([&] { return started().size() == count; });
  }

 private:
  struct Piece {
    std::thread thread;
    bool done = false;
    std::uint64_t held = 0;
  };
  MemoryBudget& budget_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Piece> pieces_;
  std::vector<std::string> started_;
};

TEST(MemoryBudget, PiecesThatFitRunTogetherAndTheOthersWaitTheirTurnInOrder) {
  MemoryBudget budget(100);
  Pieces pieces(budget);
  pieces.start("a", 60);
  ASSERT_TRUE(pieces.started_count(1));
  pieces.start("b", 50);
  ASSERT_TRUE(pieces.waiting(1));
  // 30 would fit beside a, but not beside a and b, which asked first: it does not go ahead.
  pieces.start("c", 30);
  ASSERT_TRUE(pieces.waiting(2));
  EXPECT_EQ(pieces.started(), std::vector<std::string>{"a"});

  pieces.finish("a");
  ASSERT_TRUE(pieces.started_count(3));
  auto started = pieces.started();
  std::sort(started.begin() + 1, started.end());  // b and c start together
  EXPECT_EQ(started, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(budget.used(), 80u);
  // Small pieces that fit start at once.
  pieces.start("d", 10);
  pieces.start("e", 10);
  ASSERT_TRUE(pieces.started_count(5));
  EXPECT_EQ(budget.waiting(), 0u);
  for (const char* name : {"b", "c", "d", "e"}) pieces.finish(name);
  EXPECT_EQ(budget.used(), 0u);
  EXPECT_EQ(budget.peak(), 100u);
  EXPECT_EQ(budget.peak_holders(), 4u);
}

TEST(MemoryBudget, APieceLargerThanTheBudgetRunsAloneAndKeepsItsTurn) {
  MemoryBudget budget(100);
  Pieces pieces(budget);
  pieces.start("small", 20);
  ASSERT_TRUE(pieces.started_count(1));
  pieces.start("huge", 500);
  ASSERT_TRUE(pieces.waiting(1));
  // Nothing passes a piece that needs the whole budget.
  pieces.start("later", 1);
  ASSERT_TRUE(pieces.waiting(2));
  pieces.finish("small");
  ASSERT_TRUE(pieces.started_count(2));
  EXPECT_EQ(pieces.started().back(), "huge");
  EXPECT_EQ(pieces.held("huge"), 100u) << "it holds the whole budget";
  EXPECT_EQ(budget.waiting(), 1u) << "and runs alone";
  pieces.finish("huge");
  ASSERT_TRUE(pieces.started_count(3));
  pieces.finish("later");
  EXPECT_EQ(budget.used(), 0u);
  EXPECT_EQ(budget.peak_holders(), 1u);
}

TEST(MemoryBudget, ALeaseGivesItsShareBackOnceWhenMovedOrReleased) {
  MemoryBudget budget(100);
  std::vector<std::uint64_t> taken;
  budget.on_taken([&](std::uint64_t bytes) { taken.push_back(bytes); });
  {
    auto first = budget.take(70);
    MemoryBudget::Lease moved = std::move(first);
    EXPECT_EQ(first.bytes(), 0u);
    EXPECT_EQ(moved.bytes(), 70u);
    moved.release();
    moved.release();
    EXPECT_EQ(budget.used(), 0u);
    auto second = budget.take(100);
    second = budget.take(0);  // gives the 100 back only after the new one holds
    EXPECT_EQ(budget.used(), 0u);
  }
  EXPECT_EQ(budget.used(), 0u);
  EXPECT_EQ(taken, (std::vector<std::uint64_t>{70, 100, 0}));
}

}  // namespace
}  // namespace tessaline

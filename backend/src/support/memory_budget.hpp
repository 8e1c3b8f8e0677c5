#pragma once

// Memory that work running at once shares: each piece of work takes what it may hold before it
// starts and waits its turn while that would pass the limit. Turns go in the order asked: a
// piece that does not fit yet keeps those after it waiting too, so that a large piece is never
// kept waiting by a stream of small ones. A piece larger than the whole budget runs alone.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>

namespace tessaline {

class MemoryBudget {
 public:
  // A piece holding this much gives the memory it freed back to the system when it ends.
  static constexpr std::uint64_t kTrimAfter = 8ull << 20;

  explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // What one piece of work holds of the budget; given back when it ends.
  class Lease {
   public:
    Lease() = default;
    ~Lease() { release(); }
    Lease(Lease&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.budget_ = nullptr; }
    Lease& operator=(Lease&& other) noexcept;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    // What it holds (a piece larger than the budget holds all of it).
    std::uint64_t bytes() const { return budget_ ? bytes_ : 0; }
    void release();

   private:
    friend class MemoryBudget;
    Lease(MemoryBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
    MemoryBudget* budget_ = nullptr;
    std::uint64_t bytes_ = 0;
  };

  // Waits until `bytes` fit beside what others hold, then holds them.
  Lease take(std::uint64_t bytes);

  std::uint64_t limit() const { return limit_; }
  std::uint64_t used() const;
  // The most held at one time, and by how many pieces at once.
  std::uint64_t peak() const;
  std::size_t peak_holders() const;
  // Pieces waiting for their turn now.
  std::size_t waiting() const;
  // Tests: called in the taking thread once its bytes are held, before its work starts.
  void on_taken(std::function<void(std::uint64_t bytes)> hook);

 private:
  struct Waiter {
    std::uint64_t bytes;
    bool granted = false;
    std::condition_variable turn;
  };
  void give_back(std::uint64_t bytes);
  // Grants waiters in order while each fits beside what is held.
  void grant_waiting();
  void hold(std::uint64_t bytes);

  const std::uint64_t limit_;
  mutable std::mutex mutex_;
  std::list<Waiter*> waiters_;
  std::uint64_t used_ = 0;
  std::size_t holders_ = 0;
  std::uint64_t peak_ = 0;
  std::size_t peak_holders_ = 0;
  std::function<void(std::uint64_t)> on_taken_;
};

}  // namespace tessaline

#pragma once

// The cache of remote index reads shared by the listings. Every provider call that stores or
// deletes invalidates it before and after it runs, so a listing never reads an index older than
// a write it could have seen; a load compares the generation before and after to know whether
// its result may be kept.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tessaline::backup {

class RemoteReadCache {
 public:
  std::uint64_t generation() const { return generation_.load(); }

  // A new generation, and no entry.
  void invalidate() {
    generation_.fetch_add(1);
    std::lock_guard lock(mutex_);
    entry_.reset();
  }

  // The entry, kept only while no invalidation happened since `generation` was read.
  template <class T>
  void store(std::uint64_t generation, std::shared_ptr<const T> entry) {
    std::lock_guard lock(mutex_);
    if (generation_.load() == generation) entry_ = std::move(entry);
  }
  template <class T>
  std::shared_ptr<const T> entry() const {
    std::lock_guard lock(mutex_);
    return std::static_pointer_cast<const T>(entry_);
  }

 private:
  std::atomic<std::uint64_t> generation_{0};
  mutable std::mutex mutex_;
  std::shared_ptr<const void> entry_;
};

}  // namespace tessaline::backup

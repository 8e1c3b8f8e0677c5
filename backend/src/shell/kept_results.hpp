#pragma once

// Results of costly conversions kept in memory by key, within a total size: the least recently
// used go first, and one larger than the whole capacity is handed out but not kept. Requests for
// a key that is being made wait for that making instead of making it again. Failures are not kept.

#include <cstddef>
#include <exception>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "support/result.hpp"

namespace tessaline {

template <class Value>
class KeptResults {
 public:
  using Shared = std::shared_ptr<const Value>;

  explicit KeptResults(std::size_t capacity) : capacity_(capacity) {}
  KeptResults(const KeptResults&) = delete;
  KeptResults& operator=(const KeptResults&) = delete;

  // The value kept under `key`, else what `make()` gives (a Result<Shared>), kept when it
  // succeeds as holding `size_of(value)` bytes.
  template <class Make, class SizeOf>
  Result<Shared> get(const std::string& key, Make&& make, SizeOf&& size_of) {
    std::promise<Result<Shared>> promise;
    {
      std::unique_lock lock(mutex_);
      if (auto found = entries_.find(key); found != entries_.end()) {
        uses_.splice(uses_.begin(), uses_, found->second.use);
        return found->second.value;
      }
      if (auto running = pending_.find(key); running != pending_.end()) {
        auto waiting = running->second;
        lock.unlock();
        return waiting.get();
      }
      pending_.emplace(key, promise.get_future().share());
    }
    Result<Shared> result = fail("the conversion failed");
    try {
      result = make();
    } catch (const std::exception& error) {
      result = fail(error.what());
    } catch (...) {
    }
    {
      std::lock_guard lock(mutex_);
      try {
        if (result && *result) keep(key, *result, size_of(**result));
      } catch (const std::bad_alloc&) {
        // Not kept; the waiting requests still get the value.
      }
      pending_.erase(key);
    }
    promise.set_value(result);
    return result;
  }

  std::size_t kept_bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  std::size_t kept_count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  struct Entry {
    Shared value;
    std::size_t size = 0;
    std::list<std::string>::iterator use;
  };

  void keep(const std::string& key, const Shared& value, std::size_t size) {
    if (size > capacity_ || entries_.contains(key)) return;
    while (bytes_ + size > capacity_ && !uses_.empty()) {
      auto oldest = entries_.find(uses_.back());
      bytes_ -= oldest->second.size;
      entries_.erase(oldest);
      uses_.pop_back();
    }
    auto added = entries_.emplace(key, Entry{value, size, {}}).first;
    try {
      uses_.push_front(key);
    } catch (...) {
      entries_.erase(added);
      throw;
    }
    added->second.use = uses_.begin();
    bytes_ += size;
  }

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::list<std::string> uses_;  // most recent first
  std::size_t bytes_ = 0;
  std::unordered_map<std::string, std::shared_future<Result<Shared>>> pending_;
};

}  // namespace tessaline

#pragma once

// A session store held in memory, for tests of what reads and writes the store.

#include <map>
#include <mutex>

#include "account/auth_store.hpp"

namespace tessaline::testing {

class MemoryAuthStorage : public AuthStorage {
 public:
  std::optional<std::string> get_item(std::string_view key) override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void set_item(std::string_view key, std::string value) override {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
    ++writes_;
  }
  void remove_item(std::string_view key) override {
    std::lock_guard lock(mutex_);
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    ++writes_;
  }
  std::optional<CloudAuthState> cached_auth_state() override {
    std::lock_guard lock(mutex_);
    return cached_;
  }
  void set_cached_auth_state(std::optional<CloudAuthState> state) override {
    std::lock_guard lock(mutex_);
    cached_ = std::move(state);
    ++writes_;
  }
  // How many changes the store has saved.
  int writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> values_;
  std::optional<CloudAuthState> cached_;
  int writes_ = 0;
};

}  // namespace tessaline::testing

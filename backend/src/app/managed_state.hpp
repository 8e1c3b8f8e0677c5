#pragma once

// The shared services registered once by the set-up step, looked up by their type. A second
// registration of a type keeps the first value; a required lookup of a type that was never
// registered is a fault of the assembly and stops the program.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessaline {

// The readable name of a type ("tessaline::SettingsState").
std::string type_display_name(const std::type_info& type);

// Writes "state() called before manage() for <name>" and aborts.
[[noreturn]] void missing_managed_state(const std::type_info& type);

class ManagedState {
 public:
  // False (and the value is dropped) when the type is registered already or the value is null.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    if (!value) return false;
    std::lock_guard lock(mutex_);
    auto [at, inserted] = entries_.try_emplace(std::type_index(typeid(T)), std::move(value));
    if (inserted) order_.emplace_back(typeid(T));
    return inserted;
  }

  // The registered value, or null.
  template <class T>
  std::shared_ptr<T> try_state() const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(std::type_index(typeid(T)));
    if (found == entries_.end()) return nullptr;
    return std::static_pointer_cast<T>(found->second);
  }

  // The registered value; stops the program when there is none.
  template <class T>
  std::shared_ptr<T> state() const {
    if (auto value = try_state<T>()) return value;
    missing_managed_state(typeid(T));
  }

  // The registered types in the order of registration.
  std::vector<std::type_index> order() const {
    std::lock_guard lock(mutex_);
    return order_;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> entries_;
  std::vector<std::type_index> order_;
};

}  // namespace tessaline

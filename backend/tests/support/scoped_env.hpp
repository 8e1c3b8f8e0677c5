#pragma once

#include <map>
#include <optional>
#include <string>

namespace tessaline {

// Sets (or, with nullopt, unsets) environment variables and restores them when it ends.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(std::initializer_list<std::pair<const std::string, std::optional<std::string>>> values);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  void set(const std::string& name, std::optional<std::string> value);

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace tessaline

#pragma once

// What the tests of the two HTTP sync back ends share: a token source the test scripts, and
// rows as the flush and the pack-metadata sync build them.

#include <mutex>
#include <optional>
#include <string>

#include "account/access_token_source.hpp"
#include "support/json.hpp"

namespace tessaline::sync::testing {

class ScriptedTokens final : public AccessTokenSource {
 public:
  explicit ScriptedTokens(std::optional<std::string> token = std::nullopt) : token_(std::move(token)) {}
  std::optional<std::string> valid_access_token() override {
    std::lock_guard lock(mutex_);
    return token_;
  }
  void set(std::optional<std::string> token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
  }

 private:
  std::mutex mutex_;
  std::optional<std::string> token_;
};

inline Json profile_row(const std::string& user_id, const std::string& profile_id, const std::string& name,
                        const std::string& updated_at = "2025-03-01T09:15:27.042Z") {
  return {{"user_id", user_id},
          {"profile_id", profile_id},
          {"profile_name", name},
          {"description", ""},
          {"packs", Json::array()},
          {"icon_seed", 7},
          {"created_at", "2025-01-01T00:00:00.000Z"},
          {"updated_at", updated_at},
          {"deleted_at", nullptr}};
}

inline Json pack_row(const std::string& user_id, const std::string& uuid, const std::string& type,
                     const std::string& name = "Pack") {
  return {{"user_id", user_id},
          {"pack_uuid", uuid},
          {"pack_type", type},
          {"name", name},
          {"description", ""},
          {"version", {1, 0, 0}},
          {"manifest_version", {2}},
          {"dependencies", Json::array()},
          {"updated_at", "2025-03-01T09:15:27.042Z"},
          {"last_seen_at", "2025-03-01T09:15:27.042Z"}};
}

}  // namespace tessaline::sync::testing

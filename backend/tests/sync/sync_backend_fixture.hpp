#pragma once

// What the tests of the two HTTP sync back ends share: a token source the test scripts, and
// rows as the flush and the pack-metadata sync build them.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // What a renewal after a refusal gives (none: the refresh failed); it becomes the token.
  std::optional<std::string> renewed_access_token(std::string_view refused) override {
    std::lock_guard lock(mutex_);
    refused_.emplace_back(refused);
    if (renewed_) token_ = renewed_;
    return renewed_;
  }
  void set_renewed(std::optional<std::string> token) {
    std::lock_guard lock(mutex_);
    renewed_ = std::move(token);
  }
  // The tokens that were reported refused, in order.
  std::vector<std::string> refused() {
    std::lock_guard lock(mutex_);
    return refused_;
  }

 private:
  std::mutex mutex_;
  std::optional<std::string> token_;
  std::optional<std::string> renewed_;
  std::vector<std::string> refused_;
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

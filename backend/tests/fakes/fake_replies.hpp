#pragma once

// Small pieces the fakes of one hosted service family share.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "fakes/fake_server.hpp"

namespace tessaline::testing::replies {

// Seconds since the epoch, as the services write them into tokens.
inline std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A string member of a request body; empty when missing or of another type.
inline std::string text_of(const Json& body, std::string_view key) {
  if (!body.is_object()) return {};
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A member, or null when missing.
inline Json member_or_null(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? Json(nullptr) : *it;
}

// The hosted tables' error body.
inline Reply rest_error(int status, std::string code, std::string message, Json details = nullptr) {
  return Reply::json(status,
                     {{"code", std::move(code)}, {"details", std::move(details)}, {"hint", nullptr}, {"message", std::move(message)}});
}

}  // namespace tessaline::testing::replies

#include "account/profile_rows.hpp"

#include <string_view>

#include "account/auth_validation.hpp"
#include "support/text.hpp"
#include "support/url.hpp"

namespace tessaline {
namespace {

using json::member;
using json::text_member;

bool bool_member(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

bool is_username_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool not_blank(const std::string& text) { return !text::trim(text).empty(); }

}  // namespace

bool is_safe_avatar_url(std::string_view url) {
  auto parsed = is_http_url(url);
  if (!parsed) return false;
  if (parsed->scheme() == "https") return true;
  // Plain http only to this machine (a storage service run locally): nothing crosses a network.
  const std::string_view host = parsed->host().value_or("");
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

CloudAccountProfile profile_from_row(const AuthUser& user, const Json& row) {
  CloudAccountProfile profile;
  profile.id = text_member(row, "id").value_or("");
  profile.email = user.email;
  profile.email_verified = user.email_confirmed_at.has_value();
  profile.username = text_member(row, "username").value_or("");
  profile.display_name = display_name_from_metadata(user, &row);
  profile.avatar_preset = text_member(row, "avatar_preset");
  profile.avatar_url = text_member(row, "avatar_url");
  if (profile.avatar_url && !is_safe_avatar_url(*profile.avatar_url)) profile.avatar_url.reset();
  profile.is_private = bool_member(row, "is_private");
  profile.created_at = text_member(row, "created_at").value_or("");
  profile.updated_at = text_member(row, "updated_at").value_or("");
  profile.is_admin = bool_member(row, "is_admin");
  return profile;
}

std::string display_name_from_metadata(const AuthUser& user, const Json* row) {
  if (row != nullptr) {
    if (auto stored = text_member(*row, "display_name"); stored && not_blank(*stored)) return *stored;
  }
  for (std::string_view key : {"display_name", "full_name", "name"}) {
    if (auto name = text_member(user.user_metadata, key)) {
      std::string trimmed = text::trim(*name);
      if (!trimmed.empty()) return trimmed;
    }
  }
  if (user.email) {
    if (auto at = user.email->find('@'); at != std::string::npos) {
      std::string local = text::trim(std::string_view(*user.email).substr(0, at));
      if (!local.empty()) return local;
    }
  }
  return "Player";
}

std::string username_with_suffix(const AuthUser& user, std::uint32_t attempt) {
  if (attempt == 0) {
    if (auto wanted = text_member(user.user_metadata, "username")) {
      std::string trimmed = text::trim(*wanted);
      bool usable = trimmed.size() >= 3 && trimmed.size() <= kUsernameMax;
      for (char c : trimmed) usable = usable && is_username_char(c);
      if (usable) return trimmed;
    }
  }
  std::string_view source;
  if (user.email) source = std::string_view(*user.email).substr(0, user.email->find('@'));
  std::string stem;
  for (char c : source)
    if (is_username_char(c)) stem.push_back(c);
  if (stem.size() <= 2) stem = "user";
  if (attempt == 0) return stem.substr(0, kUsernameMax);
  const std::string suffix = "-" + std::to_string(attempt);
  return stem.substr(0, kUsernameMax - suffix.size()) + suffix;
}

bool is_username_conflict(const AuthError& error) {
  const std::string text = text::to_lower(error.message) + " " + text::to_lower(error.details.value_or(""));
  auto has = [&](std::string_view word) { return text.find(word) != std::string::npos; };
  if (has("profiles_username_lower_unique")) return true;
  if (has("duplicate key") && has("username")) return true;
  return error.code == "23505" && has("username");
}

}  // namespace tessaline

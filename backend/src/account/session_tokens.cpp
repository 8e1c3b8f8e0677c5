#include "account/session_tokens.hpp"

#include <algorithm>
#include <chrono>

#include "account/auth_store.hpp"
#include "account/profile_rows.hpp"
#include "support/encoding.hpp"
#include "support/json.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {
using json::text_member;

// The payload (second part) of a JWT as a JSON object.
std::optional<Json> token_payload(std::string_view token, bool padded_fallback) {
  const std::size_t first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view rest = token.substr(first + 1);
  std::string_view part = rest.substr(0, rest.find('.'));
  auto bytes = encoding::base64_decode(part, encoding::Base64::url_unpadded);
  if (!bytes && padded_fallback) bytes = encoding::base64_decode(part, encoding::Base64::standard);
  if (!bytes) return std::nullopt;
  auto value = json::parse_text(*bytes);
  if (!value || !value->is_object()) return std::nullopt;
  return std::move(*value);
}

std::optional<std::string> stored_session_text(AuthStorage& store) { return store.get_item(kSessionKey); }

}  // namespace

std::optional<StoredSessionTokens> read_stored_session(std::string_view text) {
  auto value = json::parse_text(text);
  if (!value || !value->is_object()) return std::nullopt;
  const Json* nested = nullptr;
  if (auto current = value->find("currentSession"); current != value->end() && current->is_object())
    nested = &*current;
  auto token = [&](std::string_view key) -> std::optional<std::string> {
    if (value->contains(key)) return text_member(*value, key);
    return nested ? text_member(*nested, key) : std::nullopt;
  };
  return StoredSessionTokens{.access_token = token("access_token"), .refresh_token = token("refresh_token")};
}

std::optional<Json> access_token_claims(std::string_view token) { return token_payload(token, false); }

bool token_needs_refresh(std::string_view token, SystemTime now, std::chrono::seconds margin) {
  auto payload = token_payload(token, false);
  if (!payload) return true;
  auto exp = payload->find("exp");
  if (exp == payload->end() || !exp->is_number_integer()) return true;
  const std::int64_t now_seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  if (exp->is_number_unsigned()) return static_cast<std::uint64_t>(now_seconds + margin.count()) >= exp->get<std::uint64_t>();
  const std::int64_t expires = exp->get<std::int64_t>();
  if (expires < 0) return true;
  return now_seconds + margin.count() >= expires;
}

namespace {

constexpr std::chrono::seconds kRefreshMargin{60};
// A token received without a lifetime is not refreshed again within this span of its receipt.
constexpr std::chrono::seconds kFreshReceipt{30};
constexpr std::size_t kKeptLifetimes = 8;

// A count of seconds written as a JSON integer or as a numeric text ("3600").
std::optional<std::int64_t> seconds_member(const Json& reply, std::string_view key) {
  if (!reply.is_object()) return std::nullopt;
  auto it = reply.find(key);
  if (it == reply.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (!it->is_string()) return std::nullopt;
  const auto& text = it->get_ref<const std::string&>();
  if (text.empty() || text.size() > 12 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoll(text);
}

}  // namespace

void TokenLifetimes::received(const std::string& token, const Json& reply, const Clock& clock) {
  const SteadyTime at = clock.steady_now();
  std::optional<std::int64_t> lifetime = seconds_member(reply, "expires_in");
  if (!lifetime) lifetime = seconds_member(reply, "expiresIn");
  if (!lifetime) {
    const Json claims = token_payload(token, false).value_or(Json::object());
    auto issued = seconds_member(claims, "iat");
    auto ends = seconds_member(reply, "expires_at");
    if (!ends) ends = seconds_member(claims, "exp");
    if (issued && ends) lifetime = *ends - *issued;
  }
  Entry entry{.token = token, .received = at, .expires = std::nullopt};
  if (lifetime) entry.expires = at + std::chrono::seconds(std::clamp<std::int64_t>(*lifetime, 0, 365LL * 24 * 3600));
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& kept) { return kept.token == token; });
  entries_.push_back(std::move(entry));
  if (entries_.size() > kKeptLifetimes) entries_.erase(entries_.begin());
}

bool TokenLifetimes::needs_refresh(std::string_view token, SteadyTime steady_now, SystemTime now) const {
  return due(token, steady_now, now, kRefreshMargin);
}

bool TokenLifetimes::expired(std::string_view token, SteadyTime steady_now, SystemTime now) const {
  return due(token, steady_now, now, std::chrono::seconds(0));
}

bool TokenLifetimes::due(std::string_view token, SteadyTime steady_now, SystemTime now,
                         std::chrono::seconds margin) const {
  {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find_if(entries_, [&](const Entry& kept) { return kept.token == token; });
    if (found != entries_.end()) {
      if (found->expires) return steady_now + margin >= *found->expires;
      if (steady_now - found->received < kFreshReceipt) return false;
    }
  }
  return token_needs_refresh(token, now, margin);
}

std::optional<std::string> stored_access_token(AuthStorage& store) {
  auto text = stored_session_text(store);
  if (!text) return std::nullopt;
  auto value = json::parse_text(*text);
  if (!value || !value->is_object()) return std::nullopt;
  return text_member(*value, "access_token");
}

std::optional<CloudAuthState> profile_from_session_claims(AuthStorage& store) {
  auto text = stored_session_text(store);
  if (!text) return std::nullopt;
  auto session = read_stored_session(*text);
  if (!session || !session->access_token) return std::nullopt;
  auto claims = token_payload(*session->access_token, true);
  if (!claims) return std::nullopt;
  auto sub = text_member(*claims, "sub");
  if (!sub) return std::nullopt;

  CloudAccountProfile profile;
  profile.id = std::move(*sub);
  profile.email = text_member(*claims, "email");
  const Json empty = Json::object();
  auto metadata_member = claims->find("user_metadata");
  const Json& metadata =
      metadata_member != claims->end() && metadata_member->is_object() ? *metadata_member : empty;
  auto username = text_member(metadata, "username");
  profile.username = username ? std::move(*username) : default_username(profile.email);
  auto display_name = text_member(metadata, "display_name");
  profile.display_name = display_name ? std::move(*display_name) : profile.username;
  profile.avatar_preset = text_member(metadata, "avatar_preset");
  profile.avatar_url = text_member(metadata, "avatar_url");
  if (profile.avatar_url && !is_safe_avatar_url(*profile.avatar_url)) profile.avatar_url.reset();
  profile.email_verified = true;
  return CloudAuthState{.configured = true, .authenticated = true, .profile = std::move(profile)};
}

std::string default_username(std::optional<std::string_view> email) {
  if (!email) return "Player";
  return std::string(email->substr(0, email->find('@')));
}

bool is_dead_session_error(std::string_view text) {
  const std::string lower = text::to_lower(text);
  auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  auto any = [&](std::initializer_list<std::string_view> words) {
    for (auto word : words)
      if (has(word)) return true;
    return false;
  };
  if (any({"invalid_grant", "invalid refresh token", "user not found", "refresh_token_not_found"})) return true;
  if (has("jwt") && any({"expired", "invalid", "malformed", "bad"})) return true;
  if (has("session") && any({"invalid", "expired", "not found", "revoked"})) return true;
  return false;
}

}  // namespace tessaline

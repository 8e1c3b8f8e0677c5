#pragma once

// The stored session as the account service and both back ends read it: the access token's
// expiry, the token itself, the account state read from its claims when the service cannot be
// reached, and the texts that mean a session is dead.
//
// The session under "tessaline_cloud_auth" is {"access_token": text, "refresh_token": text or
// null}; an older form keeps the two inside "currentSession".

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/account_records.hpp"
#include "support/json.hpp"
#include "support/time.hpp"

namespace tessaline {

class AuthStorage;

// The two tokens of a stored session text, each from the top level, or from "currentSession"
// when the top level has no member of that name; a member that is not text counts as absent
// (and is not looked up further). Nothing for a text that is not one JSON object.
struct StoredSessionTokens {
  std::optional<std::string> access_token;
  std::optional<std::string> refresh_token;
  bool operator==(const StoredSessionTokens&) const = default;
};
std::optional<StoredSessionTokens> read_stored_session(std::string_view text);

// True when the token's payload does not read (not two "."-separated parts, not unpadded
// base64url, not a JSON object), its "exp" is not a non-negative integer, or it expires within
// `margin` of `now` (exactly `margin` included).
bool token_needs_refresh(std::string_view token, SystemTime now = system_clock()->now(),
                         std::chrono::seconds margin = std::chrono::seconds(60));

// When access tokens run out, as the service said at the moment they were received: the
// lifetime from the reply's "expires_in" (seconds, a number or a numeric text), else the span
// from the token's own "iat" to its "exp" (or to the reply's "expires_at"), both the service's
// clock; measured from the receipt on the monotonic clock, so that a wall clock set hours wrong
// moves nothing. A token received without any of these is trusted for a short while after its
// receipt, so that the same token is never refreshed twice in quick succession. Tokens this
// process did not receive (a session loaded from the store) fall back to `token_needs_refresh`.
// Thread-safe; it keeps only the newest few tokens.
class TokenLifetimes {
 public:
  // A token just received, with the reply that carried it (any JSON: only the members above
  // are read).
  void received(const std::string& token, const Json& reply, const Clock& clock);
  // True when the token must be refreshed before it is used: within 60 s of its end. `now` is
  // the wall clock of the fallback.
  bool needs_refresh(std::string_view token, SteadyTime steady_now, SystemTime now) const;
  bool needs_refresh(std::string_view token, const Clock& clock) const {
    return needs_refresh(token, clock.steady_now(), clock.now());
  }
  // True when the token has run out (without the margin).
  bool expired(std::string_view token, SteadyTime steady_now, SystemTime now) const;

 private:
  bool due(std::string_view token, SteadyTime steady_now, SystemTime now, std::chrono::seconds margin) const;

  struct Entry {
    std::string token;
    SteadyTime received;
    std::optional<SteadyTime> expires;  // none: no lifetime was given
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // newest last
};

// The claims of an access token (its payload read as unpadded base64url); nothing when they do
// not read. Not verified: only the service can say whether the token is genuine.
std::optional<Json> access_token_claims(std::string_view token);

// The top-level "access_token" of the stored session ("currentSession" is not looked into).
std::optional<std::string> stored_access_token(AuthStorage& store);

// Signed in from the stored token's claims: "sub" is the id; the payload is read as unpadded
// base64url, else as padded standard base64.
std::optional<CloudAuthState> profile_from_session_claims(AuthStorage& store);

// The part of the address before its first "@" (the whole address without one); "Player"
// without an address.
std::string default_username(std::optional<std::string_view> email);

// What a refused refresh grant means for the session: the refresh token itself is no good (the
// session ends), the service only asks to wait (the session stays and the next grant waits out a
// back-off), or neither (the session stays).
enum class RefreshRefusal { session_dead, try_later, kept };

// Texts of a refresh that proved the session dead (invalid grant, expired or malformed JWT,
// revoked session, ...), in any letter case.
bool is_dead_session_error(std::string_view text);

}  // namespace tessaline

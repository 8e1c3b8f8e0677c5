#pragma once

// Where clients of the hosted back end and of the application's web API get the bearer token of
// the signed-in account. The account service is the one source.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/http_client.hpp"

namespace tessaline {

class AccessTokenSource {
 public:
  virtual ~AccessTokenSource() = default;
  // A token that does not expire within the next 60 s, refreshed when needed; none when nobody
  // is signed in or the refresh failed. Blocks while it refreshes.
  virtual std::optional<std::string> valid_access_token() = 0;
  // The service refused `refused` though it looked fresh: a token from a refresh made now (or
  // by whoever noticed first); none when nobody is signed in or the refresh failed.
  virtual std::optional<std::string> renewed_access_token(std::string_view refused) {
    (void)refused;
    return std::nullopt;
  }
};

// Sends `request`, which carries "Authorization: Bearer <token>". When `refused` says the service
// would not take the token (expired or not yet valid by its clock), the token is renewed once
// and the request sent once more with the new one. The last reply is the answer: a second
// refusal after a granted renewal is the caller's error, and the session stays. A renewed token
// that `acceptable` turns down (another account's) is not sent.
http::HttpResult<http::Response> send_renewing_once(
    const http::Client& client, http::Request request, AccessTokenSource& tokens, std::string_view token,
    bool (*refused)(const http::Response&), const std::function<bool(std::string_view)>& acceptable = {});

// The gateways' answer to a bearer they will not take: a plain 401.
bool is_unauthorized(const http::Response& response);

}  // namespace tessaline

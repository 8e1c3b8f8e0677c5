#pragma once

// Where clients of the hosted back end and of the application's web API get the bearer token of
// the signed-in account. The account service is the one source.

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace tessaline

#pragma once

// The device's side of the hosted account-connection service: one POST per call, with the
// signed-in account's bearer, to the web API or the hosted function the configuration selects.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/app_env.hpp"
#include "backup/service.hpp"
#include "support/http_client.hpp"

namespace tessaline {
class AuthService;
}

namespace tessaline::backup {

inline constexpr std::string_view kAuthRequiredCode = "auth_required";
inline constexpr std::string_view kServiceUnavailableCode = "service_unavailable";
inline constexpr std::chrono::milliseconds kConnectionRequestLimit{55'000};

struct ConnectionEndpoint {
  std::string url;
  // The publishable key sent as "apikey"; only the hosted function wants one.
  std::optional<std::string> apikey;
  bool operator==(const ConnectionEndpoint&) const = default;
};
// The web API's "/byos/connection" when its address and the identity-toolkit key are both set,
// else the hosted function "byos-connection"; trailing "/" of the base removed.
ConnectionEndpoint connection_endpoint(const AppEnvConfig& config);

// The "sub" claim of a JWT-shaped token (payload as unpadded base64url); none when unreadable.
std::optional<std::string> token_subject(std::string_view token);

// The reply table: 401 auth_required; another non-2xx, a failed transport or an unreadable
// body service_unavailable; success false its code, else service_unavailable.
Result<ConnectionReply> connection_reply_from_http(const http::HttpResult<http::Response>& response);

class HostedConnectionClient final : public ConnectionServiceClient {
 public:
  // `limit` is the total time a request may take (shortened only by tests).
  explicit HostedConnectionClient(std::shared_ptr<AuthService> auth,
                                  std::chrono::milliseconds limit = kConnectionRequestLimit);

  Result<ConnectionReply> call_hosted_connection_service(const Json& body,
                                                         std::string_view expected_account_id) override;
  std::optional<std::string> signed_in_account_id() override;

 private:
  // The stored session's token, refreshed through the account back end when it is missing or
  // within 60 s of expiry.
  std::optional<std::string> bearer_token();

  std::shared_ptr<AuthService> auth_;
  http::Client http_;
};

}  // namespace tessaline::backup

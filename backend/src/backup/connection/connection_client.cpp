/*
 * Sends a request to the hosted connection service as the signed-in user and turns the HTTP answer
 * into a ConnectionReply or an error code. The bearer comes from AuthService, and its subject must
 * equal the account the caller works for before the body is posted to the configured endpoint. A
 * token refused as unauthorized is renewed once under the same account condition.
 */
#include "backup/connection/connection_client.hpp"

#include <utility>

#include "account/auth_backend.hpp"
#include "account/auth_service.hpp"
#include "account/auth_store.hpp"
#include "account/session_tokens.hpp"
#include "support/encoding.hpp"
#include "support/json.hpp"

namespace tessaline::backup {
namespace {

// Keeps the joined address free of doubled slashes: "base//" becomes "base" before
// "/byos/connection" is added.
std::string without_trailing_slashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

std::unexpected<std::string> refuse_code(std::string_view code) { return std::unexpected(std::string(code)); }

http::ClientOptions client_options(std::chrono::milliseconds limit) {
  http::ClientOptions options;
  options.user_agent = std::nullopt;
  options.limits.total_timeout = limit;
  return options;
}

}  // namespace

ConnectionEndpoint connection_endpoint(const AppEnvConfig& config) {
  // Both values must be set; with either one empty the Supabase function is used. Only that
  // endpoint carries an apikey, which the caller sends as a header of its own.
  if (!config.api_url.empty() && !config.firebase_api_key.empty())
    return {.url = without_trailing_slashes(config.api_url) + "/byos/connection", .apikey = std::nullopt};
  return {.url = without_trailing_slashes(config.supabase_url) + "/functions/v1/byos-connection",
          .apikey = config.supabase_publishable_key};
}

// Takes the "sub" claim from the part between the first two dots: "h.p.s" gives "p". The signature
// is not checked, so the result serves to compare accounts and proves nothing by itself.
std::optional<std::string> token_subject(std::string_view token) {
  auto first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  auto rest = token.substr(first + 1);
  auto payload = rest.substr(0, rest.find('.'));
  auto bytes = encoding::base64_decode(payload, encoding::Base64::url_unpadded);
  if (!bytes) return std::nullopt;
  // With exceptions switched off, malformed JSON comes back as a discarded value, which the next
  // check turns into no subject.
  auto claims = Json::parse(*bytes, nullptr, false);
  if (claims.is_discarded() || !claims.is_object()) return std::nullopt;
  auto sub = claims.find("sub");
  if (sub == claims.end() || !sub->is_string()) return std::nullopt;
  return sub->get<std::string>();
}

Result<ConnectionReply> connection_reply_from_http(const http::HttpResult<http::Response>& response) {
  if (!response) return refuse_code(kServiceUnavailableCode);
  // Must come before the general status check, which would report a missing sign-in as an
  // unavailable service.
  if (response->status == 401) return refuse_code(kAuthRequiredCode);
  if (!response->ok()) return refuse_code(kServiceUnavailableCode);
  auto reply = read_connection_reply(response->body);
  if (!reply) return refuse_code(kServiceUnavailableCode);
  // A successful HTTP status can still carry a refusal. The service's own code is passed on, since
  // callers branch on it; a refusal without one counts as unavailable.
  if (!reply->success) return refuse_code(reply->code ? std::string_view(*reply->code) : kServiceUnavailableCode);
  return std::move(*reply);
}

HostedConnectionClient::HostedConnectionClient(std::shared_ptr<AuthService> auth, std::chrono::milliseconds limit)
    : auth_(std::move(auth)), http_(client_options(limit)) {}

std::optional<std::string> HostedConnectionClient::bearer_token() { return auth_->valid_access_token(); }

std::optional<std::string> HostedConnectionClient::signed_in_account_id() {
  // Reads the stored token and not a renewed one. Expiry is not looked at, so a token that has run
  // out still names its account.
  auto token = stored_access_token(auth_->store());
  if (!token) return std::nullopt;
  auto subject = token_subject(*token);
  if (!subject || subject->empty()) return std::nullopt;
  return subject;
}

Result<ConnectionReply> HostedConnectionClient::call_hosted_connection_service(const Json& body,
                                                                               std::string_view expected_account_id) {
  auto token = bearer_token();
  if (!token) return refuse_code(kAuthRequiredCode);
  // The bearer must be the account the caller works for; nothing goes out otherwise.
  auto subject = token_subject(*token);
  if (!subject || *subject != expected_account_id) return refuse_code(kAuthRequiredCode);

  auto endpoint = connection_endpoint(auth_->config());
  auto request = http::post(endpoint.url);
  request.bearer(*token);
  if (endpoint.apikey) request.apikey(*endpoint.apikey);
  request.header("Content-Type", "application/json");
  request.body = json::write(body, json::Layout::compact, json::KeyOrder::sorted);
  // The request carries the bearer and, for a migration, the provider's refresh token; a redirect
  // must not take them to another address.
  request.follow_redirects = false;
  // The gateway answers 401 ("Invalid JWT") to a token that ran out by its clock: one renewal,
  // and the renewed token must still be the caller's account.
  auto response = send_renewing_once(http_, std::move(request), *auth_, *token, is_unauthorized,
                                     [&](std::string_view renewed) { return token_subject(renewed) == expected_account_id; });
  return connection_reply_from_http(response);
}

}  // namespace tessaline::backup

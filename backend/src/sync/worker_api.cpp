#include "sync/worker_api.hpp"

#include <fmt/format.h>

#include "account/auth_service.hpp"
#include "support/log.hpp"

namespace tessaline::sync {
namespace {

http::ClientOptions worker_client_options(std::chrono::milliseconds request_timeout) {
  http::ClientOptions options;
  options.user_agent = "tessaline/1.0";
  // One limit for the whole request; the connect phase and a stalled body fall under it.
  options.limits.connect_timeout = std::chrono::milliseconds(0);
  options.limits.stall_window = std::chrono::seconds(0);
  options.limits.total_timeout = request_timeout;
  return options;
}

std::string trim_trailing_slashes(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return std::string(url);
}

}  // namespace

bool header_value_allowed(std::string_view value) {
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  return true;
}

WorkerApiClient::WorkerApiClient(std::string_view base_url, std::shared_ptr<AccessTokenSource> tokens,
                                 std::chrono::milliseconds request_timeout)
    : base_url_(trim_trailing_slashes(base_url)),
      http_client_(worker_client_options(request_timeout)),
      tokens_(std::move(tokens)) {}

std::shared_ptr<WorkerApiClient> worker_api_client(std::string_view base_url, std::shared_ptr<AccessTokenSource> tokens,
                                                   std::chrono::milliseconds request_timeout) {
  return std::make_shared<WorkerApiClient>(base_url, std::move(tokens), request_timeout);
}

Json worker_reply_body(std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  auto value = json::parse_text(bytes);
  return value ? std::move(*value) : Json(nullptr);
}

Result<WorkerReply> worker_request(const WorkerApiClient& client, std::string_view method, std::string_view path,
                                   const std::optional<Json>& body, std::optional<std::uint64_t> max_body_bytes) {
  auto token = client.tokens().valid_access_token();
  if (!token) return fail(std::string(kNotSignedInText));

  http::Request request;
  request.method = std::string(method);
  request.url = client.base_url() + std::string(path);
  // A token that would break the header line is left out rather than sent.
  if (header_value_allowed(*token)) request.header("Authorization", "Bearer " + *token);
  request.max_body_bytes = max_body_bytes;
  if (body) {
    request.body = json::write(*body, json::Layout::compact, json::KeyOrder::sorted);
    request.header("Content-Type", "application/json");
  } else {
    // A bodiless DELETE, PUT or POST would otherwise get the transport's form content type.
    request.header("Content-Type", "");
  }

  // The web API answers 401 to a token that ran out by its clock: one renewal, one more try.
  auto response = send_renewing_once(client.http_client(), std::move(request), client.tokens(), *token, is_unauthorized);
  if (!response) {
    log_line(fmt::format("[sync] no reply from the web API: {}", response.error().text));
    if (response.error().kind == http::FailureKind::too_large) return fail(std::string(kTooLargeReplyText));
    return fail(http::no_reply_text(response.error(), kCloudServiceName));
  }
  return WorkerReply{static_cast<std::uint16_t>(response->status), worker_reply_body(response->body)};
}

std::string reply_error_message(const WorkerReply& reply) { return tessaline::reply_error_message(reply.status, &reply.body); }

Result<Json> worker_byos_settings(const WorkerApiClient& client, std::string_view method, const std::optional<Json>& body) {
  auto reply = worker_request(client, method, "/byos/settings", body);
  if (!reply) return fail(std::move(reply.error()));
  if (reply->status < 200 || reply->status > 299) return fail(reply_error_message(*reply));
  return std::move(reply->body);
}

}  // namespace tessaline::sync

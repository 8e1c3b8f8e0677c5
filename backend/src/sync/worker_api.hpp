#pragma once

// The one client of the application's own web API (MAIN_VITE_API_URL): one authorised JSON
// request per call, every status handed back for the caller to judge. Shared by the cloud-sync
// back end of that API and the backup service's synced settings ("/byos/settings"). Immutable
// after creation, so any number of requests may run on it at once.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "account/access_token_source.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::sync {

inline constexpr std::string_view kNotSignedInText = "Not signed in.";
// How failure texts name the hosted tables and the web API to the user.
inline constexpr std::string_view kCloudServiceName = "the cloud service";
// From the start of connecting until the whole reply has been read.
inline constexpr std::chrono::milliseconds kWorkerRequestTimeout{60'000};

// One listing of synced rows, far above any real account's: past these it fails rather than
// fill the memory, and never answers a part of the list.
inline constexpr std::size_t kMostListingRows = 50'000;
inline constexpr std::uint64_t kLongestListingBytes = 64ull << 20;
// A reply or a listing beyond what is read at once.
inline constexpr std::string_view kTooLargeReplyText = "The cloud service sent more than Tessaline reads at once. Try again later.";

// Whether a value can travel in a header: no control character but the tab, no DEL.
bool header_value_allowed(std::string_view value);

struct WorkerReply {
  std::uint16_t status = 0;
  Json body;  // null when the body was empty or not JSON
};

class WorkerApiClient {
 public:
  // `base_url` loses every trailing "/". `request_timeout` is the whole-request limit.
  WorkerApiClient(std::string_view base_url, std::shared_ptr<AccessTokenSource> tokens,
                  std::chrono::milliseconds request_timeout = kWorkerRequestTimeout);

  const std::string& base_url() const { return base_url_; }
  const http::Client& http_client() const { return http_client_; }
  AccessTokenSource& tokens() const { return *tokens_; }

 private:
  const std::string base_url_;
  const http::Client http_client_;
  const std::shared_ptr<AccessTokenSource> tokens_;
};

std::shared_ptr<WorkerApiClient> worker_api_client(std::string_view base_url, std::shared_ptr<AccessTokenSource> tokens,
                                                   std::chrono::milliseconds request_timeout = kWorkerRequestTimeout);

// Sends `method` to base URL + `path` (already encoded, starting with "/") with the account's
// bearer token and, when given, `body` as compact JSON with sorted keys. Fails with "Not signed
// in." (nothing sent) without a token, with the HTTP client's text when no whole reply came, and
// with kTooLargeReplyText for a reply body over `max_body_bytes` (the client's limit when none).
Result<WorkerReply> worker_request(const WorkerApiClient& client, std::string_view method, std::string_view path,
                                   const std::optional<Json>& body = std::nullopt,
                                   std::optional<std::uint64_t> max_body_bytes = std::nullopt);

// A reply body as the API's callers see it: null when empty or not JSON.
Json worker_reply_body(std::string_view bytes);

// The error text of a reply whose status is not 2xx: its "message" when that is a text, else
// "HTTP <status>".
std::string reply_error_message(const WorkerReply& reply);

// The user's synced backup settings on "/byos/settings": GET gives the stored row (null when
// none), PUT with the row stores it. A status outside 2xx is an error.
Result<Json> worker_byos_settings(const WorkerApiClient& client, std::string_view method,
                                  const std::optional<Json>& body = std::nullopt);

}  // namespace tessaline::sync

#pragma once

// The marketplace's one door to the hosted back end: the function "check-pack-updates", told by
// the body's "action" which of "get_marketplace", "get_marketplace_media" and
// "get_project_detail" is meant. Also the request bodies of the three actions and the rules by
// which their replies count as unsuccessful.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/access_token_source.hpp"
#include "config/app_env.hpp"
#include "marketplace/marketplace_records.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"

namespace tessaline::marketplace {

inline constexpr std::string_view kMarketplaceFunction = "check-pack-updates";
inline constexpr std::string_view kGetMarketplaceAction = "get_marketplace";
inline constexpr std::string_view kGetMarketplaceMediaAction = "get_marketplace_media";
inline constexpr std::string_view kGetProjectDetailAction = "get_project_detail";
inline constexpr std::string_view kUnsuccessfulReplyText = "Backend returned unsuccessful response";
// The most one reply of the function may bring: a page of at most 24 projects, their media or
// one project's detail take a small part of it.
inline constexpr std::uint64_t kMarketplaceReplyLimit = 8ull << 20;

// Why a call gave no value: the back end is not configured (nothing was sent; callers log
// nothing), or the request was tried and failed for the reason in `text`.
struct MarketplaceBackendError {
  bool not_configured = false;
  std::string text;

  bool operator==(const MarketplaceBackendError&) const = default;
};

// Any JSON value the function answered (null included), or why there is none.
using MarketplaceBackendResult = std::expected<Json, MarketplaceBackendError>;

class MarketplaceBackend {
 public:
  virtual ~MarketplaceBackend() = default;
  // Sends the body (whose "action" names the action) in one request: no retry, no cache. Blocks;
  // any number of calls may run at once.
  virtual MarketplaceBackendResult invoke_marketplace_function(std::string_view action, const Json& body) = 0;
};

// The hosted implementation over a copy of the configuration, with its own HTTP client
// (user agent "tessaline/1.0", by default the hosted services' total limit per request). The
// account service gives the signed-in user's token, asked anew for every request.
std::shared_ptr<MarketplaceBackend> build_marketplace_http_client(
    AppEnvConfig config, std::shared_ptr<AccessTokenSource> account,
    http::ClientOptions client = {.limits = http::hosted_request_limits()});

// Whether requests are sent at all: the identity-toolkit account mode, or both the hosted URL
// and its publishable key given; in either case the URL must not be blank.
bool marketplace_backend_configured(const AppEnvConfig& config);
// "<hosted URL without trailing "/">/functions/v1/check-pack-updates".
std::string marketplace_function_url(const AppEnvConfig& config);

// ------------------------------------------------------------------ request bodies

// Members in ascending byte order of their names, as they are sent.
Json marketplace_page_request_body(const MarketplaceProjectsQuery& query, bool include_total);
// `known_revisions`: id → the revision the caller holds (none = null); none when it gave none.
Json marketplace_media_request_body(const std::vector<std::string>& project_ids,
                                    const std::optional<std::map<std::string, std::optional<std::string>>>& known_revisions);
Json project_detail_request_body(std::string_view project_id);

// ------------------------------------------------------------------ replies

// "success" false, or an "error" member with any value (null included).
bool marketplace_reply_failed(const Json& reply);

// The text that reports an unsuccessful page reply: a text "message"; else, when there is no
// "message", a text "error"; else the fixed text.
std::string marketplace_page_report_text(const Json& reply);

// A page reply read for the query: the page, or the report text when the reply is unsuccessful
// (failed, or without "projects"). A total that is missing or not a non-negative integer becomes
// `known_total`, else 0; totals, pages and sizes keep their low 32 bits.
std::expected<MarketplaceProjectPage, std::string> read_marketplace_page_reply(
    const Json& reply, const MarketplaceProjectsQuery& query, std::optional<std::uint32_t> known_total);

// The media entries of a successful media reply (only objects with a text "id"; a thumbnailUrl or
// mediaRevision that is not a text is none); none when the reply failed.
std::optional<std::vector<MarketplaceMediaEntry>> read_marketplace_media_reply(const Json& reply);

// The project of a successful detail reply; none when the reply failed or its project is
// missing or null.
std::optional<Json> read_project_detail_reply(const Json& reply);

}  // namespace tessaline::marketplace

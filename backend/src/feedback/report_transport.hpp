#pragma once

// What feedback and install-problem reports share: where they go (the own web API or a hosted
// function), their headers, and one POST on a fresh client without a user agent.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/app_env.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"

namespace tessaline {

class AccessTokenSource;

namespace feedback {

// Both the own web API with its identity key, or the hosted back end with its publishable key.
bool reports_configured(const AppEnvConfig& config);

// The URL for a request: "<api>/<web_path>" on the own web API, else
// "<hosted>/functions/v1/<function_name>"; whether the hosted key goes along as "apikey".
struct ReportDestination {
  std::string url;
  bool hosted = false;
  bool usable = true;  // the configured base reads as an http(s) URL with a host
};
ReportDestination report_destination(const AppEnvConfig& config, std::string_view web_path,
                                     std::string_view function_name);

// A value that would carry a control character (0-8, 10-31, 127) cannot be a header value.
bool header_value_allowed(std::string_view value);

// The most a report's reply may bring: it is {success, message}.
inline constexpr std::uint64_t kReportReplyLimit = 64 * 1024;

// One report's exchange.
struct ReportReply {
  long status = 0;
  Json body;  // null when the body is no JSON
};
struct ReportFailure {
  http::FailureKind kind = http::FailureKind::other;
  std::string text;
};

// POSTs `body` with content-type, apikey (hosted only) and "authorization: Bearer <token or
// publishable key>"; headers holding control characters are left out.
std::expected<ReportReply, ReportFailure> post_report(const AppEnvConfig& config, const ReportDestination& destination,
                                                      AccessTokenSource* tokens, const std::string& body,
                                                      const http::Limits& limits);

// Accepted: status exactly 200 and the boolean success true.
bool report_accepted(const ReportReply& reply);
// The reply's member message when it is a string.
std::optional<std::string> reply_message(const ReportReply& reply);

// Whether a form field holds nothing but blanks.
bool blank(std::string_view text);
// A form field as a report member: its text, or null when absent.
Json optional_text(const std::optional<std::string>& text);

}  // namespace feedback
}  // namespace tessaline

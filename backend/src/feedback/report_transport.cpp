#include "feedback/report_transport.hpp"

#include "account/access_token_source.hpp"
#include "support/text.hpp"
#include "support/url.hpp"

namespace tessaline::feedback {

namespace {

std::string_view without_trailing_slashes(std::string_view base) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  return base;
}

// A base such as "http://" would otherwise lend its path's first segment as the host.
bool usable_base(std::string_view base) {
  auto url = Url::parse(base);
  return url && (url->scheme() == "http" || url->scheme() == "https") && url->host() && !url->host()->empty();
}

}  // namespace

bool reports_configured(const AppEnvConfig& config) {
  return config.firebase_mode() || (!config.supabase_url.empty() && !config.supabase_publishable_key.empty());
}

ReportDestination report_destination(const AppEnvConfig& config, std::string_view web_path,
                                     std::string_view function_name) {
  if (config.firebase_mode())
    return {std::string(without_trailing_slashes(config.api_url)) + std::string(web_path), false, usable_base(config.api_url)};
  return {std::string(without_trailing_slashes(config.supabase_url)) + "/functions/v1/" + std::string(function_name), true,
          usable_base(config.supabase_url)};
}

bool header_value_allowed(std::string_view value) {
  for (unsigned char c : value)
    if ((c < 32 && c != 9) || c == 127) return false;
  return true;
}

std::expected<ReportReply, ReportFailure> post_report(const AppEnvConfig& config, const ReportDestination& destination,
                                                      AccessTokenSource* tokens, const std::string& body,
                                                      const http::Limits& limits) {
  if (!destination.usable) return std::unexpected(ReportFailure{http::FailureKind::other, "unusable URL " + destination.url});
  http::Request request = http::post(destination.url);
  std::vector<std::pair<std::string, std::string>> headers = {{"content-type", "application/json"}};
  if (destination.hosted) headers.emplace_back("apikey", config.supabase_publishable_key);
  std::optional<std::string> token = tokens ? tokens->valid_access_token() : std::nullopt;
  headers.emplace_back("authorization", "Bearer " + (token ? *token : config.supabase_publishable_key));
  for (auto& [name, value] : headers) {
    if (!header_value_allowed(value)) continue;
    request.header(name, std::move(value));
  }
  request.body = body;
  request.limits = limits;
  request.max_body_bytes = kReportReplyLimit;

  http::ClientOptions options;
  options.user_agent = std::nullopt;
  options.limits = limits;
  const http::Client client(options);
  // A user's token that ran out by the gateway's clock is renewed once and the report sent again.
  auto response = token ? send_renewing_once(client, std::move(request), *tokens, *token, is_unauthorized)
                        : client.send(request);
  if (!response) return std::unexpected(ReportFailure{response.error().kind, response.error().text});
  ReportReply reply{response->status, nullptr};
  if (auto value = json::parse_text(response->body)) reply.body = std::move(*value);
  return reply;
}

bool report_accepted(const ReportReply& reply) {
  if (reply.status != 200 || !reply.body.is_object()) return false;
  auto it = reply.body.find("success");
  return it != reply.body.end() && it->is_boolean() && it->get<bool>();
}

std::optional<std::string> reply_message(const ReportReply& reply) {
  if (!reply.body.is_object()) return std::nullopt;
  auto it = reply.body.find("message");
  if (it == reply.body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool blank(std::string_view text) { return text::trim(text).empty(); }

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace tessaline::feedback

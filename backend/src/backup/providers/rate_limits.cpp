#include "backup/providers/rate_limits.hpp"

#include "backup/providers/upload_session.hpp"
#include "support/json.hpp"

namespace tessaline::backup {

namespace {

// Whether a tag of that name sits anywhere below `value` (Dropbox nests its unions).
bool names_tag(const Json& value, std::string_view tag, int depth = 0) {
  if (depth > 8) return false;
  if (value.is_string()) return value.get_ref<const std::string&>() == tag;
  if (value.is_object()) {
    for (const auto& [name, member] : value.items())
      if (names_tag(member, tag, depth + 1)) return true;
  } else if (value.is_array()) {
    for (const auto& member : value)
      if (names_tag(member, tag, depth + 1)) return true;
  }
  return false;
}

}  // namespace

http::HttpResult<http::Response> send_with_backoff(const ProviderConfig& config,
                                                   const std::function<http::HttpResult<http::Response>()>& send,
                                                   bool (*slowed)(const http::Response&)) {
  RetryPacing pacing = config.retry_pacing();
  for (unsigned attempt = 1;; ++attempt) {
    auto response = send();
    if (!response || !slowed(*response) || attempt >= kRateLimitedSends) return response;
    const auto wait = pacing.next(attempt, retry_after_of(*response, provider_now(config)));
    if (!wait || !provider_sleep(config, *wait)) return response;
  }
}

bool drive_error_reason_in(std::string_view body, std::initializer_list<std::string_view> reasons) {
  auto reply = json::parse_text(body);
  if (!reply || !reply->is_object()) return false;
  auto error = reply->find("error");
  if (error == reply->end() || !error->is_object()) return false;
  auto errors = error->find("errors");
  if (errors == error->end() || !errors->is_array()) return false;
  for (const auto& item : *errors) {
    if (!item.is_object()) continue;
    auto reason = item.find("reason");
    if (reason == item.end() || !reason->is_string()) continue;
    const auto& text = reason->get_ref<const std::string&>();
    for (std::string_view wanted : reasons)
      if (text == wanted) return true;
  }
  return false;
}

bool drive_rate_limited(const http::Response& response) {
  if (response.status == 429) return true;
  return response.status == 403 && drive_error_reason_in(response.body, {"userRateLimitExceeded", "rateLimitExceeded"});
}

bool dropbox_too_many_writes(const http::Response& response) {
  if (response.status == 429) return true;
  if (response.status != 409) return false;
  auto reply = json::parse_text(response.body);
  if (!reply || !reply->is_object()) return false;
  auto error = reply->find("error");
  return error != reply->end() && names_tag(*error, "too_many_write_operations");
}

}  // namespace tessaline::backup

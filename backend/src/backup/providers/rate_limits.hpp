#pragma once

// Replies in which a service asks its client to slow down, and the requests sent again after a
// growing wait when one comes. The services ask for exponential back-off on these; a request
// refused for its rate was not carried out, so sending it again is always safe.

#include <functional>
#include <initializer_list>
#include <string_view>

#include "backup/providers/provider.hpp"
#include "backup/providers/provider_config.hpp"
#include "support/http_client.hpp"

namespace tessaline::backup {

// The most sends of one request that keeps being refused for its rate.
inline constexpr unsigned kRateLimitedSends = 5;

// Calls `send`; while `slowed` says the reply asks to slow down, waits 1, 2, 4, 8 × the base
// delay (or the reply's Retry-After when longer) and calls it again, five sends in all. The last
// reply is returned; a stopped sleeper ends the waiting there.
http::HttpResult<http::Response> send_with_backoff(const ProviderConfig& config,
                                                   const std::function<http::HttpResult<http::Response>()>& send,
                                                   bool (*slowed)(const http::Response&));

// Google Drive: whether an error body's /error/errors holds an entry whose reason is one of these.
bool drive_error_reason_in(std::string_view body, std::initializer_list<std::string_view> reasons);

// Google Drive: 429, or 403 whose error reasons name userRateLimitExceeded or rateLimitExceeded.
bool drive_rate_limited(const http::Response& response);

// Dropbox: 429, or a 409 whose error names too_many_write_operations anywhere in it.
bool dropbox_too_many_writes(const http::Response& response);

}  // namespace tessaline::backup

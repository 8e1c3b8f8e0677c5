#include "marketplace/catalog_fetcher.hpp"

#include <fmt/format.h>

namespace tessaline::marketplace {

namespace {

http::ClientOptions client_options(const CatalogSourceLimits& limits) {
  http::ClientOptions options;
  options.user_agent = "tessaline/1.0";
  options.limits.connect_timeout = limits.connect_timeout;
  options.limits.total_timeout = limits.request_timeout;
  options.limits.stall_window = std::chrono::seconds(0);  // the whole-request limit covers a stalled body
  return options;
}

}  // namespace

HttpCatalogSource::HttpCatalogSource(std::string_view base_url, CatalogSourceLimits limits)
    : client_(client_options(limits)) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  base_url_ = std::string(base_url);
}

CatalogFetch HttpCatalogSource::fetch(std::string_view path, std::size_t max_bytes) const {
  enum class Stop { none, missing, status };
  Stop stop = Stop::none;
  long status = 0;

  http::Request request = http::get(base_url_ + "/" + std::string(path));
  // The manifest is trusted through its origin alone: a redirect elsewhere is an error.
  request.follow_redirects = false;
  // A declared length past the limit is refused before the body, a body that grows past it at
  // the piece that crosses it: what is held never exceeds the limit.
  request.max_body_bytes = max_bytes;
  request.on_headers = [&](const http::Response& reply) {
    status = reply.status;
    if (status == 404) {
      stop = Stop::missing;
      return false;
    }
    if (status < 200 || status > 299) {
      stop = Stop::status;
      return false;
    }
    return true;
  };

  auto reply = client_.send(request);
  switch (stop) {
    case Stop::missing: return std::optional<std::string>();
    case Stop::status: return fail(fmt::format("HTTP {} for {}", status, path));
    case Stop::none: break;
  }
  if (!reply && reply.error().kind == http::FailureKind::too_large)
    return fail(fmt::format("{} is larger than allowed", path));
  if (!reply) return fail(reply.error().text);
  // A reply whose headers never reached the callback (no header block at all).
  if (reply->status == 404) return std::optional<std::string>();
  if (!reply->ok()) return fail(fmt::format("HTTP {} for {}", reply->status, path));
  return std::optional<std::string>(std::move(reply->body));
}

}  // namespace tessaline::marketplace

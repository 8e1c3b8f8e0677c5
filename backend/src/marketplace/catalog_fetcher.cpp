#include "marketplace/catalog_fetcher.hpp"

#include <charconv>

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

std::optional<std::uint64_t> declared_length(const http::Response& response) {
  auto header = response.header("content-length");
  if (!header) return std::nullopt;
  std::uint64_t length = 0;
  auto [end, ec] = std::from_chars(header->data(), header->data() + header->size(), length);
  if (ec != std::errc() || end != header->data() + header->size()) return std::nullopt;
  return length;
}

}  // namespace

HttpCatalogSource::HttpCatalogSource(std::string_view base_url, CatalogSourceLimits limits)
    : client_(client_options(limits)) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  base_url_ = std::string(base_url);
}

CatalogFetch HttpCatalogSource::fetch(std::string_view path, std::size_t max_bytes) const {
  enum class Stop { none, missing, status, too_large };
  Stop stop = Stop::none;
  long status = 0;
  std::string body;

  http::Request request = http::get(base_url_ + "/" + std::string(path));
  // The manifest is trusted through its origin alone: a redirect elsewhere is an error.
  request.follow_redirects = false;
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
    if (auto length = declared_length(reply); length && *length > max_bytes) {
      stop = Stop::too_large;
      return false;
    }
    return true;
  };
  request.on_body = [&](std::string_view piece) {
    if (piece.size() > max_bytes - body.size()) {
      stop = Stop::too_large;
      body.clear();
      return false;
    }
    body.append(piece);
    return true;
  };

  auto reply = client_.send(request);
  switch (stop) {
    case Stop::missing: return std::optional<std::string>();
    case Stop::status: return fail(fmt::format("HTTP {} for {}", status, path));
    case Stop::too_large: return fail(fmt::format("{} is larger than allowed", path));
    case Stop::none: break;
  }
  if (!reply) return fail(reply.error().text);
  // A reply whose headers never reached the callback (no header block at all).
  if (reply->status == 404) return std::optional<std::string>();
  if (!reply->ok()) return fail(fmt::format("HTTP {} for {}", reply->status, path));
  return std::optional<std::string>(std::move(body));
}

}  // namespace tessaline::marketplace

#pragma once

// Reads one file of the static catalogue host by its path below the host's base address, within
// a byte limit chosen by the caller. It knows nothing of the catalogue's formats: the bytes come
// back as served (gzip files still compressed), a missing file (404) as absent.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/http_client.hpp"
#include "support/result.hpp"

namespace tessaline::marketplace {

// The file's bytes, absent (the host answered 404), or an error text.
using CatalogFetch = Result<std::optional<std::string>>;

class CatalogSource {
 public:
  virtual ~CatalogSource() = default;
  // `path` is relative ("v1/manifest.json"), already checked by the caller.
  virtual CatalogFetch fetch(std::string_view path, std::size_t max_bytes) const = 0;
};

struct CatalogSourceLimits {
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds request_timeout{120'000};  // from sending until the body is read
};

class HttpCatalogSource final : public CatalogSource {
 public:
  // The base is kept without its trailing "/" characters; nothing else of it is changed.
  explicit HttpCatalogSource(std::string_view base_url, CatalogSourceLimits limits = {});

  const std::string& base_url() const { return base_url_; }
  // Errors: the HTTP client's text, "HTTP <n> for <path>" for a status outside 200-299 but 404
  // (redirects are not followed), "<path> is larger than allowed" for a declared or streamed
  // body above `max_bytes`.
  CatalogFetch fetch(std::string_view path, std::size_t max_bytes) const override;

 private:
  std::string base_url_;
  http::Client client_;
};

}  // namespace tessaline::marketplace

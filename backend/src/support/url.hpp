#pragma once

// URLs as the WHATWG URL standard parses and serialises them: special schemes (http, https, ws,
// wss, ftp, file) with lower-cased domain hosts (international names through UTS 46), IPv4 and
// IPv6 hosts, default ports dropped, "." and ".." segments resolved; other schemes (the app's
// "tessaline", mailto, tel, ...) with opaque hosts or paths.
//
// Errors: "empty host", "invalid international domain name", "invalid port number",
// "invalid IPv4 address", "invalid IPv6 address", "invalid domain character",
// "relative URL without a base", "relative URL with a cannot-be-a-base base".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace tessaline {

class Url {
 public:
  // Parses an absolute URL, or one relative to `base`.
  static Result<Url> parse(std::string_view input, const Url* base = nullptr);

  // The serialisation.
  std::string href() const;
  std::string_view scheme() const { return scheme_; }
  bool is_special() const;
  std::string_view username() const { return username_; }
  // None when empty.
  std::optional<std::string_view> password() const;
  // The serialised host: a lower-case domain, dotted IPv4, "[...]" IPv6, or an opaque host;
  // none when the URL has no host.
  std::optional<std::string_view> host() const;
  // None when absent or the scheme's default.
  std::optional<std::uint16_t> port() const { return port_; }
  std::optional<std::uint16_t> port_or_default() const;
  // "/a/b" for hierarchical paths, the text itself for opaque ones ("mailto:x" has "x").
  std::string path() const;
  const std::vector<std::string>& path_segments() const { return segments_; }
  bool has_opaque_path() const { return opaque_path_.has_value(); }
  std::optional<std::string_view> query() const;
  std::optional<std::string_view> fragment() const;
  // The query read as form pairs ("+" is a blank).
  std::vector<std::pair<std::string, std::string>> query_pairs() const;

  // Changes the scheme as the standard's setter does: refused between special and other
  // schemes, and to "file" with credentials or a port. A port that becomes the default goes.
  Status set_scheme(std::string_view scheme);
  // The text is percent-encoded as the parser would; none removes the query.
  void set_query(std::optional<std::string_view> query);
  // Replaces the query with form-encoded pairs (none when the list is empty).
  void set_query_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);
  void set_fragment(std::optional<std::string_view> fragment);

  friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

 private:
  friend class UrlParser;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;
  std::optional<std::uint16_t> port_;
  std::vector<std::string> segments_;
  std::optional<std::string> opaque_path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// The text as an http or https URL, or none (any other scheme, or no URL at all).
std::optional<Url> is_http_url(std::string_view text);

// What an HTML sanitiser does with one attribute.
struct AttributeDecision {
  enum class Kind { keep, drop, replace };
  Kind kind = Kind::keep;
  std::string value;  // for replace

  friend bool operator==(const AttributeDecision&, const AttributeDecision&) = default;
};

// The rule for the sources of embedded video frames: an iframe's src stays only as an https
// address of a video embedding host ("/embed/..."), without credentials or explicit port.
AttributeDecision filter_iframe_src(std::string_view element, std::string_view attribute, std::string_view value);

// Whether two addresses share scheme, host and port (the default port counting as written).
bool same_origin(std::string_view a, std::string_view b);
// The text without the slashes it ends with.
std::string without_trailing_slash(std::string text);

}  // namespace tessaline

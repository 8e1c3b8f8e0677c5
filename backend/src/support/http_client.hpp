#pragma once

// The one HTTP client (libcurl underneath): TLS with the system's certificate store and full
// checks, the user agent "tessaline/1.0" unless switched off, a connect time-out and a stall
// guard unless the caller sets its own limits. Transport failures (no reply) and HTTP failures
// (a reply with an error status) stay apart: the first is a TransportError, the second a Response
// whose status is not 2xx. Nothing here logs: headers and bodies may carry secrets.
//
// Reply bodies have a limit, so that a service that answers without end, or a page of
// gigabytes, costs no more than the caller expects:
// - `Request::max_body_bytes` is the most body bytes one reply may bring, error replies
//   included, counted as they arrive (a chunked reply without a length too). A declared
//   Content-Length above it ends the transfer before any body byte; a body that grows past it
//   ends the transfer at the piece that crosses it. Either way the result is a TransportError
//   of kind `too_large` whose `status` is the reply's; a body of exactly the limit is taken.
// - A request that sets none is held to the client's `ClientOptions::max_body_bytes`
//   (kDefaultMaxBodyBytes unless the client says otherwise) when the client keeps the body,
//   that is in Response::body or in `send_to_file`'s file. A body handed out piece by piece
//   through `on_body` is bounded only by the request's own limit: the caller keeps those bytes
//   and bounds them (a file download of unknown size, for example).
// - The body kept in Response::body never holds more than the limit: it grows towards it, not
//   past it.
// - Large bodies (a package, an archive) go to a file with `send_to_file`, which holds
//   nothing of them in memory.
// What to ask for: for a JSON reply, a table page or a storage document, the caller's own bound
// of it (a page of at most N rows of at most M bytes); for a whole file, the size it was
// recorded with, or the most the caller accepts. A caller that holds larger replies whole than
// the default must say so with its own limit.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"
#include "support/time.hpp"

namespace tessaline::http {

// The reply body limit of requests that set none: the largest reply any part of the program
// holds whole by design (a catalogue snapshot), far above any JSON reply of a hosted service.
inline constexpr std::uint64_t kDefaultMaxBodyBytes = 64ull << 20;

struct Limits {
  std::chrono::milliseconds connect_timeout{30'000};
  // The stall guard: the transfer ends when it moves fewer than `stall_bytes_per_second` bytes
  // per second for `stall_window` (zero turns the guard off).
  std::uint32_t stall_bytes_per_second = 1;
  std::chrono::seconds stall_window{120};
  // The whole exchange; zero means no limit.
  std::chrono::milliseconds total_timeout{0};
};

// A 2xx status.
constexpr bool is_success(long status) { return status >= 200 && status <= 299; }

struct Response {
  long status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased, in arrival order
  std::string body;

  bool ok() const { return status >= 200 && status < 300; }
  // The first header of that name (any letter case).
  std::optional<std::string_view> header(std::string_view name) const;
  Result<Json> json() const;
};

struct Request {
  std::string method = "GET";
  std::string url;
  // A header with an empty value switches off the client's own header of that name
  // (Content-Type, ...); `empty_headers` are sent with an empty value instead.
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::string> empty_headers;
  std::string body;
  // Sent as the body instead of `body`, read while sending.
  std::optional<std::filesystem::path> body_file;
  // The client's limits when none are given.
  std::optional<Limits> limits;
  bool follow_redirects = true;
  // Sends the path exactly as written: no folding of "." and ".." segments.
  bool path_as_is = false;
  // The most body bytes a reply may bring; see the head of this file. None: the client's
  // max_body_bytes, except for a body given to `on_body`, which is then not bounded here.
  std::optional<std::uint64_t> max_body_bytes;
  // Receives the body in pieces instead of Response::body; returning false ends the transfer.
  // With `send_to_file` it sees each piece of a 2xx body before it is written.
  std::function<bool(std::string_view)> on_body;
  // Sees a reply's status and headers before any of its body (with redirects followed, each
  // reply on the way); returning false ends the transfer there, the body unread.
  std::function<bool(const Response&)> on_headers;
  // Download progress (bytes so far, total when known); returning false ends the transfer.
  std::function<bool(std::uint64_t, std::optional<std::uint64_t>)> on_progress;
  // Set from another thread to end the transfer.
  std::shared_ptr<std::atomic<bool>> cancel;

  Request& header(std::string name, std::string value);
  Request& bearer(std::string_view token);  // Authorization: Bearer <token>
  Request& apikey(std::string key);          // apikey: <key>
  Request& json(const Json& value);          // compact body, Content-Type application/json
};

Request get(std::string url);
Request post(std::string url);
Request put(std::string url);
Request patch(std::string url);
Request del(std::string url);


enum class FailureKind {
  timeout,  // connect time-out, stall guard or total limit
  connect,  // no connection (refused, unreachable, name not found)
  tls,      // certificate or handshake
  aborted,  // cancelled, or a body or progress callback said stop
  too_large,  // the reply's body is longer than the request's limit (declared or received)
  other,
};

struct TransportError {
  FailureKind kind = FailureKind::other;
  std::string text;
  // The reply's status when its status line had arrived before the failure (a body cut short),
  // else 0.
  long status = 0;
};

template <class T>
using HttpResult = std::expected<T, TransportError>;

// The text of a `too_large` failure: "The reply is larger than the <limit> bytes allowed".
std::string too_large_text(std::uint64_t limit);

struct ClientOptions {
  // None sends no User-Agent header at all.
  std::optional<std::string> user_agent = "tessaline/1.0";
  Limits limits;
  // The reply body limit of requests that set none.
  std::uint64_t max_body_bytes = kDefaultMaxBodyBytes;
};

namespace detail {
struct Transfer;
}

class Client {
 public:
  explicit Client(ClientOptions options = {});
  ~Client();
  Client(const Client&);
  Client& operator=(const Client&);

  const ClientOptions& options() const;

  HttpResult<Response> send(const Request& request) const;

  // Sends and writes the body of a 2xx reply to `file`, none of it held in memory: the file is
  // created anew (a file or link by that name is removed first, never written through) with
  // owner-only permissions, and flushed to disk before the result. On any failure, and on a
  // reply whose status is not 2xx, the file is removed; the first 64 KiB of such a reply's body
  // are in Response::body, for its error text. The request's `max_body_bytes`, else the
  // client's, bounds the body.
  HttpResult<Response> send_to_file(const Request& request, const std::filesystem::path& file) const;

  // Sends and reads a JSON reply: a transport failure gives its text, an error status the text
  // of `hosted_error_text`, a body that is no JSON the reader's error.
  Result<Json> send_json(const Request& request) const;

 private:
  struct Shared;
  HttpResult<Response> perform(const Request& request, detail::Transfer& transfer) const;
  std::shared_ptr<Shared> shared_;
};

// The text of an error reply of the hosted back end: the first of message, error_description,
// msg, error that holds a non-blank text, else "HTTP <status>".
std::string hosted_error_text(long status, std::string_view body);
std::string hosted_error_text(const Response& response);

// The text of an error reply of a storage provider: error_description, error_summary, message,
// msg, then the member error (a text, or an object's error_description or message), with the
// reasons of error.errors in front; "HTTP <status>" when the body gives nothing. Shortened by
// `truncate_error_text`.
std::string provider_error_text(long status, std::string_view body);

// ------------------------------------------------------------------ texts for the user

// The longest a request to a hosted service's interface may take from start to end.
inline constexpr std::chrono::seconds kHostedRequestLimit{30};
inline constexpr std::string_view kNoAnswerInTimeText = "The service did not answer in time.";

// The limits of a client of a hosted service's interface: the connect time-out and one total
// limit of kHostedRequestLimit (a stalled body falls under it).
Limits hosted_request_limits();

// What a user reads when a request to `service` ("the account service", "Google Drive") got no
// reply: the time-out text, else "Tessaline could not reach <service>. Check your connection and
// try again.". The transport's own text is for the log only.
std::string no_reply_text(const TransportError& error, std::string_view service);
// "<Service> answered with an error (HTTP <status>). Try again later."
std::string error_status_text(std::string_view service, long status);
// "<Service> sent a reply Tessaline could not read. Try again later."
std::string unreadable_reply_text(std::string_view service);
// Whether an error reply's body is a web page rather than the service's own error form.
bool looks_like_html(std::string_view body);

// Trimmed; past 512 characters cut to 512 and "…" added.
std::string truncate_error_text(std::string_view text);

// How long a Retry-After value asks to wait: delay seconds, or an HTTP date (IMF-fixdate, e.g.
// "Sun, 06 Nov 1994 08:49:37 GMT") less `now`, from zero (a date gone by) to 999,999,999 s
// (beyond any caller's cap, and small enough to count in nanoseconds). None for anything else
// (a sign, a fraction, another date form).
std::optional<std::chrono::seconds> parse_retry_after(std::string_view value, SystemTime now);

}  // namespace tessaline::http

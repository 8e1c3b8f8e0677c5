#pragma once

// The browser's way back from a storage provider's consent page: the loopback listener that
// receives the redirect at "http://127.0.0.1:<port>/byos/callback", and the small readers of a
// callback address that the listener and the deep-link handler share.
//
// The listener is our own socket code (standalone Asio), as the exchange is unusual for an HTTP
// server: one read per connection, one connection at a time, every request answered with a small
// page and the sending side shut down after it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "records/settings_records.hpp"
#include "support/result.hpp"
#include "support/url.hpp"

namespace tessaline::backup {

// What a callback address carries in its query.
struct ProviderCallbackParams {
  std::optional<std::string> state;
  std::optional<std::string> code;
  // The first "error" or "error_description" value, whichever comes first.
  std::optional<std::string> error;
  std::optional<ByosProvider> provider;
  bool operator==(const ProviderCallbackParams&) const = default;
};

// "&", then "<", then ">" as entities; quotes stay, so the result belongs in element content only.
std::string html_escape(std::string_view text);

// Whether the text is an absolute URL that is a storage callback: the host "byos" (the deep-link
// form) or a path that begins with "/byos/callback" (the loopback redirect).
bool parse_callback_url(std::string_view url);

// The query read as form pairs: state and code take the last pair, error the first "error" or
// "error_description", provider the last pair (an unknown value gives none). Never fails.
ProviderCallbackParams parse_oauth_callback_query(const Url& url);

// The first line of the bytes of one read (lossy UTF-8, without "\n" or "\r\n"); none for no bytes.
std::optional<std::string> first_request_line(std::string_view bytes);

// One reply of the listener: the whole HTTP text made from it is written, then the sending side
// is shut down and the connection closed.
struct LoopbackReply {
  int status = 400;
  std::string reason;
  std::string body;
  bool ends = false;  // the listener stops after this reply
};
// "HTTP/1.1 <status> <reason>", the HTML content type, "Connection: close", the length, the body.
std::string http_html_response(int status, std::string_view reason, std::string_view body);

struct LoopbackListenerLimits {
  // From the start of the task; requests do not renew it.
  std::chrono::milliseconds window{std::chrono::seconds(300)};
  std::chrono::milliseconds read_limit{std::chrono::seconds(5)};
};

// A TCP listener bound on 127.0.0.1.
class CallbackListener {
 public:
  // The failure is the system's error text.
  static Result<std::unique_ptr<CallbackListener>> bind(std::uint16_t port);
  ~CallbackListener();
  CallbackListener(const CallbackListener&) = delete;
  CallbackListener& operator=(const CallbackListener&) = delete;

  std::uint16_t port() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  explicit CallbackListener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Stops a running listener (closing its port at once) when stop() is called; dropping it lets
// the listener run on. Safe from any thread and after the listener ended.
class ListenerStop {
 public:
  struct State;
  ListenerStop() = default;
  explicit ListenerStop(std::shared_ptr<State> state) : state_(std::move(state)) {}
  // With `wait`, returns once the listener's port is closed (at once on the listener's own thread).
  void stop(bool wait = true);
  // Whether the listener's task has ended (after a final reply, the window or a stop).
  bool ended() const;

 private:
  std::shared_ptr<State> state_;
};

// Serves the listener on a thread of its own for one window: each accepted connection is read
// once (at most 8,192 bytes within the read limit; `handle` gets the first line, or none when
// the read failed, was empty or timed out) and answered with what `handle` returns. The task
// ends after a reply that ends it, or when the window closes (then `on_window_end` runs).
ListenerStop serve_oauth_loopback_callback(std::unique_ptr<CallbackListener> listener,
                                           std::function<LoopbackReply(std::optional<std::string>)> handle,
                                           std::function<void()> on_window_end, LoopbackListenerLimits limits = {});

}  // namespace tessaline::backup

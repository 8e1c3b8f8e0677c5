#pragma once

// The local end of a browser sign-in: a listener on the loopback interface that waits for the
// provider's redirect, answers the browser with a small page and hands the outcome on once.
// Plain sockets (standalone Asio) because the exchange is unusual for an HTTP server: one read
// per connection, requests that are not the redirect closed unanswered, a half-close after the
// page.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "account/auth_backend.hpp"

namespace tessaline {

// "&", "<", ">" and the double quote as entities; the apostrophe stays.
std::string escape_html(std::string_view text);

// The complete HTTP response the browser is shown: status, the three fixed headers, the length
// and the page with the message escaped.
std::string loopback_reply_page(bool success, std::string_view message);

// The request target of the first line of a request ("GET <target> ..."), read as lossy UTF-8
// and split at Unicode white space; nothing when it is not a GET with a target.
std::optional<std::string> loopback_request_target(std::string_view bytes);

struct LoopbackLimits {
  std::chrono::milliseconds read_limit{std::chrono::seconds(5)};
  std::chrono::milliseconds deadline{std::chrono::seconds(300)};
};

// Called on the listener's thread when the redirect carries a code; nothing when the back end
// that would complete the sign-in is gone.
using LoopbackCompletion = std::function<std::optional<BrowserSignInOutcome>(const std::string& code)>;

// Stops the listener task when dropped (or on cancel()); the port is released at once.
class LoopbackCancel {
 public:
  struct State;
  explicit LoopbackCancel(std::shared_ptr<State> state) : state_(std::move(state)) {}
  LoopbackCancel(LoopbackCancel&&) noexcept = default;
  LoopbackCancel& operator=(LoopbackCancel&& other) noexcept;
  LoopbackCancel(const LoopbackCancel&) = delete;
  LoopbackCancel& operator=(const LoopbackCancel&) = delete;
  ~LoopbackCancel();
  void cancel();

 private:
  std::shared_ptr<State> state_;
};

class LoopbackListener {
 public:
  // 127.0.0.1 at a port the system picks, then ::1 at the same port where that can be bound.
  static AuthResult<std::unique_ptr<LoopbackListener>> bind();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::uint16_t port() const;
  bool has_ipv6() const;
  // "http://localhost:<port>/": the browser may reach either listener.
  std::string redirect_uri() const;

  // Runs the request loop on a thread of its own until one final answer, the deadline or the
  // cancel. `label` is "Google" or "Xbox". The sender gets the outcome of a final answer; it is
  // dropped without one otherwise.
  static LoopbackCancel run(std::unique_ptr<LoopbackListener> listener, std::string expected_state,
                            std::string label, LoopbackCompletion complete, BrowserSignInSender sender,
                            LoopbackLimits limits = {});

  struct Impl;

 private:
  explicit LoopbackListener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessaline

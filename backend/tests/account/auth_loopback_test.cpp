/*
 * Drives a real loopback listener over TCP and checks how it handles the browser redirect that
 * ends a sign-in. A Flow binds and runs a listener with a recording callback and keeps the
 * receiving end of the outcome channel, and a Client then connects to its port as the browser
 * would. A request with the right state and a code reaches the callback, whose result decides both
 * the reply page and the outcome. Other cases end the flow early through cancel or deadline, or
 * test the page and request-line helpers directly.
 */
#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "account/auth_loopback.hpp"

namespace tessaline {
namespace {

using asio::ip::tcp;
using namespace std::chrono_literals;

const std::string kState = "S";
const std::string kNotRecognized = "Sign-in link not recognized.";

std::string get(std::string_view target) { return "GET " + std::string(target) + " HTTP/1.1\r\nHost: localhost\r\n\r\n"; }

// Blocking client for one connection. The context is declared before the socket built on it, so it
// is also destroyed after it.
struct Client {
  asio::io_context context;
  tcp::socket socket{context};

  explicit Client(std::uint16_t port, bool v6 = false) {
    socket.connect(tcp::endpoint(v6 ? asio::ip::address(asio::ip::address_v6::loopback())
                                    : asio::ip::address(asio::ip::address_v4::loopback()),
                                 port));
  }
  // Everything the listener sends until it closes or half-closes.
  std::string read_all() {
    std::string received;
    std::array<char, 4096> buffer{};
    std::error_code error;
    while (true) {
      // The error_code overload makes end of stream, or a reset, finish the loop instead of
      // throwing. An empty result therefore means the connection ended without a reply. There is
      // no timeout, so this blocks until the listener closes its side.
      const auto size = socket.read_some(asio::buffer(buffer), error);
      if (error) break;
      received.append(buffer.data(), size);
    }
    return received;
  }
  std::string exchange(std::string_view request) {
    asio::write(socket, asio::buffer(request));
    return read_all();
  }
};

bool port_open(std::uint16_t port) {
  asio::io_context context;
  tcp::socket socket(context);
  std::error_code error;
  socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), error);
  return !error;
}

// A running listener whose completion records the codes and answers `completion_result`.
struct Flow {
  std::uint16_t port = 0;
  bool has_ipv6 = false;
  std::optional<BrowserSignInReceiver> receiver;
  std::mutex mutex;
  std::vector<std::string> codes;
  // Three cases: a success value, an error whose message goes to the page and the outcome, or
  // nullopt for no answer at all. The callback reads it without further setup, so a test must
  // change it before sending its request.
  std::optional<BrowserSignInOutcome> completion_result = BrowserSignInOutcome{};
  std::optional<LoopbackCancel> cancel;  // last: stops the task before the rest goes

  explicit Flow(LoopbackLimits limits = {}) {
    auto listener = LoopbackListener::bind();
    EXPECT_TRUE(listener.has_value());
    port = (*listener)->port();
    has_ipv6 = (*listener)->has_ipv6();
    EXPECT_EQ((*listener)->redirect_uri(), "http://localhost:" + std::to_string(port) + "/");
    auto channel = make_browser_sign_in_channel();
    receiver.emplace(std::move(channel.receiver));
    // The port and has_ipv6 are read above because the listener is moved away here. The callback
    // captures this, so the Flow must stay in place and outlive the task.
    cancel.emplace(LoopbackListener::run(
        std::move(*listener), kState, "Google",
        [this](const std::string& code) {
          // The callback runs while the test thread is busy elsewhere, so codes is shared and both
          // sides take the mutex.
          std::lock_guard lock(mutex);
          codes.push_back(code);
          return completion_result;
        },
        std::move(channel.sender), limits));
  }
  std::vector<std::string> received_codes() {
    std::lock_guard lock(mutex);
    return codes;
  }
};

// With no line break, find() gives npos and the whole response is returned; an empty response
// stays empty.
std::string status_line(std::string_view response) { return std::string(response.substr(0, response.find("\r\n"))); }

TEST(AuthLoopback, ReplyPageHasExactBytesAndEscapesTheMessage) {
  const std::string body =
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tessaline</title><style>body{font-family:system-ui,"
      "sans-serif;max-width:32rem;margin:15vh auto;padding:0 1rem;text-align:center;color:#222;background:#fafafa}"
      "</style></head><body><h1>You're signed in</h1><p>You're all set.</p><p>You can close this tab and return to "
      "Tessaline.</p></body></html>";
  EXPECT_EQ(loopback_reply_page(true, "You're all set."),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
            "Connection: close\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);

  // Angle brackets, ampersand and double quote are escaped, while the apostrophe stays as it is.
  const auto failure = loopback_reply_page(false, "<b>&\"it's\"");
  EXPECT_EQ(status_line(failure), "HTTP/1.1 400 Bad Request");
  EXPECT_NE(failure.find("<h1>Sign-in didn't finish</h1><p>&lt;b&gt;&amp;&quot;it's&quot;</p>"), std::string::npos);
  // Text that already looks escaped is escaped again, so the page shows the message literally.
  EXPECT_EQ(escape_html("&lt;"), "&amp;lt;");
}

TEST(AuthLoopback, RequestTargetComesFromAGetRequestLineOnly) {
  // The target is the second word of the first line, and neither a version nor a line end is
  // required. The method is case-sensitive, and a target on the next line does not count. The byte
  // FF is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"GET /?state=S&code=C HTTP/1.1\r\nHost: x\r\n\r\n", "/?state=S&code=C"},
      {"GET /x", "/x"},
      {"GET\xC2\xA0/nbsp HTTP/1.1\r\n", "/nbsp"},  // split at Unicode white space
      {"GET /\xFF HTTP/1.1", "/\xEF\xBF\xBD"},      // lossy UTF-8
      {"POST / HTTP/1.1\r\n", std::nullopt},
      {"get / HTTP/1.1\r\n", std::nullopt},
      {"GET\r\n/ HTTP/1.1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(loopback_request_target(bytes), expected) << bytes;
}

TEST(AuthLoopback, RequestsThatAreNotTheRedirectLeaveTheListenerWaiting) {
  Flow flow;
  // In turn: another path without parameters, a wrong state, the right parameters on the wrong
  // path, and the right state without a code.
  const std::vector<std::string> not_recognized = {"/favicon.ico", "/?state=wrong&code=C", "/callback?state=S&code=C",
                                                   "/?state=S"};
  for (const auto& target : not_recognized) {
    Client client(flow.port);
    const auto response = client.exchange(get(target));
    EXPECT_EQ(status_line(response), "HTTP/1.1 400 Bad Request") << target;
    EXPECT_NE(response.find("<p>" + std::string(kNotRecognized) + "</p>"), std::string::npos) << target;
  }
  {
    Client client(flow.port);  // not a GET: closed without an answer
    // State and code are both right here, so the method alone causes the refusal.
    EXPECT_EQ(client.exchange("POST /?state=S&code=C HTTP/1.1\r\n\r\n"), "");
  }
  EXPECT_TRUE(flow.received_codes().empty());

  Client client(flow.port);
  const auto response = client.exchange(get("/?state=S&code=C"));
  EXPECT_EQ(response, loopback_reply_page(true, "You're all set."));
  auto outcome = flow.receiver->wait();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->has_value());
  EXPECT_EQ(flow.received_codes(), std::vector<std::string>{"C"});
  EXPECT_FALSE(port_open(flow.port));  // one final answer, then the listener is gone
}

TEST(AuthLoopback, ProviderErrorAndFailedCompletionEndTheFlowWithTheirMessage) {
  {
    Flow flow;
    Client client(flow.port);
    // The description decodes to <b>, but the exact page comparison shows that it is not used:
    // access_denied gives a fixed message.
    const auto response = client.exchange(get("/?state=S&error=access_denied&error_description=%3Cb%3E"));
    EXPECT_EQ(response, loopback_reply_page(false, "Google sign-in was cancelled."));
    auto outcome = flow.receiver->wait();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->has_value());
    EXPECT_EQ(outcome->error().message, "Google sign-in was cancelled.");
    // A provider error ends the flow without running the completion callback.
    EXPECT_TRUE(flow.received_codes().empty());
  }
  {
    Flow flow;
    flow.completion_result = std::unexpected(AuthError::plain("<b>&'s"));
    Client client(flow.port);
    const auto response = client.exchange(get("/?state=S&code=C"));
    EXPECT_EQ(status_line(response), "HTTP/1.1 400 Bad Request");
    // The page carries the escaped message, while the outcome below keeps the raw text.
    EXPECT_NE(response.find("<p>&lt;b&gt;&amp;'s</p>"), std::string::npos);
    auto outcome = flow.receiver->wait();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->error().message, "<b>&'s");
  }
  {
    Flow flow;
    flow.completion_result = std::nullopt;  // the back end is gone: no answer, no outcome
    Client client(flow.port);
    EXPECT_EQ(client.exchange(get("/?state=S&code=C")), "");
    EXPECT_FALSE(flow.receiver->wait().has_value());
  }
}

TEST(AuthLoopback, SilentConnectionDoesNotHoldUpTheRedirect) {
  // A long read limit: the second connection must be answered without waiting for it.
  Flow flow({.read_limit = 60s, .deadline = 60s});
  // Connects first and sends nothing, so a listener that served one connection at a time would be
  // stuck on it for up to 60 seconds.
  Client silent(flow.port);
  Client client(flow.port);
  EXPECT_EQ(client.exchange(get("/?state=S&code=C")), loopback_reply_page(true, "You're all set."));
  ASSERT_TRUE(flow.receiver->wait().has_value());
  EXPECT_EQ(silent.read_all(), "");  // closed with the listener
}

TEST(AuthLoopback, SilentConnectionIsClosedAtItsReadLimitAndListeningGoesOn) {
  Flow flow({.read_limit = 50ms, .deadline = 60s});
  Client silent(flow.port);
  // Returns once the 50 ms read limit closes this connection. The 60 s deadline is still far off,
  // so the same listener can serve the next client.
  EXPECT_EQ(silent.read_all(), "");
  Client client(flow.port);
  EXPECT_EQ(client.exchange(get("/?state=S&code=C")), loopback_reply_page(true, "You're all set."));
}

TEST(AuthLoopback, CancelAndDeadlineCloseThePortWithoutAnOutcome) {
  {
    Flow flow;
    // Destroying the cancel handle stops the task, and the sender goes without sending, which
    // leaves wait() empty.
    flow.cancel.reset();
    EXPECT_FALSE(flow.receiver->wait().has_value());
    EXPECT_FALSE(port_open(flow.port));
  }
  {
    // The deadline is far below the read limit and no client connects, so the deadline alone ends
    // this flow.
    Flow flow({.read_limit = 5s, .deadline = 50ms});
    EXPECT_FALSE(flow.receiver->wait().has_value());
    EXPECT_FALSE(port_open(flow.port));
    EXPECT_TRUE(flow.received_codes().empty());
  }
}

TEST(AuthLoopback, IPv6ListenerServesAtTheSamePortWhereItCanBeBound) {
  Flow flow;
  if (!flow.has_ipv6) GTEST_SKIP() << "::1 cannot be bound here; 127.0.0.1 serves alone";
  // Uses ::1 with the port number that the IPv4 tests would use, since one port serves both
  // addresses.
  Client client(flow.port, true);
  EXPECT_EQ(client.exchange(get("/?state=S&code=C")), loopback_reply_page(true, "You're all set."));
}

}  // namespace
}  // namespace tessaline

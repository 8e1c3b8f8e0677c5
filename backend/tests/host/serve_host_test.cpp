/*
 * Drives the local HTTP host over real loopback connections and checks who may reach the page, the
 * commands, the event stream and the host operations, and what happens to slow or oversized
 * requests. The fixture binds a host before its thread enters run(), then stops and joins it after
 * the test, so each fixture test talks to a live port with the token from auth(). Ordinary
 * requests go through the httplib client, while half-sent heads and bodies go through raw sockets.
 * Tests of timing, thread counts and lifetime build their own host, and the limits on waiting
 * heads are tried on a bare GuardedServer. The last tests check the lookup of embedded files
 * without a server.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include <fmt/format.h>

#include "app/app.hpp"
#include "host/embedded_files.hpp"
#include "host/guarded_server.hpp"
#include "host/serve.hpp"
#include "platform/shell_open.hpp"
#include "platform/window_port.hpp"

namespace tessaline::host {
namespace {


// A plain TCP connection to the host, for requests a well-behaved client would not send.
class RawConnection {
 public:
  // From `source` when given: any address of 127.0.0.0/8 reaches the host.
  explicit RawConnection(int port, const char* source = nullptr) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (source) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      ::inet_pton(AF_INET, source, &from.sin_addr);
      // A failed bind returns with connected_ still false, so callers learn of it through
      // connected() just as they do of a failed connect.
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Copies are ruled out because two owners would close the same descriptor twice.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool connected() const { return connected_; }
  // Whether the host has closed the connection within `wait`, reading nothing it sends.
  bool closed_within(std::chrono::milliseconds wait) {
    pollfd entry{fd_, POLLIN, 0};
    // No event within the wait, or a failed poll, counts as still open.
    if (::poll(&entry, 1, static_cast<int>(wait.count())) <= 0) return false;
    char byte;
    // Peeking leaves the byte in the queue, so a later call sees the same state. A result of 0 is
    // an orderly close and a negative one a reset; both count as closed. Unread data gives 1, so a
    // connection with a pending answer is reported as open.
    return ::recv(fd_, &byte, 1, MSG_PEEK) <= 0;
  }
  // MSG_NOSIGNAL turns a write to a closed peer into a failed call; without it SIGPIPE would end
  // the whole test program. A partial write also returns false.
  bool send(std::string_view bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()); }
  // What the host sends until it closes, or until `wait` passes; nullopt when it is still open then.
  std::optional<std::string> read_until_closed(std::chrono::milliseconds wait) {
    std::string out;
    // The deadline is fixed once, so a host that keeps sending small pieces cannot stretch the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd entry{fd_, POLLIN, 0};
      // A poll that times out goes back to the top of the loop, where the deadline check returns
      // nullopt.
      if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      // A reset ends the reading like an orderly close. An empty string therefore means closed
      // without an answer, which differs from nullopt, still open.
      if (n <= 0) return out;
      out.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class ServeHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = App::create(AppOptions{AppEnvConfig{}});
    ASSERT_TRUE(created.has_value());
    app_ = std::move(*created);
    host_ = std::make_unique<ServeHost>(*app_, ServeOptions{});
    // Binding comes before the thread starts, so the port is known and clients can connect even if
    // run() has not been entered yet.
    auto port = host_->bind();
    ASSERT_TRUE(port.has_value()) << port.error();
    thread_ = std::thread([this] { host_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", host_->port());
    client_->set_read_timeout(10, 0);
  }
  void TearDown() override {
    // stop() makes run() return. The join has to follow before the members go, since the thread
    // uses host_ and destroying a joinable std::thread ends the program.
    host_->stop();
    if (thread_.joinable()) thread_.join();
  }
  httplib::Headers auth() const { return {{"X-Tessaline-Token", host_->token()}}; }
  std::string host_line() const { return fmt::format("Host: 127.0.0.1:{}\r\n", host_->port()); }

  // Members are destroyed in reverse order, so the host goes before the app it was built on.
  std::unique_ptr<App> app_;
  std::unique_ptr<ServeHost> host_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ServeHostTest, RefusesRequestsWithoutTheTokenOrWithAForeignHost) {
  auto plain = client_->Get("/");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 403);
  auto wrong = client_->Get("/", {{"X-Tessaline-Token", "nope"}});
  EXPECT_EQ(wrong->status, 403);
  httplib::Headers foreign = auth();
  // The token is right here and only the Host name is wrong. This is the shape of DNS rebinding,
  // where a foreign name resolves to the loopback address.
  foreign.emplace("Host", "attacker.example");
  auto rebound = client_->Get("/", foreign);
  EXPECT_EQ(rebound->status, 403);
  auto ok = client_->Get("/", auth());
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

TEST_F(ServeHostTest, TheStartUrlSetsAViewCookieThatOpensNoCommand) {
  auto res = client_->Get("/?token=" + host_->token());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The page is answered directly at the start address, with no redirect to a cleaner one.
  EXPECT_FALSE(res->has_header("Location"));
  std::string cookie = res->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  EXPECT_EQ(cookie.find(host_->token()), std::string::npos) << "the command token never travels in a cookie";
  // Keeps the name and value and drops the attributes: "a=b; HttpOnly" becomes "a=b", the form a
  // Cookie header needs.
  const std::string view = cookie.substr(0, cookie.find(';'));
  const httplib::Headers with_view = {{"Cookie", view}};

  EXPECT_EQ(client_->Get("/", with_view)->status, 200);
  // A 404 instead of a 403 shows that the cookie passed the access check and only the lookup of
  // the file failed. The commands, host operations and events below stay closed to the same
  // cookie.
  EXPECT_EQ(client_->Get("/local-file/icon?path=%2Fnowhere", with_view)->status, 404);
  EXPECT_EQ(client_->Post("/ipc/settings_get", with_view, "{}", "application/json")->status, 403);
  EXPECT_EQ(client_->Post("/host/shell/open", with_view, R"({"path":"https://x.y/"})", "application/json")->status,
            403);
  EXPECT_EQ(client_->Get("/events", with_view)->status, 403);
  // Neither does a cookie holding the token itself.
  const httplib::Headers token_cookie = {{"Cookie", "tessaline_token=" + host_->token()}};
  EXPECT_EQ(client_->Post("/ipc/settings_get", token_cookie, "{}", "application/json")->status, 403);
  EXPECT_EQ(client_->Get("/", token_cookie)->status, 403);
}

TEST_F(ServeHostTest, CommandsComeOnlyWithTheTokenHeaderFromTheOwnOrigin) {
  const std::string own = fmt::format("http://127.0.0.1:{}", host_->port());
  struct Case {
    std::optional<std::string> origin;
    const char* content_type;
    int status;
  } cases[] = {
      {std::nullopt, "application/json", 200},
      {own, "application/json", 200},
      {fmt::format("http://localhost:{}", host_->port()), "text/plain", 200},
      {fmt::format("http://127.0.0.1:{}", host_->port() + 1), "text/plain", 403},
      {"http://127.0.0.1", "application/json", 403},
      {"null", "text/plain", 403},
      {"https://example.org", "application/json", 403},
  };
  for (const auto& c : cases) {
    httplib::Headers headers = auth();
    if (c.origin) headers.emplace("Origin", *c.origin);
    auto res = client_->Post("/ipc/dev_log", headers, R"({"level":"a","message":"b"})", c.content_type);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.origin.value_or("(none)");
  }
}

TEST_F(ServeHostTest, ThePageCannotBeFramedAndPathsNeverRedirectOffSite) {
  auto page = client_->Get("/", auth());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos);
  // Browsers read a Location that starts with two slashes as another site, and take a backslash
  // for a slash. A redirect that merely stripped the token from such a path would therefore leave
  // the host. The token is appended to each target, which completes its query.
  for (const std::string target : {"//evil.example/x?token=", "//evil.example?token=", "/\\evil.example/?token="}) {
    auto res = client_->Get(target + host_->token());
    ASSERT_TRUE(res) << target;
    EXPECT_FALSE(res->status >= 300 && res->status < 400) << target << " " << res->status;
    EXPECT_FALSE(res->has_header("Location")) << target;
  }
}

TEST_F(ServeHostTest, TheTokenIsCheckedBeforeARangeAndAnUnusableRangeIsIgnored) {
  // The three values are an unreadable range, a reversed one and one with an unknown unit. Without
  // the token the answer has to be 403 and not an error about the range; with it the full page
  // comes back with 200, as if no range had been asked for.
  for (const char* range : {"bytes=zz", "bytes=5-1", "items=0-1"}) {
    auto refused = client_->Get("/local-file/file?path=%2Fetc%2Fhostname", {{"Range", range}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403) << range;
    httplib::Headers headers = auth();
    headers.emplace("Range", range);
    auto page = client_->Get("/", headers);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << range;
    EXPECT_EQ(page->body, client_->Get("/", auth())->body) << range;
  }
}

TEST_F(ServeHostTest, CarriesCommandsAndTheirErrors) {
  auto ok = client_->Post("/ipc/dev_log", auth(), R"({"level":"a","message":"b"})", "application/json");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "null");
  // The %20 decodes to a trailing space that must not be trimmed into the name of a real command.
  // This is why the expected message holds two spaces before "not found".
  auto missing = client_->Post("/ipc/settings_get%20", auth(), "{}", "application/json");
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, "Command settings_get  not found");
  auto bad = client_->Post("/ipc/dev_log", auth(), "{\"level\":", "application/json");
  EXPECT_EQ(bad->status, 400);
  // Deep nesting could exhaust the stack of a recursive parser; it has to end as an ordinary 400.
  std::string deep(100000, '[');
  auto hostile = client_->Post("/ipc/dev_log", auth(), deep, "application/json");
  EXPECT_EQ(hostile->status, 400);
  // Here the body is valid JSON but lacks a key, so the command's own refusal comes back as 422,
  // apart from the 400 for text that cannot be parsed.
  auto failed = client_->Post("/ipc/dev_log", auth(), "{}", "application/json");
  EXPECT_EQ(failed->status, 422);
  EXPECT_EQ(failed->body, "invalid args `level` for command `dev_log`: command dev_log missing required key level");
}

TEST_F(ServeHostTest, StreamsEventsToOpenPages) {
  std::string received;
  // The text needs no lock: the reader thread alone writes it, and the test reads it only after
  // the join. Returning false from the receiver closes the stream once the event is in.
  std::thread reader([&] {
    httplib::Client events("127.0.0.1", host_->port());
    events.set_read_timeout(10, 0);
    events.Get("/events", auth(), [&](const char* data, size_t length) {
      received.append(data, length);
      return received.find("theme:changed") == std::string::npos;
    });
  });
  for (int i = 0; i < 200 && host_->event_clients() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The stream must be registered before the emit below, or the event would go out with nobody
  // listening and the reader would wait for its timeout.
  ASSERT_EQ(host_->event_clients(), 1u);
  app_->events().emit("theme:changed", Json("dark"));
  reader.join();
  EXPECT_NE(received.find(R"(data: {"event":"theme:changed","payload":"dark"})"), std::string::npos);
}

TEST_F(ServeHostTest, HostOperationsAreCheckedAgainstThePageGrants) {
  // Replaces the real opener, so no browser starts and the calls that got through can be compared
  // at the end.
  auto shell = std::make_shared<platform::RecordingShellOpener>();
  app_->services().shell = shell;
  const std::string local = fmt::format("http://127.0.0.1:{}", host_->port());
  auto post = [&](const std::string& path, const std::string& body, std::optional<std::string> origin,
                  std::optional<std::string> site = std::nullopt) {
    httplib::Headers headers = auth();
    if (origin) headers.emplace("Origin", *origin);
    if (site) headers.emplace("Sec-Fetch-Site", *site);
    return client_->Post(path, headers, body, "application/json");
  };
  // Each case runs with the valid token. An allowed address still fails from a foreign Origin, and
  // without an Origin the Sec-Fetch-Site value decides: same-origin passes, cross-site does not.
  // From the own origin, the javascript: and file: addresses are refused as well.
  struct Case {
    const char* path;
    const char* body;
    std::optional<std::string> origin;
    std::optional<std::string> site;
    int status;
  } cases[] = {
      {"/host/shell/open", R"({"path":"https://x.y/"})", local, {}, 200},
      {"/host/shell/open", R"({"path":"https://x.y/same-site"})", std::nullopt, "same-origin", 200},
      {"/host/shell/open", R"({"path":"javascript:x"})", local, {}, 403},
      {"/host/shell/open", R"({"path":"file:///etc/passwd"})", local, {}, 403},
      {"/host/shell/open", R"({"path":"https://x.y/foreign"})", "https://example.org", {}, 403},
      {"/host/shell/open", R"({"path":"https://x.y/cross"})", std::nullopt, "cross-site", 403},
      {"/host/window/set-title", R"({"title":"x"})", local, {}, 403},
      {"/host/window/toggle-maximize", "{}", local, {}, 403},
      {"/host/window/start-dragging", "{}", local, {}, 403},  // granted, but this host has no window to drag
  };
  for (const auto& c : cases) {
    auto res = post(c.path, c.body, c.origin, c.site);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path << " " << c.body << " -> " << res->body;
  }
  using Call = platform::RecordingShellOpener::Call;
  // The two accepted addresses are the only calls and stand in request order, so a refused request
  // did not reach the opener before its 403 was sent.
  EXPECT_EQ(shell->calls(), (std::vector<Call>{{"open_url", "https://x.y/"}, {"open_url", "https://x.y/same-site"}}));

  // A page of another origin cannot listen to the events.
  httplib::Headers foreign = auth();
  foreign.emplace("Origin", "https://example.org");
  auto events = client_->Get("/events", foreign);
  ASSERT_TRUE(events);
  EXPECT_EQ(events->status, 403);
  // A refused listener must not be counted as an open page.
  EXPECT_EQ(host_->event_clients(), 0u);
}

TEST_F(ServeHostTest, LargeBodiesAreRefusedBeforeTheyAreRead) {
  // Only the head is sent: the answer must come without waiting for the body.
  RawConnection with_token(host_->port());
  ASSERT_TRUE(with_token.connected());
  // The head announces 1 GiB (1073741824 bytes) but a single body byte follows. A host that read
  // the body first would keep waiting, and the read below would end in nullopt.
  ASSERT_TRUE(with_token.send("POST /ipc/dev_log HTTP/1.1\r\n" + host_line() + "X-Tessaline-Token: " + host_->token() +
                              "\r\nContent-Type: application/json\r\nContent-Length: 1073741824\r\n\r\n{"));
  auto answer = with_token.read_until_closed(std::chrono::seconds(20));
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->starts_with("HTTP/1.1 413")) << *answer;

  // The same size without the token gives 403 instead of 413, so the token is judged before the
  // length.
  RawConnection without_token(host_->port());
  ASSERT_TRUE(without_token.send("POST /ipc/dev_log HTTP/1.1\r\n" + host_line() +
                                 "Content-Type: text/plain\r\nContent-Length: 1073741824\r\n\r\n{"));
  answer = without_token.read_until_closed(std::chrono::seconds(20));
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->starts_with("HTTP/1.1 403")) << *answer;

  // A body just under the limit is still read.
  std::string message(kMaxRequestBody - 64, 'x');
  // The JSON around the message takes 26 bytes, 24 before it and 2 after. With a message of the
  // limit less 64, the body ends 38 bytes under the limit.
  auto big = client_->Post("/ipc/dev_log", auth(), R"({"level":"a","message":")" + message + "\"}", "application/json");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 200);
}

TEST_F(ServeHostTest, HeldConnectionsDoNotStarveCommands) {
  // 150 connections that each feed their head a byte at a time and never finish it.
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 150; ++i) {
    held.push_back(std::make_unique<RawConnection>(host_->port()));
    ASSERT_TRUE(held.back()->connected());
    // Together with the feeder's bytes the head becomes "GEEE..." and never reaches the end of its
    // first line.
    held.back()->send("G");
  }
  std::atomic<bool> feeding{true};
  // A byte each 300 ms keeps the connections from looking idle. Sends to those the host has
  // already closed simply return false.
  std::thread feeder([&] {
    while (feeding) {
      for (auto& connection : held) connection->send("E");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });
  // A new client needs a connection of its own, so the command has to be accepted and served while
  // the others are held. The 8 second limits turn starvation into a failed result instead of a
  // hang.
  httplib::Client client("127.0.0.1", host_->port());
  client.set_read_timeout(8, 0);
  client.set_connection_timeout(8, 0);
  for (int i = 0; i < 3; ++i) {
    auto res = client.Post("/ipc/dev_log", auth(), R"({"level":"a","message":"b"})", "application/json");
    EXPECT_TRUE(res) << "a command got no answer while connections were held: " << httplib::to_string(res.error());
    if (!res) break;  // the feeder still has to be stopped
    EXPECT_EQ(res->status, 200);
  }
  feeding = false;
  // The feeder walks through held, so it has to end before that vector is destroyed.
  feeder.join();
}

// Threads of earlier tests may still be ending: counts are compared signed.
long thread_count() {
  long count = 0;
  // On Linux this folder has one entry for each thread of the process.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

TEST(ServeHostThreads, AServingHostHoldsFewThreadsUntilRequestsCome) {
  auto created = App::create(AppOptions{AppEnvConfig{}});
  ASSERT_TRUE(created.has_value());
  auto app = std::move(*created);
  // Counted after the app is created and before the host is, so that threads the app has already
  // started do not count against the host.
  const long before = thread_count();
  ServeHost host(*app, ServeOptions{});
  ASSERT_TRUE(host.bind().has_value());
  std::thread runner([&] { host.run(); });
  httplib::Client client("127.0.0.1", host.port());
  auto res = client.Post("/ipc/dev_log", {{"X-Tessaline-Token", host.token()}}, R"({"level":"a","message":"b"})",
                         "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The difference includes the runner thread and whatever served the one request. With 6 threads
  // before, 13 still pass and 14 fail.
  EXPECT_LT(thread_count() - before, 8);
  host.stop();
  runner.join();
}

TEST(ServeHostHeads, AHeadThatDoesNotArriveInTimeIsDropped) {
  auto created = App::create(AppOptions{AppEnvConfig{}});
  ASSERT_TRUE(created.has_value());
  auto app = std::move(*created);
  ServeOptions options;
  // The limit covers the whole head, not the gap between bytes: the feeder below sends one each 50
  // ms, well within 300 ms, and the connection must be dropped all the same.
  options.head_time = std::chrono::milliseconds(300);
  ServeHost host(*app, options);
  ASSERT_TRUE(host.bind().has_value());
  std::thread runner([&] { host.run(); });
  RawConnection slow(host.port());
  ASSERT_TRUE(slow.connected());
  // The request line is complete, but the blank line that ends a head never follows.
  slow.send("GET / HTTP/1.1\r\n");
  std::atomic<bool> feeding{true};
  std::thread feeder([&] {
    while (feeding && slow.send("X")) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  // The content does not matter. A value, even an empty one, means the host closed the connection;
  // nullopt means it did not within 20 seconds.
  auto answer = slow.read_until_closed(std::chrono::seconds(20));
  feeding = false;
  feeder.join();
  EXPECT_TRUE(answer.has_value()) << "the connection was still open";
  host.stop();
  runner.join();
}

TEST(ServeHostHeads, EveryLoopbackAddressIsOneClient) {
  for (const char* address : {"127.0.0.1", "127.0.0.2", "127.255.3.4", "::1", "::ffff:127.0.0.9", "::FFFF:127.1.1.1"})
    EXPECT_EQ(waiting_client_of(address), "loopback") << address;
  for (const char* address : {"10.0.0.1", "::ffff:10.0.0.1", "fe80::1", "128.0.0.1"})
    EXPECT_EQ(waiting_client_of(address), address) << address;
}

// Connections that each send a byte of a head and no more, `sources` giving their addresses in
// turn; which of them the server has closed once it settles.
std::vector<bool> held_heads_closed(ConnectionLimits limits, std::vector<const char*> sources) {
  GuardedServer server(limits);
  server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  // The port is taken before the thread starts, so it can be read here without waiting for the
  // server.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread runner([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::vector<std::unique_ptr<RawConnection>> held;
  for (const char* source : sources) {
    held.push_back(std::make_unique<RawConnection>(port, source));
    EXPECT_TRUE(held.back()->connected()) << source;
    held.back()->send("G");
    // Accepted in this order, so that "oldest" is well defined.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // All sources used are loopback addresses and count as one client, so the smaller limit decides
  // how many stay. The number of sources must not be below it, as the subtraction in the loop is
  // unsigned.
  const std::size_t keep = std::min(limits.waiting_heads_total, limits.waiting_heads_per_client);
  std::vector<bool> closed(held.size(), false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Each pass counts afresh and the loop ends once enough are closed. With 8 connections and 3
  // kept it waits for 5, or gives up after 10 seconds and leaves the verdict to the caller's
  // comparison.
  for (std::size_t count = 0; count < held.size() - keep && std::chrono::steady_clock::now() < deadline;) {
    count = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
      if (!closed[i]) closed[i] = held[i]->closed_within(std::chrono::milliseconds(1));
      count += closed[i] ? 1 : 0;
    }
  }
  // The rest stay open.
  for (std::size_t i = 0; i < held.size(); ++i)
    if (!closed[i]) closed[i] = held[i]->closed_within(std::chrono::milliseconds(200));
  // Heads still waiting would hold their workers, and so the stop, until their time is up.
  held.clear();
  server.stop();
  runner.join();
  return closed;
}

TEST(ServeHostHeads, SlowHeadsFromManyLoopbackAddressesShareOneLimitAndAllShareATotal) {
  ConnectionLimits limits;
  // Far longer than the 10 seconds allowed for settling, so a closed connection is the work of the
  // limits and not of the head timeout.
  limits.head_time = std::chrono::seconds(30);
  // One source per connection: 127.0.0.2 to 127.0.0.13, four of them kept.
  limits.waiting_heads_per_client = 4;
  std::vector<const char*> sources;
  // Static, because sources keeps only pointers into these strings and they have to outlive both
  // runs.
  static const std::vector<std::string> addresses = [] {
    std::vector<std::string> out;
    for (int i = 2; i <= 13; ++i) out.push_back(fmt::format("127.0.0.{}", i));
    return out;
  }();
  for (const auto& address : addresses) sources.push_back(address.c_str());
  // The oldest heads give way first. Of 12 connections with 4 kept, indexes 0 to 7 are closed and
  // 8 to 11 remain.
  std::vector<bool> want(12, true);
  for (std::size_t i = 8; i < 12; ++i) want[i] = false;  // the newest four wait on
  EXPECT_EQ(held_heads_closed(limits, sources), want);

  // One source under a high limit of its own: the total keeps three.
  limits.waiting_heads_per_client = 16;
  limits.waiting_heads_total = 3;
  // Of 8 connections the total of 3 keeps indexes 5 to 7, although the limit per client would
  // allow all of them.
  want.assign(8, true);
  for (std::size_t i = 5; i < 8; ++i) want[i] = false;
  EXPECT_EQ(held_heads_closed(limits, std::vector<const char*>(8, "127.0.0.1")), want);
}

TEST(ServeHostHeads, RangeHeadersAreForwardedUnderTheHostsOwnName) {
  // The header name is matched in any letter case and its value is passed on untouched, even when
  // it is unusable.
  EXPECT_EQ(forward_range_headers("GET / HTTP/1.1\r\nHost: a\r\nrange: bytes=zz\r\n\r\n"),
            "GET / HTTP/1.1\r\nHost: a\r\nX-Tessaline-Range: bytes=zz\r\n\r\n");
  // A client that sends the host's own header name directly has it removed, so such a value can
  // only come from a real Range header. The "range:" inside the request path is not mistaken for a
  // header.
  EXPECT_EQ(forward_range_headers("GET /range: HTTP/1.1\r\nX-Tessaline-Range: bytes=0-1\r\nA: b\r\n\r\n"),
            "GET /range: HTTP/1.1\r\nA: b\r\n\r\n");
}

TEST_F(ServeHostTest, UnknownPathsFallBackToThePage) {
  // A path that matches no embedded file gets the page itself with 200, not a 404.
  auto page = client_->Get("/", auth());
  auto other = client_->Get("/some/route", auth());
  ASSERT_TRUE(page && other);
  EXPECT_EQ(other->status, 200);
  EXPECT_EQ(other->body, page->body);
}

// Every reply goes out as it is: compressing it for a connection on this machine costs the
// program far more than the bytes it saves (a 600 KB script took seconds at the library's
// default brotli level).
TEST_F(ServeHostTest, RepliesAreNotCompressedForTheLoopback) {
  // With its own decompression off, the client hands over the body exactly as it was sent, so the
  // comparison below would show compressed bytes.
  client_->set_decompress(false);
  auto headers = auth();
  headers.emplace("Accept-Encoding", "gzip, deflate, br");
  auto page = client_->Get("/", headers);
  auto reply = client_->Post("/ipc/settings_get", headers, R"({"key":"theme"})", "application/json");
  ASSERT_TRUE(page && reply);
  EXPECT_EQ(page->status, 200);
  EXPECT_FALSE(page->has_header("Content-Encoding"));
  EXPECT_EQ(page->body, client_->Get("/", auth())->body);
  EXPECT_NE(page->body.find("<html"), std::string::npos);
  EXPECT_FALSE(reply->has_header("Content-Encoding")) << reply->status;
}

// A page that opens focuses the window, which starts a game status check in the background; its
// first result goes out as an event. A host destroyed while that event is on its way must not
// be reached by it. A listener ahead of the host's holds the event until the host is gone.
TEST(ServeHostLifetime, AStatusCheckStillRunningDoesNotReachADestroyedHost) {
  // The order of threads differs from run to run, so the sequence is repeated with a new app each
  // time.
  for (int round = 0; round < 5; ++round) {
    auto created = App::create(AppOptions{AppEnvConfig{}});
    ASSERT_TRUE(created.has_value());
    std::unique_ptr<App> app = std::move(*created);
    // The first promise tells the test that the event is being delivered; the second lets the
    // delivering thread go on after the host is destroyed.
    std::promise<void> emitting;
    std::promise<void> host_gone;
    auto gone = host_gone.get_future().share();
    // Subscribed before the host exists, so this listener runs ahead of the host's and can hold
    // the event.
    app->events().subscribe([&](std::string_view event, const Json&) {
      if (event != kGameStatusEvent) return;
      emitting.set_value();
      gone.wait();
    });

    auto host = std::make_unique<ServeHost>(*app, ServeOptions{});
    auto window = std::dynamic_pointer_cast<platform::HeadlessWindow>(app->services().window);
    ASSERT_TRUE(window);
    // Reports one open page, which sets off the focus and with it the background check.
    window->set_page_count(1);
    ASSERT_EQ(emitting.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The host goes while the emit is still blocked in the listener above. Only then is the thread
    // released, and it must pass the host's former place without touching it.
    host.reset();
    host_gone.set_value();
    app->shutdown();  // waits for the check to end
  }
}

TEST(EmbeddedFiles, RequestPathsBecomeKeys) {
  // An empty path and "/" both mean the page. Percent codes are decoded, repeated leading slashes
  // become one, and a trailing slash and the query are dropped.
  EXPECT_EQ(asset_key_for_path(""), "/index.html");
  EXPECT_EQ(asset_key_for_path("/"), "/index.html");
  EXPECT_EQ(asset_key_for_path("/assets/a%20b.js"), "/assets/a b.js");
  EXPECT_EQ(asset_key_for_path("//assets/x.css/"), "/assets/x.css");
  EXPECT_EQ(asset_key_for_path("/x.js?v=1"), "/x.js");
  // The extension is compared without regard to letter case, unlike the keys of the files
  // themselves.
  EXPECT_EQ(mime_type_for("/a/b.JS"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mime_type_for("/f.woff2"), "font/woff2");
  EXPECT_EQ(mime_type_for("/logo.png"), "image/png");
}

TEST(EmbeddedFiles, EveryRecordDecompressesToItsSize) {
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(embedded_file_records().empty());
  bool has_page = false;
  for (const auto& record : embedded_file_records()) {
    auto bytes = read_embedded_file(record.key);
    ASSERT_TRUE(bytes.has_value()) << record.key;
    EXPECT_EQ(bytes->size(), record.size);
    has_page = has_page || std::string_view(record.key) == "/index.html";
  }
  EXPECT_TRUE(has_page);
  EXPECT_FALSE(read_embedded_file("/INDEX.HTML").has_value());
}

}  // namespace
}  // namespace tessaline::host

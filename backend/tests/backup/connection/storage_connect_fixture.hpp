/*
 * Runs the whole application against loopback fakes of its back end, connection service and
 * storage providers, so that a test drives a storage connection from the command to its result
 * event. SetUp links the fakes, and start_app builds the application and signs in; start then
 * begins a connect, authorize plays the browser's part, and the outcome arrives as an event. One
 * subscription collects the events in a list guarded by a mutex, which the counting and waiting
 * helpers read. Helpers that reach into the application need start_app first.
 */
#pragma once

// A whole application signed in on the hosted back end's fake, with the account-connection
// service and Dropbox as loopback fakes, for the storage connection's tests; and raw sockets to
// speak to its loopback listener.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "account/auth_service.hpp"
#include "backup/connection/connect.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/service.hpp"
#include "fakes/connection_service_fake.hpp"
#include "fakes/dropbox_fake.hpp"
#include "fakes/google_drive_fake.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "settings/settings.hpp"
#include "shell/deep_link.hpp"
#include "support/app_fixture.hpp"
#include "support/encoding.hpp"
#include "support/http_client.hpp"
#include "support/reserved_port.hpp"
#include "support/temp_dir.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::backup::testing_connect {

using tessaline::testing::ConnectionServiceFake;
using tessaline::testing::DropboxFake;
using tessaline::testing::GoogleDriveFake;
using tessaline::testing::HostedBackendFake;
using tessaline::testing::ReservedPort;
using Fault = ConnectionServiceFake::Fault;
using FaultKind = ConnectionServiceFake::FaultKind;
using namespace std::chrono_literals;

constexpr const char* kEmail = "sam@example.test";
constexpr const char* kPassword = "snowfall42";
constexpr const char* kDropboxEmail = "sam@dropbox.test";
constexpr const char* kDriveEmail = "sam@drive.test";

// Another program listening on the port (alongside its reservation, hence SO_REUSEADDR).
struct HeldPort {
  explicit HeldPort(std::uint16_t port) : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // True only if both bind and listen succeeded. A port that could not be taken leaves it false
    // instead of throwing, so a test has to check it.
    held = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
  }
  ~HeldPort() { ::close(fd); }
  int fd;
  bool held = false;
};

struct RawExchange {
  // Tells a refused connection from one that was accepted and closed without a reply: both leave
  // received empty.
  bool connected = false;
  std::string received;  // everything until the listener closed
};

// Connects, sends `request` (nothing when none), and reads until the other side closes.
inline RawExchange raw_request(std::uint16_t port, std::optional<std::string> request) {
  RawExchange out;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Bounds each recv at 20 seconds, so a listener that neither answers nor closes cannot hang the
  // test.
  timeval limit{.tv_sec = 20, .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  out.connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (out.connected) {
    // MSG_NOSIGNAL keeps a listener that has already closed from ending the test process with
    // SIGPIPE; a failed send is ignored, since the read below ends by itself.
    if (request) (void)::send(fd, request->data(), request->size(), MSG_NOSIGNAL);
    char buffer[4096];
    while (true) {
      const auto n = ::recv(fd, buffer, sizeof buffer, 0);
      // Zero is an orderly close, a negative value a timeout or reset; each ends the read with
      // what has arrived so far.
      if (n <= 0) break;
      out.received.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return out;
}

inline std::string get_line(std::string_view target) { return "GET " + std::string(target) + " HTTP/1.1\r\nHost: x\r\n\r\n"; }

inline std::string status_line(const std::string& response) { return response.substr(0, response.find("\r\n")); }

// The e-mail the status shows for the Dropbox connection.
inline Json dropbox_email(const Json& status) {
  for (const auto& connection : status.at("connections"))
    if (connection.at("provider") == "dropbox" && connection.at("connected") == true) return connection.at("accountEmail");
  // Null rather than an empty string when Dropbox is missing or not connected.
  return nullptr;
}

inline std::string body_of(const std::string& response) {
  auto at = response.find("\r\n\r\n");
  return at == std::string::npos ? "" : response.substr(at + 4);
}

class StorageConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    user = hosted.add_user({.email = kEmail, .password = kPassword});
    connections.attach(hosted);
    connections.add_account(user);
    // Hands each token the connection service issues to both storage fakes, so that they accept
    // the application's requests made with it.
    connections.on_credentials([this](const std::string& token, std::int64_t) {
      dropbox.accept_token(token);
      drive.accept_token(token);
    });
    drive.set_identity({{"email", kDriveEmail}});
    dropbox.set_identity({{"email", kDropboxEmail}});
    ASSERT_NE(dropbox_port, 0);
  }

  void TearDown() override {
    if (simulated.app) {
      // Unsubscribing first keeps the events of the shutdown out of the list. The subscription
      // must not outlast TearDown, because mutex, changed and events are declared after simulated
      // and are destroyed before it.
      simulated.app->events().unsubscribe(subscription);
      simulated.app->shutdown();
    }
  }

  // Separate from SetUp, so a test can first arrange faults, a sleeper or listener limits. Its
  // ASSERTs return from this function only; the calling test goes on unless it checks for a fatal
  // failure.
  void start_app(bool sign_in = true, LoopbackListenerLimits limits = {}) {
    AppOptions options;
    options.env = AppEnvConfig{.supabase_url = hosted.base_url(), .supabase_publishable_key = tessaline::testing::kFakePublishableKey};
    Endpoints endpoints;
    for (const auto& [name, address] : dropbox.endpoints()) ASSERT_TRUE(endpoints.set(name, address));
    for (const auto& [name, address] : drive.endpoints()) ASSERT_TRUE(endpoints.set(name, address));
    options.endpoints = endpoints;
    options.provider_sleeper = provider_sleeper;
    options.storage_connect = std::make_shared<StorageConnectOptions>(
        StorageConnectOptions{.dropbox_port = dropbox_port, .limits = limits});
    auto created = tessaline::testing::create_simulated_app(dir.path(), std::move(options));
    ASSERT_TRUE(created) << created.error();
    simulated = std::move(*created);
    // The callback may run on another thread than the test, hence the lock, and the notify for
    // wait_for_results.
    subscription = simulated.app->events().subscribe([this](std::string_view name, const Json& payload) {
      std::lock_guard lock(mutex);
      events.emplace_back(std::string(name), payload);
      changed.notify_all();
    });
    if (sign_in) {
      auto signed_in = call("auth_sign_in", {{"input", {{"email", kEmail}, {"password", kPassword}}}});
      ASSERT_TRUE(signed_in) << signed_in.error();
      // The account listener's follow-up of the sign-in ends with the start-up check.
      ASSERT_TRUE(simulated.backup()->log().wait_for("run_startup_backup_check"));
    }
  }

  // Returns the error to the caller, for tests that expect one; command reports it as a test
  // failure instead.
  Result<Json> call(std::string_view name, Json args = Json::object()) {
    return simulated.app->commands().call(name, std::move(args));
  }
  Json start(std::string_view provider) {
    auto reply = call("byos_start_connect", {{"provider", provider}});
    EXPECT_TRUE(reply) << reply.error();
    return reply ? *reply : Json();
  }
  // Follows the authorization address: the fake redirects to the listener, whose page comes back.
  http::Response authorize(const Json& started) {
    http::Client client;
    auto response = client.send(http::get(started.at("authUrl").get<std::string>()));
    EXPECT_TRUE(response) << (response ? "" : response.error().text);
    return response ? *response : http::Response{};
  }

  // A whole connect of the provider through its listener.
  void connect(std::string_view provider) {
    Json started = start(provider);
    ASSERT_EQ(started.at("success"), true) << started.dump();
    ASSERT_EQ(authorize(started).status, 200);
  }
  // The helpers count from the start of the list, so a test clears it before the step whose events
  // it wants to count.
  void clear_events() {
    std::lock_guard lock(mutex);
    events.clear();
  }
  // The running flag of every status announced, in order.
  std::vector<bool> running_flags() {
    std::lock_guard lock(mutex);
    std::vector<bool> out;
    for (const auto& [name, payload] : events)
      if (name == "byos:status-changed") out.push_back(payload.at("running").get<bool>());
    return out;
  }
  std::size_t status_events() {
    std::lock_guard lock(mutex);
    std::size_t n = 0;
    for (const auto& [name, payload] : events) n += name == "byos:status-changed";
    return n;
  }
  Json command(std::string_view name, Json args = Json::object()) {
    auto reply = call(name, std::move(args));
    EXPECT_TRUE(reply) << name << ": " << reply.error();
    return reply ? *reply : Json();
  }

  std::vector<Json> connect_results() {
    std::lock_guard lock(mutex);
    std::vector<Json> out;
    for (const auto& [name, payload] : events)
      if (name == "byos:connect-result") out.push_back(payload);
    return out;
  }
  bool wait_for_results(std::size_t count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex);
    // The predicate is checked under the lock before waiting, so earlier results count as well:
    // with one already listed, a count of 2 waits for one more. Gives false when the limit passes
    // first.
    return changed.wait_for(lock, limit, [&] {
      std::size_t n = 0;
      for (const auto& [name, payload] : events) n += name == "byos:connect-result";
      return n >= count;
    });
  }

  std::shared_ptr<ByosService> service() { return simulated.services().managed.state<ByosService>(); }
  std::shared_ptr<StorageConnection> connection() { return simulated.services().managed.state<StorageConnection>(); }
  std::optional<PendingConnectState> pending() { return service()->pending_connect(); }
  std::optional<std::uint16_t> listener_port() { return connection()->listener_port(); }
  std::string current_state() {
    // An empty string stands for no pending connect, so tests can compare without unwrapping the
    // optional.
    auto p = pending();
    return p ? p->state : "";
  }
  AppSettings settings() { return simulated.services().settings->read([](const AppSettings& a) { return a; }); }

  HostedBackendFake hosted;
  ConnectionServiceFake connections;
  DropboxFake dropbox{{}};
  GoogleDriveFake drive{{}};
  std::string user;
  // Declared before dropbox_port, whose initializer reads it, and kept as a member so the
  // reservation object lives for the whole test.
  ReservedPort reserved_port;
  const std::uint16_t dropbox_port = reserved_port.port();
  // The provider repeats' waits; real ones when none.
  std::shared_ptr<Sleeper> provider_sleeper;
  // Declared before simulated, so the directory outlives the application that works in it.
  TempDir dir;
  tessaline::testing::SimulatedApp simulated;
  std::uint64_t subscription = 0;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::string, Json>> events;
};

}  // namespace tessaline::backup::testing_connect

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <thread>

#include "fakes/fake_server.hpp"
#include "fakes/web_api_fake.hpp"
#include "support/http_client.hpp"

namespace tessaline::testing {
namespace {

TEST(FakeServerControl, ScriptsRepliesAndListsRequestsFromOutside) {
  FakeServer server;
  http::Client client;
  auto scripted = client.send(http::post(server.url("/__fake/reply")).json(Json::parse(
      R"({"method":"GET","path":"/v1/x","status":503,"body":{"message":"down"},"headers":{"Retry-After":"3"}})")));
  ASSERT_TRUE(scripted) << scripted.error().text;
  EXPECT_EQ(scripted->status, 204);

  auto answered = client.send(http::get(server.url("/v1/x?a=1")));
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 503);
  EXPECT_EQ(answered->body, R"({"message":"down"})");
  EXPECT_EQ(answered->header("Retry-After").value_or(""), "3");

  auto listed = client.send(http::get(server.url("/__fake/requests")));
  ASSERT_TRUE(listed);
  auto list = json::parse_text(listed->body);
  ASSERT_TRUE(list && list->is_array());
  ASSERT_EQ(list->size(), 1u) << listed->body;  // control requests are not recorded
  EXPECT_EQ((*list)[0]["path"], "/v1/x");
  EXPECT_EQ((*list)[0]["query"], "a=1");

  ASSERT_TRUE(client.send(http::post(server.url("/__fake/clear"))));
  EXPECT_TRUE(server.requests().empty());

  auto refused = client.send(http::post(server.url("/__fake/reply")).json(Json::array({1})));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
}

// A held reply waits, with its request already seen, until the test lets it go.
TEST(FakeServerControl, AHeldReplyComesWhenReleased) {
  FakeServer server;
  http::Client client;
  ASSERT_TRUE(client.send(http::post(server.url("/__fake/reply"))
                              .json(Json::parse(R"({"method":"GET","path":"/v1/slow","body":{"ok":true},"hold":true})"))));
  auto answered = std::async(std::launch::async, [&] { return http::Client().send(http::get(server.url("/v1/slow"))); });
  ASSERT_TRUE(server.wait_for_requests(1));
  EXPECT_EQ(answered.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

  auto released = client.send(http::post(server.url("/__fake/release-held")));
  ASSERT_TRUE(released);
  EXPECT_EQ(released->status, 204);
  auto reply = answered.get();
  ASSERT_TRUE(reply) << reply.error().text;
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, R"({"ok":true})");
}

// A client on a busy machine may connect and send its request more than a second apart; the fake
// still answers it, then closes the connection so that nothing idle keeps it from stopping.
TEST(FakeServerControl, AnswersARequestSentLateOnANewConnection) {
  FakeServer server;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  timeval limit{.tv_sec = 20, .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::string request = "GET /__fake/requests HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  std::string received;
  ssize_t n = 0;
  char chunk[4096];
  while ((n = ::recv(fd, chunk, sizeof chunk, 0)) > 0) received.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  EXPECT_EQ(n, 0) << "the connection stayed open after the reply";
  EXPECT_EQ(received.substr(0, received.find("\r\n")), "HTTP/1.1 200 OK");
  EXPECT_NE(received.find("Connection: close\r\n"), std::string::npos) << received;
}

// Connections wait in the listen queue until the fake's accept loop gets a processor. A queue
// shorter than a client's burst (eight deletions at once) drops the rest of its handshakes, and
// each of those waits a second for the system's retry, long enough to reorder the requests.
TEST(FakeServerControl, ListensWithRoomForEveryWorker) {
  FakeServer server;
  std::optional<unsigned> backlog;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    struct stat status{};
    int listening = 0;
    socklen_t size = sizeof listening;
    if (::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) continue;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET ||
        ntohs(address.sin_port) != server.port())
      continue;
    tcp_info info{};
    socklen_t info_size = sizeof info;
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &info_size), 0);
    backlog = info.tcpi_sacked;  // a listening socket's longest queue
  }
  ASSERT_TRUE(backlog) << "no listening socket on the fake's port";
  EXPECT_GE(*backlog, 32u);
}

TEST(WebApiRoutes, AnExactRouteBeatsPrefixesAndTheLongestPrefixWins) {
  WebApiFake api;
  auto answer = [](std::string name) {
    return [name](const RecordedRequest&, const Json&) { return Reply::json(200, {{"route", name}}); };
  };
  api.on_prefix("GET", "/items/", answer("items"));
  api.on_prefix("GET", "/items/packs/", answer("packs"));
  api.on_route("GET", "/items/packs/rev", answer("exact"));
  http::Client client;
  const struct {
    const char* method;
    const char* path;
    int status;
    const char* route;
  } cases[] = {
      {"GET", "/items/rev", 200, "items"},
      {"GET", "/items/packs/resource/a%20b", 200, "packs"},
      {"GET", "/items/packs/rev", 200, "exact"},
      {"DELETE", "/items/packs/x", 404, nullptr},
      {"GET", "/itemsx", 404, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    http::Request request = std::string(c.method) == "GET" ? http::get(api.server().url(c.path))
                                                            : http::del(api.server().url(c.path));
    auto reply = client.send(std::move(request));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    if (c.route) {
      EXPECT_EQ(json::parse_text(reply->body).value()["route"], c.route);
    }
  }
}

}  // namespace
}  // namespace tessaline::testing

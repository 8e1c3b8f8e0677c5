// Reading storage callback addresses, writing the listener's replies, and stopping the listener.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "backup/connection/oauth.hpp"
#include "support/hostile_input.hpp"

namespace tessaline::backup {
namespace {

ProviderCallbackParams params_of(std::string_view url) {
  auto parsed = Url::parse(url);
  EXPECT_TRUE(parsed) << url;
  return parsed ? parse_oauth_callback_query(*parsed) : ProviderCallbackParams{};
}

TEST(OAuthCallbackTest, EscapesOnlyWhatElementContentNeeds) {
  EXPECT_EQ(html_escape("a<b>&\"c'"), "a&lt;b&gt;&amp;\"c'");
  EXPECT_EQ(html_escape("&lt;"), "&amp;lt;");
}

TEST(OAuthCallbackTest, RecognisesStorageCallbackAddresses) {
  struct Case {
    std::string url;
    bool callback;
  };
  const std::vector<Case> cases = {
      {"tessaline://byos/callback", true},
      {"tessaline://byos/callback?code=a&state=b", true},
      {"tessaline://auth/callback?code=a", false},
      {"tessaline://BYOS/callback", false},
      {"http://127.0.0.1:5000/byos/callback?state=s", true},
      {"http://127.0.0.1:5000/byos/callbackextra", true},
      {"http://127.0.0.1:5000/auth/byos/callback", false},
      {"/byos/callback", false},
      {"http://[::1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_callback_url(c.url), c.callback) << c.url;
}

TEST(OAuthCallbackTest, ReadsTheQueryByItsRules) {
  struct Case {
    std::string url;
    ProviderCallbackParams expected;
  };
  const std::vector<Case> cases = {
      {"http://h/byos/callback", {}},
      {"http://h/x?error=access_denied&error_description=User+cancelled", {.error = "access_denied"}},
      {"http://h/x?error_description=User+cancelled&error=access_denied", {.error = "User cancelled"}},
      {"http://h/x?state=a&state=b&code=%41", {.state = "b", .code = "A"}},
      {"http://h/x?provider=dropbox&provider=box", {}},
      {"http://h/x?provider=google_drive&&code&Code=x", {.code = "", .provider = ByosProvider::google_drive}},
      {"http://h/x?state=%FF", {.state = "\xEF\xBF\xBD"}},
  };
  for (const auto& c : cases) EXPECT_EQ(params_of(c.url), c.expected) << c.url;
}

TEST(OAuthCallbackTest, TakesTheFirstLineOfOneRead) {
  EXPECT_EQ(first_request_line("GET /a HTTP/1.1\r\nHost: x\r\n\r\n"), "GET /a HTTP/1.1");
  EXPECT_EQ(first_request_line("GET /a"), "GET /a");
  EXPECT_EQ(first_request_line("GET /\xFF\n"), "GET /\xEF\xBF\xBD");
  EXPECT_EQ(first_request_line(""), std::nullopt);
}

TEST(OAuthCallbackTest, WritesTheReplyByteForByte) {
  EXPECT_EQ(http_html_response(404, "Not found", "Not found."),
            "HTTP/1.1 404 Not found\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
            "Content-Length: 10\r\n\r\nNot found.");
}

TEST(OAuthCallbackTest, HostileAddressesNeverCrash) {
  const std::vector<std::string> seeds = {"GET /byos/callback?state=a%3Ab&code=c&error=e HTTP/1.1\r\n",
                                          "tessaline://byos/callback?provider=dropbox&state=%E2%82"};
  tessaline::testing::for_each_hostile_input(seeds, 2000, 7, [](const std::string& input) {
    (void)parse_callback_url(input);
    auto line = first_request_line(input);
    if (auto url = Url::parse("http://127.0.0.1/" + line.value_or(""))) (void)parse_oauth_callback_query(*url);
  });
}

std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Several threads stop a listener at once and the first stop ends it: a stop that found it
// running must not leave its work in a context that no thread runs any more, which would keep
// the context, and its descriptors, for good.
TEST(OAuthListenerTest, StopsRacingTheEndLeaveNothingBehind) {
  using namespace std::chrono_literals;
  const std::size_t before = open_descriptors();
  for (int round = 0; round < 150; ++round) {
    auto listener = CallbackListener::bind(0);
    ASSERT_TRUE(listener) << listener.error();
    ListenerStop stop =
        serve_oauth_loopback_callback(std::move(*listener), [](std::optional<std::string>) { return LoopbackReply{}; }, [] {});
    std::vector<std::thread> stoppers;
    for (int i = 0; i < 4; ++i)
      stoppers.emplace_back([stop]() mutable {
        while (!stop.ended()) {
          stop.stop(false);
          std::this_thread::yield();
        }
      });
    for (auto& stopper : stoppers) stopper.join();
  }
  // A listener's thread lets go of the context once the context runs out of work.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (open_descriptors() > before && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
}  // namespace tessaline::backup

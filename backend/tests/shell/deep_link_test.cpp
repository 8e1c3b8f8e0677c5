// Deep links: the repeat filter, the hold until the interface is ready, routing to the two
// callback ports, and a second start of the real program handing its link over.

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "app/app.hpp"
#include "platform/processes.hpp"
#include "platform/single_instance.hpp"
#include "platform/window_port.hpp"
#include "shell/deep_link.hpp"
#include "shell/window_events.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
using namespace std::chrono_literals;

// Records the URLs each port receives.
class RecordingCallbacks final : public AccountCallbackPort, public StorageCallbackPort {
 public:
  void handle_account_callback(const std::string& url) override { add("account", url); }
  void handle_storage_callback(const std::string& url) override { add("storage", url); }
  std::vector<std::pair<std::string, std::string>> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  bool wait_for(std::size_t count, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
  }

 private:
  void add(const char* port, const std::string& url) {
    std::lock_guard lock(mutex_);
    received_.emplace_back(port, url);
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, std::string>> received_;
};

class DeepLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = App::create(AppOptions{AppEnvConfig{}});
    ASSERT_TRUE(created);
    app = std::move(*created);
    clock = std::make_shared<FakeClock>();
    services().deep_links = std::make_shared<PendingDeepLinkState>(clock);
    callbacks = std::make_shared<RecordingCallbacks>();
    services().account_callbacks = callbacks;
    services().storage_callbacks = callbacks;
  }
  Services& services() { return app->services(); }
  void ready() { ASSERT_TRUE(app->commands().call("frontend_ready")); }
  // Lets tasks already started finish; nothing more may arrive afterwards.
  std::vector<std::pair<std::string, std::string>> settled(std::size_t expected) {
    callbacks->wait_for(expected);
    std::this_thread::sleep_for(100ms);
    return callbacks->received();
  }

  std::unique_ptr<App> app;
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<RecordingCallbacks> callbacks;
};

using Received = std::vector<std::pair<std::string, std::string>>;

TEST_F(DeepLinkTest, ARepeatWithinOneAndAHalfSecondsIsDropped) {
  ready();
  const std::string a = "tessaline://auth/callback?code=1";
  const std::string b = "tessaline://auth/callback?code=2";
  handle_deep_link_url(services(), a);  // 0 s
  clock->advance(500ms);
  handle_deep_link_url(services(), a);  // dropped
  clock->advance(500ms);
  handle_deep_link_url(services(), a);  // 1.0 s: dropped, and the time stays that of the first
  clock->advance(600ms);
  handle_deep_link_url(services(), a);  // 1.6 s: handled
  handle_deep_link_url(services(), b);
  handle_deep_link_url(services(), a);  // not a repeat of the last accepted URL
  auto got = settled(4);
  EXPECT_EQ(got.size(), 4u);
  EXPECT_EQ(std::count(got.begin(), got.end(), std::pair<std::string, std::string>{"account", a}), 3);
}

TEST_F(DeepLinkTest, RoutesStorageCallbacksAndEveryOtherUrlOfTheScheme) {
  struct Case {
    const char* url;
    bool storage;
  } cases[] = {
      {"tessaline://byos/callback?code=c&state=google_drive:x", true},
      {"tessaline://byos", true},
      {"tessaline://other/byos/callback?code=c", true},
      {"tessaline://auth/callback#access_token=a&refresh_token=b", false},
      {"tessaline://something-else?x=1", false},
      {"tessaline://BYOS/callback", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_storage_callback(c.url), c.storage) << c.url;

  ready();
  for (const auto& c : cases) {
    handle_deep_link_url(services(), c.url);
  }
  auto got = settled(std::size(cases));
  ASSERT_EQ(got.size(), std::size(cases));
  for (const auto& c : cases) {
    std::pair<std::string, std::string> want{c.storage ? "storage" : "account", c.url};
    EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << c.url;
  }
}

TEST_F(DeepLinkTest, WithoutTheServicesACallbackEndsQuietly) {
  services().account_callbacks = nullptr;
  services().storage_callbacks = nullptr;
  ready();
  handle_deep_link_url(services(), "tessaline://auth/callback#access_token=a&refresh_token=b");
  handle_deep_link_url(services(), "tessaline://byos/callback?code=c");
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(callbacks->received().empty());
}

TEST_F(DeepLinkTest, UrlsWaitForTheInterfaceAndAreReplayedInOrder) {
  const std::string a = "tessaline://auth/callback?code=a";
  const std::string b = "tessaline://byos/callback?code=b";
  handle_deep_link_url(services(), a);
  clock->advance(2s);
  handle_deep_link_url(services(), a);  // queued again: more than 1.5 s later
  handle_deep_link_url(services(), b);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(callbacks->received().empty());

  // Replayed at once, the two copies of A follow each other within 1.5 s: the second is dropped.
  // A queued URL is not taken for a repeat of itself when it is replayed.
  // Each URL is handled in a task of its own, so they may finish in any order.
  ready();
  auto got = settled(2);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Received{{"account", a}, {"storage", b}}));

  ready();  // a reload of the page: nothing more is replayed, later links are handled at once
  handle_deep_link_url(services(), b);
  handle_deep_link_url(services(), b);
  got = settled(3);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Received{{"account", a}, {"storage", b}, {"storage", b}}));
}

TEST_F(DeepLinkTest, ALinkArrivingDuringFrontendReadyArrivesOnce) {
  for (int round = 0; round < 200; ++round) {
    services().deep_links = std::make_shared<PendingDeepLinkState>(clock);
    auto fresh = std::make_shared<RecordingCallbacks>();
    services().account_callbacks = fresh;
    std::string url = "tessaline://auth/callback?code=" + std::to_string(round);
    std::thread link([&] { handle_deep_link_url(services(), url); });
    ready();
    link.join();
    ASSERT_TRUE(fresh->wait_for(1)) << "round " << round;
    std::this_thread::sleep_for(1ms);
    ASSERT_EQ(fresh->received().size(), 1u) << "round " << round;
  }
}

TEST_F(DeepLinkTest, ASecondStartBringsTheWindowForwardAndRoutesItsLinkOnce) {
  auto window = std::make_shared<platform::RecordingWindow>();
  attach_main_window(services(), window);
  ready();
  const std::string url = "tessaline://auth/callback#access_token=a&refresh_token=b";
  on_second_instance(services(), {"--flag", url, "tessaline://auth/callback?code=later"}, "/home");
  auto got = settled(2);
  // Every link of the scheme is routed; the second copy of the first one is a repeat.
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(std::count(got.begin(), got.end(), std::pair<std::string, std::string>{"account", url}), 1);
  EXPECT_EQ(window->actions(), std::vector<std::string>{"bring_to_front"});
  on_second_instance(services(), {}, "/home");
  EXPECT_EQ(window->actions(), (std::vector<std::string>{"bring_to_front", "bring_to_front"}));
}

TEST_F(DeepLinkTest, TheRealProgramStartedAgainHandsItsLinkToTheRunningInstanceAndExits) {
  TempDir temp;
  platform::SecondStart mine{{}, temp.path().string()};
  auto outcome = platform::SingleInstance::acquire(temp.path(), "com.tessaline.app", mine);
  ASSERT_TRUE(outcome) << outcome.error();
  auto& instance = std::get<std::unique_ptr<platform::SingleInstance>>(*outcome);
  Services* s = &services();
  instance->on_second_start([s](const platform::SecondStart& start) {
    on_second_instance(*s, start.args, start.working_dir);
  });

  const std::string url = "tessaline://auth/callback#access_token=a&refresh_token=b";
  platform::SpawnOptions options;
  options.working_dir = temp.path();
  options.extra_env = {"XDG_RUNTIME_DIR=" + temp.path().string(), "HOME=" + temp.path().string(),
                       "XDG_DATA_HOME=" + (temp.path() / "data").string(), "APPDATA=" + (temp.path() / "appdata").string(),
                       "DISPLAY=:nonexistent"};
  auto second = platform::run_command({TESSALINE_BINARY, url}, 20s, options);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second->exit_status, 0) << second->stderr_bytes;
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "data" / "applications")) << "the second start went on starting";

  // Held until the interface is ready, then handled once.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(callbacks->received().empty());
  ready();
  EXPECT_EQ(settled(1), (Received{{"account", url}}));
}

}  // namespace
}  // namespace tessaline

// frontend_ready: the held deep links, the clean-up after an installed update and its notice.

#include <gtest/gtest.h>

#include <fstream>

#include "app/app.hpp"
#include "commands/commands.hpp"
#include "shell/deep_link.hpp"
#include "support/app_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::create_simulated_app;
using testing::SimulatedApp;

class RecordingAccountCallbacks final : public AccountCallbackPort {
 public:
  void handle_account_callback(const std::string& url) override {
    std::lock_guard lock(mutex_);
    urls_.push_back(url);
  }
  std::vector<std::string> urls() {
    std::lock_guard lock(mutex_);
    return urls_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> urls_;
};

class ReadinessTest : public ::testing::Test {
 protected:
  void start() {
    auto created = create_simulated_app(temp.path());
    ASSERT_TRUE(created) << created.error();
    app = std::move(*created);
    callbacks = std::make_shared<RecordingAccountCallbacks>();
    app.services().account_callbacks = callbacks;
    app.services().events->subscribe([this](std::string_view event, const Json& payload) {
      // The start-up check (at 5 s) of this build says "not-available"; only the notices count here.
      if (event != "updater:status" || payload.value("status", "") == "not-available") return;
      std::lock_guard lock(mutex);
      notices.emplace_back(std::chrono::duration_cast<std::chrono::milliseconds>(app.sleeper->elapsed()), payload);
    });
  }
  // frontend_ready, then its task has run (it is one of the simulated clock's tasks).
  void ready() {
    EXPECT_EQ(app.app->commands().call("frontend_ready").value(), Json());
    ASSERT_TRUE(app.sleeper->run_until(app.sleeper->elapsed()));
  }
  fs::path data_dir() const { return temp.path() / "appdata" / "com.tessaline.app"; }
  std::vector<std::pair<std::chrono::milliseconds, Json>> seen() {
    std::lock_guard lock(mutex);
    return notices;
  }

  TempDir temp;
  SimulatedApp app;
  std::shared_ptr<RecordingAccountCallbacks> callbacks;
  std::mutex mutex;
  std::vector<std::pair<std::chrono::milliseconds, Json>> notices;
};

TEST_F(ReadinessTest, HeldLinksAreHandledOnceAfterTheInterfaceIsReadyInTheirOrder) {
  start();
  const std::string a = "tessaline://auth/callback?code=a";
  const std::string b = "tessaline://auth/callback?code=b";
  route_start_urls(app.services(), {"--flag", a});
  app.clock->advance(200ms);
  handle_deep_link_url(app.services(), a);  // a repeat within 1.5 s: dropped
  app.clock->advance(2s);
  handle_deep_link_url(app.services(), a);  // more than 1.5 s after the first: held again
  handle_deep_link_url(app.services(), b);
  EXPECT_TRUE(callbacks->urls().empty());

  // Ready within 1.5 s of the last link: the held links are handled one after the other in
  // their order; the two copies of A follow each other at the replay, so the second is dropped.
  app.clock->advance(500ms);
  ready();
  EXPECT_EQ(callbacks->urls(), (std::vector<std::string>{a, b}));
}

TEST_F(ReadinessTest, AnInstalledUpdateIsCleanedUpAndAnnouncedOnceTwoSecondsLater) {
  fs::create_directories(data_dir());
  std::ofstream(data_dir() / "updater-state.json") << R"({"pendingChangelog":{"version":"2.2.1","notes":"x"}})";
  std::ofstream(data_dir() / "pending_update_2.2.1.bin") << "package";
  std::ofstream(data_dir() / "pending_update_2.3.0.bin") << "package";
  start();
  ready();
  EXPECT_FALSE(fs::exists(data_dir() / "pending_update_2.2.1.bin"));
  EXPECT_TRUE(fs::exists(data_dir() / "pending_update_2.3.0.bin"));
  ASSERT_TRUE(app.sleeper->run_until(1900ms));
  EXPECT_TRUE(seen().empty());
  ASSERT_TRUE(app.sleeper->run_until(2s));
  EXPECT_EQ(seen(), (std::vector<std::pair<std::chrono::milliseconds, Json>>{
                        {2s, Json{{"status", "update-pending"}, {"version", "2.2.1"}}}}));

  // A reload of the page: nothing more.
  ASSERT_TRUE(app.sleeper->run_until(5s));
  ready();
  ready();
  ASSERT_TRUE(app.sleeper->run_until(20s));
  EXPECT_EQ(seen().size(), 1u);
  std::ifstream state(data_dir() / "updater-state.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(state), {}), "{}");
}

TEST_F(ReadinessTest, ANoticeOfAnotherVersionIsNotAnnounced) {
  fs::create_directories(data_dir());
  std::ofstream(data_dir() / "updater-state.json") << R"({"pendingChangelog":{"version":"2.2.0"}})";
  start();
  ready();
  ASSERT_TRUE(app.sleeper->run_until(10s));
  EXPECT_TRUE(seen().empty());
}

TEST(Readiness, FrontendReadyRepliesNullWithoutAnUpdater) {
  Services services;
  services.deep_links = std::make_shared<PendingDeepLinkState>();
  TaskPool pool;
  CommandTable table(services, pool);
  register_app_commands(table);
  EXPECT_EQ(table.call("frontend_ready").value(), Json());
  EXPECT_TRUE(services.deep_links->is_ready());
}

}  // namespace
}  // namespace tessaline

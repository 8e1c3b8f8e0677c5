#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "backup/service.hpp"
#include "fakes/connection_service_fake.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "support/app_fixture.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HostedBackendFake;
using testing::RecordedRequest;

constexpr const char* kTable = "/rest/v1/synced_byos_settings";

template <class F>
bool wait_until(F&& done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// A whole application on the hosted back end's fake, its account signed in (or not).
class BackupSettingsSync : public ::testing::Test {
 protected:
  void start(bool sign_in) {
    user = hosted.add_user({.email = "player@example.test", .password = "passw0rd"});
    connections.attach(hosted);
    connections.add_account(user);
    AppOptions options;
    options.env = AppEnvConfig{.supabase_url = hosted.base_url(), .supabase_publishable_key = hosted.publishable_key()};
    auto created = testing::create_simulated_app(temp.path(), std::move(options));
    ASSERT_TRUE(created) << created.error();
    app = std::move(*created);
    app.services().events->subscribe([this](std::string_view event, const Json&) {
      if (event != "byos:status-changed") return;
      std::lock_guard lock(mutex);
      ++statuses;
    });
    if (!sign_in) return;
    auto signed_in = call("auth_sign_in", Json{{"input", {{"email", "player@example.test"}, {"password", "passw0rd"}}}});
    ASSERT_TRUE(signed_in) << signed_in.error();
    // The account listener pulls the settings after the sign-in (the account has no row yet,
    // so it gets this device's); wait for that to end before the test's own changes.
    ASSERT_TRUE(app.backup()->log().wait_for("refresh_remote_snapshot_summary"));
    ASSERT_TRUE(hosted.byos_table().row(user));
    hosted.clear_requests();
    std::lock_guard lock(mutex);
    statuses = 0;
  }
  Result<Json> call(std::string_view command, Json args) { return app.app->commands().call(command, std::move(args)); }
  Result<Json> set(std::string_view key, Json value) {
    return call("settings_set", Json{{"key", std::string(key)}, {"value", std::move(value)}});
  }
  std::vector<RecordedRequest> posts() const { return hosted.requests_to("POST", kTable); }
  int status_events() {
    std::lock_guard lock(mutex);
    return statuses;
  }
  Json config_file() const {
    return Json::parse(testing::read_file(temp.path() / "appdata" / "com.tessaline.app" / "config.json"));
  }

  TempDir temp;
  HostedBackendFake hosted;
  testing::ConnectionServiceFake connections;
  std::string user;
  testing::SimulatedApp app;
  std::mutex mutex;
  int statuses = 0;
};

TEST_F(BackupSettingsSync, ChangeSignedInPushesOneRow) {
  start(true);
  ASSERT_EQ(*set("byosIncludeSkins", false), true);
  ASSERT_TRUE(wait_until([&] { return status_events() == 1; }));
  auto sent = posts();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, std::string(kTable) + "?on_conflict=user_id");
  EXPECT_EQ(sent[0].header("apikey"), hosted.publishable_key());
  EXPECT_TRUE(sent[0].header("authorization").value_or("").starts_with("Bearer ey"));
  EXPECT_EQ(sent[0].header("prefer"), "resolution=merge-duplicates,return=minimal");
  const Json row = sent[0].json();
  EXPECT_EQ(row["user_id"], user);
  EXPECT_EQ(row["byos_include_skins"], false);
  EXPECT_EQ(row["byos_schedule_mode"], "weekly");  // a first start schedules weekly
}

TEST_F(BackupSettingsSync, QuickChangesArriveInChangeOrder) {
  start(true);
  ASSERT_EQ(*set("byosIncludeSkins", false), true);
  ASSERT_EQ(*set("byosDailyTime", "04:30"), true);
  ASSERT_EQ(*set("byosIncludeWorlds", false), true);
  // The fake records a request before it applies it: the third status event comes once the
  // third push has its reply.
  ASSERT_TRUE(wait_until([&] { return posts().size() == 3 && status_events() >= 3; }));
  // Each push carries the settings stored when it runs, so a later one never holds less than
  // an earlier one, and the last one holds all three changes.
  auto sent = posts();
  for (std::size_t i = 1; i < sent.size(); ++i) {
    if (sent[i - 1].json()["byos_daily_time"] == "04:30") {
      EXPECT_EQ(sent[i].json()["byos_daily_time"], "04:30");
    }
    if (sent[i - 1].json()["byos_include_worlds"] == false) {
      EXPECT_EQ(sent[i].json()["byos_include_worlds"], false);
    }
  }
  EXPECT_EQ(sent[2].body, json::write(*hosted.byos_table().row(user), json::Layout::compact, json::KeyOrder::sorted));
  const Json last = *hosted.byos_table().row(user);
  EXPECT_EQ(last["byos_include_skins"], false);
  EXPECT_EQ(last["byos_daily_time"], "04:30");
  EXPECT_EQ(last["byos_include_worlds"], false);
}

TEST_F(BackupSettingsSync, SignedOutChangeIsStoredAndAnnouncedOnly) {
  start(false);
  ASSERT_EQ(*set("byosIncludeSkins", false), true);
  ASSERT_TRUE(wait_until([&] { return status_events() == 1; }));
  EXPECT_EQ(config_file()["byosIncludeSkins"], false);
  EXPECT_TRUE(posts().empty());
}

TEST_F(BackupSettingsSync, ProviderChangeKeepsTheConnectedProviderBeforeTheReply) {
  start(true);
  auto service = app.services().managed.state<backup::ByosService>();
  service->with_connection_runtime([](backup::ByosConnectionRuntime& runtime) {
    runtime.connection = AccountConnection{.provider = ByosProvider::google_drive, .revision = 1, .status = "connected"};
  });
  ASSERT_EQ(*set("byosProvider", "dropbox"), true);
  // Checked at once: the reply waited for the store and the push.
  EXPECT_EQ(config_file()["byosProvider"], "google_drive");
  auto sent = posts();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json()["byos_provider"], "google_drive");
  EXPECT_EQ(status_events(), 1);
}

}  // namespace
}  // namespace tessaline

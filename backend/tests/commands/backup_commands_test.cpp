// The backup commands through the serve host.

#include <gtest/gtest.h>

#include <httplib.h>

#include <mutex>
#include <thread>

#include "app/app.hpp"
#include "backup/run/run_state.hpp"
#include "backup/service.hpp"
#include "host/serve.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

// Drives the backup commands end to end: a real App is created on a temporary data directory, a
// ServeHost serves it from its own thread, and the tests post to it over HTTP on the loopback
// address. A test first calls start with the text of the saved backup state, since the other
// helpers need the running app and host. It then reads replies through call or status, and changes
// the backup service directly through service(). Both ways reach the same app, so a direct change
// shows in the next HTTP reply.
class ServedBackupCommandsTest : public ::testing::Test {
 protected:
  // The state file is written before App::create so that the app finds it when it loads. The port
  // is read after bind has succeeded, and the client is built from it. The ASSERT macros need a
  // function that returns void, so the pieces are left in members for the tests to use.
  void start(const std::string& state_file) {
    AppOptions options{AppEnvConfig{}};
    options.data_dir = dir_.path() / "data";
    testing::write_file(*options.data_dir / "byos-cloud-backup.json", state_file);
    auto created = App::create(std::move(options));
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    host_ = std::make_unique<host::ServeHost>(*app_, host::ServeOptions{});
    auto port = host_->bind();
    ASSERT_TRUE(port) << port.error();
    thread_ = std::thread([this] { host_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", host_->port());
    client_->set_read_timeout(10, 0);
  }
  // The order matters: stop lets run return, the join waits for that, and only then is the app
  // shut down, so the host thread is not serving from an app that is going away. Each step checks
  // its member because start may have ended early at a failed assertion. A thread still joinable
  // when destroyed would terminate the process.
  void TearDown() override {
    if (host_) host_->stop();
    if (thread_.joinable()) thread_.join();
    if (app_) app_->shutdown();
  }
  std::shared_ptr<backup::ByosService> service() { return app_->services().managed.state<backup::ByosService>(); }
  // The reply's text exactly as the host sent it.
  std::string call(const std::string& command, const std::string& body = "{}", int expected_status = 200) {
    // The host's own token goes with every request. A transport failure comes back as the text "no
    // reply", which is not JSON. The status check is an EXPECT because ASSERT cannot be used in a
    // function that returns a string.
    auto res = client_->Post("/ipc/" + command, {{"X-Tessaline-Token", host_->token()}}, body, "application/json");
    if (!res) return "no reply";
    EXPECT_EQ(res->status, expected_status) << res->body;
    return res->body;
  }
  Json status() { return Json::parse(call("byos_status")); }

  // Members are destroyed in reverse order: the client first, then the host before the app it was
  // built on, and the directory holding the app's data last.
  TempDir dir_;
  std::unique_ptr<App> app_;
  std::unique_ptr<host::ServeHost> host_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
};

// Google Drive is active with access whose expiry is the epoch; Dropbox's access expires after
// the year 9999; the last run protected one pack and one world.
constexpr const char* kStateFile = R"({
  "tokensByProvider": {
    "google_drive": {"accessToken": "at", "refreshToken": "rt", "expiresAt": 0,
                     "connectedAt": "2025-01-01T00:00:00.000Z", "accountEmail": "g@example.com"},
    "dropbox": {"accessToken": "at2", "refreshToken": "rt2", "expiresAt": 253402300800000,
                "connectedAt": "2025-01-01T00:00:00.000Z"}
  },
  "activeProvider": "google_drive",
  "backedUpAddonKeys": ["resource:a"],
  "backedUpWorldUuids": ["w1"],
  "lastCommittedItemCount": 2,
  "cachedSnapshotCount": {"google_drive": 4},
  "cachedRemoteItemCount": {"google_drive": 2},
  "backupStorageUsageByProvider": {"google_drive": {"bytesUsed": 99, "calculatedAt": "2025-01-02T00:00:00.000Z"}},
  "onboardingDismissedAccountId": ""
})";

TEST_F(ServedBackupCommandsTest, StatusRepliesTheSnapshotInItsOrder) {
  start(kStateFile);
  const std::string text = call("byos_status");
  Json status = Json::parse(text);
  ASSERT_TRUE(status.is_object()) << text;
  std::vector<std::string> keys;
  for (const auto& [key, value] : status.items()) keys.push_back(key);
  ASSERT_EQ(keys.size(), 34u) << text;
  EXPECT_EQ(keys.front(), "connectionState");
  EXPECT_EQ(keys[1], "connection_key");
  EXPECT_EQ(keys.back(), "connections");
  // This searches the whole reply, string values included, so it holds only while no text in this
  // state contains a blank.
  EXPECT_EQ(text.find(' '), std::string::npos) << "compact";
  EXPECT_TRUE(status["connection_key"].is_null());

  // Backups are off: access is held, the backed-up lists stay empty.
  EXPECT_EQ(status["enabled"], false);
  EXPECT_EQ(status["activeProvider"], "google_drive");
  EXPECT_EQ(status["connected"], true);
  EXPECT_EQ(status["backedUpAddonKeys"], Json::array());
  EXPECT_EQ(status["backedUpWorldUuids"], Json::array());
  EXPECT_EQ(status["lastCommittedItemCount"], 2);
  EXPECT_EQ(status["snapshotCount"], 4);
  EXPECT_EQ(status["backupStorageBytes"], 99);
  // Comparing text also pins the member order and the explicit nulls. Google Drive's expiry of 0
  // becomes the 1970 date and still counts as connected. Dropbox's 253402300800000 ms is the first
  // instant of the year 10000, so its expiry is null although it is connected.
  EXPECT_EQ(json::to_compact(status["connections"]),
            R"({"google_drive":{"provider":"google_drive","connected":true,"accountEmail":"g@example.com",)"
            R"("expiresAt":"1970-01-01T00:00:00.000Z"},)"
            R"("onedrive":{"provider":"onedrive","connected":false,"accountEmail":null,"expiresAt":null},)"
            R"("dropbox":{"provider":"dropbox","connected":true,"accountEmail":null,"expiresAt":null}})");
  EXPECT_EQ(status["onboardingDismissedForever"], false) << "nobody signed in";

  // Turned on, the lists show.
  ASSERT_EQ(call("settings_set", R"({"key":"byosEnabled","value":true})"), "true");
  // The local variable status hides the method of the same name, hence this->.
  status = this->status();
  EXPECT_EQ(status["enabled"], true);
  EXPECT_EQ(status["backedUpAddonKeys"], Json::array({"resource:a"}));
  EXPECT_EQ(status["backedUpWorldUuids"], Json::array({"w1"}));

  // An empty signed-in account id matches no dismissal, not even an empty one.
  service()->set_account_id("");
  EXPECT_EQ(this->status()["onboardingDismissedForever"], false);
  service()->set_account_id("acct");
  ASSERT_TRUE(service()->change_state(
      [](backup::BackupStoreState& state) { state.onboarding_dismissed_account_id = "acct"; }));
  EXPECT_EQ(this->status()["onboardingDismissedForever"], true);

  // The connection key carries the current connection's revision.
  service()->with_connection_runtime([](backup::ByosConnectionRuntime& runtime) {
    runtime.connection_key = "acct";
    // The two revisions differ so that the result tells them apart: "acct:7" takes its suffix from
    // the connection's 7, not from this 2.
    runtime.key_revision = 2;
    runtime.connection = AccountConnection{.provider = ByosProvider::google_drive, .revision = 7, .status = "connected"};
  });
  EXPECT_EQ(this->status()["connection_key"], "acct:7");

  // Without an active provider the remote facts and lists go, whatever the state holds.
  ASSERT_TRUE(service()->change_state([](backup::BackupStoreState& state) { state.active_provider.reset(); }));
  status = this->status();
  EXPECT_TRUE(status["activeProvider"].is_null());
  EXPECT_EQ(status["connected"], false);
  EXPECT_EQ(status["snapshotCount"], 0);
  for (const char* key :
       {"latestRemoteBackupAt", "remoteProtectedItemCount", "backupStorageBytes", "backupStorageCalculatedAt"})
    EXPECT_TRUE(status[key].is_null()) << key;
  EXPECT_EQ(status["backedUpAddonKeys"], Json::array());
  EXPECT_EQ(status["backedUpWorldUuids"], Json::array());
}

TEST_F(ServedBackupCommandsTest, EveryStateChangeIsAnnouncedAndOtherCommandsAreStillUnavailable) {
  start("{}");
  std::vector<Json> announced;
  std::mutex mutex;
  auto id = app_->events().subscribe([&](std::string_view event, const Json& payload) {
    std::lock_guard lock(mutex);
    if (event == "byos:status-changed") announced.push_back(payload);
  });
  backup::suggest_restore(*service(), "Restore?", ByosProvider::onedrive);
  // The callback refers to local variables, and the list is read below without the lock, so the
  // subscription ends first.
  app_->events().unsubscribe(id);
  ASSERT_EQ(announced.size(), 1u);
  // The event carries the full status, equal to what a request made afterwards returns.
  EXPECT_EQ(announced[0], status());
  EXPECT_EQ(announced[0]["restoreSuggestionPending"], true);
  EXPECT_EQ(announced[0]["lastRunMessage"], "Restore?");
  // A refused run is a reply, not a failure, and names no snapshot.
  const Json refused = Json::parse(call("byos_backup_now"));
  EXPECT_EQ(refused["success"], false);
  EXPECT_FALSE(refused.contains("snapshotId"));
}

}  // namespace
}  // namespace tessaline

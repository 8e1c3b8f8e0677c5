// The remote listings through the serve host, against the loopback Dropbox and Google Drive
// named in the endpoint table, with the service clock set through the host's test clock.
#include <gtest/gtest.h>

#include <httplib.h>

#include <thread>

#include "app/app.hpp"
#include "backup/run/candidates.hpp"
#include "backup/repository/repository.hpp"
#include "backup/repository/scope_keys.hpp"
#include "backup/service.hpp"
#include "fakes/dropbox_fake.hpp"
#include "fakes/google_drive_fake.hpp"
#include "host/serve.hpp"
#include "support/files.hpp"
#include "support/game_root_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::DropboxFake;
using testing::GoogleDriveFake;

constexpr std::int64_t kServedNow = 1'800'000'000'000;

std::string state_file(std::string_view provider) {
  return R"({"tokensByProvider":{")" + std::string(provider) +
         R"(":{"accessToken":"test-access-token","refreshToken":"r","expiresAt":253402300000000,)"
         R"("connectedAt":"2026-01-01T00:00:00.000Z"}},"activeProvider":")" + std::string(provider) + R"("})";
}

std::string v2_index() {
  backup::V2BackupIndex index;
  backup::ByosSnapshotSummary row;
  row.snapshot_id = "s1";
  row.created_at = "2026-01-02T00:00:00.000Z";
  row.item_count = 1;
  index.snapshots = {row};
  index.item_histories = {{.item_key = "world:w1", .item_type = BackupItemType::world, .name = "W", .uuid = "w1",
                           .versions = {{.item_key = "world:w1", .snapshot_id = "s1", .created_at = row.created_at}}}};
  return backup::serialize_v2_backup_index(index);
}

class ServedListingsTest : public ::testing::Test {
 protected:
  void start(std::string_view provider, bool test_clock = true) {
    const fs::path data = dir_.path() / "appdata" / "com.tessaline.app";
    testing::write_file(data / "byos-cloud-backup.json", state_file(provider));
    testing::write_file(data / "config.json", Json{{"minecraftPath", game_.text()}}.dump());
    AppOptions options{AppEnvConfig{}};
    options.data_dir = data;
    // The fakes named in an endpoints file, as TESSALINE_ENDPOINTS names one.
    Json named = Json::object();
    for (const auto& [name, address] : dropbox_.endpoints()) named[name] = address;
    for (const auto& [name, address] : drive_.endpoints()) named[name] = address;
    testing::write_file(dir_.path() / "endpoints.json", named.dump());
    auto endpoints = Endpoints::from_file(dir_.path() / "endpoints.json");
    ASSERT_TRUE(endpoints) << endpoints.error();
    options.endpoints = *endpoints;
    auto created = App::create(std::move(options));
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    host_ = std::make_unique<host::ServeHost>(*app_, host::ServeOptions{.test_clock = test_clock});
    auto port = host_->bind();
    ASSERT_TRUE(port) << port.error();
    thread_ = std::thread([this] { host_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", host_->port());
    client_->set_read_timeout(20, 0);
  }
  void TearDown() override {
    if (host_) host_->stop();
    if (thread_.joinable()) thread_.join();
    if (app_) app_->shutdown();
  }
  httplib::Result post(const std::string& path, const std::string& body = "{}") {
    return client_->Post(path, {{"X-Tessaline-Token", host_->token()}}, body, "application/json");
  }
  Json call(const std::string& command, const std::string& body = "{}") {
    auto res = post("/ipc/" + command, body);
    if (!res) return "no reply";
    EXPECT_EQ(res->status, 200) << command << ": " << res->body;
    return Json::parse(res->body, nullptr, false);
  }
  void set_clock(std::int64_t now_ms) {
    auto res = post("/test/clock", Json{{"nowMs", now_ms}}.dump());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
  }
  std::size_t dropbox_downloads() const { return dropbox_.requests("POST", "/2/files/download").size(); }

  TempDir dir_;
  ScopedEnv env_{{"APPDATA", (dir_.path() / "appdata").string()},
                 {"LOCALAPPDATA", (dir_.path() / "localappdata").string()}};
  testing::GameRootFixture game_{dir_.path() / "game"};
  DropboxFake dropbox_;
  GoogleDriveFake drive_;
  std::unique_ptr<App> app_;
  std::unique_ptr<host::ServeHost> host_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ServedListingsTest, ListingsShareOnePairOfDownloadsFor30SecondsOfTheServiceClock) {
  dropbox_.put_file("/TessalineBackups/v2/index.json", v2_index());
  start("dropbox");
  set_clock(kServedNow);
  EXPECT_EQ(call("byos_list_snapshots")[0]["snapshotId"], "s1");
  EXPECT_EQ(dropbox_downloads(), 2u);
  set_clock(kServedNow + 29'999);
  EXPECT_EQ(call("byos_list_item_histories")[0]["itemKey"], "world:w1");
  EXPECT_EQ(call("byos_list_item_versions", R"({"itemKey":"world:w1"})").size(), 1u);
  EXPECT_EQ(dropbox_downloads(), 2u);
  set_clock(kServedNow + 30'000);
  EXPECT_EQ(call("byos_list_snapshots").size(), 1u);
  EXPECT_EQ(dropbox_downloads(), 4u);
  set_clock(kServedNow + 10'000);  // back before the entry was stored
  EXPECT_EQ(call("byos_list_snapshots").size(), 1u);
  EXPECT_EQ(dropbox_downloads(), 6u);
}

TEST_F(ServedListingsTest, LocalItemsCarryTheirIconOnTheFirstCallAfterStart) {
  const fs::path world = game_.world("w1", "W");
  testing::write_file(world / "world_icon.jpeg", "jpeg");
  // The history names the world by the key the local scan gives it.
  const auto keyed = backup::assign_backup_scope_keys(backup::build_backup_candidates({game_.text()}, std::nullopt));
  ASSERT_EQ(keyed.size(), 1u);
  auto v2 = backup::parse_v2_backup_index(v2_index());
  ASSERT_TRUE(v2);
  v2->item_histories[0].item_key = keyed[0].scope_key;
  dropbox_.put_file("/TessalineBackups/v2/index.json", backup::serialize_v2_backup_index(*v2));
  start("dropbox");

  const Json histories = call("byos_list_item_histories");
  ASSERT_EQ(histories.size(), 1u) << histories.dump();
  EXPECT_EQ(histories[0].value("iconPath", ""), (world / "world_icon.jpeg").string());
}

TEST_F(ServedListingsTest, GoogleDriveListingsAndTheTextsWithoutAProvider) {
  const std::string root = drive_.add_folder("TessalineBackups");
  drive_.add_file("index.json", drive_.add_folder("v2", root), v2_index());
  start("google_drive");
  const Json rows = call("byos_list_snapshots");
  ASSERT_EQ(rows.size(), 1u) << rows.dump();
  EXPECT_EQ(rows[0]["snapshotId"], "s1");
  EXPECT_EQ(dropbox_downloads(), 0u);

  // Disconnected: the listings fail with the text, the usage is a reply.
  ASSERT_TRUE(app_->commands().call("byos_status").has_value());
  (void)app_->services().managed.state<backup::ByosService>()->change_state(
      [](backup::BackupStoreState& s) { s.active_provider.reset(); });
  auto res = post("/ipc/byos_list_snapshots");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 422);
  EXPECT_EQ(res->body, "No cloud storage is connected.");
  res = post("/ipc/byos_storage_usage");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, R"({"message":"No cloud storage is connected.","success":false})");
}

TEST_F(ServedListingsTest, TheTestClockIsOnlyThereWhenAsked) {
  start("dropbox", false);
  auto res = post("/test/clock", R"({"nowMs":1})");
  ASSERT_TRUE(res);
  EXPECT_NE(res->status, 200);
  EXPECT_NE(app_->services().managed.state<backup::ByosService>()->byos_now_ms(), 1);
}

}  // namespace
}  // namespace tessaline

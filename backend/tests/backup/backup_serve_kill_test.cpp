// The serve host killed in the middle of a backup, while the Dropbox fake holds one of its
// requests, then started again on the same data folder: the run is reported as interrupted,
// the last committed snapshot is whole, and the next run commits (and finishes the pruning).
#include <gtest/gtest.h>

#include <signal.h>

#include <fmt/format.h>

#include <chrono>
#include <cstring>
#include <random>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backup/repository/content.hpp"
#include "backup/repository/repository.hpp"
#include "fakes/connection_service_fake.hpp"
#include "fakes/dropbox_fake.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "records/settings_records.hpp"
#include "remote_snapshot_checks.hpp"
#include "support/eventually.hpp"
#include "support/files.hpp"
#include "support/game_root_fixture.hpp"
#include "support/json.hpp"
#include "support/served_program.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ConnectionServiceFake;
using testing::DropboxFake;
using testing::eventually;
using testing::HostedBackendFake;
using testing::ProviderFault;
using testing::ServedProgram;

constexpr const char* kEmail = "sam@example.test";
constexpr const char* kPassword = "snowfall42";
constexpr const char* kCedarUuid = "cccccccc-cccc-cccc-cccc-cccccccccccc";
constexpr const char* kInterrupted =
    "Previous backup was interrupted because the app was closed. Run backup again to continue.";

class BackupServeKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    user = hosted.add_user({.email = kEmail, .password = kPassword});
    connections.attach(hosted);
    connections.add_account(user);
    connections.on_credentials([this](const std::string& token, std::int64_t) { dropbox.accept_token(token); });
    dropbox.set_identity({{"email", "sam@dropbox.test"}});
    connections.set_row(user, {.provider = "dropbox", .provider_subject = "subject-1", .revision = 1,
                               .status = "connected", .refresh_token = "refresh"});
    // Backups on, by hand only, as the account's synced settings say too.
    ByosCloudSettings settings;
    settings.enabled = true;
    settings.provider = ByosProvider::dropbox;
    settings.schedule_mode = ByosScheduleMode::manual_only;
    hosted.byos_table().put_row(user, serialize_byos_cloud_settings(user, settings));

    home = dir.path() / "home";
    const fs::path appdata = home / "appdata";
    game = appdata / "Minecraft Bedrock" / "Users" / "Shared" / "games" / "com.mojang";
    testing::GameRootFixture root(game);
    for (const auto& [name, uuid] : {std::pair{"Amber", "aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa"},
                                     std::pair{"Birch", "bbbbbbbb-bbbb-bbbb-bbbb-bbbbbbbbbbbb"}})
      packs.push_back(root.pack("resource_packs", name, testing::pack_manifest(name, uuid)));

    Json endpoints = Json::object();
    for (const auto& [name, address] : dropbox.endpoints()) endpoints[name] = address;
    testing::write_file(home / "endpoints.json", json::to_compact(endpoints));
    env = testing::home_environment(home, appdata);
    for (std::string entry : std::vector<std::string>{
        "MAIN_VITE_SUPABASE_URL=" + hosted.base_url(),
        std::string("MAIN_VITE_SUPABASE_PUBLISHABLE_KEY=") + testing::kFakePublishableKey,
        "TESSALINE_ENDPOINTS=" + (home / "endpoints.json").string(),
    })
      env.push_back(std::move(entry));
  }

  // Starts the program, signs in (first start only) and waits until its backup status is ready.
  // Settings given are in the settings file before the start: set through the program, a change
  // of the retention count is followed up on a task of its own, which may run after the sign-in
  // and then prune, holding the backup slot for a moment.
  std::unique_ptr<ServedProgram> start(bool sign_in, const Json& settings = Json::object()) {
    if (!settings.empty()) testing::write_file(home / "appdata" / "com.tessaline.app" / "config.json", json::to_compact(settings));
    auto program = std::make_unique<ServedProgram>(home, env);
    EXPECT_TRUE(program->started()) << program->errors();
    if (!program->started()) return nullptr;
    if (sign_in) {
      auto signed_in = program->call("auth_sign_in", {{"input", {{"email", kEmail}, {"password", kPassword}}}});
      EXPECT_TRUE(signed_in) << program->errors();
    }
    std::optional<Json> status;
    const bool ready = eventually([&] {
      status = program->call("byos_status");
      return status && status->at("enabled") == true && status->at("connected") == true;
    }, 30s, 20ms);
    EXPECT_TRUE(ready) << (status ? status->dump() : "no status") << "\n" << program->errors();
    return program;
  }

  std::optional<std::string> remote(std::string_view key) const {
    return dropbox.content_at(fmt::format("/TessalineBackups/{}", key));
  }
  std::vector<std::string> listed() const {
    std::vector<std::string> out;
    auto bytes = remote(backup::kV2BackupIndexKey);
    if (!bytes) return out;
    auto index = backup::parse_v2_backup_index(*bytes);
    EXPECT_TRUE(index) << index.error();
    if (index)
      for (const auto& row : index->snapshots) out.push_back(row.snapshot_id);
    return out;
  }
  // Every entry of the snapshot is on the fake where a restore reads it first, with its size and
  // hash.
  void expect_whole(const std::string& snapshot_id) const {
    backup::expect_snapshot_whole([this](std::string_view key) { return remote(key); }, snapshot_id, packs.size());
  }
  void change_first_pack() {
    const fs::path file = packs.front() / "texts" / "en_US.lang";
    testing::write_file(file, "changed " + std::to_string(++changes));
    testing::set_mtime_ms(file, unix_millis(std::chrono::system_clock::now()) + 60'000 * changes);
  }
  std::string backup_now(const ServedProgram& program) {
    auto reply = program.call("byos_backup_now");
    EXPECT_TRUE(reply) << program.errors();
    if (!reply) return "";
    EXPECT_EQ(reply->at("success"), true) << reply->dump();
    return reply->value("snapshotId", "");
  }
  // Starts a backup that will not come back, and waits until the fake holds the request the
  // fault names.
  std::thread backup_until_held(const ServedProgram& program, const std::string& method, const std::string& path,
                                const std::string& file) {
    dropbox.clear_requests();
    std::thread running([&program] { (void)program.call("byos_backup_now", Json::object(), 120s); });
    const bool held = eventually([&] {
      for (const auto& request : dropbox.requests(method, path))
        if (auto named = request.header("dropbox-api-arg").value_or(request.body); named.find(file) != std::string::npos)
          return true;
      return false;
    }, 30s, 20ms);
    EXPECT_TRUE(held) << program.errors();
    return running;
  }
  // After a kill and a new start: the run is over and said to be interrupted.
  void expect_interrupted(const ServedProgram& program) {
    std::optional<Json> status;
    const bool reported = eventually([&] {
      status = program.call("byos_status");
      return status && status->at("lastRunMessage") == kInterrupted;
    }, 30s, 20ms);
    ASSERT_TRUE(reported) << (status ? status->dump() : program.errors());
    EXPECT_EQ(status->at("running"), false);
    EXPECT_EQ(status->at("currentProgress"), nullptr);
  }

  HostedBackendFake hosted;
  ConnectionServiceFake connections;
  DropboxFake dropbox{{}};
  std::string user;
  TempDir dir;
  fs::path home;
  fs::path game;
  std::vector<fs::path> packs;
  std::vector<std::string> env;
  int changes = 0;
};

TEST_F(BackupServeKillTest, KilledWhileAnUploadIsHeldTheLastSnapshotStaysWholeAndTheNextRunCommits) {
  auto first = start(true);
  ASSERT_TRUE(first);
  const std::string committed = backup_now(*first);
  ASSERT_FALSE(committed.empty());

  change_first_pack();
  // The changed pack's bytes go up once, as its version copy.
  dropbox.inject(ProviderFault::stalled("POST", "/2/files/upload").on_file("/versions/"));
  std::thread running = backup_until_held(*first, "POST", "/2/files/upload", "/versions/");
  first->stop(SIGKILL);
  running.join();
  dropbox.clear_faults();
  EXPECT_EQ(listed(), std::vector<std::string>{committed});
  expect_whole(committed);

  auto second = start(false);
  ASSERT_TRUE(second);
  expect_interrupted(*second);
  const std::string next = backup_now(*second);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(listed(), (std::vector<std::string>{next, committed}));
  expect_whole(next);
  expect_whole(committed);
}

TEST_F(BackupServeKillTest, KilledDuringTheRetentionPruneTheNextRunFinishesIt) {
  auto first = start(true, {{"byosSnapshotRetentionCount", 1}});
  ASSERT_TRUE(first);
  const std::string oldest = backup_now(*first);
  ASSERT_FALSE(oldest.empty());

  // The second commit prunes the first snapshot; its first deletion is held.
  change_first_pack();
  dropbox.inject(ProviderFault::stalled("POST", "/2/files/delete_v2").on_file(oldest));
  std::thread running = backup_until_held(*first, "POST", "/2/files/delete_v2", oldest);
  first->stop(SIGKILL);
  running.join();
  dropbox.clear_faults();
  const std::vector<std::string> after_kill = listed();
  ASSERT_EQ(after_kill.size(), 1u);
  const std::string kept = after_kill.front();
  EXPECT_NE(kept, oldest);
  expect_whole(kept);

  auto second = start(false);
  ASSERT_TRUE(second);
  expect_interrupted(*second);
  change_first_pack();
  const std::string next = backup_now(*second);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(listed(), std::vector<std::string>{next});
  expect_whole(next);
  // Nothing of the pruned snapshots is left behind.
  for (const std::string& gone : {oldest, kept}) {
    EXPECT_FALSE(remote(fmt::format("v2/manifests/{}.json", gone))) << gone;
    EXPECT_FALSE(remote(fmt::format("v2/staging/{}.json", gone))) << gone;
  }
  auto manifest = backup::parse_snapshot_manifest(remote(fmt::format("v2/manifests/{}.json", next)).value_or(""));
  ASSERT_TRUE(manifest) << manifest.error();
  std::set<std::string> versions;
  for (const auto& entry : manifest->entries) {
    if (entry.version_key) versions.insert("/TessalineBackups/" + *entry.version_key);
    if (entry.files_key) versions.insert("/TessalineBackups/" + *entry.files_key);
  }
  for (const auto& path : dropbox.file_paths()) {
    for (const std::string& gone : {oldest, kept}) EXPECT_EQ(path.find(gone), std::string::npos) << path;
    if (path.starts_with("/TessalineBackups/versions/")) { EXPECT_TRUE(versions.contains(path)) << path; }
  }
}

// A backup killed while a large pack's archive waits in the temporary folder leaves the file
// behind; the next start removes it with no backup run (the schedule is by hand only).
TEST_F(BackupServeKillTest, ArchivesOfAKilledBackupGoAtTheNextStart) {
  testing::GameRootFixture root(game);
  const fs::path cedar = root.pack("resource_packs", "Cedar", testing::pack_manifest("Cedar", kCedarUuid));
  std::mt19937_64 random(5);
  std::string noise(2u << 20, '\0');
  for (std::size_t i = 0; i + 8 <= noise.size(); i += 8) {
    const std::uint64_t value = random();
    std::memcpy(noise.data() + i, &value, 8);
  }
  testing::write_file(cedar / "textures" / "atlas.png", noise);
  auto archives = [this] {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(home))
      if (entry.path().filename().string().starts_with("tessaline-item-archive-")) out.push_back(entry.path());
    return out;
  };

  auto first = start(true);
  ASSERT_TRUE(first);
  dropbox.inject(ProviderFault::stalled("POST", "/2/files/upload").on_file("/versions/"));
  std::thread running = backup_until_held(*first, "POST", "/2/files/upload", "/versions/");
  const auto waiting = archives();
  first->stop(SIGKILL);
  running.join();
  dropbox.clear_faults();
  ASSERT_FALSE(waiting.empty());
  EXPECT_EQ(archives(), waiting);

  auto second = start(false);
  ASSERT_TRUE(second);
  expect_interrupted(*second);
  EXPECT_TRUE(eventually([&] { return archives().empty(); }, 30s, 20ms));
}

}  // namespace
}  // namespace tessaline

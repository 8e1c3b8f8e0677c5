// The restore and export commands over a whole application whose Dropbox is the loopback fake.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <mutex>

#include "app/app.hpp"
#include "app/command_table.hpp"
#include "backup/repository/content.hpp"
#include "backup/repository/keys.hpp"
#include "backup/run/operation_slot.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/repository/repository.hpp"
#include "backup/run/run_state.hpp"
#include "backup/service.hpp"
#include "fakes/dropbox_fake.hpp"
#include "fakes/google_drive_fake.hpp"
#include "platform/file_dialogs.hpp"
#include "platform/recycle_bin.hpp"
#include "support/app_fixture.hpp"
#include "support/files.hpp"
#include "support/killed_process.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_fixture.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::reply_text;
using testing::write_file;

// Answers save dialogs from a list and remembers what was asked.
class RecordingDialogs final : public platform::FileDialogs {
 public:
  platform::DialogAnswer show(const platform::DialogRequest& request) override {
    std::lock_guard lock(mutex);
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::mutex mutex;
  std::vector<platform::DialogRequest> requests;
  std::vector<platform::DialogAnswer> answers;
};

// Sees what the service says while the restore moves a copy to the trash.
class WatchingTrash final : public platform::RecycleBin {
 public:
  explicit WatchingTrash(fs::path root) : inner_(std::move(root)) {}
  Status recycle(const fs::path& path) override {
    if (watch) running_seen = watch();
    return inner_.recycle(path);
  }
  std::function<bool()> watch;
  std::optional<bool> running_seen;

 private:
  platform::FreedesktopTrash inner_;
};

std::string own_process_name() {
  std::ifstream in("/proc/self/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

class BackupRestoreCommands : public ::testing::Test {
 protected:
  // With `keep_state`, the state file the last run left is read as it is.
  void start(bool game_running = false, bool keep_state = false) {
    AppOptions options{AppEnvConfig{}};
    options.data_dir = dir_.path() / "data";
    if (!keep_state)
      testing::write_file(*options.data_dir / "byos-cloud-backup.json", R"({
      "tokensByProvider": {
        "dropbox": {"accessToken": "test-access-token", "refreshToken": "r", "expiresAt": 253402300799000,
                    "connectedAt": "2026-01-01T00:00:00.000Z"},
        "google_drive": {"accessToken": "test-access-token", "refreshToken": "r", "expiresAt": 253402300799000,
                         "connectedAt": "2026-01-01T00:00:00.000Z"}},
      "activeProvider": ")" + active_ + R"("})");
    Endpoints endpoints;
    for (const auto& [name, address] : dropbox_.endpoints()) ASSERT_TRUE(endpoints.set(name, address));
    for (const auto& [name, address] : drive_.endpoints()) ASSERT_TRUE(endpoints.set(name, address));
    options.endpoints = endpoints;
    if (game_running) options.game = GameConfig{.image_name = own_process_name(), .launcher = {"true"}};
    auto created = App::create(std::move(options));
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    app_->services().dialogs = dialogs_;
    app_->services().recycle_bin = trash_;
    ASSERT_EQ(call("settings_set", {{"key", "minecraftPath"}, {"value", game().string()}}), "true");
  }
  void TearDown() override {
    if (app_) app_->shutdown();
  }
  fs::path game() const { return dir_.path() / "game"; }
  std::shared_ptr<backup::ByosService> service() { return app_->services().managed.state<backup::ByosService>(); }
  std::string call(const std::string& name, Json args = Json::object()) {
    return reply_text(app_->commands().call(name, std::move(args)));
  }

  // One snapshot "s1" holding world "world:w" as an archive.
  void publish_world() {
    auto provider = backup::with_provider_retry(*service());
    ASSERT_TRUE(provider) << provider.error();
    archive_ = testing::libzip_zip({{"level.dat", "cloud level"}, {"levelname.txt", "W"}});
    const std::string& archive = archive_;
    backup::SnapshotManifest manifest;
    manifest.version = 2;
    manifest.storage_format = "transparent";
    manifest.snapshot_id = "s1";
    manifest.created_at = "2026-12-01T00:00:00.000Z";
    manifest.items.push_back({"world:w", BackupItemType::world, "W", "minecraftWorlds", "w", "w-uuid"});
    manifest.entries.push_back({"world:w/w.mcworld", "world:w", "w.mcworld", archive.size(), 1000.0,
                                backup::sha256_hex(archive), "", std::nullopt, std::nullopt, std::nullopt});
    backup::V2BackupIndex index;
    index.snapshots.push_back({"s1", manifest.created_at, ByosBackupType::full, 1, 1, 1, archive.size()});
    ASSERT_TRUE((*provider)->upload("minecraftWorlds/w.mcworld", archive, "application/zip"));
    ASSERT_TRUE((*provider)->upload("v2/manifests/s1.json", backup::serialize_snapshot_manifest(manifest), "application/json"));
    ASSERT_TRUE((*provider)->upload("v2/index.json", backup::serialize_v2_backup_index(index), "application/json"));
    dropbox_.clear_requests();
    drive_.clear_requests();
  }

  TempDir dir_;
  testing::DropboxFake dropbox_;
  testing::GoogleDriveFake drive_;
  std::string active_ = "dropbox";
  std::string archive_;  // the world's archive in the storage
  std::shared_ptr<RecordingDialogs> dialogs_ = std::make_shared<RecordingDialogs>();
  std::shared_ptr<WatchingTrash> trash_ = std::make_shared<WatchingTrash>(dir_.path() / "trash");
  std::unique_ptr<App> app_;
};

TEST_F(BackupRestoreCommands, PreviewThenRestoreAWorldOverTheLocalOne) {
  start();
  publish_world();
  write_file(game() / "minecraftWorlds/w/level.dat", "local level");

  const Json preview = Json::parse(call("byos_preview_restore"));
  EXPECT_EQ(preview["snapshotId"], "s1");
  EXPECT_EQ(preview["conflictCount"], 1);
  EXPECT_EQ(preview["conflicts"][0]["targetPath"], (game() / "minecraftWorlds/w").string());
  // A second preview right after reads the indexes and the manifest from the read cache.
  const std::size_t downloads = dropbox_.requests().size();
  EXPECT_GT(downloads, 0u);
  EXPECT_EQ(Json::parse(call("byos_preview_restore")), preview);
  EXPECT_EQ(dropbox_.requests().size(), downloads);

  auto svc = service();
  trash_->watch = [svc] { return svc->job_snapshot().running; };
  EXPECT_EQ(call("byos_restore", {{"input", {{"conflictResolutions", {{"world:w", "use_cloud"}}}}}}),
            R"({"success":true,"message":"Restore completed (1 file restored).","restored":1,"skipped":0,"failed":0})");
  EXPECT_EQ(read_file(game() / "minecraftWorlds/w/level.dat"), "cloud level");
  EXPECT_EQ(read_file(dir_.path() / "trash/files/w/level.dat"), "local level");
  EXPECT_EQ(trash_->running_seen, true);
  const auto job = service()->job_snapshot();
  EXPECT_FALSE(job.running);
  EXPECT_FALSE(job.progress);
  EXPECT_TRUE(service()->operation_slot_free());
  EXPECT_TRUE(call("byos_restore", {{"input", 5}}).starts_with("error: "));
}

TEST_F(BackupRestoreCommands, RestoreAndExportThroughGoogleDrive) {
  active_ = "google_drive";
  start();
  publish_world();
  EXPECT_TRUE(dropbox_.requests().empty());
  EXPECT_EQ(call("byos_restore", {{"input", Json::object()}}),
            R"({"success":true,"message":"Restore completed (1 file restored).","restored":1,"skipped":0,"failed":0})");
  EXPECT_EQ(read_file(game() / "minecraftWorlds/w/level.dat"), "cloud level");
  EXPECT_FALSE(drive_.requests().empty());
  const fs::path out = dir_.path() / "drive.mcworld";
  EXPECT_TRUE(Json::parse(call("byos_export_item_to_archive", {{"itemKey", "world:w"}, {"destinationPath", out.string()}}))
                  ["success"]);
  EXPECT_EQ(read_file(out), archive_);
  EXPECT_TRUE(dropbox_.requests().empty());
}

TEST_F(BackupRestoreCommands, AnApplicationKilledMidRestoreFinishesTheWorldAtItsNextStart) {
  start();
  publish_world();
  const fs::path world = game() / "minecraftWorlds/w";
  write_file(world / "level.dat", "local level");
  app_->shutdown();
  app_.reset();

  ASSERT_TRUE(testing::killed_in_child([&] {
    start(false, true);
    app_->services().recycle_bin = std::make_shared<testing::DyingTrash>(dir_.path() / "trash");
    (void)call("byos_restore", {{"input", {{"conflictResolutions", {{"world:w", "use_cloud"}}}}}});
  }));
  EXPECT_FALSE(fs::exists(world));

  // The next start puts the staged world in place and explains the interrupted recovery.
  start(false, true);
  for (int i = 0; i < 500 && (!fs::exists(world / "level.dat") || fs::exists(game() / ".tessaline-restore")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(read_file(world / "level.dat"), "cloud level");
  EXPECT_FALSE(fs::exists(game() / ".tessaline-restore"));
  // Settled by the start itself, before any status is served.
  EXPECT_FALSE(service()->job_snapshot().running);
  EXPECT_EQ(service()->state_snapshot().last_run_message,
            "Previous recovery was interrupted because the app was closed. Start recovery again to continue.");
}

TEST_F(BackupRestoreCommands, TheGateRefusesWhileABackupRunsAndAFailedRestoreFreesTheSlot) {
  start();
  {
    auto backup = backup::begin_backup_attempt(*service(), "manual");
    ASSERT_TRUE(backup);
    EXPECT_EQ(call("byos_restore", {{"input", Json::object()}}),
              R"({"success":false,"message":"A backup is already running. Please wait for it to finish before restoring.",)"
              R"("restored":0,"skipped":0,"failed":0})");
    EXPECT_FALSE(service()->operation_slot_free());
  }
  // The storage holds nothing: the restore fails, and a backup is admitted right after it.
  EXPECT_EQ(call("byos_restore", {{"input", Json::object()}}),
            R"({"success":false,"message":"No backup snapshots available.","restored":0,"skipped":0,"failed":0})");
  EXPECT_TRUE(backup::begin_backup_attempt(*service(), "manual"));
}

TEST_F(BackupRestoreCommands, TheGateAsksToCloseTheGame) {
  start(true);
  EXPECT_EQ(call("byos_restore", {{"input", Json::object()}}),
            R"({"success":false,"message":"Please close Minecraft before restoring backup data.","restored":0,"skipped":0,"failed":0})");
  EXPECT_TRUE(service()->operation_slot_free());
}

TEST_F(BackupRestoreCommands, ExportAsksWhereUnlessGivenAPath) {
  start();
  publish_world();
  // Cancelled: nothing asked of the storage.
  EXPECT_EQ(call("byos_export_item_to_archive", {{"itemKey", "world:w"}, {"suggestedName", "My World"}}),
            R"({"success":false,"message":""})");
  ASSERT_EQ(dialogs_->requests.size(), 1u);
  const auto& request = dialogs_->requests[0];
  EXPECT_EQ(request.kind, platform::DialogKind::SaveFile);
  EXPECT_EQ(request.proposed_name, "My World.mcworld");
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].name, "Minecraft World");
  EXPECT_EQ(request.filters[0].extensions, std::vector<std::string>{"mcworld"});
  EXPECT_EQ(request.filters[1].name, "Zip Archive");
  EXPECT_EQ(request.filters[1].extensions, std::vector<std::string>{"zip"});
  EXPECT_TRUE(dropbox_.requests().empty());

  // A blank path opens the dialog; a pack proposes ".mcpack".
  dialogs_->answers = {std::vector<std::string>{"relative/out.mcpack"}};
  EXPECT_EQ(call("byos_export_item_to_archive", {{"itemKey", "skin:s"}, {"destinationPath", "  "}}),
            R"({"success":false,"message":"Invalid output path"})");
  EXPECT_EQ(dialogs_->requests.back().proposed_name, "export.mcpack");
  EXPECT_EQ(dialogs_->requests.back().filters[0].name, "Minecraft Pack");

  const fs::path chosen = dir_.path() / "out" / "w.mcworld";
  dialogs_->answers = {std::vector<std::string>{chosen.string()}};
  EXPECT_EQ(call("byos_export_item_to_archive", {{"itemKey", "world:w"}}),
            R"({"success":true,"message":"Successfully exported 'W' as .mcworld to )" + chosen.string() + R"("})");
  EXPECT_EQ(read_file(chosen), archive_);

  const fs::path given = dir_.path() / "given.mcworld";
  const std::size_t asked = dialogs_->requests.size();
  EXPECT_TRUE(Json::parse(call("byos_export_item_to_archive", {{"itemKey", "world:w"}, {"destinationPath", given.string()}}))
                  ["success"]);
  EXPECT_EQ(dialogs_->requests.size(), asked);
  EXPECT_TRUE(fs::exists(given));
}

}  // namespace
}  // namespace tessaline

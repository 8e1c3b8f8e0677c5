// A library backed up to the Google Drive fake by real backup runs, then previewed and restored
// on the same PC and on an empty one: what the restore replaces is only what the user chose.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backup/connection/provider_access.hpp"
#include "backup/providers/google_drive.hpp"
#include "backup/repository/content.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/restore/restore.hpp"
#include "backup/restore/restore_preview.hpp"
#include "backup/run/run.hpp"
#include "fakes/google_drive_fake.hpp"
#include "platform/recycle_bin.hpp"
#include "backup/providers/provider_rig.hpp"
#include "backup/service_fixture.hpp"
#include "skins/skin_places.hpp"
#include "support/files.hpp"
#include "support/game_root_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using tessaline::testing::GameRootFixture;
using tessaline::testing::GoogleDriveFake;
using tessaline::testing::ProviderRig;
using tessaline::testing::read_file;
using tessaline::testing::write_file;

constexpr std::int64_t kLibraryNow = 1'800'000'000'000;
constexpr std::int64_t kFileTime = 1'790'000'000'000;

struct Library {
  Library()
      : env({{"APPDATA", (temp.path() / "appdata").string()}, {"TMPDIR", tmp.string()}}),
        fixture(options(drive, provider_rig)) {
    ByosCloudSettings settings;
    settings.enabled = true;
    fixture.settings->store_byos_settings(settings);
    fixture.service->set_minecraft_root_path(game.string());
    fixture.service->set_clock_override(kLibraryNow);
    std::weak_ptr<ByosService> weak = fixture.service;
    run_ports = application_run_ports(
        weak,
        [weak]() -> Result<std::shared_ptr<CloudStorageProvider>> {
          auto handle = with_provider_retry(*weak.lock());
          if (!handle) return fail(handle.error());
          return std::shared_ptr<CloudStorageProvider>(*handle);
        },
        {}, {});
    run_ports.signed_in = [] { return true; };
    run_ports.archive.temp_dir = temp.path() / "tmp";
    restore_ports = application_restore_ports(weak, trash);
  }

  static testing::ServiceFixture::Options options(GoogleDriveFake& drive, ProviderRig& rig) {
    testing::ServiceFixture::Options o;
    o.state.active_provider = ByosProvider::google_drive;
    o.state.tokens_by_provider[ByosProvider::google_drive] = tessaline::testing::fake_access();
    o.state.tokens_by_provider[ByosProvider::google_drive].expires_at = 253'402'300'799'000;
    o.providers = ProviderClient::live(rig.config(drive));
    return o;
  }

  // A pack with a texture, a world with its database and a custom skin, every file dated
  // kFileTime.
  void fill() {
    pack = root.pack("resource_packs", "Amber", tessaline::testing::pack_manifest("Amber", "aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa"));
    write_file(pack / "textures/stone.png", "stone pixels");
    world = root.world("island", "Island Survival");
    write_file(world / "db/000003.ldb", "chunk data, eight kb");
    skin = skins::custom_skins_dir() / "Steve.png";
    write_file(skin, "\x89PNG steve");
    for (const fs::path& top : {pack, world})
      for (const auto& entry : fs::recursive_directory_iterator(top))
        if (entry.is_regular_file()) tessaline::testing::set_mtime_ms(entry.path(), kFileTime);
    tessaline::testing::set_mtime_ms(skin, kFileTime);
  }

  ByosBackupNowResult back_up() {
    now += 60'000;
    fixture.service->set_clock_override(now);
    return start_backup_run(*fixture.service, run_ports, "manual", false);
  }

  ByosRestorePreview preview() {
    return preview_restore(*fixture.service, restore_ports, std::nullopt, std::nullopt, PreviewReads::direct);
  }

  ByosRestoreResult restore(ByosRestoreInput input = {}) {
    return restore_snapshot(*fixture.service, restore_ports, input);
  }

  // The item keys of the newest snapshot by their type.
  std::string key_of(BackupItemType type) {
    const auto listed = preview();
    for (const auto& item : listed.items)
      if (item.item_type == type) return item.item_key;
    ADD_FAILURE() << "no item of that type";
    return {};
  }

  std::vector<std::string> trashed() const {
    std::vector<std::string> names;
    if (!fs::exists(trash_root / "files")) return names;
    for (const auto& entry : fs::directory_iterator(trash_root / "files")) names.push_back(entry.path().filename());
    return names;
  }

  // Content downloads (not the indexes or manifests) the Drive fake answered.
  std::size_t content_downloads() const {
    std::size_t n = 0;
    for (const auto& request : drive.requests("GET", "/drive/v3/files/*"))
      n += request.target.find("alt=media") != std::string::npos;
    return n;
  }

  TempDir temp;
  fs::path tmp = [this] {
    fs::create_directories(temp.path() / "tmp");
    return temp.path() / "tmp";
  }();
  ScopedEnv env;
  GoogleDriveFake drive;
  ProviderRig provider_rig;
  testing::ServiceFixture fixture;
  fs::path game = temp.path() / "appdata" / "Minecraft Bedrock" / "Users" / "Shared" / "games" / "com.mojang";
  GameRootFixture root{game};
  fs::path trash_root = temp.path() / "trash";
  std::shared_ptr<platform::FreedesktopTrash> trash = std::make_shared<platform::FreedesktopTrash>(trash_root);
  BackupRunPorts run_ports;
  RestorePorts restore_ports;
  std::int64_t now = kLibraryNow;
  fs::path pack;
  fs::path world;
  fs::path skin;
};

TEST(RestoreLibrary, AnUnchangedLibraryRestoresNothingAndTrashesNothing) {
  Library lib;
  lib.fill();
  auto backed_up = lib.back_up();
  ASSERT_TRUE(backed_up.success) << backed_up.message;
  // Each item's bytes went up once; Drive made the category copies itself.
  EXPECT_EQ(lib.drive.copies(), 3);

  auto preview = lib.preview();
  ASSERT_TRUE(preview.success) << preview.message;
  EXPECT_EQ(preview.total_files, 3u);
  EXPECT_EQ(preview.in_sync_count, 3u);
  EXPECT_EQ(preview.pending_restore_count, 0u);

  lib.drive.clear_requests();
  auto result = lib.restore();
  EXPECT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.message, "Restore completed (0 files restored).");
  EXPECT_EQ(result.restored, 0u);
  EXPECT_EQ(result.skipped, 3u);
  EXPECT_TRUE(lib.trashed().empty());
  EXPECT_EQ(lib.content_downloads(), 0u);
  EXPECT_EQ(read_file(lib.world / "db/000003.ldb"), "chunk data, eight kb");
}

TEST(RestoreLibrary, AWorldChangedAfterItsBackupIsAConflictNeverReplacedWithoutAnAnswer) {
  struct Case {
    const char* name;
    std::function<void(Library&)> change;
  } cases[] = {
      {"same size, 0.2 s after the backed-up time",
       [](Library& lib) {
         write_file(lib.world / "db/000003.ldb", "chunk data, nine kb");
         tessaline::testing::set_mtime_ms(lib.world / "db/000003.ldb", kFileTime + 200);
       }},
      {"same size, the backed-up time kept",
       [](Library& lib) {
         write_file(lib.world / "db/000003.ldb", "chunk data, nine kb");
         tessaline::testing::set_mtime_ms(lib.world / "db/000003.ldb", kFileTime);
       }},
      {"an older file removed, the newest time unchanged",
       [](Library& lib) { fs::remove(lib.world / "levelname.txt"); }},
      {"a file added with an old time",
       [](Library& lib) {
         write_file(lib.world / "db/000004.ldb", "more");
         tessaline::testing::set_mtime_ms(lib.world / "db/000004.ldb", kFileTime - 10'000);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Library lib;
    lib.fill();
    ASSERT_TRUE(lib.back_up().success);
    c.change(lib);
    const std::string before = read_file(lib.world / "level.dat");

    auto preview = lib.preview();
    ASSERT_TRUE(preview.success) << preview.message;
    ASSERT_EQ(preview.conflict_count, 1u);
    EXPECT_EQ(preview.conflicts[0].target_path, lib.world.string());
    EXPECT_EQ(preview.in_sync_count, 2u);

    auto result = lib.restore();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.requires_resolution, true);
    ASSERT_TRUE(result.conflicts);
    EXPECT_EQ(result.conflicts->size(), 1u);
    EXPECT_TRUE(lib.trashed().empty());
    EXPECT_EQ(read_file(lib.world / "level.dat"), before);

    // Keeping the local world restores nothing else either: the rest is in sync.
    const std::string world_key = preview.conflicts[0].item_key;
    auto kept = lib.restore({.conflict_resolutions = std::map<std::string, std::string>{{world_key, "keep_local"}}});
    EXPECT_TRUE(kept.success) << kept.message;
    EXPECT_EQ(kept.restored, 0u);
    EXPECT_TRUE(lib.trashed().empty());
  }
}

TEST(RestoreLibrary, APackWithoutItsManifestIsMissingAndRestoredWithoutAsking) {
  Library lib;
  lib.fill();
  ASSERT_TRUE(lib.back_up().success);
  const std::string manifest = read_file(lib.pack / "manifest.json");
  fs::remove(lib.pack / "manifest.json");
  // The changed world beside it is still asked about.
  write_file(lib.world / "db/000003.ldb", "chunk data, nine kb");

  auto preview = lib.preview();
  ASSERT_TRUE(preview.success) << preview.message;
  EXPECT_EQ(preview.missing_count, 1u);
  EXPECT_EQ(preview.conflict_count, 1u);
  EXPECT_EQ(preview.in_sync_count, 1u);

  const std::string world_key = preview.conflicts.at(0).item_key;
  auto result = lib.restore({.conflict_resolutions = std::map<std::string, std::string>{{world_key, "keep_local"}}});
  EXPECT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.restored, 1u);
  EXPECT_EQ(read_file(lib.pack / "manifest.json"), manifest);
  EXPECT_EQ(read_file(lib.pack / "textures/stone.png"), "stone pixels");
  EXPECT_EQ(read_file(lib.world / "db/000003.ldb"), "chunk data, nine kb");
}

TEST(RestoreLibrary, ACustomSkinIsBackedUpAndRestoredOnAnEmptyPc) {
  Library lib;
  lib.fill();
  ASSERT_TRUE(lib.back_up().success);
  const std::string skin_key = lib.key_of(BackupItemType::skin);

  // On this PC the skin is where the backup found it.
  auto here = lib.preview();
  ASSERT_TRUE(here.success) << here.message;
  EXPECT_EQ(here.missing_count, 0u);
  EXPECT_EQ(here.in_sync_count, 3u);
  auto forced = lib.restore({.item_keys = std::vector<std::string>{skin_key}, .force_overwrite = true});
  EXPECT_TRUE(forced.success) << forced.message;
  EXPECT_EQ(forced.restored, 1u);
  EXPECT_EQ(read_file(lib.skin), "\x89PNG steve");

  // An empty PC: everything is missing, then all of it comes back and is in sync.
  fs::remove_all(lib.game);
  fs::remove_all(skins::custom_skins_dir());
  auto empty = lib.preview();
  ASSERT_TRUE(empty.success) << empty.message;
  EXPECT_EQ(empty.missing_count, 3u);
  auto result = lib.restore();
  EXPECT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.message, "Restore completed (3 files restored).");
  EXPECT_EQ(read_file(lib.skin), "\x89PNG steve");
  EXPECT_EQ(read_file(lib.world / "db/000003.ldb"), "chunk data, eight kb");
  auto after = lib.preview();
  ASSERT_TRUE(after.success) << after.message;
  EXPECT_EQ(after.in_sync_count, 3u);
  EXPECT_EQ(after.pending_restore_count, 0u);
}

// Folder names that read like another name's escaped form: each pack keeps a copy of its own
// in the storage, and each comes back with its own files.
TEST(RestoreLibrary, PacksWhoseNamesLookEscapedKeepCopiesOfTheirOwn) {
  Library lib;
  const std::vector<std::string> names = {"Sun\xF0\x9F\x98\x80", "Sun%F0%9F%98%80", " Lead", "%20Lead"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string uuid = fmt::format("{:08x}-aaaa-aaaa-aaaa-aaaaaaaaaaaa", i);
    const fs::path folder = lib.root.pack("resource_packs", names[i], tessaline::testing::pack_manifest(names[i], uuid));
    write_file(folder / "texts/name.txt", "pack " + std::to_string(i));
  }
  auto backed_up = lib.back_up();
  ASSERT_TRUE(backed_up.success) << backed_up.message;

  GoogleDriveBackend client(tessaline::testing::fake_access(), lib.provider_rig.config(lib.drive));
  auto loaded = load_snapshot_manifest(client, *backed_up.snapshot_id);
  ASSERT_TRUE(loaded && *loaded);
  std::set<std::string> keys;
  for (const BackupFileEntry& entry : (*loaded)->manifest.entries) {
    EXPECT_TRUE(keys.insert(entry.object_key).second) << entry.object_key;
    auto stored = client.download(entry.object_key);
    ASSERT_TRUE(stored && *stored) << entry.object_key;
    EXPECT_EQ(sha256_hex(**stored), entry.hash) << entry.object_key << " holds another pack's archive";
  }
  EXPECT_EQ(keys.size(), names.size());

  for (const std::string& name : names) write_file(lib.game / "resource_packs" / name / "texts/name.txt", "changed");
  auto preview = lib.preview();
  ASSERT_TRUE(preview.success) << preview.message;
  std::map<std::string, std::string> answers;
  for (const auto& conflict : preview.conflicts) answers[conflict.item_key] = "use_cloud";
  EXPECT_EQ(answers.size(), names.size());
  auto result = lib.restore({.conflict_resolutions = answers});
  EXPECT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.restored, names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(read_file(lib.game / "resource_packs" / names[i] / "texts/name.txt"), "pack " + std::to_string(i))
        << names[i];
}

}  // namespace
}  // namespace tessaline::backup

// The restore preview and the restore of a snapshot, over a repository built by hand in memory.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "backup/providers/dropbox.hpp"
#include "backup/providers/provider_rig.hpp"
#include "backup/repository/file_lists.hpp"
#include "backup/restore/restore.hpp"
#include "backup/restore/restore_preview.hpp"
#include "backup/repository/item_archive.hpp"
#include "backup/run/run_state.hpp"
#include "restore_rig.hpp"
#include "skins/skin_places.hpp"
#include "support/processors.hpp"
#include "support/world_fixture.hpp"
#include "support/zip_fixture.hpp"
#include "fakes/dropbox_fake.hpp"
#include "worlds/world.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using testing::RestoreRig;
using tessaline::testing::libzip_zip;
using tessaline::testing::read_file;
using tessaline::testing::write_file;

void set_mtime_ms(const fs::path& file, std::int64_t ms) {
  struct timespec times[2];
  times[0].tv_sec = ms / 1000;
  times[0].tv_nsec = (ms % 1000) * 1'000'000;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

ByosRestorePreview preview(RestoreRig& rig, std::optional<std::string> id = std::nullopt,
                           std::optional<std::vector<std::string>> keys = std::nullopt) {
  return preview_restore(*rig.fixture.service, rig.ports, id, keys, PreviewReads::direct);
}

ByosRestoreResult restore(RestoreRig& rig, ByosRestoreInput input = {}) {
  return restore_snapshot(*rig.fixture.service, rig.ports, input);
}

// The list as an object of its own, named from the entry.
void store_file_list(RestoreRig& rig, BackupFileEntry& entry, const std::vector<ArchivedFile>& files) {
  const auto object = file_list_object(files);
  rig.memory->put(object.key, object.bytes, "application/json");
  entry.files_key = object.key;
}

// ------------------------------------------------------------------ preview

TEST(RestorePreview, SnapshotChoiceAndItsFailures) {
  {
    SCOPED_TRACE("unknown id: no index is read");
    RestoreRig rig;
    rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
    rig.publish();
    auto result = preview(rig, "nope");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Snapshot manifest could not be loaded.");
    for (const auto& key : rig.downloads()) EXPECT_FALSE(key.ends_with("index.json")) << key;
  }
  {
    SCOPED_TRACE("empty repository");
    RestoreRig rig;
    auto result = preview(rig);
    EXPECT_EQ(json::encode(result).dump(),
              R"({"success":false,"message":"No backup snapshots available.","totalFiles":0,"pendingRestoreCount":0,)"
              R"("conflictCount":0,"missingCount":0,"inSyncCount":0,"conflicts":[],"items":[]})");
  }
  {
    SCOPED_TRACE("no item chosen");
    RestoreRig rig;
    rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
    rig.add_file("resource:p", "a.txt", "a");
    rig.publish();
    auto result = preview(rig, std::nullopt, std::vector<std::string>{});
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.snapshot_id, "snap-1");
    EXPECT_EQ(result.total_files, 0u);
    EXPECT_EQ(result.actionable_item_keys, std::vector<std::string>{});
    EXPECT_EQ(result.actionable_file_keys, std::vector<std::string>{});
    EXPECT_TRUE(rig.fixture.state().last_restore_check_at);
  }
}

TEST(RestorePreview, LooseFilesBySizeTimeAndContent) {
  struct Case {
    std::string name;
    std::string local;       // empty: no local file
    std::int64_t offset_ms;  // local time minus the entry's
    std::uint32_t missing, in_sync, conflicts;
  };
  const std::string backed_up = "cloud content";
  const std::vector<Case> cases = {
      // Same size and the same time: in sync without being read.
      {"the same time, other bytes of the same size", "other content", 0, 0, 1, 0},
      // A file rewritten moments after its backup: the bytes decide.
      {"200 ms, other bytes of the same size", "other content", 200, 0, 0, 1},
      {"2000 ms, other bytes of the same size", "other content", 2000, 0, 0, 1},
      {"2001 ms, same bytes", backed_up, 2001, 0, 1, 0},
      {"2001 ms, other bytes of the same size", "other content", 2001, 0, 0, 1},
      {"another size", "short", 0, 0, 0, 1},
      {"absent", "", 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreRig rig;
    rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
    rig.add_file("resource:p", "textures/a.txt", backed_up, 1'700'000'000'000);
    rig.publish();
    const fs::path local = rig.game / "resource_packs/p/textures/a.txt";
    if (!c.local.empty()) {
      write_file(local, c.local);
      set_mtime_ms(local, 1'700'000'000'000 + c.offset_ms);
    }
    auto result = preview(rig);
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.missing_count, c.missing);
    EXPECT_EQ(result.in_sync_count, c.in_sync);
    EXPECT_EQ(result.conflict_count, c.conflicts);
    EXPECT_EQ(result.pending_restore_count, c.missing + c.conflicts);
    if (c.conflicts) {
      EXPECT_EQ(result.conflicts[0], (ByosRestoreTarget{local.string(), "resource:p", "P"}));
    }
    EXPECT_EQ(result.actionable_file_keys->size(), c.missing + c.conflicts);
  }
}

TEST(RestorePreview, EntryKindsDecideTheTarget) {
  {
    SCOPED_TRACE("a folder where a loose file belongs counts nowhere");
    RestoreRig rig;
    rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
    rig.add_file("resource:p", "a.txt", "x");
    rig.publish();
    fs::create_directories(rig.game / "resource_packs/p/a.txt");
    auto result = preview(rig);
    EXPECT_EQ(result.total_files, 1u);
    EXPECT_EQ(result.missing_count + result.in_sync_count + result.conflict_count, 0u);
  }
  {
    SCOPED_TRACE("a world archive of an older snapshot (no file list): missing, then the archive decides");
    RestoreRig rig;
    const fs::path source = rig.temp.path() / "source";
    write_file(source / "db/CURRENT", "x");
    auto archive = package_item_archive(source);
    ASSERT_TRUE(archive) << archive.error();
    rig.add_item("world:w", BackupItemType::world, "minecraftWorlds", "w", "W");
    rig.add_file("world:w", "w.mcworld", archive->bytes(), 1'700'000'000'000);
    rig.publish();
    auto missing = preview(rig);
    EXPECT_EQ(missing.missing_count, 1u);
    EXPECT_EQ(missing.conflict_count, 0u);
    EXPECT_FALSE(missing.items[0].icon_path);  // no folder, no icon to ask for
    const fs::path world = rig.game / "minecraftWorlds/w";
    write_file(world / "db/CURRENT", "y");
    set_mtime_ms(world / "db/CURRENT", 1'700'000'000'000);
    auto changed = preview(rig);
    EXPECT_EQ(changed.conflict_count, 1u);
    EXPECT_EQ(changed.conflicts[0].target_path, world.string());
    // The same content, whatever its time.
    write_file(world / "db/CURRENT", "x");
    set_mtime_ms(world / "db/CURRENT", 1'700'000'009'000);
    EXPECT_EQ(preview(rig).in_sync_count, 1u);
    write_file(world / "world_icon.jpeg", "jpeg");
    set_mtime_ms(world / "world_icon.jpeg", 1'700'000'000'000);
    EXPECT_EQ(preview(rig).items[0].icon_path, (world / "world_icon.jpeg").string());
  }
  {
    SCOPED_TRACE(".zip under skins is loose, under resource_packs an archive; .MCPACK is loose");
    RestoreRig rig;
    rig.add_item("skin:s", BackupItemType::skin, "skins", "s", "S");
    rig.add_file("skin:s", "s.zip", "z");
    rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
    rig.add_file("resource:p", "p.zip", "z");
    rig.add_item("resource:q", BackupItemType::resource, "resource_packs", "q", "Q");
    rig.add_file("resource:q", "Q.MCPACK", "z");
    rig.publish();
    // Each target exists as a folder: a loose entry then counts nowhere, an archive entry is a
    // conflict on the folder.
    fs::create_directories(skins::custom_skins_dir() / "s.zip");
    write_file(rig.game / "resource_packs/p/manifest.json", "{}");
    fs::create_directories(rig.game / "resource_packs/q/Q.MCPACK");
    auto result = preview(rig);
    ASSERT_TRUE(result.success) << result.message;
    ASSERT_EQ(result.conflicts.size(), 1u);
    EXPECT_EQ(result.conflicts[0].target_path, (rig.game / "resource_packs/p").string());
    EXPECT_EQ(result.missing_count + result.in_sync_count, 0u);
  }
}

TEST(RestorePreview, FileListsAreReadForItemsOnThisPCOnlyAndThroughTheCache) {
  RestoreRig rig;
  const fs::path world = rig.game / "minecraftWorlds/w";
  write_file(world / "db/a.ldb", "a");
  write_file(world / "level.dat", "level");
  set_mtime_ms(world / "db/a.ldb", 1'500'000'000'000);
  set_mtime_ms(world / "level.dat", 1'600'000'000'000);
  auto archive = package_item_archive(world);
  ASSERT_TRUE(archive) << archive.error();
  rig.add_item("world:w", BackupItemType::world, "minecraftWorlds", "w", "W");
  store_file_list(rig, rig.add_file("world:w", "w.mcworld", archive->bytes(), 1'600'000'000'000), archive->files());
  rig.add_item("world:gone", BackupItemType::world, "minecraftWorlds", "gone", "Gone");
  store_file_list(rig, rig.add_file("world:gone", "gone.mcworld", "zip", 1'600'000'000'000),
                  {{"x.txt", 1, 1'000, sha256_hex("x")}});
  rig.publish();
  const std::string here = *rig.manifest.entries[0].files_key;
  const std::string gone = *rig.manifest.entries[1].files_key;
  auto reads_of = [&](const std::string& key) {
    const auto keys = rig.downloads();
    return std::count(keys.begin(), keys.end(), key);
  };
  auto cached = [&] {
    return preview_restore(*rig.fixture.service, rig.ports, std::nullopt, std::nullopt, PreviewReads::cached);
  };

  auto first = cached();
  ASSERT_TRUE(first.success) << first.message;
  EXPECT_EQ(first.in_sync_count, 1u);
  EXPECT_EQ(first.missing_count, 1u);
  EXPECT_EQ(reads_of(here), 1);
  EXPECT_EQ(reads_of(gone), 0);
  rig.memory->clear_calls();
  EXPECT_EQ(cached().in_sync_count, 1u);
  EXPECT_EQ(reads_of(here), 0);

  // A list whose bytes are not the ones its name hashes is not believed: the archive decides.
  const auto wrong = file_list_object({{"db/a.ldb", 7, 1'500'000'000'000, sha256_hex("a")}});
  rig.memory->put(here, wrong.bytes, "application/json");
  const auto direct = preview(rig);
  EXPECT_EQ(direct.in_sync_count, 1u);
  EXPECT_EQ(direct.conflict_count, 0u);
}

TEST(RestorePreview, AnUnsafePathAnywhereBlocksThePreview) {
  for (const std::string path : {"../x", "../../x.mcworld", "a/../../b.mcpack", "C:/x.txt"}) {
    SCOPED_TRACE(path);
    RestoreRig rig;
    rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
    rig.add_file("resource:p", "fine.txt", "x");
    rig.add_file("resource:p", path, "y");
    rig.publish();
    auto result = preview(rig);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Snapshot contains invalid restore paths and was blocked for safety.");
    EXPECT_FALSE(result.actionable_file_keys);
    // The restore stops before anything is fetched.
    rig.memory->clear_calls();
    auto restored = restore(rig);
    EXPECT_EQ(restored.message, result.message);
    for (const auto& key : rig.downloads()) EXPECT_FALSE(key.starts_with("resource_packs/")) << key;
  }
}

// ------------------------------------------------------------------ restore

// The progress steps a run sent to the page, in status announcements and progress events:
// "stage completed/total".
std::vector<std::string> progress_steps(RestoreRig& rig) {
  std::vector<std::string> steps;
  for (const auto& [name, payload] : rig.fixture.events->events()) {
    if (name != "byos:status-changed" && name != "byos:progress") continue;
    const Json& progress = name == "byos:progress" ? payload : payload["currentProgress"];
    if (!progress.is_object() || progress["operation"] != "restore") continue;
    std::string step = progress["stage"].get<std::string>() + " " + std::to_string(progress["completed"].get<int>()) +
                       "/" + std::to_string(progress["total"].get<int>());
    if (steps.empty() || steps.back() != step) steps.push_back(step);
  }
  return steps;
}

TEST(Restore, WorldOverTheLocalWorldWithItsFileTimes) {
  RestoreRig rig;
  rig.add_item("world:w", BackupItemType::world, "minecraftWorlds", "w", "W");
  rig.add_file("world:w", "db/000001.ldb", std::string("\0binary\xff", 8), 5123.5);
  rig.add_file("world:w", "levelname.txt", "W", -1500);
  rig.publish();
  const fs::path world = rig.game / "minecraftWorlds/w";
  write_file(world / "old.txt", "old");
  write_file(world / "levelname.txt", "W local");

  // The local world is in conflict; "use_cloud" answers it.
  auto blocked = restore(rig, {.force_overwrite = true});
  EXPECT_EQ(blocked.message, "Restore conflicts require explicit resolution.");
  EXPECT_EQ(blocked.requires_resolution, true);
  ASSERT_TRUE(blocked.conflicts);
  EXPECT_FALSE(blocked.conflicts->empty());
  EXPECT_TRUE(rig.trashed().empty());

  auto result = restore(rig, {.conflict_resolutions = std::map<std::string, std::string>{{"world:w", "use_cloud"}}});
  EXPECT_EQ(json::encode(result).dump(),
            R"({"success":true,"message":"Restore completed (2 files restored).","restored":2,"skipped":0,"failed":0})");
  EXPECT_EQ(read_file(world / "db/000001.ldb"), std::string("\0binary\xff", 8));
  EXPECT_EQ(read_file(world / "levelname.txt"), "W");
  EXPECT_FALSE(fs::exists(world / "old.txt"));
  EXPECT_EQ(read_file(rig.trash_root / "files/w/old.txt"), "old");
  struct stat info {};
  ASSERT_EQ(::stat((world / "db/000001.ldb").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 5);
  EXPECT_EQ(info.st_mtim.tv_nsec, 123'500'000);
  ASSERT_EQ(::stat((world / "levelname.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, -1);
  EXPECT_EQ(info.st_mtim.tv_nsec, 0);
  EXPECT_EQ(rig.fixture.state().last_seen_snapshot_id, "snap-1");
  EXPECT_TRUE(rig.nothing_staged_left());
}

TEST(Restore, WorldAsACopyBesideTheLocalOne) {
  RestoreRig rig;
  rig.add_item("world:w", BackupItemType::world, "minecraftWorlds", "w", "Item Name");
  const std::string level = tessaline::testing::level_dat_bytes(tessaline::testing::fixture_level_root());
  rig.add_file("world:w", "w.mcworld", libzip_zip({{"level.dat", level}, {"levelname.txt", "  Old Name\n"}, {"db/", ""}}));
  rig.publish();
  const fs::path local = rig.game / "minecraftWorlds/w";
  write_file(local / "levelname.txt", "Old Name");
  auto result =
      restore(rig, {.conflict_resolutions = std::map<std::string, std::string>{{local.string(), "restore_as_copy"}}});
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.restored, 1u);
  EXPECT_EQ(read_file(local / "levelname.txt"), "Old Name");
  EXPECT_TRUE(rig.trashed().empty());
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(rig.game / "minecraftWorlds"))
    if (entry.path() != local) copies.push_back(entry.path());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].filename().string().size(), 36u);
  EXPECT_EQ(read_file(copies[0] / "levelname.txt"), "Old Name (Restored 2026-12-13)");
  auto dat = read_level_dat(copies[0]);
  ASSERT_TRUE(dat);
  EXPECT_EQ(read_level_name(dat->root), "Old Name (Restored 2026-12-13)");
  EXPECT_TRUE(rig.nothing_staged_left());
}

TEST(Restore, RestoredArchivesAreInSyncForTheNextPreview) {
  // The file lists the backup records, inline as older manifests hold them or as objects of
  // their own: either way each restored file takes its own backed-up time.
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "lists stored apart" : "lists inline");
    RestoreRig rig;
    auto attach = [&](BackupFileEntry& entry, std::vector<ArchivedFile> files) {
      if (stored)
        store_file_list(rig, entry, files);
      else
        entry.files = std::move(files);
    };
    rig.add_item("world:w", BackupItemType::world, "minecraftWorlds", "w", "W");
    attach(rig.add_file("world:w", "w.mcworld", libzip_zip({{"db/", ""}, {"db/a.ldb", "a"}, {"level.dat", "L"}}),
                        1'600'000'000'000),
           {{"db/a.ldb", 1, 1'500'000'000'000, sha256_hex("a")}, {"level.dat", 1, 1'600'000'000'000, sha256_hex("L")}});
    rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
    attach(rig.add_file("resource:p", "p.mcpack", libzip_zip({{"manifest.json", "{}"}}), 1'600'000'500'000),
           {{"manifest.json", 2, 1'600'000'500'000, sha256_hex("{}")}});
    rig.publish();
    auto result = restore(rig);
    EXPECT_EQ(result.message, "Restore completed (2 files restored).");
    EXPECT_EQ(read_file(rig.game / "minecraftWorlds/w/db/a.ldb"), "a");
    EXPECT_EQ(read_file(rig.game / "resource_packs/p/manifest.json"), "{}");
    struct stat info {};
    ASSERT_EQ(::stat((rig.game / "minecraftWorlds/w/db/a.ldb").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1'500'000'000);
    auto after = preview(rig);
    EXPECT_EQ(after.in_sync_count, 2u);
    EXPECT_EQ(after.pending_restore_count, 0u);
  }
}

TEST(Restore, PacksAreReadOnlyForPackedSnapshots) {
  for (const std::string format : {"packed", "transparent"}) {
    SCOPED_TRACE(format);
    RestoreRig rig;
    rig.manifest.storage_format = format;
    rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
    const std::string a = rig.add_file("resource:p", "a.txt", "alpha").hash;
    const std::string b = rig.add_file("resource:p", "b.txt", "beta").hash;
    V2BlobIndex blobs;
    blobs.blobs[a] = {"pk1", 0, 5, std::nullopt};
    blobs.blobs[b] = {"pk1", 5, 4, std::nullopt};
    rig.memory->put("v2/blob-index.json", serialize_v2_blob_index(blobs));
    rig.memory->put("v2/packs/pk1.pack", "alphabeta");
    // Only the pack holds the files.
    ASSERT_TRUE(rig.memory->delete_object("resource_packs/p/a.txt"));
    ASSERT_TRUE(rig.memory->delete_object("resource_packs/p/b.txt"));
    rig.publish();
    auto result = restore(rig);
    auto downloads = rig.downloads();
    const auto pack_reads = std::count(downloads.begin(), downloads.end(), "v2/packs/pk1.pack");
    if (format == "packed") {
      EXPECT_EQ(result.message, "Restore completed (2 files restored).");
      EXPECT_EQ(pack_reads, 1);
      EXPECT_EQ(read_file(rig.game / "resource_packs/p/b.txt"), "beta");
    } else {
      EXPECT_EQ(result.message, "Restore finished with 2 failures.");
      EXPECT_EQ(pack_reads, 0);
    }
  }
}

TEST(Restore, AnswersByItemKeyAndByPath) {
  struct Case {
    std::string name;
    BackupItemType type;
    std::map<std::string, std::string> answers;  // "$" stands for the target path
    std::uint32_t restored, skipped;
  };
  const std::vector<Case> cases = {
      {"world: the item key decides first", BackupItemType::world, {{"world:x", "use_cloud"}, {"$", "keep_local"}}, 1, 0},
      {"world: keep_local by key", BackupItemType::world, {{"world:x", "keep_local"}}, 0, 1},
      {"pack: keep_local by path wins", BackupItemType::resource, {{"resource:x", "use_cloud"}, {"$", "keep_local"}}, 0, 1},
      {"pack: keep_local by key wins", BackupItemType::resource, {{"resource:x", "skip"}, {"$", "use_cloud"}}, 0, 1},
      {"pack: a copy keeps the local pack", BackupItemType::resource, {{"resource:x", "restore_as_copy"}}, 0, 1},
      {"pack: any other word overwrites", BackupItemType::resource, {{"resource:x", "Skip"}}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreRig rig;
    const bool world = c.type == BackupItemType::world;
    const std::string key = world ? "world:x" : "resource:x";
    const std::string container = world ? "minecraftWorlds" : "resource_packs";
    rig.add_item(key, c.type, container, "x", "X");
    rig.add_file(key, "a.txt", "cloud");
    rig.publish();
    const fs::path target = rig.game / container / "x" / "a.txt";
    write_file(target, "local!");
    std::map<std::string, std::string> answers;
    for (const auto& [k, v] : c.answers) answers[k == "$" ? target.string() : k] = v;
    auto result = restore(rig, {.conflict_resolutions = answers});
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.restored, c.restored);
    EXPECT_EQ(result.skipped, c.skipped);
    EXPECT_EQ(read_file(target), c.restored ? "cloud" : "local!");
    EXPECT_TRUE(rig.nothing_staged_left());
  }
}

TEST(Restore, PackFilesOfOneFolderAndInSyncFiles) {
  RestoreRig rig;
  rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  rig.add_file("resource:p", "textures/a.png", "png bytes", 1'700'000'000'000);
  rig.add_file("resource:p", "textures/a.json", "{\"json\":1}", 1'700'000'000'000);
  rig.add_file("resource:p", "same.txt", "same", 1'700'000'000'000);
  rig.publish();
  write_file(rig.game / "resource_packs/p/same.txt", "same");
  set_mtime_ms(rig.game / "resource_packs/p/same.txt", 1'700'000'000'000);

  auto result = restore(rig);
  EXPECT_EQ(result.message, "Restore completed (2 files restored).");
  EXPECT_EQ(result.skipped, 1u);
  EXPECT_EQ(read_file(rig.game / "resource_packs/p/textures/a.png"), "png bytes");
  EXPECT_EQ(read_file(rig.game / "resource_packs/p/textures/a.json"), "{\"json\":1}");
  auto downloaded = rig.downloads();
  EXPECT_EQ(std::count(downloaded.begin(), downloaded.end(), "resource_packs/p/same.txt"), 0);

  rig.memory->clear_calls();
  auto forced = restore(rig, {.force_overwrite = true});
  EXPECT_EQ(forced.message, "Restore completed (3 files restored).");
  downloaded = rig.downloads();
  EXPECT_EQ(std::count(downloaded.begin(), downloaded.end(), "resource_packs/p/same.txt"), 1);
  EXPECT_TRUE(rig.nothing_staged_left());
}

TEST(Restore, UnsafeArchivesFailTheirItemAndWriteNothingOutside) {
  const std::vector<std::pair<std::string, std::string>> archives = {
      {"climbing entry", libzip_zip({{"ok.txt", "1"}, {"a/../../y", "evil"}})},
      {"absolute entry", libzip_zip({{"/abs.txt", "evil"}})},
  };
  for (const auto& [label, bytes] : archives) {
    SCOPED_TRACE(label);
    RestoreRig rig;
    rig.add_item("world:w", BackupItemType::world, "minecraftWorlds", "w", "W");
    rig.add_file("world:w", "w.mcworld", bytes);
    rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
    rig.add_file("resource:p", "p.mcpack", bytes);
    rig.add_item("resource:q", BackupItemType::resource, "resource_packs", "q", "Q");
    rig.add_file("resource:q", "fine.txt", "fine");
    rig.publish();
    auto result = restore(rig);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Restore finished with 2 failures.");
    EXPECT_EQ(result.failed, 2u);
    EXPECT_EQ(result.restored, 1u);
    EXPECT_EQ(read_file(rig.game / "resource_packs/q/fine.txt"), "fine");
    EXPECT_FALSE(fs::exists(rig.game / "minecraftWorlds/w"));
    EXPECT_FALSE(fs::exists(rig.game / "resource_packs/p"));
    EXPECT_FALSE(fs::exists(rig.temp.path() / "tmp/y"));
    EXPECT_FALSE(fs::exists(rig.temp.path() / "y"));
    EXPECT_TRUE(rig.nothing_staged_left());
  }
}

TEST(Restore, ProgressCountsAndMessages) {
  RestoreRig rig;
  rig.add_item("world:w", BackupItemType::world, "minecraftWorlds", "w", "W");
  rig.add_file("world:w", "a.txt", "a");
  rig.add_file("world:w", "b.txt", "b");
  rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  rig.add_file("resource:p", "1.txt", "1");
  rig.add_file("resource:p", "2.txt", "2");
  rig.add_file("resource:p", "3.txt", "3");
  rig.publish();
  auto result = restore(rig);
  EXPECT_EQ(result.message, "Restore completed (5 files restored).");
  EXPECT_EQ(progress_steps(rig), (std::vector<std::string>{"preparing_restore 0/0", "restoring 0/5", "restoring 2/5",
                                                           "restoring 3/5", "restoring 4/5", "restoring 5/5"}));

  // One file, then none.
  RestoreRig one;
  one.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  one.add_file("resource:p", "1.txt", "1");
  one.publish();
  EXPECT_EQ(restore(one).message, "Restore completed (1 file restored).");
  auto none = restore(one, {.item_keys = std::vector<std::string>{"nothing"}});
  EXPECT_TRUE(none.success);
  EXPECT_EQ(none.message, "Restore completed (0 files restored).");

  // A file whose bytes do not match counts as failed and does not advance the progress.
  RestoreRig bad;
  bad.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  bad.add_file("resource:p", "1.txt", "1");
  bad.publish();
  bad.memory->put("resource_packs/p/1.txt", "2");
  auto failed = restore(bad);
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.message, "Restore finished with 1 failure.");
  EXPECT_EQ(progress_steps(bad).back(), "restoring 0/1");
  EXPECT_FALSE(fs::exists(bad.game / "resource_packs/p/1.txt"));
  EXPECT_TRUE(bad.nothing_staged_left());
}

// The state file is written when the restore starts and about once a second after; the page
// still gets every step of the progress.
TEST(Restore, ProgressReachesThePageWithoutAStateWritePerFile) {
  constexpr int kPacks = 300;
  RestoreRig rig;
  for (int i = 0; i < kPacks; ++i) {
    const std::string name = "p" + std::to_string(i);
    rig.add_item("resource:" + name, BackupItemType::resource, "resource_packs", name, name);
    rig.add_file("resource:" + name, "1.txt", name);
  }
  rig.publish();
  const auto statuses_before = rig.fixture.count("byos:status-changed");
  auto result = restore(rig);
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.restored, static_cast<std::uint32_t>(kPacks));
  // A fixed number of points and one a second, far from one per file even on a slow machine.
  EXPECT_LT(rig.fixture.count("byos:status-changed") - statuses_before, static_cast<std::size_t>(kPacks / 3));
  EXPECT_GE(rig.fixture.count("byos:progress"), static_cast<std::size_t>(kPacks));
  EXPECT_EQ(progress_steps(rig).back(), "restoring 300/300");
}

// The store, seen through a client that holds each world file's download until a second one is
// under way (or a while has passed), and counts how many run at once.
class OverlappingWorlds final : public CloudStorageProvider {
 public:
  explicit OverlappingWorlds(std::shared_ptr<tessaline::testing::MemoryProvider> inner) : inner_(std::move(inner)) {}
  ByosProvider kind() const override { return inner_->kind(); }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view type) override {
    return inner_->upload(key, std::move(source), type);
  }
  ProviderResult<std::optional<std::string>> download(std::string_view key) override {
    if (!key.starts_with("minecraftWorlds/")) return inner_->download(key);
    std::unique_lock lock(mutex_);
    most_ = std::max(most_, ++running_);
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(2), [&] { return running_ > 1; });
    lock.unlock();
    auto bytes = inner_->download(key);
    lock.lock();
    --running_;
    return bytes;
  }
  ProviderStatus delete_object(std::string_view key) override { return inner_->delete_object(key); }
  ProviderStatus delete_all_backups() override { return inner_->delete_all_backups(); }
  ProviderResult<std::uint64_t> storage_usage() override { return inner_->storage_usage(); }
  int most() {
    std::lock_guard lock(mutex_);
    return most_;
  }

 private:
  std::shared_ptr<tessaline::testing::MemoryProvider> inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0;
  int most_ = 0;
};

// Worlds are fetched side by side, each advancing the progress once it is placed, and a world
// that fails its check fails alone.
TEST(Restore, WorldsAreFetchedSideBySideAndAFailingOneFailsAlone) {
  auto store = std::make_shared<tessaline::testing::MemoryProvider>(ByosProvider::dropbox);
  auto overlapping = std::make_shared<OverlappingWorlds>(store);
  RestoreRig rig({overlapping});
  rig.memory = store;
  constexpr int kWorlds = 6;
  for (int i = 0; i < kWorlds; ++i) {
    const std::string key = "world:w" + std::to_string(i);
    rig.add_item(key, BackupItemType::world, "minecraftWorlds", "w" + std::to_string(i), "W");
    rig.add_file(key, "levelname.txt", "world " + std::to_string(i));
  }
  rig.publish();
  store->put("minecraftWorlds/w2/levelname.txt", "not what was backed up");

  auto result = restore(rig);
  EXPECT_EQ(result.restored, 5u);
  EXPECT_EQ(result.failed, 1u);
  EXPECT_EQ(result.message, "Restore finished with 1 failure.");
  for (int i = 0; i < kWorlds; ++i) {
    const fs::path name = rig.game / ("minecraftWorlds/w" + std::to_string(i)) / "levelname.txt";
    if (i == 2) EXPECT_FALSE(fs::exists(name));
    else EXPECT_EQ(read_file(name), "world " + std::to_string(i));
  }
  EXPECT_EQ(progress_steps(rig), (std::vector<std::string>{"preparing_restore 0/0", "restoring 0/6", "restoring 1/6",
                                                           "restoring 2/6", "restoring 3/6", "restoring 4/6",
                                                           "restoring 5/6", "restoring 6/6"}));
  if (usable_processors() > 1) { EXPECT_GE(overlapping->most(), 2); }
  EXPECT_TRUE(rig.nothing_staged_left());
}

// ------------------------------------------------------------------ faults

// The store, seen through a client whose file downloads are refused as unauthorised.
class RefusingFiles final : public CloudStorageProvider {
 public:
  explicit RefusingFiles(std::shared_ptr<tessaline::testing::MemoryProvider> inner) : inner_(std::move(inner)) {}
  ByosProvider kind() const override { return inner_->kind(); }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view type) override {
    return inner_->upload(key, std::move(source), type);
  }
  ProviderResult<std::optional<std::string>> download(std::string_view key) override {
    if (key.starts_with("resource_packs/")) {
      ++refused;
      return provider_fail("Dropbox download failed: HTTP 401", 401);
    }
    return inner_->download(key);
  }
  ProviderStatus delete_object(std::string_view key) override { return inner_->delete_object(key); }
  ProviderStatus delete_all_backups() override { return inner_->delete_all_backups(); }
  ProviderResult<std::uint64_t> storage_usage() override { return inner_->storage_usage(); }
  std::atomic<int> refused{0};

 private:
  std::shared_ptr<tessaline::testing::MemoryProvider> inner_;
};

TEST(RestoreFaults, EightRefusedFilesShareOneRefresh) {
  auto store = std::make_shared<tessaline::testing::MemoryProvider>(ByosProvider::dropbox);
  auto refusing = std::make_shared<RefusingFiles>(store);
  RestoreRig rig({refusing, store});
  rig.memory = store;
  rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  for (int i = 0; i < 8; ++i) rig.add_file("resource:p", "f" + std::to_string(i) + ".txt", std::to_string(i));
  rig.publish();
  auto result = restore(rig);
  EXPECT_EQ(result.message, "Restore completed (8 files restored).");
  EXPECT_GE(refusing->refused.load(), 1);
  EXPECT_EQ(rig.fixture.service->provider_client()->refresh_count(), 1u);
  EXPECT_EQ(read_file(rig.game / "resource_packs/p/f7.txt"), "7");
}

TEST(RestoreFaults, PassingFailuresAreWaitedOutAndLastingOnesFailOnlyTheirItem) {
  auto store = std::make_shared<tessaline::testing::MemoryProvider>(ByosProvider::dropbox);
  RestoreRig rig({store});
  rig.memory = store;
  rig.add_item("world:w", BackupItemType::world, "minecraftWorlds", "w", "W");
  rig.add_file("world:w", "w.mcworld", libzip_zip({{"level.dat", "new"}}));
  rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  rig.add_file("resource:p", "a.txt", "pack file");
  rig.publish();
  const fs::path world = rig.game / "minecraftWorlds/w";
  write_file(world / "level.dat", "old");
  store->fail("download", "resource_packs/p/a.txt",
              ProviderError{"Dropbox download failed: HTTP 429", 429, std::chrono::seconds(3)}, 1);
  store->fail("download", "minecraftWorlds/w.mcworld", ProviderError{"Dropbox download failed: HTTP 503", 503}, 0);

  auto result = restore(rig, {.conflict_resolutions = std::map<std::string, std::string>{{"world:w", "use_cloud"}}});
  EXPECT_EQ(result.message, "Restore finished with 1 failure.");
  EXPECT_EQ(result.restored, 1u);
  EXPECT_EQ(result.failed, 1u);
  EXPECT_EQ(read_file(rig.game / "resource_packs/p/a.txt"), "pack file");
  EXPECT_EQ(read_file(world / "level.dat"), "old");
  EXPECT_TRUE(rig.trashed().empty());
  EXPECT_TRUE(rig.nothing_staged_left());
  auto sleeps = rig.sleeper->sleeps();
  EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), std::chrono::seconds(3)), sleeps.end());
}

// The store behind a connection that changes once the first file has been placed.
class ChangingConnection final : public CloudStorageProvider {
 public:
  explicit ChangingConnection(std::shared_ptr<tessaline::testing::MemoryProvider> inner) : inner_(std::move(inner)) {}
  ByosProvider kind() const override { return inner_->kind(); }
  ProviderStatus prepare() override {
    if (checks_.fetch_add(1) >= 1) return provider_fail("The account connection changed. Please try again.");
    return {};
  }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view type) override {
    return inner_->upload(key, std::move(source), type);
  }
  ProviderResult<std::optional<std::string>> download(std::string_view key) override { return inner_->download(key); }
  ProviderStatus delete_object(std::string_view key) override { return inner_->delete_object(key); }
  ProviderStatus delete_all_backups() override { return inner_->delete_all_backups(); }
  ProviderResult<std::uint64_t> storage_usage() override { return inner_->storage_usage(); }

 private:
  std::shared_ptr<tessaline::testing::MemoryProvider> inner_;
  std::atomic<int> checks_{0};
};

TEST(RestoreFaults, AConnectionChangeReportsWhatWasRestored) {
  RestoreRig rig;
  rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  rig.add_file("resource:p", "a.txt", "a");
  rig.add_file("resource:p", "b.txt", "b");
  rig.publish();
  auto changing = std::make_shared<ChangingConnection>(rig.memory);
  rig.ports.provider = [changing](bool) -> Result<std::shared_ptr<CloudStorageProvider>> { return changing; };
  auto result = restore(rig);
  EXPECT_EQ(json::encode(result).dump(),
            R"({"success":false,"message":"The account connection changed. Please try again.","restored":1,)"
            R"("skipped":0,"failed":1})");
  EXPECT_FALSE(rig.fixture.state().last_seen_snapshot_id);
}

// ------------------------------------------------------------------ archives in pieces

// The store, handing item archives out only in pieces through the streaming download; a
// whole-object download of an archive is refused and counted. What is served can be cut, changed
// or broken off midway to stand for a bad transfer.
class PiecewiseArchives final : public CloudStorageProvider {
 public:
  static constexpr std::size_t kPiece = 64 * 1024;

  explicit PiecewiseArchives(std::shared_ptr<tessaline::testing::MemoryProvider> inner) : inner_(std::move(inner)) {}
  ByosProvider kind() const override { return inner_->kind(); }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view type) override {
    return inner_->upload(key, std::move(source), type);
  }
  ProviderResult<std::optional<std::string>> download(std::string_view key) override {
    if (archive(key)) {
      ++whole;
      return provider_fail("whole archive asked for", 400);
    }
    return inner_->download(key);
  }
  ProviderResult<bool> download_to(std::string_view key, DownloadSink& sink) override {
    if (!archive(key)) return CloudStorageProvider::download_to(key, sink);
    auto stored = inner_->object(std::string(key));
    if (!stored) return false;
    const std::string served = serve ? serve(*stored) : *stored;
    const bool breaks = breaks_left > 0;
    if (breaks) --breaks_left;
    if (!sink.reset()) return download_not_written();
    for (std::size_t at = 0; at < served.size(); at += kPiece) {
      if (breaks && at >= served.size() / 2) return provider_fail("Dropbox download failed: HTTP 503", 503);
      if (!sink.write(std::string_view(served).substr(at, kPiece))) return download_not_written();
      ++pieces;
    }
    return true;
  }
  ProviderStatus delete_object(std::string_view key) override { return inner_->delete_object(key); }
  ProviderStatus delete_all_backups() override { return inner_->delete_all_backups(); }
  ProviderResult<std::uint64_t> storage_usage() override { return inner_->storage_usage(); }

  std::function<std::string(const std::string&)> serve;
  std::atomic<int> breaks_left{0};  // downloads of archives that break off halfway
  std::atomic<int> whole{0};
  std::atomic<int> pieces{0};

 private:
  static bool archive(std::string_view key) { return key.ends_with(".mcworld") || key.ends_with(".mcpack"); }
  std::shared_ptr<tessaline::testing::MemoryProvider> inner_;
};

std::string random_bytes(std::size_t size) {
  std::mt19937_64 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// A world and a pack, each one item archive, both in conflict with a local copy that "use_cloud"
// answers.
void add_archived_items(RestoreRig& rig, const std::string& big) {
  rig.add_item("world:w", BackupItemType::world, "minecraftWorlds", "w", "W");
  rig.add_file("world:w", "w.mcworld", libzip_zip({{"level.dat", "new"}, {"db/000001.ldb", big}}));
  rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  rig.add_file("resource:p", "p.mcpack", libzip_zip({{"manifest.json", "{}"}, {"textures/t.png", big}}));
  rig.publish();
  write_file(rig.game / "minecraftWorlds/w/level.dat", "old");
  write_file(rig.game / "resource_packs/p/manifest.json", "old");
}

const std::map<std::string, std::string> kUseCloud{{"world:w", "use_cloud"}, {"resource:p", "use_cloud"}};

TEST(RestoreArchives, ArchivesArriveInPiecesAndAreNeverHeldWhole) {
  RestoreRig rig;
  auto piecewise = std::make_shared<PiecewiseArchives>(rig.memory);
  rig.ports.provider = [piecewise](bool) -> Result<std::shared_ptr<CloudStorageProvider>> { return piecewise; };
  const std::string big = random_bytes(3 << 20);
  add_archived_items(rig, big);

  auto result = restore(rig, {.conflict_resolutions = kUseCloud});
  EXPECT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.restored, 2u);
  EXPECT_EQ(piecewise->whole.load(), 0);
  EXPECT_GE(piecewise->pieces.load(), 2 * static_cast<int>(big.size() / PiecewiseArchives::kPiece));
  EXPECT_EQ(read_file(rig.game / "minecraftWorlds/w/level.dat"), "new");
  EXPECT_TRUE(read_file(rig.game / "minecraftWorlds/w/db/000001.ldb") == big);
  EXPECT_TRUE(read_file(rig.game / "resource_packs/p/textures/t.png") == big);
  EXPECT_EQ(rig.trashed().size(), 2u);
  EXPECT_TRUE(rig.nothing_staged_left());
}

// Bytes that do not check out never replace the local copies, and leave no temporary file.
TEST(RestoreArchives, ABadTransferLeavesTheLocalCopiesAndNoTemporaryFile) {
  struct Case {
    std::string name;
    std::function<std::string(const std::string&)> serve;
    int breaks = 0;
  };
  const std::vector<Case> cases = {
      {"cut short", [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }},
      {"one byte changed",
       [](const std::string& bytes) {
         std::string changed = bytes;
         changed[changed.size() / 3] ^= 0x20;
         return changed;
       }},
      {"bytes past the end", [](const std::string& bytes) { return bytes + "tail"; }},
      {"broken off halfway, every attempt", nullptr, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = std::make_shared<tessaline::testing::MemoryProvider>(ByosProvider::dropbox);
    auto piecewise = std::make_shared<PiecewiseArchives>(store);
    piecewise->serve = c.serve;
    piecewise->breaks_left = c.breaks;
    RestoreRig rig({piecewise});
    rig.memory = store;
    add_archived_items(rig, random_bytes(1 << 20));

    auto result = restore(rig, {.conflict_resolutions = kUseCloud});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.failed, 2u);
    EXPECT_EQ(read_file(rig.game / "minecraftWorlds/w/level.dat"), "old");
    EXPECT_FALSE(fs::exists(rig.game / "minecraftWorlds/w/db"));
    EXPECT_EQ(read_file(rig.game / "resource_packs/p/manifest.json"), "old");
    EXPECT_FALSE(fs::exists(rig.game / "resource_packs/p/textures"));
    EXPECT_TRUE(rig.trashed().empty());
    EXPECT_TRUE(rig.nothing_staged_left());
    EXPECT_EQ(piecewise->whole.load(), 0);
  }
}

// A download that broke off is repeated from its start: the earlier attempt's bytes are dropped.
TEST(RestoreArchives, ARepeatedDownloadStartsItsFileOver) {
  auto store = std::make_shared<tessaline::testing::MemoryProvider>(ByosProvider::dropbox);
  auto piecewise = std::make_shared<PiecewiseArchives>(store);
  piecewise->breaks_left = 1;
  RestoreRig rig({piecewise});
  rig.memory = store;
  const std::string big = random_bytes(1 << 20);
  add_archived_items(rig, big);

  auto result = restore(rig, {.conflict_resolutions = kUseCloud});
  EXPECT_TRUE(result.success) << result.message;
  EXPECT_EQ(piecewise->breaks_left.load(), 0);
  EXPECT_FALSE(rig.sleeper->sleeps().empty());
  EXPECT_TRUE(read_file(rig.game / "minecraftWorlds/w/db/000001.ldb") == big);
  EXPECT_TRUE(read_file(rig.game / "resource_packs/p/textures/t.png") == big);
  EXPECT_TRUE(rig.nothing_staged_left());
}

// A folder on a small file system of its own (tmpfs), to fill it; not mounted where this process
// may not mount file systems.
class SmallFilesystem {
 public:
  SmallFilesystem(fs::path folder, std::size_t bytes) : folder_(std::move(folder)) {
    fs::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tessaline-test", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallFilesystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

// A client, counting the bytes it hands over: whole downloads, and what streamed downloads give
// their sinks.
class CountingReads final : public CloudStorageProvider {
 public:
  explicit CountingReads(std::shared_ptr<CloudStorageProvider> inner) : inner_(std::move(inner)) {}
  ByosProvider kind() const override { return inner_->kind(); }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view type) override {
    return inner_->upload(key, std::move(source), type);
  }
  ProviderResult<std::optional<std::string>> download(std::string_view key) override {
    auto got = inner_->download(key);
    if (got && *got) read += (*got)->size();
    return got;
  }
  ProviderResult<bool> download_to(std::string_view key, DownloadSink& sink) override {
    struct Counted final : DownloadSink {
      DownloadSink& inner;
      std::atomic<std::uint64_t>& read;
      Counted(DownloadSink& s, std::atomic<std::uint64_t>& r) : inner(s), read(r) {}
      bool reset() override { return inner.reset(); }
      bool write(std::string_view bytes) override {
        read += bytes.size();
        return inner.write(bytes);
      }
    } counted(sink, read);
    return inner_->download_to(key, counted);
  }
  ProviderStatus delete_object(std::string_view key) override { return inner_->delete_object(key); }
  ProviderStatus delete_all_backups() override { return inner_->delete_all_backups(); }
  ProviderResult<std::uint64_t> storage_usage() override { return inner_->storage_usage(); }
  std::atomic<std::uint64_t> read{0};

 private:
  std::shared_ptr<CloudStorageProvider> inner_;
};

// Files of 4,935 bytes that the storage serves as 8 MiB each, a world archive and a pack's
// loose file: each read stops just past the recorded size and the item fails its check.
TEST(RestoreFaults, AnObjectLongerThanItsEntryIsReadNoFurtherThanItsSize) {
  tessaline::testing::DropboxFake dropbox;
  tessaline::testing::ProviderRig provider_rig;
  auto client = std::make_shared<DropboxBackend>(tessaline::testing::fake_access(), provider_rig.config(dropbox));
  auto counting = std::make_shared<CountingReads>(client);
  RestoreRig rig({counting});
  const std::string recorded = random_bytes(4'935);
  rig.add_item("world:w", BackupItemType::world, "minecraftWorlds", "w", "My World");
  rig.add_file("world:w", "w.mcworld", recorded);
  rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  rig.add_file("resource:p", "f.txt", recorded);
  rig.publish();
  for (const std::string& key : rig.memory->keys()) ASSERT_TRUE(client->upload(key, *rig.memory->object(key), "x"));
  const std::string served = random_bytes(8 << 20);
  for (const std::string key : {"minecraftWorlds/w.mcworld", "resource_packs/p/f.txt"})
    ASSERT_TRUE(client->upload(key, served, "application/octet-stream"));
  counting->read = 0;

  auto result = restore(rig);
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.failed, 2u);
  ASSERT_TRUE(result.failures);
  for (const ByosRestoreFailure& failure : *result.failures)
    EXPECT_EQ(failure.reason, fmt::format("The download of {} did not pass its check.", failure.item_name));
  // Each source tried stops within a piece of the transfer past the size.
  EXPECT_LT(counting->read.load(), 1u << 20) << counting->read.load();
  EXPECT_TRUE(rig.nothing_staged_left());
}

// A failed item is named with the reason it failed: no room for it anywhere, a full game folder,
// a download that did not check out.
TEST(RestoreFaults, FailuresNameTheItemAndWhy) {
  const std::string big = random_bytes(1 << 20);
  struct Case {
    const char* name;
    std::function<void(RestoreRig&)> arrange;
    bool small_game = false;
    std::string reason;
  } cases[] = {
      // Neither the temporary folder nor the game folder beside the world has room for it.
      {"no room anywhere",
       [&](RestoreRig& rig) {
         rig.add_file("world:w", "w.mcworld", libzip_zip({{"db/000001.ldb", big}}));
         rig.ports.free_space = [&rig](const fs::path& folder) -> std::optional<FolderSpace> {
           return FolderSpace{folder.native().starts_with(rig.tmp_dir.native()) ? 1u : 2u, 256 * 1024};
         };
       },
       false, "There is not enough free space in the temporary folder to restore My World."},
      {"game folder full", [&](RestoreRig& rig) { rig.add_file("world:w", "db/000001.ldb", big); }, true,
       "There is not enough free space in the game folder to restore My World."},
      {"download does not check out",
       [&](RestoreRig& rig) {
         rig.add_file("world:w", "db/000001.ldb", big);
         rig.memory->put("minecraftWorlds/w/db/000001.ldb", big + "x");
       },
       false, "The download of My World did not pass its check."},
      {"connection cut mid-download",
       [&](RestoreRig& rig) {
         rig.add_file("world:w", "db/000001.ldb", big);
         rig.memory->fail("download", "minecraftWorlds/w/db/000001.ldb",
                          ProviderError{"Tessaline could not reach Dropbox: check your connection.", std::nullopt}, 0);
       },
       false,
       "The download of My World failed: Tessaline could not reach Dropbox: check your connection."},
      {"backup copy gone",
       [&](RestoreRig& rig) {
         rig.add_file("world:w", "db/000001.ldb", big);
         ASSERT_TRUE(rig.memory->delete_object("minecraftWorlds/w/db/000001.ldb"));
       },
       false, "The backup copy of My World was not found in the cloud storage."},
      // The game's worlds folder cannot take the world: a file stands where it should be.
      {"game folder that cannot be written",
       [&](RestoreRig& rig) {
         rig.add_file("world:w", "db/000001.ldb", "small");
         write_file(rig.game / "minecraftWorlds", "not a folder");
       },
       false, "My World could not be restored: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreRig rig;
    rig.add_item("world:w", BackupItemType::world, "minecraftWorlds", "w", "My World");
    rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
    rig.add_file("resource:p", "manifest.json", "{}");
    c.arrange(rig);
    rig.publish();
    std::optional<SmallFilesystem> small;
    if (c.small_game) small.emplace(rig.game, 256 * 1024);
    if (small && !small->mounted()) GTEST_SKIP() << "this process may not mount a small file system";

    auto result = restore(rig);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Restore finished with 1 failure.");
    EXPECT_EQ(result.restored, 1u);
    ASSERT_TRUE(result.failures);
    ASSERT_EQ(result.failures->size(), 1u);
    const ByosRestoreFailure& failure = result.failures->front();
    EXPECT_EQ(failure.item_key, "world:w");
    EXPECT_EQ(failure.item_name, "My World");
    // A reason ending in ": " is followed by the system's own words.
    if (c.reason.ends_with(": ")) {
      EXPECT_TRUE(failure.reason.starts_with(c.reason)) << failure.reason;
      EXPECT_GT(failure.reason.size(), c.reason.size()) << failure.reason;
    } else {
      EXPECT_EQ(failure.reason, c.reason);
    }
    EXPECT_EQ(read_file(rig.game / "resource_packs/p/manifest.json"), "{}");
    EXPECT_FALSE(fs::is_directory(rig.game / "minecraftWorlds/w"));
    EXPECT_TRUE(rig.nothing_staged_left());
  }
}

// A restore that puts everything in place ends the notice of an earlier interrupted one; one
// that leaves an item out keeps it.
TEST(RestoreFaults, AWholeRestoreClearsTheInterruptedNotice) {
  RestoreRig rig;
  rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  rig.add_file("resource:p", "1.txt", "1");
  rig.publish();
  auto interrupt = [&] {
    set_running(*rig.fixture.service, true);
    set_progress(*rig.fixture.service, progress_status("restore", "restoring", 50, 1, 2));
    finish_interrupted_job(*rig.fixture.service);
    ASSERT_EQ(rig.fixture.state().last_run_message, std::string(kRestoreInterruptedText));
  };
  interrupt();
  rig.memory->put("resource_packs/p/1.txt", "2");
  EXPECT_FALSE(restore(rig).success);
  EXPECT_EQ(rig.fixture.state().last_run_message, std::string(kRestoreInterruptedText));

  rig.memory->put("resource_packs/p/1.txt", "1");
  EXPECT_TRUE(restore(rig).success);
  EXPECT_EQ(rig.fixture.state().last_run_message, std::nullopt);
}

}  // namespace
}  // namespace tessaline::backup

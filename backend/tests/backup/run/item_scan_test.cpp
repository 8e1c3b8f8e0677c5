#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backup/repository/content.hpp"
#include "backup/run/item_scan.hpp"
#include "backup/repository/keys.hpp"
#include "support/files.hpp"
#include "support/game_root_fixture.hpp"
#include "support/task_pool.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using tessaline::testing::set_mtime_ms;
using tessaline::testing::write_file;
using tessaline::testing::incompressible_bytes;

constexpr std::int64_t kT0 = 1'700'000'000'000;

SelectedBackupItem world_item(const fs::path& folder, std::string key = "world:W") {
  SelectedBackupItem item;
  item.item_key = std::move(key);
  item.name = folder.filename().string();
  item.container_folder = "minecraftWorlds";
  item.folder_name = folder.filename().string();
  item.root_path = folder.string();
  item.uuid = "W";
  item.item_type = BackupItemType::world;
  return item;
}

SelectedBackupItem skin_item(const fs::path& file) {
  SelectedBackupItem item;
  item.item_key = "skin:custom:" + file.stem().string();
  item.name = file.stem().string();
  item.container_folder = "skins";
  item.folder_name = file.filename().string();
  item.root_path = file.string();
  item.uuid = "custom:" + item.name;
  item.item_type = BackupItemType::skin;
  return item;
}

// level.dat (20 bytes), db/a.ldb (10 bytes, older), db/b.ldb (30 bytes, the newest).
fs::path make_world(const fs::path& folder) {
  write_file(folder / "level.dat", std::string(20, 'L'));
  write_file(folder / "db" / "a.ldb", std::string(10, 'a'));
  write_file(folder / "db" / "b.ldb", std::string(30, 'b'));
  set_mtime_ms(folder / "level.dat", kT0);
  set_mtime_ms(folder / "db" / "a.ldb", kT0 + 1000);
  set_mtime_ms(folder / "db" / "b.ldb", kT0 + 5000);
  return folder;
}

fs::path make_skin(const fs::path& file) {
  write_file(file, "png bytes");
  set_mtime_ms(file, kT0);
  return file;
}

SnapshotManifest manifest_of(const ScanOutcome& scan) {
  SnapshotManifest manifest;
  manifest.version = 2;
  manifest.storage_format = "transparent";
  manifest.snapshot_id = "11111111-1111-4111-8111-111111111111";
  manifest.created_at = "2024-05-01T10:00:00.000Z";
  manifest.entries = scan.entries;
  manifest.items = scan.items;
  return manifest;
}

class ItemScan : public ::testing::Test {
 protected:
  ScanOutcome scan(const std::vector<SelectedBackupItem>& items, const SnapshotManifest* previous = nullptr) {
    ItemScanOptions options;
    options.archive.temp_dir = temp_;
    options.progress = [this](const ByosProgressStatus& status) { progress_.push_back(status); };
    options.package = [this](const fs::path& folder, const ItemArchiveOptions& archive) {
      ++packaged_;
      return package_item_archive(folder, archive);
    };
    return scan_backup_items(items, previous, options);
  }

  TempDir dir_;
  fs::path temp_ = [this] {
    fs::create_directories(dir_.path() / "tmp");
    return dir_.path() / "tmp";
  }();
  int packaged_ = 0;
  std::vector<ByosProgressStatus> progress_;
};

TEST_F(ItemScan, SecondScanAgainstThePreviousSnapshot) {
  struct Case {
    std::string name;
    bool skin;
    std::function<void(const fs::path&)> change;
    std::function<void(BackupFileEntry&)> edit_previous;
    int packaged;
    bool pending;
    bool same_hash;
  };
  auto nothing = [](const fs::path&) {};
  auto keep = [](BackupFileEntry&) {};
  const std::vector<Case> cases = {
      {"skin touched, same bytes", true, [](const fs::path& p) { set_mtime_ms(p, kT0 + 7000); }, keep, 0, false,
       true},
      {"skin changed", true, [](const fs::path& p) { write_file(p, "new png bytes"); }, keep, 0, true, false},
      {"skin whose previous entry has an empty hash", true, nothing,
       [](BackupFileEntry& e) { e.hash.clear(); }, 0, true, false},
      {"world: an older file removed", false, [](const fs::path& p) { fs::remove(p / "db" / "a.ldb"); }, keep, 1,
       true, false},
      {"world: an older copy of another size", false,
       [](const fs::path& p) {
         write_file(p / "db" / "a.ldb", std::string(15, 'x'));
         set_mtime_ms(p / "db" / "a.ldb", kT0 + 1000);
       },
       keep, 1, true, false},
      // Same path, size and time: nothing the walk reads tells them apart.
      {"world: a copy of the same size and time", false,
       [](const fs::path& p) {
         write_file(p / "db" / "a.ldb", std::string(10, 'x'));
         set_mtime_ms(p / "db" / "a.ldb", kT0 + 1000);
       },
       keep, 0, false, true},
      {"world: an older copy of the same size", false,
       [](const fs::path& p) {
         write_file(p / "db" / "a.ldb", std::string(10, 'x'));
         set_mtime_ms(p / "db" / "a.ldb", kT0 + 500);
       },
       keep, 1, true, false},
      {"world: a file renamed", false, [](const fs::path& p) { fs::rename(p / "db" / "a.ldb", p / "db" / "c.ldb"); },
       keep, 1, true, false},
      {"world: a file moved to another folder", false,
       [](const fs::path& p) {
         fs::create_directories(p / "old");
         fs::rename(p / "db" / "a.ldb", p / "old" / "a.ldb");
       },
       keep, 1, true, false},
      {"world: previous entry without count and bytes", false, nothing,
       [](BackupFileEntry& e) {
         e.file_count.reset();
         e.total_bytes.reset();
         e.files_digest.reset();
       },
       1, false, true},
      // Written before the digest: the walk's figures decide once, and the entry then carries it.
      {"world: previous entry without the digest, a file renamed", false,
       [](const fs::path& p) { fs::rename(p / "db" / "a.ldb", p / "db" / "c.ldb"); },
       [](BackupFileEntry& e) { e.files_digest.reset(); }, 0, false, true},
      {"world: newest moved, same archive", false,
       [](const fs::path& p) { set_mtime_ms(p / "db" / "b.ldb", kT0 + 9000); }, keep, 1, false, true},
      {"world: newest moved, content changed", false,
       [](const fs::path& p) { write_file(p / "db" / "b.ldb", std::string(30, 'c')); }, keep, 1, true, false},
      {"world: previous entry with an empty hash", false, nothing, [](BackupFileEntry& e) { e.hash.clear(); }, 0,
       false, true},
      // The digest takes every time as it is: the folder is packaged, and the same archive stays.
      {"world: a moved time within a millisecond", false,
       [](const fs::path& p) { set_mtime_ms(p / "db" / "b.ldb", kT0 + 5001); }, keep, 1, false, true},
  };

  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path place = dir_.path() / std::to_string(n++);
    const SelectedBackupItem item =
        c.skin ? skin_item(make_skin(place / "Steve.png")) : world_item(make_world(place / "W"));
    auto first = scan({item});
    ASSERT_EQ(first.entries.size(), 1u);
    ASSERT_EQ(first.pending_uploads.size(), 1u);
    SnapshotManifest previous = manifest_of(first);
    c.edit_previous(previous.entries[0]);
    const BackupFileEntry& prev = previous.entries[0];

    c.change(item.root_path);
    packaged_ = 0;
    auto second = scan({item}, &previous);
    ASSERT_EQ(second.entries.size(), 1u);
    const BackupFileEntry& entry = second.entries[0];
    EXPECT_EQ(packaged_, c.packaged);
    EXPECT_EQ(second.pending_uploads.size(), c.pending ? 1u : 0u);
    EXPECT_EQ(entry.hash == prev.hash, c.same_hash);
    EXPECT_EQ(entry.file_key, prev.file_key);
    EXPECT_EQ(entry.object_key, c.skin ? "skins/Steve.png" : "minecraftWorlds/W.mcworld");
    EXPECT_EQ(entry.mtime_ms, newest_file_mtime_ms(item.root_path)->newest_mtime_ms);
    if (c.pending) {
      const PendingUpload& upload = second.pending_uploads[0];
      // The upload carries the entry without its file list, which only the entry holds.
      BackupFileEntry without_list = entry;
      without_list.files.reset();
      EXPECT_EQ(upload.entry, without_list);
      EXPECT_EQ(upload.root_path, item.root_path);
      EXPECT_EQ(entry.version_key, version_object_key(entry.hash, entry.relative_path));
      EXPECT_EQ(entry.hash,
                c.skin ? sha256_hex(tessaline::testing::read_file(item.root_path)) : upload.archive->sha256());
      EXPECT_EQ(upload.archive.has_value(), !c.skin);
    } else {
      EXPECT_EQ(entry.version_key, prev.version_key);
    }
    if (!c.skin) {
      auto stats = newest_file_mtime_ms(item.root_path);
      EXPECT_EQ(entry.file_count, stats->file_count);
      EXPECT_EQ(entry.total_bytes, stats->total_bytes);
      EXPECT_EQ(entry.files_digest, stats->list_digest);
      // Unpackaged folders keep the previous archive's size.
      if (c.packaged == 0) {
        EXPECT_EQ(entry.size, prev.size);
      }
    }
  }
}

TEST_F(ItemScan, UnreadableItemsAreLeftOutAndProgressCountsEntries) {
  const auto w1 = world_item(make_world(dir_.path() / "a" / "W1"), "world:1");
  const auto gone = world_item(dir_.path() / "a" / "Gone", "world:2");
  const auto skin = skin_item(make_skin(dir_.path() / "s" / "Alex.png"));
  auto outcome = scan({w1, gone, skin});
  EXPECT_EQ(outcome.read_failures, std::vector<std::string>{gone.root_path});
  EXPECT_EQ(outcome.failed_item_keys, ItemKeySet{"world:2"});
  EXPECT_EQ(outcome.items.size(), 3u);
  ASSERT_EQ(outcome.entries.size(), 2u);
  EXPECT_EQ(progress_, (std::vector<ByosProgressStatus>{{"backup", "syncing", 33, 1, 3},
                                                        {"backup", "syncing", 67, 2, 3}}));

  const auto committed = committed_scan(std::move(outcome));
  ASSERT_EQ(committed.items.size(), 2u);
  EXPECT_EQ(committed.items[0].item_key, "world:1");
  EXPECT_EQ(committed.items[1].item_key, skin.item_key);
  EXPECT_EQ(committed.pending_uploads.size(), 2u);
  EXPECT_EQ(committed.read_failures.size(), 1u);

  progress_.clear();
  scan({w1, skin, world_item(dir_.path() / "a" / "W1", "world:3")});
  EXPECT_EQ(progress_, (std::vector<ByosProgressStatus>{{"backup", "syncing", 33, 1, 3},
                                                        {"backup", "syncing", 67, 2, 3},
                                                        {"backup", "syncing", 100, 3, 3}}));
}

// What is stored is one moment of an item. A world file that changed after its own reading,
// while later files were read, gets the world packaged again, and its entry then describes the
// archive (the next scan finds it unchanged); a skin rewritten while it is hashed is hashed again.
// An item that changes at every reading is left out and named, for a later run.
TEST_F(ItemScan, ItemsChangedWhileTheyAreReadAreReadAgainOrLeftOut) {
  struct Case {
    std::string name;
    bool skin;
    int changes;  // how many readings see the item change
    bool left_out;
  };
  const std::vector<Case> cases = {
      {"a world file changed behind the reading, once", false, 1, false},
      {"a world file changed behind every packaging", false, 100, true},
      {"a skin rewritten while it is hashed, once", true, 1, false},
      {"a skin rewritten at every reading", true, 100, true},
  };
  auto sorted = [](const fs::path& folder) -> Result<std::vector<FolderEntry>> {
    auto entries = list_folder_entries(folder);
    if (entries)
      std::sort(entries->begin(), entries->end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path home = dir_.path() / c.name;
    const SelectedBackupItem item =
        c.skin ? skin_item(make_skin(home / "Alex.png")) : world_item(make_world(home / "W"));
    // level.dat comes last in name order: db/a.ldb was read before it.
    const fs::path read_last = c.skin ? fs::path(item.root_path) : fs::path(item.root_path) / "level.dat";
    const fs::path changed = c.skin ? read_last : fs::path(item.root_path) / "db" / "a.ldb";
    int changes = 0;
    ItemScanOptions options;
    options.archive.temp_dir = temp_;
    options.archive.list_folder = sorted;
    options.archive.after_file_read = [&](const fs::path& file) {
      if (file == read_last && changes < c.changes) write_file(changed, "generation " + std::to_string(++changes));
    };
    auto outcome = scan_backup_items({item}, nullptr, options);
    if (c.left_out) {
      EXPECT_TRUE(outcome.entries.empty());
      EXPECT_EQ(outcome.read_failures, std::vector<std::string>{item.root_path});
      ASSERT_EQ(outcome.left_out.size(), 1u);
      EXPECT_EQ(outcome.left_out[0].reason, item.name + " changed while it was read.");
      continue;
    }
    ASSERT_EQ(outcome.entries.size(), 1u);
    const BackupFileEntry& entry = outcome.entries[0];
    if (c.skin) {
      EXPECT_EQ(entry.hash, sha256_hex("generation 1"));
      EXPECT_EQ(entry.size, std::string("generation 1").size());
      continue;
    }
    ItemArchiveOptions plain;
    plain.list_folder = sorted;
    auto now = package_item_archive(item.root_path, plain);
    ASSERT_TRUE(now);
    EXPECT_EQ(entry.hash, now->sha256());
    ASSERT_EQ(outcome.pending_uploads.size(), 1u);
    EXPECT_EQ(sha256_hex(*outcome.pending_uploads[0].archive->read_all()), now->sha256());
    const auto previous = manifest_of(outcome);
    outcome.pending_uploads.clear();
    packaged_ = 0;
    auto again = scan({item}, &previous);
    EXPECT_EQ(packaged_, 0);
    EXPECT_TRUE(again.pending_uploads.empty());
  }
}

TEST_F(ItemScan, TimesBefore1970CountAsZero) {
  const fs::path old_skin = make_skin(dir_.path() / "Old.png");
  set_mtime_ms(old_skin, -5000);
  const fs::path world = dir_.path() / "W";
  write_file(world / "level.dat", "x");
  set_mtime_ms(world / "level.dat", -2000);
  auto outcome = scan({skin_item(old_skin), world_item(world)});
  ASSERT_EQ(outcome.entries.size(), 2u);
  EXPECT_EQ(outcome.entries[0].mtime_ms, 0.0);
  EXPECT_EQ(outcome.entries[1].mtime_ms, 0.0);
  EXPECT_EQ(file_time_ms(1, 500'000'000), 1500.0);
  EXPECT_EQ(file_time_ms(-1, 999'999'999), 0.0);
}

TEST_F(ItemScan, ItemsSharingAFileKeyAreBothScannedAgainstOneEntry) {
  const auto first = world_item(make_world(dir_.path() / "a" / "W"));
  const auto second = world_item(make_world(dir_.path() / "b" / "W"));
  auto previous = manifest_of(scan({first}));
  write_file(second.root_path + "/db/b.ldb", std::string(30, 'z'));
  packaged_ = 0;
  auto outcome = scan({first, second}, &previous);
  ASSERT_EQ(outcome.entries.size(), 2u);
  EXPECT_EQ(outcome.entries[0].file_key, outcome.entries[1].file_key);
  EXPECT_EQ(packaged_, 1);  // the first is unchanged by its metadata
  EXPECT_EQ(outcome.entries[0].hash, previous.entries[0].hash);
  ASSERT_EQ(outcome.pending_uploads.size(), 1u);
  EXPECT_EQ(outcome.pending_uploads[0].root_path, second.root_path);
}

TEST_F(ItemScan, WalkCountsRegularFilesBelowAndSkipsLinks) {
  const fs::path world = make_world(dir_.path() / "W");
  const fs::path outside = dir_.path() / "outside";
  write_file(outside / "new.bin", std::string(100, 'n'));
  set_mtime_ms(outside / "new.bin", kT0 + 99'000);
  fs::create_symlink(outside / "new.bin", world / "db" / "link.bin");
  fs::create_directory_symlink(outside, world / "linked");
  fs::create_directories(world / "empty" / "deeper");
  set_mtime_ms(world / "empty", kT0 + 50'000);  // folders count nothing

  auto stats = newest_file_mtime_ms(world);
  ASSERT_TRUE(stats) << stats.error();
  EXPECT_EQ(stats->newest_mtime_ms, static_cast<double>(kT0 + 5000));
  EXPECT_EQ(stats->file_count, 3u);
  EXPECT_EQ(stats->total_bytes, 60u);

  // The item path itself is followed: a linked world or skin is scanned as what it names.
  fs::create_directory_symlink(world, dir_.path() / "WorldLink");
  EXPECT_EQ(newest_file_mtime_ms(dir_.path() / "WorldLink")->file_count, 3u);
  auto file = newest_file_mtime_ms(world / "db" / "link.bin");
  EXPECT_EQ(file->newest_mtime_ms, static_cast<double>(kT0 + 99'000));
  EXPECT_EQ(file->total_bytes, 100u);

  auto missing = newest_file_mtime_ms(dir_.path() / "nope");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("No such file or directory (os error 2)"), std::string::npos);
  EXPECT_EQ(newest_file_mtime_ms(world / "empty")->newest_mtime_ms, 0.0);
}

TEST_F(ItemScan, LargeArchivesWaitInTemporaryFilesAndLeftoversGo) {
  write_file(temp_ / (std::string(kItemArchiveFilePrefix) + "killed-run.zip"), "old");
  const auto item = world_item(make_world(dir_.path() / "W"));
  ItemScanOptions options;
  options.archive.temp_dir = temp_;
  options.archive.memory_limit = 16;
  auto outcome = scan_backup_items({item}, nullptr, options);
  ASSERT_EQ(outcome.pending_uploads.size(), 1u);
  const auto& archive = *outcome.pending_uploads[0].archive;
  EXPECT_FALSE(archive.in_memory());
  EXPECT_EQ(archive.file().parent_path(), temp_);
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_), fs::directory_iterator()), 1);
  EXPECT_EQ(sha256_hex(*archive.read_all()), outcome.entries[0].hash);
  outcome.pending_uploads.clear();
  EXPECT_TRUE(fs::is_empty(temp_));
}


// A large item's archive, and small ones past what the waiting archives may hold together, wait
// for their upload in owner-only temporary files with the bytes they hashed to.
TEST_F(ItemScan, ArchivesWaitingForTheirUploadHoldLittleMemory) {
  const fs::path big = make_world(dir_.path() / "big" / "W");
  write_file(big / "db" / "big.ldb", incompressible_bytes(8u << 20, 3));
  std::vector<SelectedBackupItem> items{world_item(big, "world:big")};
  for (int i = 0; i < 10; ++i) {
    const fs::path small = make_world(dir_.path() / "small" / ("W" + std::to_string(i)));
    write_file(small / "db" / "own.ldb", incompressible_bytes(300'000, 10 + i));
    items.push_back(world_item(small, "world:" + std::to_string(i)));
  }
  ItemScanOptions options;
  options.archive.temp_dir = temp_;
  options.memory_held_limit = 1u << 20;
  auto outcome = scan_backup_items(items, nullptr, options);
  ASSERT_EQ(outcome.pending_uploads.size(), items.size());

  const ItemArchive& large = *outcome.pending_uploads[0].archive;
  EXPECT_GT(large.size(), 8u << 20);
  EXPECT_FALSE(large.in_memory());
  EXPECT_TRUE(large.upload_source().is_file());
  std::uint64_t in_memory = 0;
  int on_disk = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ItemArchive& archive = *outcome.pending_uploads[i].archive;
    EXPECT_EQ(sha256_hex(archive.read_all().value_or("")), outcome.entries[i].hash);
    if (archive.in_memory()) {
      // What the bytes take, not how many they are.
      in_memory += archive.bytes().capacity();
      continue;
    }
    ++on_disk;
    EXPECT_TRUE(archive.bytes().empty());
    EXPECT_EQ(archive.file().parent_path(), temp_);
    EXPECT_EQ(tessaline::testing::mode_of(archive.file()) & 0777, 0600u);
  }
  EXPECT_LE(in_memory, 1u << 20);
  EXPECT_GE(on_disk, 8);
  outcome.pending_uploads.clear();
  EXPECT_TRUE(fs::is_empty(temp_));
}

// Several items packaged at once, with one that cannot be read and one that fails to package:
// the same entries, archives, failures and progress, in the same order, as one after the other.
TEST_F(ItemScan, ItemsPackagedAtOnceGiveTheOutcomeOfOneAfterTheOther) {
  std::vector<SelectedBackupItem> items;
  for (int i = 0; i < 6; ++i) {
    const fs::path world = make_world(dir_.path() / "worlds" / ("W" + std::to_string(i)));
    write_file(world / "db" / "own.ldb", incompressible_bytes(200'000 + 1000 * i, i));
    items.push_back(world_item(world, "world:" + std::to_string(i)));
    if (i == 2) items.push_back(skin_item(make_skin(dir_.path() / "skins" / "Alex.png")));
    if (i == 3) items.push_back(world_item(dir_.path() / "worlds" / "Gone", "world:gone"));
  }
  const fs::path refused = items[6].root_path;  // W4; items[5] is the missing one

  struct Run {
    ScanOutcome outcome;
    std::vector<ByosProgressStatus> progress;
    int most_at_once = 0;
  };
  auto run = [&](bool at_once) {
    Run out;
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    TaskPool pool(4, 0);
    ItemScanOptions options;
    // Each its own, as a scan removes the archive files it finds.
    options.archive.temp_dir = temp_ / (at_once ? "together" : "alone");
    fs::create_directories(options.archive.temp_dir);
    options.archive.memory_limit = 100'000;  // some archives on disk, some in memory
    options.progress = [&](const ByosProgressStatus& status) { out.progress.push_back(status); };
    options.package = [&](const fs::path& folder, const ItemArchiveOptions& archive) -> Result<ItemArchive> {
      {
        std::unique_lock lock(mutex);
        out.most_at_once = std::max(out.most_at_once, ++running);
        changed.notify_all();
        // Parallel packaging shows as a second item started before the first one ends.
        if (at_once) changed.wait_for(lock, std::chrono::seconds(5), [&] { return running > 1; });
      }
      auto packaged = folder == refused ? Result<ItemArchive>(fail(std::string("refused")))
                                        : package_item_archive(folder, archive);
      std::lock_guard lock(mutex);
      --running;
      return packaged;
    };
    if (at_once) {
      options.parallel = 4;
      options.spawn = [&pool](std::function<void()> task) { return pool.post(std::move(task)); };
    }
    out.outcome = scan_backup_items(items, nullptr, options);
    pool.shutdown();
    return out;
  };

  const Run alone = run(false);
  const Run together = run(true);
  EXPECT_EQ(alone.most_at_once, 1);
  EXPECT_GE(together.most_at_once, 2);
  EXPECT_EQ(together.outcome.entries, alone.outcome.entries);
  EXPECT_EQ(together.outcome.read_failures, (std::vector<std::string>{items[5].root_path, refused}));
  EXPECT_EQ(together.outcome.read_failures, alone.outcome.read_failures);
  EXPECT_EQ(together.outcome.failed_item_keys, alone.outcome.failed_item_keys);
  EXPECT_EQ(together.progress, alone.progress);
  ASSERT_EQ(together.outcome.pending_uploads.size(), 6u);
  ASSERT_EQ(together.outcome.pending_uploads.size(), alone.outcome.pending_uploads.size());
  for (std::size_t i = 0; i < together.outcome.pending_uploads.size(); ++i) {
    const PendingUpload& upload = together.outcome.pending_uploads[i];
    const PendingUpload& expected = alone.outcome.pending_uploads[i];
    EXPECT_EQ(upload.entry, expected.entry);
    EXPECT_EQ(upload.root_path, expected.root_path);
    ASSERT_EQ(upload.archive.has_value(), expected.archive.has_value());
    if (upload.archive) {
      EXPECT_EQ(sha256_hex(upload.archive->read_all().value_or("")),
                sha256_hex(expected.archive->read_all().value_or("-")));
    }
  }
}

// A slow first item holds back the turn of every later one; their finished archives still count
// against the memory bound at once, so what waits past it is already in temporary files while
// the first item is being packaged.
TEST_F(ItemScan, ArchivesWaitingBehindASlowItemCountAgainstTheMemoryBound) {
  std::vector<SelectedBackupItem> items{world_item(make_world(dir_.path() / "slow" / "W"), "world:slow")};
  for (int i = 0; i < 12; ++i) {
    const fs::path small = make_world(dir_.path() / "small" / ("W" + std::to_string(i)));
    write_file(small / "db" / "own.ldb", incompressible_bytes(200'000, 40 + i));
    items.push_back(world_item(small, "world:" + std::to_string(i)));
  }
  TaskPool pool(4, 0);
  std::atomic<int> others_done = 0;
  std::uint64_t waiting_on_disk = 0;
  ItemScanOptions options;
  options.archive.temp_dir = temp_;
  options.memory_held_limit = 1u << 20;
  options.parallel = 4;
  options.spawn = [&pool](std::function<void()> task) { return pool.post(std::move(task)); };
  options.package = [&](const fs::path& folder, const ItemArchiveOptions& archive) -> Result<ItemArchive> {
    if (folder != items[0].root_path) {
      auto packaged = package_item_archive(folder, archive);
      ++others_done;
      return packaged;
    }
    // Finishes once every other item has been packaged and placed, or after a long wait.
    for (int i = 0; i < 500; ++i) {
      if (others_done.load() == 12) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const auto& file : fs::directory_iterator(temp_)) waiting_on_disk += fs::file_size(file.path());
    return package_item_archive(folder, archive);
  };
  auto outcome = scan_backup_items(items, nullptr, options);
  pool.shutdown();
  ASSERT_EQ(outcome.pending_uploads.size(), items.size());
  // 12 archives of about 200 KB: at most 1 MiB of them may wait in memory.
  EXPECT_GE(waiting_on_disk, 12u * 200'000 - (1u << 20));
  for (std::size_t i = 0; i < items.size(); ++i)
    EXPECT_EQ(sha256_hex(outcome.pending_uploads[i].archive->read_all().value_or("")), outcome.entries[i].hash);
}

// Whether a packaging or the progress report on the scan's own thread throws, the scan waits for
// the items still being packaged, and the archives made so far go with it.
TEST_F(ItemScan, AnExceptionDuringTheScanEndsItWithNothingLeftOnDisk) {
  std::vector<SelectedBackupItem> items;
  for (int i = 0; i < 8; ++i) {
    const fs::path world = make_world(dir_.path() / ("W" + std::to_string(i)));
    items.push_back(world_item(world, "world:" + std::to_string(i)));
  }
  for (const bool in_progress : {false, true}) {
    SCOPED_TRACE(in_progress ? "the progress report throws" : "a packaging throws");
    TaskPool pool(4, 0);
    std::atomic<int> packaged = 0;
    ItemScanOptions options;
    options.archive.temp_dir = temp_;
    options.archive.memory_limit = 16;
    options.parallel = 4;
    options.spawn = [&pool](std::function<void()> task) { return pool.post(std::move(task)); };
    options.package = [&](const fs::path& folder, const ItemArchiveOptions& archive) -> Result<ItemArchive> {
      ++packaged;
      if (!in_progress && folder == items[3].root_path) throw std::runtime_error("out of memory");
      return package_item_archive(folder, archive);
    };
    if (in_progress) options.progress = [](const ByosProgressStatus&) { throw std::runtime_error("gone"); };
    EXPECT_THROW(scan_backup_items(items, nullptr, options), std::runtime_error);
    pool.shutdown();
    EXPECT_GE(packaged.load(), 1);
    EXPECT_TRUE(fs::is_empty(temp_));
  }
}

}  // namespace
}  // namespace tessaline::backup

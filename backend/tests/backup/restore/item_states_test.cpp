// The local side of the backup listings: which items a path names, whether an item is still the
// copy that was backed up, and the candidate rows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "backup/restore/item_states.hpp"
#include "backup/restore/override_map.hpp"
#include "backup/run/item_scan.hpp"
#include "backup/service_fixture.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;

KeyedBackupItem keyed(std::string key, std::string path) {
  return KeyedBackupItem{.scope_key = std::move(key), .item = BackupScanItem{.root_path = std::move(path)}};
}

TEST(ItemPathKey, RemovesTrailingSlashesOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/g/x/", "/g/x"},   {"/g/x///", "/g/x"}, {"/g/Pack", "/g/Pack"}, {"/g/a\\b", "/g/a\\b"},
      {"/g//x", "/g//x"},  {"/", ""},           {"", ""},               {"C:\\Games\\", "C:\\Games\\"},
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(backup_path_key(path), key) << path;
}

TEST(ItemPathKey, SelectsTheItemsNamedByTheirOwnPath) {
  const std::vector<KeyedBackupItem> items = {keyed("a", "/g/x"), keyed("b", "/g/a/b"), keyed("c", "/g/pack"),
                                              keyed("d", "/g/x/sub")};
  struct Case {
    std::vector<std::string> paths;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {{"/g/x/"}, {"a"}},
      {{"/g/x//", "/g/x"}, {"a"}},    // one item, once
      {{"/g/a\\b"}, {}},              // "\" is part of a name here
      {{"/g/Pack"}, {}},              // letter case tells folders apart
      {{"/g/x/sub", "/g/x"}, {"a", "d"}},  // list order, not request order
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& item : select_items_by_root_paths(items, c.paths)) got.push_back(item.scope_key);
    EXPECT_EQ(got, c.keys) << ::testing::PrintToString(c.paths);
  }
}

// Sets the file's modification time to the Unix milliseconds (whole microseconds kept).
void set_mtime(const fs::path& file, double ms) {
  const auto whole = static_cast<std::int64_t>(std::floor(ms / 1000));
  const auto nanos = static_cast<long>(std::llround((ms - static_cast<double>(whole) * 1000) * 1'000'000));
  timespec times[2] = {{whole, nanos}, {whole, nanos}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST(ItemBackupStates, UpToDateWithin1MsOfTheNewestFile) {
  TempDir dir;
  const fs::path pack = dir.path() / "pack";
  tessaline::testing::write_file(pack / "a.json", "{}");
  tessaline::testing::write_file(pack / "sub" / "b.png", "png");
  constexpr double kNewest = 1'700'000'000'123.25;
  set_mtime(pack / "a.json", kNewest - 5000);
  set_mtime(pack / "sub" / "b.png", kNewest);
  // A link to a newer file is skipped.
  tessaline::testing::write_file(dir.path() / "newer", "n");
  set_mtime(dir.path() / "newer", kNewest + 100'000);
  fs::create_symlink(dir.path() / "newer", pack / "link");

  struct Case {
    const char* name;
    std::string path;
    std::optional<double> recorded;
    std::optional<std::string> at;
    bool up_to_date;
  };
  const std::vector<Case> cases = {
      {"equal", pack.string(), kNewest, "T1", true},
      {"1 ms apart", pack.string(), kNewest - 1.0, "T1", true},
      {"1.5 ms apart", pack.string(), kNewest + 1.5, "T1", false},
      {"no record", pack.string(), std::nullopt, std::nullopt, false},
      {"a folder that cannot be listed", (dir.path() / "vanished").string(), 0.0, "T2", false},
      {"a single file", (pack / "a.json").string(), kNewest - 5000, "T3", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unordered_map<std::string, BackedUpItemRecord> records;
    if (c.recorded) records["k"] = BackedUpItemRecord{.at = *c.at, .mtime_ms = *c.recorded};
    const auto rows = build_item_backup_states({keyed("k", c.path)}, records);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].root_path, c.path);
    EXPECT_EQ(rows[0].scope_key, "k");
    EXPECT_EQ(rows[0].last_backed_up_at, c.at);
    EXPECT_EQ(rows[0].up_to_date, c.up_to_date);
  }
  EXPECT_EQ(latest_modified_ms(dir.path() / "empty-missing"), std::nullopt);
  fs::create_directory(dir.path() / "empty");
  EXPECT_EQ(latest_modified_ms(dir.path() / "empty"), 0.0);
}

// After a rename inside the folder the recorded digest no longer matches; a record written
// before digests were kept still compares the newest time, which the rename keeps.
TEST(ItemBackupStates, ARecordWithTheListDigestSeesARenameAndAnOlderOneComparesTheTime) {
  TempDir dir;
  const fs::path pack = dir.path() / "pack";
  tessaline::testing::write_file(pack / "a.json", "{}");
  auto before = newest_file_mtime_ms(pack);
  ASSERT_TRUE(before);
  fs::rename(pack / "a.json", pack / "b.json");
  const std::vector<std::pair<BackedUpItemRecord, bool>> cases = {
      {{"T1", before->newest_mtime_ms, before->list_digest}, false},
      {{"T1", before->newest_mtime_ms, std::nullopt}, true},
  };
  for (const auto& [record, up_to_date] : cases) {
    const auto rows = build_item_backup_states({keyed("k", pack.string())}, {{"k", record}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].up_to_date, up_to_date) << record.files_digest.value_or("no digest");
  }
}

TEST(ItemBackupStates, CandidateRowsKeepScanOrderAndOnlyTheSizesMeasured) {
  const std::vector<BackupScanItem> items = {
      {.name = "A", .root_path = "/g/a", .uuid = "u", .icon_path = "/g/a/pack_icon.png", .is_development = true},
      {.name = "W", .root_path = "/g/w", .uuid = "w", .item_type = BackupItemType::world},
  };
  const std::vector<KeyedBackupItem> keys = {{"resource:u", items[0]}, {"world:w", items[1]}};
  auto rows = collect_backup_candidates(items, keys, {});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(json::encode(rows[0]).dump(),
            R"({"scopeKey":"resource:u","itemType":"resource","name":"A","isDevelopment":true,)"
            R"("iconPath":"/g/a/pack_icon.png","rootPath":"/g/a","sizeBytes":null})");
  EXPECT_EQ(rows[1].scope_key, "world:w");
  rows = collect_backup_candidates(items, keys, {6, 9});
  EXPECT_EQ(rows[0].size_bytes, 6u);
  EXPECT_EQ(rows[1].size_bytes, 9u);
}

TEST(OverrideMap, MapsEveryScopeKeyToTheItemsFolder) {
  testing::ServiceFixture fixture;
  const std::vector<BackupScanItem> items = {
      {.name = "A", .container_folder = "resource_packs", .folder_name = "a", .root_path = "/g/resource_packs/a", .uuid = "u"},
      {.name = "B", .container_folder = "resource_packs", .folder_name = "b", .root_path = "/g/resource_packs/b", .uuid = "u"},
      {.name = "W", .container_folder = "minecraftWorlds", .folder_name = "w", .root_path = "/o/minecraftWorlds/w",
       .uuid = "w", .other_root = true, .item_type = BackupItemType::world},
  };
  fixture.service->set_preset_candidates(items);
  const ItemOverrides expected = {{"resource:u@resource_packs/a", "/g/resource_packs/a"},
                                  {"resource:u@resource_packs/b", "/g/resource_packs/b"},
                                  {"world:w", "/o/minecraftWorlds/w"}};
  EXPECT_EQ(restore_task_step(*fixture.service), expected);
}

}  // namespace
}  // namespace tessaline::backup

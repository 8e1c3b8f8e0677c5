// Export of one backed-up item to a local file, over a repository built by hand in memory.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "backup/restore/export.hpp"
#include "restore_rig.hpp"
#include "support/files.hpp"
#include "support/zip_fixture.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using testing::RestoreRig;
using tessaline::testing::libzip_zip;
using tessaline::testing::read_file;
using tessaline::testing::run_command;
using tessaline::testing::write_file;

std::vector<std::string> export_names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Result<ByosExportResult> export_to(RestoreRig& rig, const std::string& key, const fs::path& destination,
                                   std::optional<std::string> snapshot = std::nullopt) {
  return export_item_to_archive(*rig.memory, key, snapshot, destination);
}

TEST(BackupExport, SingleArchivesAreCopiedUnchanged) {
  struct Case {
    std::string key;
    BackupItemType type;
    std::string container;
    std::string file;
    std::string label;
  };
  const std::string bytes = libzip_zip({{"level.dat", "L"}});
  for (const Case& c : {Case{"world:w", BackupItemType::world, "minecraftWorlds", "w.mcworld", ".mcworld"},
                        Case{"skin:s", BackupItemType::skin, "skins", "s.png", ".png"},
                        Case{"resource:p", BackupItemType::resource, "resource_packs", "p.mcpack", ".mcpack"}}) {
    SCOPED_TRACE(c.key);
    RestoreRig rig;
    rig.add_item(c.key, c.type, c.container, "x", "My Item");
    rig.add_file(c.key, c.file, bytes);
    rig.publish();
    const fs::path destination = rig.temp.path() / "out" / "deeper" / "item.bin";
    auto result = export_to(rig, c.key, destination);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->message, "Successfully exported 'My Item' as " + c.label + " to " + destination.string());
    EXPECT_TRUE(result->success);
    EXPECT_EQ(read_file(destination), bytes);
    EXPECT_EQ(export_names_in(destination.parent_path()), std::vector<std::string>{"item.bin"});
  }
}

TEST(BackupExport, OtherItemsBecomeANewArchiveWithFixedEntries) {
  RestoreRig rig;
  rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  rig.add_file("resource:p", "P.MCPACK", "capital");
  rig.add_item("resource:q", BackupItemType::resource, "resource_packs", "q", "Q");
  // Both names are stored under one key; the archive holds one entry for them.
  rig.add_file("resource:q", "\\a.txt", "same");
  rig.add_file("resource:q", "/a.txt", "same");
  rig.add_file("resource:q", "sub/b.txt", std::string(5000, 'b'));
  rig.publish();

  const fs::path one = rig.temp.path() / "one.zip";
  auto capital = export_to(rig, "resource:p", one);
  ASSERT_TRUE(capital) << capital.error();
  EXPECT_EQ(capital->message, "Successfully exported 'P' as .mcpack to " + one.string());
  auto [listing_one, status_one] = run_command("zipinfo -1 '" + one.string() + "'");
  EXPECT_EQ(listing_one, "P.MCPACK\n");

  const fs::path two = rig.temp.path() / "two.mcpack";
  auto many = export_to(rig, "resource:q", two);
  ASSERT_TRUE(many) << many.error();
  ASSERT_TRUE(many->success) << many->message;
  auto [tested, tested_status] = run_command("unzip -t '" + two.string() + "'");
  EXPECT_EQ(tested_status, 0) << tested;
  auto [listing, listed] = run_command("zipinfo '" + two.string() + "'");
  ASSERT_EQ(listed, 0) << listing;
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
    if (listing.compare(start, 1, "-") == 0) lines.push_back(listing.substr(start, end - start));
  ASSERT_EQ(lines.size(), 2u) << listing;
  for (const auto& line : lines) {
    EXPECT_TRUE(line.starts_with("-rw-r--r--")) << line;
    EXPECT_NE(line.find(" defN 80-Jan-01 00:00 "), std::string::npos) << line;
  }
  auto [content, shown] = run_command("unzip -p '" + two.string() + "' a.txt");
  EXPECT_EQ(content, "same");
}

TEST(BackupExport, RefusalsAndFailuresLeaveAnEarlierFileAsItWas) {
  RestoreRig rig;
  rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  rig.add_file("resource:p", "p.mcpack", "archive");
  rig.add_item("resource:q", BackupItemType::resource, "resource_packs", "q", "Q");
  rig.add_file("resource:q", "a.txt", "one");
  rig.add_file("resource:q", "b.txt", "two");
  rig.publish();
  rig.memory->put("resource_packs/p.mcpack", "tampered");
  rig.memory->put("resource_packs/q/b.txt", "TWO");
  const fs::path destination = rig.temp.path() / "out" / "earlier.mcpack";
  write_file(destination, "earlier");

  for (const std::string key : {"resource:p", "resource:q"}) {
    auto result = export_to(rig, key, destination);
    ASSERT_TRUE(result) << result.error();
    EXPECT_FALSE(result->success);
    EXPECT_EQ(result->message, key == "resource:p" ? "Data integrity verification failed for 'p.mcpack'."
                                                   : "Data integrity verification failed for 'b.txt'.");
    EXPECT_EQ(read_file(destination), "earlier");
    EXPECT_EQ(export_names_in(destination.parent_path()), std::vector<std::string>{"earlier.mcpack"});
  }
  auto missing_item = export_to(rig, "resource:none", destination);
  EXPECT_EQ(missing_item->message, "Item 'resource:none' was not found in snapshot 'snap-1'.");
  auto missing_snapshot = export_to(rig, "resource:p", destination, "other");
  EXPECT_EQ(missing_snapshot->message, "Snapshot manifest 'other' could not be loaded.");

  RestoreRig empty;
  auto none = export_to(empty, "resource:p", destination);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->message, "No backup snapshots found to export from.");
}

TEST(BackupExport, FirstLayoutObjectsAndTheirAbsence) {
  RestoreRig rig;
  rig.manifest.version = 1;
  rig.manifest.storage_format.reset();
  rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  auto& stored = rig.add_file("resource:p", "a.txt", "from objects");
  stored.object_key = "objects/aa";
  rig.memory->put("objects/aa", "from objects");
  rig.add_file("resource:p", "b.txt", "lost");
  rig.manifest.snapshot_id = "old";
  rig.memory->put("snapshots/old.json", serialize_snapshot_manifest(rig.manifest));
  const fs::path destination = rig.temp.path() / "v1.mcpack";
  auto result = export_to(rig, "resource:p", destination, "old");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Object '' not found in cloud storage.");
  EXPECT_FALSE(fs::exists(destination));
  for (const auto& name : export_names_in(rig.temp.path() / "tmp")) EXPECT_FALSE(name.starts_with("tessaline-export")) << name;
}

}  // namespace
}  // namespace tessaline::backup

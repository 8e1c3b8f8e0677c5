#include <gtest/gtest.h>

#include <string>

#include "backup/repository/guide.hpp"
#include "support/files.hpp"

namespace tessaline::backup {
namespace {

std::string golden(const std::string& name) {
  return testing::read_file(std::filesystem::path(TESSALINE_FIXTURES_DIR) / "backup" / name);
}

BackupFileEntry entry(std::string item_key, std::uint64_t size) {
  BackupFileEntry e;
  e.file_key = item_key + "/archive";
  e.item_key = std::move(item_key);
  e.size = size;
  return e;
}

TEST(RepositoryGuide, ReadmeAndSummaryMatchTheGoldenFiles) {
  SnapshotManifest manifest;
  manifest.snapshot_id = "3f1c2a9e-7d4b-4e8a-9c61-0a2b3c4d5e6f";
  manifest.created_at = "2026-02-03T04:05:06.789Z";
  manifest.items = {
      {"resource:P", BackupItemType::resource, "Pretty \"Pack\"", "resource_packs", "PrettyPack",
       "22222222-2222-4222-8222-222222222222"},
      {"world:abc", BackupItemType::world, "Caf\xC3\xA9 World", "minecraftWorlds", "Old.zip",
       "11111111-1111-4111-8111-111111111111"},
      {"skin:custom:Steve", BackupItemType::skin, "Steve", "skins", "Steve.png", "custom:Steve"},
      {"behavior:B", BackupItemType::behavior, "Lonely Pack", "behavior_packs", "B",
       "33333333-3333-4333-8333-333333333333"},
  };
  // The last entry names no item: it counts in the totals only.
  manifest.entries = {entry("world:abc", 1000), entry("resource:P", 250), entry("skin:custom:Steve", 3000),
                      entry("gone", 7)};
  const auto guide = build_repository_guide(manifest);
  EXPECT_EQ(guide.readme, golden("guide_readme.txt"));
  EXPECT_EQ(guide.summary, golden("guide_summary.json"));
  EXPECT_EQ(guide.readme.find('\r'), std::string::npos);
  EXPECT_EQ(guide.readme.find("  - minecraftWorlds/") + 34, guide.readme.find(": Packaged .mcworld files"));

  SnapshotManifest empty;
  empty.snapshot_id = "empty-snapshot";
  empty.created_at = "not a time";
  const auto none = build_repository_guide(empty);
  EXPECT_EQ(none.readme, golden("guide_readme_empty.txt"));
  EXPECT_EQ(none.summary, golden("guide_summary_empty.json"));
}

}  // namespace
}  // namespace tessaline::backup

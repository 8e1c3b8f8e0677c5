#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backup/run/candidates.hpp"
#include "backup/repository/content.hpp"
#include "backup/repository/scope_keys.hpp"
#include "support/game_root_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using tessaline::testing::GameRootFixture;
using tessaline::testing::pack_manifest;
using tessaline::testing::write_file;

const BackupScanItem* find_named(const std::vector<BackupScanItem>& items, std::string_view name) {
  for (const auto& item : items)
    if (item.name == name) return &item;
  return nullptr;
}

class BackupCandidates : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.pack("resource_packs", "Plain", pack_manifest("Plain RP", "rp-1"));
    game_.pack("development_resource_packs", "MyPack", pack_manifest("Dev RP", "dev-1"));
    game_.pack("skin_packs", "Skins", pack_manifest("Skin Pack", "sp-1"));
    game_.world("w1", "World One");
    write_file(skins_ / "Steve.PNG", "png");
    write_file(skins_ / "notes.txt", "x");
    write_file(skins_ / ".png", "x");
    write_file(skins_ / "old" / "Inner.png", "x");
    fs::create_symlink(skins_ / "Steve.PNG", skins_ / "Linked.png");
  }

  TempDir dir_;
  GameRootFixture game_{dir_.path() / "com.mojang"};
  fs::path skins_ = dir_.path() / "skin_editor_skins";
};

TEST_F(BackupCandidates, PacksThenWorldsThenCustomSkins) {
  const auto items = build_backup_candidates({game_.text()}, skins_);
  ASSERT_EQ(items.size(), 5u);
  // Packs first, then the one world (the pack scan's world row is not a pack), then the skin.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(items[i].item_type, BackupItemType::world) << items[i].name;
  EXPECT_EQ(items[3].item_type, BackupItemType::world);
  EXPECT_EQ(items[3].name, "World One");
  EXPECT_EQ(items[3].container_folder, "minecraftWorlds");
  EXPECT_EQ(items[3].folder_name, "w1");
  EXPECT_EQ(items[3].root_path, game_.item_path("minecraftWorlds", "w1"));

  BackupScanItem skin;
  skin.name = "Steve";
  skin.container_folder = "skins";
  skin.folder_name = "Steve.PNG";
  skin.root_path = (skins_ / "Steve.PNG").string();
  skin.uuid = "custom:Steve";
  skin.item_type = BackupItemType::skin;
  EXPECT_EQ(items[4], skin);

  const auto* dev = find_named(items, "Dev RP");
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(dev->container_folder, "development_resource_packs");
  EXPECT_TRUE(dev->is_development);
  EXPECT_EQ(dev->uuid, "dev-1");
  EXPECT_EQ(dev->folder_name, "MyPack");
  const auto* plain = find_named(items, "Plain RP");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->container_folder, "resource_packs");
  EXPECT_FALSE(plain->is_development);
  const auto* skins = find_named(items, "Skin Pack");
  ASSERT_NE(skins, nullptr);
  EXPECT_EQ(skins->item_type, BackupItemType::skin);
  EXPECT_EQ(skins->container_folder, "skin_packs");
  for (const auto& item : items) EXPECT_FALSE(item.other_root);
}

TEST_F(BackupCandidates, AMissingSkinFolderGivesPacksAndWorldsOnly) {
  const auto without = build_backup_candidates({game_.text()}, std::nullopt);
  const auto missing = build_backup_candidates({game_.text()}, dir_.path() / "absent");
  EXPECT_EQ(without.size(), 4u);
  EXPECT_EQ(missing, without);
}

TEST(BackupCandidatesFromLibrary, ContainersComeFromThePathElseTheType) {
  auto info = [](std::string path, std::string type) {
    AddonInfo item;
    item.path = std::move(path);
    item.type = std::move(type);
    item.name = item.path;
    return item;
  };
  const auto items = backup_candidates_from_library(
      {info("/games/com.mojang/development_behavior_packs/X", "behavior"), info("/elsewhere/S", "skin"),
       info("/elsewhere/B", "behavior"), info("/games/com.mojang/minecraftWorlds/W", "world"),
       info("/elsewhere/O", "other")},
      {}, std::nullopt);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].container_folder, "development_behavior_packs");
  EXPECT_EQ(items[1].container_folder, "skin_packs");
  EXPECT_EQ(items[2].container_folder, "behavior_packs");
}

// ------------------------------------------------------------------ scope keys

BackupScanItem scan_item(BackupItemType type, std::string uuid, std::string container, std::string folder,
                         std::string path, bool other_root = false) {
  BackupScanItem item;
  item.item_type = type;
  item.uuid = std::move(uuid);
  item.container_folder = std::move(container);
  item.folder_name = std::move(folder);
  item.root_path = std::move(path);
  item.other_root = other_root;
  return item;
}

std::vector<std::string> keys_of(const std::vector<KeyedBackupItem>& keyed) {
  std::vector<std::string> out;
  for (const auto& item : keyed) out.push_back(item.scope_key);
  return out;
}

std::string sid(std::string_view path) { return short_content_id(path); }

TEST(BackupScopeKeys, ExampleTable) {
  using T = BackupItemType;
  struct Case {
    std::string name;
    std::vector<BackupScanItem> items;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"distinct uuids",
       {scan_item(T::resource, "U1", "resource_packs", "A", "/g/resource_packs/A"),
        scan_item(T::resource, "U2", "resource_packs", "B", "/g/resource_packs/B")},
       {"resource:U1", "resource:U2"}},
      {"one uuid, two types",
       {scan_item(T::resource, "U", "resource_packs", "A", "/g/resource_packs/A"),
        scan_item(T::behavior, "U", "behavior_packs", "A", "/g/behavior_packs/A")},
       {"resource:U", "behavior:U"}},
      {"two copies of a world",
       {scan_item(T::world, "W", "minecraftWorlds", "Copy A", "/g/minecraftWorlds/Copy A"),
        scan_item(T::world, "W", "minecraftWorlds", "Copy B", "/g/minecraftWorlds/Copy B")},
       {"world:W@minecraftworlds/copy a", "world:W@minecraftworlds/copy b"}},
      {"a pack without uuid, alone",
       {scan_item(T::resource, "  ", "resource_packs", "MyPack", "/g/resource_packs/MyPack")},
       {"resource:__missing_uuid__@resource_packs/mypack"}},
      {"white space around the uuid and the location",
       {scan_item(T::resource, "\u00a0U\t", "resource_packs", "A", "/g/A"),
        scan_item(T::skin, "", " Skin_Packs ", " Ü ", "/g/Ü")},
       {"resource:U", "skin:__missing_uuid__@skin_packs/ü"}},
      {"letter case of the uuid",
       {scan_item(T::resource, "u", "resource_packs", "A", "/g/A"),
        scan_item(T::resource, "U", "resource_packs", "B", "/g/B")},
       {"resource:u", "resource:U"}},
      {"a world without uuid",
       {scan_item(T::world, "", "minecraftWorlds", "Abc", "/g/minecraftWorlds/Abc")},
       {"world:__missing_uuid__@minecraftworlds/abc"}},
      {"blank uuids at one location under two roots",
       {scan_item(T::resource, "", "resource_packs", "P", "/G1/resource_packs/P"),
        scan_item(T::resource, "", "resource_packs", "P", "/g2/resource_packs/P"),
        scan_item(T::resource, "", "resource_packs", "Q", "/g2/resource_packs/Q")},
       {"resource:__missing_uuid__@resource_packs/p#" + sid("/g1/resource_packs/p"),
        "resource:__missing_uuid__@resource_packs/p#" + sid("/g2/resource_packs/p"),
        "resource:__missing_uuid__@resource_packs/q"}},
      {"an other-root key met among the home keys",
       {scan_item(T::resource, "U", "resource_packs", "A", "/home/resource_packs/A"),
        scan_item(T::resource, "U", "resource_packs", "A", "/other/resource_packs/A", true),
        scan_item(T::resource, "V", "resource_packs", "B", "/other/resource_packs/B", true)},
       {"resource:U", "resource:U#" + sid("/other/resource_packs/A"), "resource:V"}},
      {"other-root keys are keyed within their own group",
       {scan_item(T::world, "W", "minecraftWorlds", "a", "/o1/minecraftWorlds/a", true),
        scan_item(T::world, "W", "minecraftWorlds", "b", "/o2/minecraftWorlds/b", true),
        scan_item(T::world, "X", "minecraftWorlds", "c", "/home/minecraftWorlds/c")},
       {"world:W@minecraftworlds/a", "world:W@minecraftworlds/b", "world:X"}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(assign_backup_scope_keys(c.items)), c.keys) << c.name;
}

TEST(BackupScopeKeys, PathsDifferingOnlyInLetterCaseGetTwoKeys) {
  using T = BackupItemType;
  const std::vector<BackupScanItem> items = {
      scan_item(T::resource, "U", "resource_packs", "MyPack", "/g/resource_packs/MyPack"),
      scan_item(T::resource, "U", "resource_packs", "mypack", "/g/resource_packs/mypack"),
      scan_item(T::resource, "U", "resource_packs", "Other", "/g/resource_packs/Other"),
  };
  for (const auto& keys : {keys_of(assign_scope_keys_in_group(items)), keys_of(assign_backup_scope_keys(items))}) {
    const std::string shared = "resource:U@resource_packs/mypack#" + sid("/g/resource_packs/mypack") + "#";
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_TRUE(keys[0].starts_with(shared)) << keys[0];
    EXPECT_TRUE(keys[1].starts_with(shared)) << keys[1];
    EXPECT_EQ(keys[0].size(), shared.size() + 12);
    EXPECT_NE(keys[0], keys[1]);
    // Keys that were unique stay as they were.
    EXPECT_EQ(keys[2], "resource:U@resource_packs/other");
  }

  // The same across the two groups: the home key stays plain.
  const std::vector<BackupScanItem> grouped = {
      scan_item(T::resource, "U", "resource_packs", "P", "/g/Pack"),
      scan_item(T::resource, "U", "resource_packs", "P", "/o/pack", true),
      scan_item(T::resource, "U", "resource_packs", "P", "/o/Pack", true),
  };
  const auto keys = keys_of(assign_backup_scope_keys(grouped));
  EXPECT_EQ(keys[0], "resource:U");
  EXPECT_NE(keys[1], keys[2]);
  EXPECT_NE(keys[1], keys[0]);
}

TEST(BackupScopeKeys, KeyedItemsKeepTheirRecordsAndOrder) {
  auto items = std::vector<BackupScanItem>{
      scan_item(BackupItemType::skin, "custom:Steve", "skins", "Steve.png", "/s/Steve.png"),
      scan_item(BackupItemType::world, "W", "minecraftWorlds", "w", "/o/minecraftWorlds/w", true),
      scan_item(BackupItemType::resource, "R", "resource_packs", "r", "/g/resource_packs/r"),
  };
  items[2].icon_path = "/g/resource_packs/r/pack_icon.png";
  const auto keyed = assign_backup_scope_keys(items);
  ASSERT_EQ(keyed.size(), 3u);
  EXPECT_EQ(keys_of(keyed), (std::vector<std::string>{"skin:custom:Steve", "world:W", "resource:R"}));
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(keyed[i].item, items[i]);
}

}  // namespace
}  // namespace tessaline::backup

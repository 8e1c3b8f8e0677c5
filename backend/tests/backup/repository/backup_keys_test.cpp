#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backup/repository/keys.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

const std::string kHash(64, 'a');

TEST(BackupKeys, VersionKeysTakeTheLowerCasedExtensionOfTheFileName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"dir.d/file", "versions/h"},
      {"a.tar.GZ", "versions/h.gz"},
      {"name.", "versions/h."},
      {".hidden", "versions/h"},
      {"", "versions/h"},
      {"textures/Blocks/Stone.PNG", "versions/h.png"},
      {"textures\\Stone.PNG\\", "versions/h.png"},
      {"a/..", "versions/h"},
      {".config.json", "versions/h.json"},
      {"Pack.MCPACK", "versions/h.mcpack"},
      {std::string("x.\xC3\x84Z"), "versions/h.\xC3\x84z"},  // only ASCII letters lower-cased
      {std::string("x.\xFF"), "versions/h"},                  // not UTF-8: no extension
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(version_object_key("h", path), key) << path;
}

TEST(BackupKeys, EntryVersionKeysComeFromTheVersionKeyOrAWellFormedHash) {
  BackupFileEntry entry;
  entry.relative_path = "W.mcworld";
  entry.hash = std::string(63, 'a');
  EXPECT_EQ(entry_object_key(entry), std::nullopt);
  entry.hash = std::string(64, 'F');
  EXPECT_EQ(entry_object_key(entry), "versions/" + entry.hash + ".mcworld");
  entry.hash = std::string(63, 'a') + "g";
  EXPECT_EQ(entry_object_key(entry), std::nullopt);
  entry.version_key = "versions/kept";
  EXPECT_EQ(entry_object_key(entry), "versions/kept");
}

TEST(BackupKeys, ArchiveNamesAndObjectKeys) {
  struct Case {
    std::string category, name;
    BackupItemType type;
    std::string file_name;
  };
  const std::vector<Case> cases = {
      {"minecraftWorlds", "My World", BackupItemType::world, "My World.mcworld"},
      {"minecraftWorlds", "Old.zip", BackupItemType::world, "Old.mcworld"},
      {"minecraftWorlds", "W.ZIP", BackupItemType::world, "W.mcworld"},
      {"resource_packs", "Pack.MCPACK", BackupItemType::resource, "Pack.MCPACK"},
      {"resource_packs", "Pack.mcworld", BackupItemType::resource, "Pack.mcworld.mcpack"},
      {"resource_packs", "Pack.ZIP", BackupItemType::resource, "Pack.mcpack"},
      {"skins", "Alex", BackupItemType::skin, "Alex.png"},
      {"skins", "Steve.png", BackupItemType::skin, "Steve.png"},
      {" skins", "Alex", BackupItemType::skin, "Alex.mcpack"},  // the extension test does not trim
      {"resource_packs", "\xC3\x84.MCPACK", BackupItemType::resource, "\xC3\x84.MCPACK"},
  };
  for (const auto& c : cases) EXPECT_EQ(item_archive_file_name(c.category, c.name, c.type), c.file_name) << c.name;
  EXPECT_EQ(item_archive_object_key(" minecraftWorlds\t", "My World", BackupItemType::world),
            "minecraftWorlds/My World.mcworld");
  EXPECT_EQ(item_archive_object_key("skins", "Steve.png", BackupItemType::skin), "skins/Steve.png");
}

// Only what some storage refuses in a name is written in "%XX" form; every other name keeps
// the key it was stored under.
TEST(BackupKeys, StorableNamesChangeOnlyWhatSomeStorageRefuses) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"My Pack", "My Pack"},
      {"Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC 100% #1 (b).mcpack", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC 100% #1 (b).mcpack"},
      {"Fun \xF0\x9F\x98\x80.mcpack", "Fun %F0%9F%98%80.mcpack"},
      {"a:b*c?\"<>|\\d", "a%3Ab%2Ac%3F%22%3C%3E%7C%5Cd"},
      {"tab\there\x7F", "tab%09here%7F"},
      {"  padded ", "%20%20padded%20"},
      {"bad \xFF\xC3 bytes", "bad %FF%C3 bytes"},
      {"~$lock", "%7E$lock"},
      {"a_vti_b", "a%5Fvti_b"},
      {"a~$b", "a~$b"},
      // A "%" that would read as an escape is escaped itself; any other stays.
      {"Sun%F0%9F%98%80", "Sun%25F0%259F%2598%2580"},
      {"%20Lead", "%2520Lead"},
      {"50%ab", "50%25ab"},
      {"50%", "50%"},
      {"50%A", "50%A"},
      {"50%G1 %%", "50%G1 %%"},
      {"%%41", "%%2541"},
  };
  for (const auto& [name, storable] : cases) EXPECT_EQ(storable_file_name(name), storable) << name;
  EXPECT_EQ(item_archive_object_key("resource_packs", "Fun \xF0\x9F\x98\x80", BackupItemType::resource),
            "resource_packs/Fun %F0%9F%98%80.mcpack");
}

// Names one storage key would serve for two items: written apart, each item's archive is read
// back from the key it was stored under.
TEST(BackupKeys, NoTwoNamesShareAnArchiveKey) {
  const std::vector<std::string> names = {
      "Sun\xF0\x9F\x98\x80", "Sun%F0%9F%98%80", "Sun%f0%9f%98%80", "Sun%25F0%259F%2598%2580",
      " Lead",                "%20Lead",         "%2520Lead",       "Lead ",
      "Lead%20",              "a:b",             "a%3Ab",           "a%3ab",
      "100% sure",            "100%25 sure",     "%",               "%25",
  };
  std::set<std::string> keys;
  for (const std::string& name : names) {
    const std::string key = item_archive_object_key("resource_packs", name, BackupItemType::resource);
    EXPECT_TRUE(keys.insert(key).second) << name << " shares " << key;
    const std::string file = item_archive_file_name("resource_packs", name, BackupItemType::resource);
    EXPECT_EQ(item_archive_key("resource_packs", name, file), key) << name;
  }
}

TEST(BackupKeys, ItemArchiveKeysTellArchivesFromLooseFiles) {
  struct Case {
    std::string category, folder, path, key;
  };
  const std::vector<Case> cases = {
      {"resource_packs", "icon", "icon.png", "resource_packs/icon.png"},
      {"resource_packs", "P", "pack_icon.png", "resource_packs/P/pack_icon.png"},
      {"resource_packs", "MyPack", "textures\\blocks\\a.png", "resource_packs/MyPack/textures/blocks/a.png"},
      {"resource_packs", "MyPack", "MyPack.mcpack", "resource_packs/MyPack.mcpack"},
      {"minecraftWorlds", "abcd=", "My World.mcworld", "minecraftWorlds/My World.mcworld"},
      {" skins ", "Steve", "Steve.png", "skins/Steve.png"},
      {"skins", "Steve", "other.png", "skins/other.png"},
      {"resource_packs", " P ", "", "resource_packs/P"},
      {"resource_packs", "P", "P", "resource_packs/P"},
      {"resource_packs", "P", "x.MCPACK", "resource_packs/P/x.MCPACK"},  // case-sensitive
  };
  for (const auto& c : cases) EXPECT_EQ(item_archive_key(c.category, c.folder, c.path), c.key) << c.path;
}

TEST(BackupKeys, ContentKeysAreTheOnlyRemovableOnes) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"resource_packs/", false},       {"resource_packs", false},  {"Versions/x", false},
      {"skins/../x", false},            {"\\versions\\x", true},     {"versions/./x", false},
      {"minecraftWorlds/W.mcworld", true}, {"v2/index.json", false}, {"index.json", false},
      {"", false},                       {"objects/h", false},       {"development_skin_packs/a/b", true},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(is_backup_content_key(key), expected) << key;
}

TEST(BackupKeys, CategoryFolderOfALocalPath) {
  EXPECT_EQ(category_folder_for_path("C:\\g\\development_resource_packs\\P", BackupItemType::resource),
            "development_resource_packs");
  EXPECT_EQ(category_folder_for_path("C:\\Games\\com.mojang\\development_behavior_packs\\X", BackupItemType::resource),
            "development_behavior_packs");
  EXPECT_EQ(category_folder_for_path("D:\\Elsewhere\\X", BackupItemType::skin), "skin_packs");
  EXPECT_EQ(category_folder_for_path("/g/Resource_Packs/P", BackupItemType::behavior), "behavior_packs");
  EXPECT_EQ(category_folder_for_path("/g/minecraftWorlds/resource_packs/W", BackupItemType::world), "resource_packs");
}

TEST(BackupKeys, SafeSegmentsAndRelativePaths) {
  EXPECT_EQ(safe_relative_segments(" \\a//b "), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(safe_relative_segments("/x/y"), (std::vector<std::string>{"x", "y"}));
  for (std::string refused : std::vector<std::string>{"C:/a", "C:\\a", "a/../b", "a/c:d", "//srv/share", "\\\\srv\\share\\x", "\\\\?\\x",
                              "\\\\.\\pipe\\x", "", "  ", "/", "./x", std::string("a\0b", 3)})
    EXPECT_EQ(safe_relative_segments(refused), std::nullopt) << refused;

  EXPECT_EQ(safe_path_segment("  My World "), "My World");
  for (std::string refused : std::vector<std::string>{"..", ".", "a/b", "a\\b", "C:x", " ", "", std::string("a\0", 2)})
    EXPECT_EQ(safe_path_segment(refused), std::nullopt) << refused;

  EXPECT_TRUE(is_windows_absolute_path("c:/x"));
  EXPECT_TRUE(is_windows_absolute_path("\\\\server\\share"));
  EXPECT_FALSE(is_windows_absolute_path("C:x"));
  EXPECT_FALSE(is_windows_absolute_path("/x"));
}

TEST(BackupKeys, JoinsStayInsideTheirBase) {
  EXPECT_EQ(safe_join("/base/w", "db\\000001.ldb"), std::filesystem::path("/base/w/db/000001.ldb"));
  EXPECT_EQ(safe_join("/base/w/", "a"), std::filesystem::path("/base/w/a"));
  EXPECT_EQ(safe_join("/base/w", "../x"), std::nullopt);
  EXPECT_EQ(safe_join("/base/w", "C:/x"), std::nullopt);
}

TEST(BackupKeys, LocalTargetsOfSnapshotItems) {
  TempDir appdata;
  ScopedEnv env{{"APPDATA", appdata.path().string()}};
  const std::filesystem::path root = "/games/com.mojang";
  SnapshotItemMetadata item{"k", BackupItemType::world, "W", "minecraftWorlds", "abcd=", "u"};
  EXPECT_EQ(local_target_for_item(root, item), root / "minecraftWorlds" / "abcd=");

  for (std::string folder : {"..", "a/b", "C:x", "  "}) {
    item.folder_name = folder;
    EXPECT_EQ(local_target_for_item(root, item), std::nullopt) << folder;
  }
  item.folder_name = "F";
  item.container_folder = "Skins";
  EXPECT_EQ(local_target_for_item(root, item), std::nullopt);
  item.container_folder = "versions";
  EXPECT_EQ(local_target_for_item(root, item), std::nullopt);
  // Custom skins lie directly in the skin folder, whatever their folder name.
  item.container_folder = " skins";
  item.folder_name = "Steve.png";
  EXPECT_EQ(local_target_for_item(root, item), appdata.path() / "Tessaline" / "skin_editor_skins");
}

TEST(BackupKeys, EntriesAreFoundUnderTheOverrideOrTheLocalTarget) {
  const std::filesystem::path root = "/games/com.mojang";
  SnapshotItemMetadata item{"k", BackupItemType::resource, "P", "elsewhere", "P", "u"};
  EXPECT_EQ(find_entry_by_key(root, item, "a.png", {}), std::nullopt);
  const ItemOverrides overrides{{"k", "/mine/P"}};
  EXPECT_EQ(find_entry_by_key(root, item, "textures\\a.png", overrides), std::filesystem::path("/mine/P/textures/a.png"));
  EXPECT_EQ(find_entry_by_key(root, item, "../a.png", overrides), std::nullopt);
  item.container_folder = "resource_packs";
  EXPECT_EQ(find_entry_by_key(root, item, "a.png", {{"other", "/x"}}), root / "resource_packs" / "P" / "a.png");
}

TEST(BackupKeys, ProviderSpellings) {
  EXPECT_EQ(normalize_remote_key("\\a\\b"), "a/b");
  EXPECT_EQ(normalize_remote_key("//x//y/"), "x//y/");
  EXPECT_EQ(google_flat_file_name("\\a"), "YQ.tsl");
  EXPECT_EQ(google_flat_file_name("index.json"), "aW5kZXguanNvbg.tsl");
  EXPECT_EQ(onedrive_encode_path("My World.mcworld"), "My%20World.mcworld");
  EXPECT_EQ(onedrive_encode_path("a//b/"), "a/b");
  EXPECT_EQ(onedrive_encode_path("\xC3\x84/~a-b_c.d"), "%C3%84/~a-b_c.d");
}

TEST(BackupKeys, NamesReadFromRemoteDocuments) {
  EXPECT_TRUE(is_content_hash(std::string(64, 'a')));
  EXPECT_FALSE(is_content_hash(std::string(64, 'A')));
  EXPECT_FALSE(is_content_hash("../x"));
  EXPECT_FALSE(is_content_hash(std::string(65, 'a')));
  EXPECT_TRUE(is_plain_pack_id("pack-1.x"));
  for (std::string refused : {"", ".", "..", "a/b", "a\\b"}) {
    EXPECT_FALSE(is_plain_pack_id(refused)) << refused;
    EXPECT_FALSE(is_plain_snapshot_id(refused)) << refused;
  }
  EXPECT_FALSE(is_plain_snapshot_id("../index"));
}

TEST(BackupKeys, LookupsKeepTheLaterOfTwoAndTheListOrder) {
  auto entry = [](std::string file_key, std::string item_key, std::string hash, std::string object_key,
                  std::optional<std::string> version_key = std::nullopt) {
    BackupFileEntry e;
    e.file_key = std::move(file_key);
    e.item_key = std::move(item_key);
    e.hash = std::move(hash);
    e.object_key = std::move(object_key);
    e.version_key = std::move(version_key);
    return e;
  };
  const std::vector<BackupFileEntry> entries = {
      entry("f1", "a", "h1", "resource_packs/A.mcpack"),
      entry("f1", "a", "h2", "resource_packs/A.mcpack"),
      entry("f2", "b", "h3", "resource_packs/B.mcpack", "versions/h3.mcpack"),
      entry("f3", "c", "h4", "objects/h4"),
      entry("f4", "d", "h5", "skins/D.png"),
  };
  EXPECT_EQ(hashes_by_file_key(entries).at("f1"), "h2");
  EXPECT_EQ(entries_by_file_key(entries).at("f1").hash, "h2");
  const auto archives = archive_entries_by_object_key(entries);
  EXPECT_EQ(archives.size(), 2u);
  EXPECT_EQ(archives.at("resource_packs/A.mcpack").hash, "h2");
  EXPECT_TRUE(archives.contains("skins/D.png"));

  const auto outside = entries_outside_items(entries, {"a", "d"});
  ASSERT_EQ(outside.size(), 2u);
  EXPECT_EQ(outside[0].file_key, "f2");
  EXPECT_EQ(outside[1].file_key, "f3");

  const std::vector<SnapshotItemMetadata> items = {{"a", BackupItemType::resource, "A", "resource_packs", "A", "1"},
                                                   {"b", BackupItemType::world, "B", "minecraftWorlds", "B", "2"},
                                                   {"a", BackupItemType::resource, "A2", "resource_packs", "A", "1"}};
  EXPECT_EQ(item_metadata_by_key(items).at("a").name, "A2");
  const auto kept = items_outside_set(items, {"b"});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].name, "A2");
}

}  // namespace
}  // namespace tessaline::backup

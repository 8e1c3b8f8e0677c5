// Skin file names, the atomic file write, JSON files and path helpers.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "skins/skin_files.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::skins {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(SkinFilesTest, NamesBecomeSafeStems) {
  const std::string hundred(100, 'a');
  std::string ninety(79, 'b');
  ninety += " ";
  ninety += std::string(10, 'c');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"My Skin", "My Skin"},
      {"a/b:c", "a_b_c"},
      {"q\"*<>?\\|\x01", "q________"},
      {"skin...", "skin"},
      {"  x.  ", "x"},
      {"", "skin"},
      {"...", "skin"},
      {"   ", "skin"},
      {hundred, std::string(80, 'a')},
      {ninety, std::string(79, 'b') + " "},
      // Characters, not bytes: of 81 two-byte letters, 80 stay.
      {repeat("\xC3\xA9", 81), repeat("\xC3\xA9", 80)},
  };
  for (const auto& [name, stem] : cases) EXPECT_EQ(skin_file_stem(name), stem) << name;

  for (auto [file, stem] : {std::pair{"a.b.png", "a.b"}, {"noext", "noext"}, {".png", ""}, {"x.", "x"}})
    EXPECT_EQ(file_name_stem(file), stem) << file;
  EXPECT_EQ(file_stem_text("/skins/Cool Skin.png"), "Cool Skin");
  EXPECT_EQ(file_stem_text("/"), "");
}

TEST(SkinFilesTest, ReplacingWriteCreatesFoldersAndCleansUpAfterFailure) {
  TempDir dir;
  const fs::path target = dir.path() / "new" / "deeper" / "a.png";
  ASSERT_TRUE(write_file_replacing(target, "one"));
  ASSERT_TRUE(write_file_replacing(target, "two"));
  EXPECT_EQ(testing::read_file(target), "two");
  EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"a.png"});

  // A folder where the file should go: the rename fails and the temporary file is removed.
  fs::create_directories(dir.path() / "taken" / "skin.png" / "inside");
  auto written = write_file_replacing(dir.path() / "taken" / "skin.png", "bytes");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Is a directory (os error 21)");
  EXPECT_EQ(names_in(dir.path() / "taken"), std::vector<std::string>{"skin.png"});

  // A link where the file goes (a game folder is anyone's) is replaced, never written through.
  testing::write_file(dir.path() / "outside.png", "not a skin's");
  fs::remove(target);
  fs::create_symlink(dir.path() / "outside.png", target);
  ASSERT_TRUE(write_file_replacing(target, "three"));
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(testing::read_file(target), "three");
  EXPECT_EQ(testing::read_file(dir.path() / "outside.png"), "not a skin's");

  // A parent that is a file cannot be created.
  testing::write_file(dir.path() / "file", "x");
  auto under_file = write_file_replacing(dir.path() / "file" / "a.png", "bytes");
  ASSERT_FALSE(under_file);
  EXPECT_EQ(under_file.error(), "Not a directory (os error 20)");
}

TEST(SkinFilesTest, JsonFilesSortKeysAndEndWithOneLineFeed) {
  TempDir dir;
  Json value = Json::object();
  value["skinId"] = "draft:é.png";
  value["history"] = Json::array({Json{{"width", 1}, {"data", Json::array()}}});
  value["hasAutosave"] = false;
  value["empty"] = Json::object();
  ASSERT_TRUE(write_json_file(dir.path() / "s" / "session.json", value));
  EXPECT_EQ(testing::read_file(dir.path() / "s" / "session.json"),
            "{\n"
            "  \"empty\": {},\n"
            "  \"hasAutosave\": false,\n"
            "  \"history\": [\n"
            "    {\n"
            "      \"data\": [],\n"
            "      \"width\": 1\n"
            "    }\n"
            "  ],\n"
            "  \"skinId\": \"draft:é.png\"\n"
            "}\n");
}

TEST(SkinFilesTest, PathsCompareByTheirCanonicalForm) {
  TempDir dir;
  fs::create_directories(dir.path() / "Skin_Packs" / "pack");
  fs::create_symlink(dir.path() / "Skin_Packs", dir.path() / "link");
  EXPECT_EQ(comparable_path_text(dir.path() / "link" / "pack"), comparable_path_text(dir.path() / "Skin_Packs/./pack"));
  // Letter case counts on this system.
  EXPECT_NE(comparable_path_text(dir.path() / "skin_packs" / "pack"), comparable_path_text(dir.path() / "Skin_Packs" / "pack"));
  EXPECT_EQ(comparable_path_text("/no/such/Folder"), "/no/such/Folder");

  const fs::path canonical_parent = fs::canonical(dir.path() / "Skin_Packs");
  EXPECT_EQ(resolve_in_canonical_parent(dir.path() / "link" / "new.png", dir.path()).value(),
            canonical_parent / "new.png");
  EXPECT_EQ(resolve_in_canonical_parent("x.png", dir.path() / "link").value(), canonical_parent / "x.png");
  auto missing = resolve_in_canonical_parent(dir.path() / "gone" / "x.png", dir.path());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tessaline::skins

// Skin places and the skin library read from a prepared game folder and custom skins folder.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

#include "skins/png_builder.hpp"
#include "skins/skin_library.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_png.hpp"
#include "support/files.hpp"
#include "support/game_root_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::skins {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

void set_mtime_ns(const fs::path& path, std::int64_t seconds, long nanoseconds) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = seconds;
  times[0].tv_nsec = times[1].tv_nsec = nanoseconds;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

std::string classic_png() { return encode_skin_png(testing::pattern_rgba(64, 64)); }

const SkinPackEntry* pack_named(const SkinLibrary& library, std::string_view name) {
  for (const auto& pack : library.packs)
    if (pack.name == name) return &pack;
  return nullptr;
}

TEST(SkinPlacesTest, FoldersFollowTheSettingAndTheEnvironment) {
  TempDir scratch;
  ScopedEnv env{{"APPDATA", "/roaming"}, {"TMPDIR", scratch.path().string()}};
  EXPECT_EQ(game_com_mojang_dir("  /g/com.mojang  "), fs::path("/g/com.mojang"));
  const fs::path shared = "/roaming/Minecraft Bedrock/Users/Shared/games/com.mojang";
  EXPECT_EQ(game_com_mojang_dir("   "), shared);
  EXPECT_EQ(game_com_mojang_dir(std::nullopt), shared);
  EXPECT_EQ(custom_skins_dir(), fs::path("/roaming/Tessaline/skin_editor_skins"));
  EXPECT_EQ(skin_sessions_dir(), fs::path("/roaming/Tessaline/skin_editor_sessions"));
  EXPECT_EQ(skin_drafts_dir(), scratch.path() / "tessaline/skin-editor-drafts");

  env.set("APPDATA", "");
  env.set("XDG_DATA_HOME", "/xdg");
  EXPECT_EQ(roaming_app_dir(), fs::path("/xdg/Tessaline"));
  EXPECT_EQ(game_com_mojang_dir(""), fs::path("/xdg/Minecraft Bedrock/Users/Shared/games/com.mojang"));
}

class SkinLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { env.set("APPDATA", (dir.path() / "appdata").string()); }
  fs::path game() const { return dir.path() / "game"; }
  fs::path packs() const { return game() / "skin_packs"; }
  fs::path pack(std::string_view name, std::string_view manifest) const {
    const fs::path folder = packs() / name;
    write_file(folder / "manifest.json", manifest);
    return folder;
  }

  TempDir dir;
  ScopedEnv env;
};

TEST_F(SkinLibraryTest, NothingToReadGivesAnEmptyLibrary) {
  auto library = read_skin_library(game().string());
  EXPECT_TRUE(library.packs.empty());
  EXPECT_TRUE(library.custom_skins.empty());
}

TEST_F(SkinLibraryTest, PacksAreNamedAndTheirSkinsListedFromSkinsJson) {
  const fs::path knights = pack("knights_folder", R"({
    // hand-made, with comments
    "header": {"name": "%pack.name%", "uuid": "AbC-1", "version": [1, 0, 0]},
    "modules": [{"type": "skin_pack", "uuid": "m", "version": [1, 0, 0]}] /* one module */
  })");
  write_file(knights / "texts" / "en_US.lang", "pack.name=Knights\nskin.knights.my_cool_skin=Sir Cool\n");
  write_file(knights / "skins.json", R"({"serialize_name": "knights", "skins": [
    {"localization_name": "my_cool_skin", "texture": "cool.png", "type": "Alex"},
    {"localization_name": "plain_skin", "texture": "plain.png", "geometry": "geometry.humanoid.custom", "type": "free"},
    {"texture": "skins/knight.png", "geometry": "geometry.humanoid.customSlim"},
    {"localization_name": "gone", "texture": "missing.png"},
    "not an object",
    {"localization_name": 5, "texture": "cool.png"}
  ]})");
  for (auto name : {"cool.png", "plain.png", "skins/knight.png"}) write_file(knights / name, classic_png());

  // No language file: names come from the keys; a byte order mark before skins.json is skipped.
  const fs::path bare = pack("bare", R"({"header": {"name": "Bare Pack", "uuid": "u-2"}})");
  write_file(bare / "skins.json", "\xEF\xBB\xBF{\"skins\": [{\"localization_name\": \"my_cool_skin\", \"texture\": \"a.png\"}]}");
  write_file(bare / "a.png", classic_png());

  // The pack line of the language file wins over the manifest name.
  const fs::path named = pack("named", R"({"header": {"name": "Manifest Name", "uuid": "u-3"}})");
  write_file(named / "skins.json", R"({"localization_name": "Loc", "skins": []})");
  write_file(named / "texts" / "en_US.lang", "skinpack.Loc=Localized Pack\n");
  write_file(named / "ignored.png", classic_png());

  pack("no_uuid", R"({"header": {"name": "x", "uuid": 7}})");
  write_file(packs() / "no_manifest" / "skin.png", classic_png());

  auto library = read_skin_library(game().string());
  ASSERT_EQ(library.packs.size(), 3u);

  const SkinPackEntry* k = pack_named(library, "Knights");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->uuid, "AbC-1");
  EXPECT_EQ(k->path, knights.string());
  EXPECT_FALSE(k->is_development);
  ASSERT_EQ(k->skins.size(), 4u);
  struct Expected {
    std::string id, skin_id, name, model;
    std::optional<std::string> geometry;
  };
  const Expected expected[] = {
      {"AbC-1:cool.png", "AbC-1.my_cool_skin", "Sir Cool", "slim", std::nullopt},
      {"AbC-1:plain.png", "AbC-1.plain_skin", "plain skin", "classic", "geometry.humanoid.custom"},
      {"AbC-1:skins/knight.png", "AbC-1.skins/knight", "skins/knight", "slim", "geometry.humanoid.customSlim"},
      {"AbC-1:cool.png", "AbC-1.cool", "cool", "classic", std::nullopt},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& skin = k->skins[i];
    EXPECT_EQ(skin.id, expected[i].id) << i;
    EXPECT_EQ(skin.minecraft_skin_id, expected[i].skin_id) << i;
    EXPECT_EQ(skin.name, expected[i].name) << i;
    EXPECT_EQ(skin.model_type, expected[i].model) << i;
    EXPECT_EQ(skin.geometry, expected[i].geometry) << i;
    EXPECT_EQ(skin.source, SkinSource::pack);
    EXPECT_EQ(skin.pack_name, "Knights");
    EXPECT_EQ(skin.pack_path, knights.string());
    EXPECT_EQ(skin.size, 16'516u);
  }
  EXPECT_EQ(k->skins[2].path, (knights / "skins/knight.png").string());

  const SkinPackEntry* b = pack_named(library, "Bare Pack");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->skins.size(), 1u);
  EXPECT_EQ(b->skins[0].name, "my cool skin");

  const SkinPackEntry* n = pack_named(library, "Localized Pack");
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->skins.empty());
}

TEST_F(SkinLibraryTest, PacksWithoutAUsableSkinsJsonListTheirLoosePngs) {
  const fs::path loose = pack("Loose Folder", R"({"header": {"uuid": "u-4"}})");
  write_file(loose / "skins.json", R"(skins: [Knight.PNG])");
  auto slim = testing::pattern_rgba(64, 64);
  for (std::size_t y = 20; y < 32; ++y) slim[(y * 64 + 47) * 4 + 3] = 0;
  write_file(loose / "Knight.PNG", testing::rgba_png(64, 64, slim));
  write_file(loose / "pack_icon.png", classic_png());
  write_file(loose / "PACK_ICON.PNG", classic_png());
  write_file(loose / "notes.txt", "x");
  fs::create_directories(loose / "folder.png");
  fs::create_symlink(loose / "Knight.PNG", loose / "link.png");

  const fs::path dev = game() / "development_skin_packs" / "Dev";
  write_file(dev / "manifest.json", R"({"header": {"name": "Dev", "uuid": "u-5"}})");

  auto library = read_skin_library(game().string());
  ASSERT_EQ(library.packs.size(), 2u);
  const SkinPackEntry& pack = library.packs[0];
  EXPECT_EQ(pack.name, "Loose Folder");
  ASSERT_EQ(pack.skins.size(), 1u);
  EXPECT_EQ(pack.skins[0].id, "u-4:Knight.PNG");
  EXPECT_EQ(pack.skins[0].minecraft_skin_id, "u-4.Knight");
  EXPECT_EQ(pack.skins[0].name, "Knight");
  EXPECT_EQ(pack.skins[0].model_type, "slim");
  EXPECT_EQ(pack.skins[0].geometry, std::nullopt);
  EXPECT_EQ(library.packs[1].name, "Dev");
  EXPECT_TRUE(library.packs[1].is_development);
}

TEST_F(SkinLibraryTest, ManifestsAndSkinListsWithTrailingCommasAreRead) {
  const fs::path commas = pack("Commas", R"({
    "header": {"name": "Commas", "uuid": "u-6", "version": [1, 0, 0,],},
    "modules": [{"type": "skin_pack", "uuid": "m", "version": [1, 0, 0]},],
  })");
  write_file(commas / "skins.json", R"({"serialize_name": "commas", "skins": [
    {"localization_name": "one", "texture": "one.png", "type": "free",},
    {"localization_name": "two", "texture": "two.png", "geometry": "geometry.humanoid.customSlim", },
  ],})");
  for (auto name : {"one.png", "two.png", "loose.png"}) write_file(commas / name, classic_png());

  auto library = read_skin_library(game().string());
  ASSERT_EQ(library.packs.size(), 1u);
  const SkinPackEntry& listed = library.packs[0];
  EXPECT_EQ(listed.uuid, "u-6");
  ASSERT_EQ(listed.skins.size(), 2u) << "the skins of skins.json, not the loose PNGs";
  EXPECT_EQ(listed.skins[0].id, "u-6:one.png");
  EXPECT_EQ(listed.skins[0].model_type, "classic");
  EXPECT_EQ(listed.skins[1].id, "u-6:two.png");
  EXPECT_EQ(listed.skins[1].model_type, "slim");
}

TEST_F(SkinLibraryTest, PipesInASkinPackAreSkippedNotWaitedOn) {
  const fs::path piped = pack("Piped", R"({"header": {"name": "Piped", "uuid": "u-6"}})");
  ASSERT_EQ(::mkfifo((piped / "skins.json").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((piped / "Pipe.png").c_str(), 0600), 0);
  write_file(piped / "Fine.png", classic_png());

  auto done = std::make_shared<std::promise<SkinLibrary>>();
  auto result = done->get_future();
  std::thread([done, root = game().string()] { done->set_value(read_skin_library(root)); }).detach();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the library never answered";
  auto library = result.get();
  ASSERT_EQ(library.packs.size(), 1u);
  EXPECT_EQ(library.packs[0].name, "Piped");
  std::vector<std::string> skins;
  for (const auto& skin : library.packs[0].skins) skins.push_back(skin.name);
  EXPECT_EQ(skins, std::vector<std::string>{"Fine"});
}

TEST_F(SkinLibraryTest, CustomSkinsAreListedNewestFirst) {
  const fs::path custom = custom_skins_dir();
  write_file(custom / "Old.Skin.png", classic_png());
  write_file(custom / "new.png", classic_png());
  write_file(custom / "notes.txt", "x");
  fs::create_directories(custom / "x.png");
  fs::create_symlink(custom / "new.png", custom / "link.png");
  set_mtime_ns(custom / "Old.Skin.png", 1'700'000'000, 0);
  set_mtime_ns(custom / "new.png", 1'700'000'100, 500'000'000);

  auto library = read_skin_library(game().string());
  ASSERT_EQ(library.custom_skins.size(), 2u);
  EXPECT_EQ(library.custom_skins[0].id, "custom:new.png");
  EXPECT_EQ(library.custom_skins[1].id, "custom:Old.Skin.png");
  EXPECT_EQ(library.custom_skins[1].name, "Old.Skin");
  EXPECT_EQ(json::to_compact(json::encode(library.custom_skins[0])),
            R"({"id":"custom:new.png","name":"new","path":")" + (custom / "new.png").string() +
                R"(","thumbnailPath":null,"source":"custom","modelType":"classic","size":16516,)"
                R"("lastModified":"2023-11-14T22:15:00.500+00:00"})");
}

TEST_F(SkinLibraryTest, ModificationTimesShowTheFewestFractionDigits) {
  const fs::path file = dir.path() / "f.png";
  write_file(file, "x");
  const std::vector<std::pair<long, std::string>> cases = {
      {0, "2023-11-14T22:13:20+00:00"},
      {120'000'000, "2023-11-14T22:13:20.120+00:00"},
      {120'300'000, "2023-11-14T22:13:20.120300+00:00"},
      {120'300'001, "2023-11-14T22:13:20.120300001+00:00"},
  };
  for (const auto& [nanoseconds, text] : cases) {
    set_mtime_ns(file, 1'700'000'000, nanoseconds);
    EXPECT_EQ(file_modified_rfc3339(file), text);
  }
}

}  // namespace
}  // namespace tessaline::skins

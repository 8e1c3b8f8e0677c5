// Skin places and the skin library read from a prepared game folder and custom skins folder.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

#include "packs/pack_localization.hpp"
#include "skins/png_builder.hpp"
#include "skins/skin_library.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_png.hpp"
#include "support/files.hpp"
#include "support/game_json.hpp"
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

// Packs whose names come from language files, read for German: de_DE first, then the English
// files, then every other one.
class SkinPackLanguageTest : public SkinLibraryTest {
 protected:
  void SetUp() override {
    SkinLibraryTest::SetUp();
    for (const char* name : {"LANGUAGE", "LC_MESSAGES", "LANG"}) env.set(name, std::nullopt);
    env.set("LC_ALL", "de_DE.UTF-8");
  }

  struct PackTexts {
    std::optional<std::string> manifest_name, localization_name, serialize_name;
    std::vector<std::string> skin_keys;
    std::vector<std::pair<std::string, std::string>> lang_files;  // file name in texts/, contents
  };
  fs::path write_pack(std::string_view folder_name, const PackTexts& texts) const {
    Json header = {{"uuid", "u-" + std::string(folder_name)}};
    if (texts.manifest_name) header["name"] = *texts.manifest_name;
    const fs::path folder = pack(folder_name, json::to_compact(Json{{"header", header}}));
    Json skins_doc = {{"skins", Json::array()}};
    if (texts.localization_name) skins_doc["localization_name"] = *texts.localization_name;
    if (texts.serialize_name) skins_doc["serialize_name"] = *texts.serialize_name;
    for (std::size_t i = 0; i < texts.skin_keys.size(); ++i) {
      const std::string texture = "skin" + std::to_string(i) + ".png";
      skins_doc["skins"].push_back({{"localization_name", texts.skin_keys[i]}, {"texture", texture}});
      write_file(folder / texture, "x");
    }
    write_file(folder / "skins.json", json::to_compact(skins_doc));
    for (const auto& [name, contents] : texts.lang_files) write_file(folder / "texts" / name, contents);
    return folder;
  }
};

std::vector<std::string> skin_names(const SkinPackEntry& pack) {
  std::vector<std::string> names;
  for (const auto& skin : pack.skins) names.push_back(skin.name);
  return names;
}

TEST_F(SkinPackLanguageTest, LanguageFilesAreReadOneAtATimeUntilEveryNameIsFound) {
  // Every language file of the same size, so that its reads are told apart from the JSON files'.
  constexpr std::size_t kLangSize = 4096;
  auto lang = [](std::string pairs) {
    pairs += "# " + std::string(kLangSize - pairs.size() - 3, 'x') + "\n";
    return pairs;
  };
  auto budget = std::make_shared<MemoryBudget>(64u << 20);
  int lang_reads = 0;
  budget->on_taken([&](std::uint64_t bytes) { lang_reads += bytes == lang_file_read_memory(kLangSize); });
  use_game_file_budget(budget);

  const std::string german = "skinpack.Knights=Ritter\nskin.knights.sir_a=Herr A\nskin.knights.sir_b=Herr B\n";
  const std::vector<std::pair<std::string, std::string>> others = {
      {"es_ES.lang", lang("skinpack.Knights=Caballeros\n")},
      {"fr_FR.lang", lang("skin.knights.sir_c=Sieur C\n")},
      {"ja_JP.lang", lang("skinpack.Knights=Kishi\n")},
  };
  struct Case {
    const char* label;
    std::string german_file;
    std::vector<std::string> skin_keys;
    int reads;
    std::string pack_name;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      // The pack's line is found first, so its plain manifest name is never looked for.
      {"all in the preferred file", german, {"sir_a", "sir_b"}, 1, "Ritter", {"Herr A", "Herr B"}},
      {"one name in a last resort file", german, {"sir_a", "sir_c"}, 4, "Ritter", {"Herr A", "Sieur C"}},
      {"one name in none", german, {"sir_a", "sir_d"}, 5, "Ritter", {"Herr A", "sir d"}},
      {"the pack's line in the English file", "skin.knights.sir_a=Herr A\n", {"sir_a"}, 2, "Knights", {"Herr A"}},
  };
  for (const auto& c : cases) {
    auto files = others;
    files.emplace_back("de_DE.lang", lang(c.german_file));
    files.emplace_back("en_US.lang", lang("skinpack.Knights=Knights\nskin.knights.sir_b=Sir B\n"));
    const fs::path folder = write_pack(c.label, {"Knights of the Manifest", "Knights", "knights", c.skin_keys, files});
    lang_reads = 0;
    auto read = read_skin_pack(folder, false);
    ASSERT_TRUE(read) << c.label;
    EXPECT_EQ(lang_reads, c.reads) << c.label;
    EXPECT_EQ(read->name, c.pack_name) << c.label;
    EXPECT_EQ(skin_names(*read), c.names) << c.label;
  }
  use_game_file_budget(nullptr);
  EXPECT_EQ(budget->used(), 0u);
}

TEST_F(SkinPackLanguageTest, NamesFollowEveryKindOfLookup) {
  struct Case {
    const char* label;
    PackTexts texts;
    std::string pack_name;
    std::vector<std::string> skin_names;
  };
  const Case cases[] = {
      {"the pack's line of the preferred file",
       {"Manifest", "L", "s", {}, {{"en_US.lang", "skinpack.L=Pack EN"}, {"de_DE.lang", "skinpack.L=Pack DE"}}},
       "Pack DE",
       {}},
      {"the pack's line of a last resort file before the manifest key of the preferred one",
       {"%pack.name%", "L", "s", {}, {{"de_DE.lang", "pack.name=Manifest DE"}, {"fr_FR.lang", "skinpack.L=Pack FR"}}},
       "Pack FR",
       {}},
      {"without the pack's line, the manifest key written with percent signs before the stripped one",
       {"%pack.name%", "L", "s", {}, {{"de_DE.lang", "pack.name=Stripped"}, {"en_US.lang", "%pack.name%=Verbatim"}}},
       "Verbatim",
       {}},
      {"a manifest key found nowhere stays as written",
       {"pack.missing", std::nullopt, std::nullopt, {}, {{"de_DE.lang", "other=Other"}}},
       "pack.missing",
       {}},
      // The pack's folder is named after the case.
      {"without a manifest name, the folder's",
       {std::nullopt, "L", "s", {}, {}},
       "without a manifest name, the folder's",
       {}},
      {"a skin's own line of a later file before its key found in the preferred one",
       {"Pack", std::nullopt, "s", {"k1"}, {{"de_DE.lang", "k1=Key DE"}, {"en_US.lang", "skin.s.k1=Own EN"}}},
       "Pack",
       {"Own EN"}},
      {"a skin's own line naming the key is kept; a key found naming itself is blanked",
       {"Pack", std::nullopt, "s", {"k_2", "k_3"}, {{"de_DE.lang", "skin.s.k_2=k_2\nk_3=k_3"}}},
       "Pack",
       {"k_2", "k 3"}},
      {"without a serialize name, keys resolved, with percent signs or without",
       {"Pack", "L", std::nullopt, {"k1", "%k4%", "skin..k5"}, {{"de_DE.lang", "k1=One\nk4=Four\nskin..k5=Five"}}},
       "Pack",
       {"One", "Four", "Five"}},
      {"keys found nowhere are blanked",
       {"Pack", "L", "s", {"not_found_anywhere", ""}, {{"de_DE.lang", "skinpack.X=X"}}},
       "Pack",
       {"not found anywhere", ""}},
      {"without a language file, keys are blanked and the manifest key stays",
       {"%pack.name%", "L", "s", {"my_skin"}, {}},
       "%pack.name%",
       {"my skin"}},
      {"language files without a pair count as none",
       {"%pack.name%", "L", "s", {"my_skin"}, {{"de_DE.lang", "# only a comment\nno pair here\n"}, {"en_US.lang", ""}}},
       "%pack.name%",
       {"my skin"}},
  };
  for (const auto& c : cases) {
    const fs::path folder = write_pack(c.label, c.texts);
    auto read = read_skin_pack(folder, false);
    ASSERT_TRUE(read) << c.label;
    EXPECT_EQ(read->name, c.pack_name) << c.label;
    EXPECT_EQ(skin_names(*read), c.skin_names) << c.label;
  }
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

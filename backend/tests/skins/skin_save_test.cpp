// The app-owned skin pack and saving edited skins into it or over custom skins.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <thread>

#include "skins/app_skin_pack.hpp"
#include "skins/skin_drafts.hpp"
#include "skins/skin_library.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_save.hpp"
#include "skins/skin_test_env.hpp"
#include "support/files.hpp"

namespace tessaline::skins {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::skin_png;
using testing::write_file;

// Every file below a folder with its content, to show that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  // Folders are recorded too, as "<dir>", so a new empty folder also makes two snapshots differ. A
  // missing folder gives an empty map.
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? read_file(entry.path()) : "<dir>";
  return files;
}

Json skins_list(const fs::path& pack) { return json::parse_text(read_file(pack / "skins.json")).value()["skins"]; }

class SkinSaveTest : public ::testing::Test {
 protected:
  Result<SkinLibraryEntry> save(std::string_view id, const std::string& png,
                                std::optional<std::string_view> name = std::nullopt,
                                std::string_view model = "classic") {
    return save_skin_edit(id, png, name, model, folders.game_text());
  }

  testing::SkinTestFolders folders;
};

// No name is passed, so the draft's file name supplies "My Skin", and the localization name turns
// its space into an underscore. The JSON files are compared byte for byte, which also fixes the
// indent, the key order and the final newline.
TEST_F(SkinSaveTest, FirstSaveOfADraftCreatesThePack) {
  auto draft = create_skin_draft("My Skin", "blank");
  ASSERT_TRUE(draft) << draft.error();
  const std::string png = skin_png();
  auto saved = save(draft->id, png);
  ASSERT_TRUE(saved) << saved.error();

  const fs::path pack = folders.app_pack();
  EXPECT_EQ(read_file(pack / "manifest.json"),
            "{\n  \"format_version\": 1,\n  \"header\": {\n    \"name\": \"Tessaline Skins\",\n"
            "    \"uuid\": \"5145e8a7-6e33-4f0e-8f5f-be0d00000001\",\n    \"version\": [\n      1,\n      0,\n"
            "      0\n    ]\n  },\n  \"modules\": [\n    {\n      \"type\": \"skin_pack\",\n"
            "      \"uuid\": \"5145e8a7-6e33-4f0e-8f5f-be0d00000002\",\n      \"version\": [\n        1,\n"
            "        0,\n        0\n      ]\n    }\n  ]\n}\n");
  EXPECT_EQ(read_file(pack / "skins.json"),
            "{\n  \"localization_name\": \"TessalineSkins\",\n  \"serialize_name\": \"TessalineSkins\",\n"
            "  \"skins\": [\n    {\n      \"geometry\": \"geometry.humanoid.custom\",\n"
            "      \"localization_name\": \"My_Skin\",\n      \"texture\": \"My_Skin.png\",\n"
            "      \"type\": \"free\"\n    }\n  ]\n}\n");
  EXPECT_EQ(read_file(pack / "texts" / "languages.json"), "[\n  \"en_US\"\n]\n");
  EXPECT_EQ(read_file(pack / "texts" / "en_US.lang"),
            "skinpack.TessalineSkins=Tessaline Skins\nskin.TessalineSkins.My_Skin=My Skin\n");
  EXPECT_EQ(read_file(pack / "My_Skin.png"), png);
  EXPECT_EQ(snapshot(pack).size(), 6u);  // the five files and the texts folder, no temporary file

  // The two ids differ in form: the library id joins the pack uuid and the texture file with a
  // colon, the other joins the uuid and the localization name with a dot.
  EXPECT_EQ(saved->id, "5145e8a7-6e33-4f0e-8f5f-be0d00000001:My_Skin.png");
  EXPECT_EQ(saved->minecraft_skin_id, "5145e8a7-6e33-4f0e-8f5f-be0d00000001.My_Skin");
  EXPECT_EQ(saved->name, "My Skin");
  EXPECT_EQ(saved->source, SkinSource::pack);
  EXPECT_EQ(saved->pack_name, "Tessaline Skins");
  EXPECT_EQ(saved->geometry, "geometry.humanoid.custom");
  EXPECT_EQ(saved->path, (pack / "My_Skin.png").string());
  // The draft itself stays as it was.
  EXPECT_EQ(read_file(skin_draft_path("My Skin.png")).size(), 16'516u);
}

TEST_F(SkinSaveTest, NamesBecomeLabelsAndUniqueLocalizationNames) {
  struct Case {
    std::string name, label, localization;
  };
  // The second name loses its outer blanks and trailing dots but keeps its letters and double
  // space as a label. Its localization name is plain ASCII: the leading Ü vanishes, and the ï and
  // the two spaces each become one underscore, giving "n_code_name". A name with nothing usable
  // left falls back to "skin". The literal is split after \xAF because a hex escape takes every
  // hex digit that follows, and the "c" of "code" is one.
  const Case cases[] = {
      {"   ", "Saved Skin", "Saved_Skin"},
      {"  \xC3\x9Cn\xC3\xAF" "code  name.. ", "\xC3\x9Cn\xC3\xAF" "code  name", "n_code_name"},
      {"***", "___", "skin"},
      {"a-b_c 9", "a-b_c 9", "a-b_c_9"},
  };
  for (const auto& c : cases) {
    auto saved = write_app_skin_pack(folders.game(), skin_png(), c.name, "slim");
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->name, c.label) << c.name;
    EXPECT_EQ(saved->id, "5145e8a7-6e33-4f0e-8f5f-be0d00000001:" + c.localization + ".png") << c.name;
    EXPECT_EQ(saved->geometry, "geometry.humanoid.customSlim");
    EXPECT_NE(read_file(folders.app_pack() / "texts" / "en_US.lang")
                  .find("skin.TessalineSkins." + c.localization + "=" + c.label + "\n"),
              std::string::npos)
        << c.name;
  }

  // Taken ignoring letter case, or by a leftover file: a random suffix on the base name.
  write_file(folders.app_pack() / "Leftover.png", "old");
  // "SAVED skin" collides with the entry Saved_Skin from the loop above, "Leftover" only with a
  // file that no entry mentions. Each keeps its own spelling and gains an underscore and eight hex
  // digits.
  const std::regex suffixed(R"(5145e8a7-6e33-4f0e-8f5f-be0d00000001:(SAVED_skin|Leftover)_[0-9a-f]{8}\.png)");
  for (auto name : {"SAVED skin", "Leftover"}) {
    auto saved = write_app_skin_pack(folders.game(), skin_png(), name, "classic");
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_TRUE(std::regex_match(saved->id, suffixed)) << saved->id;
  }
  EXPECT_EQ(read_file(folders.app_pack() / "Leftover.png"), "old");
  EXPECT_EQ(skins_list(folders.app_pack()).size(), 6u);
}

TEST_F(SkinSaveTest, LanguageFileIsRewrittenCleanlyAndTheOldSkinsKept) {
  const fs::path pack = folders.app_pack();
  // Only key=value lines survive: the comment, the blank line and the line without an equals sign
  // go, blanks around a line are cut and CRLF becomes LF. The pack title comes first with its
  // current text, and the other keys follow in sorted order.
  write_file(pack / "texts" / "en_US.lang",
             "b.key=B\r\n# a comment\r\n\r\nno equals here\r\n  a.key=A  \r\nskinpack.TessalineSkins=Old\r\n");
  // Hand-edited: a comment, a trailing comma and an extra member of one entry.
  write_file(pack / "skins.json", R"({"serialize_name": "TessalineSkins", "skins": [
    {"localization_name": "Kept", "texture": "Kept.png", "type": "free", "note": 1}, // mine
  ]})");
  write_file(pack / "Kept.png", skin_png(1));

  auto saved = write_app_skin_pack(folders.game(), skin_png(), "X", "classic");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(read_file(pack / "texts" / "en_US.lang"),
            "skinpack.TessalineSkins=Tessaline Skins\na.key=A\nb.key=B\nskin.TessalineSkins.X=X\n");
  // The hand-edited entry must come back with its extra member and without a geometry added to it;
  // the new skin goes after it.
  const Json list = skins_list(pack);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (Json{{"localization_name", "Kept"}, {"note", 1}, {"texture", "Kept.png"}, {"type", "free"}}));
  EXPECT_EQ(list[1]["texture"], "X.png");
}

TEST_F(SkinSaveTest, UnreadableFilesAndForeignPacksFailWithoutChangingAnything) {
  const fs::path pack = folders.app_pack();
  write_file(pack / "skins.json", R"({"skins": []})");
  // These bytes are not valid UTF-8. The skin list beside them is well formed, so only the
  // language file can stop the save.
  write_file(pack / "texts" / "en_US.lang", "skin.a=\xFF\xFE\n");
  auto before = snapshot(pack);
  auto saved = write_app_skin_pack(folders.game(), skin_png(), "X", "classic");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "The language file at \"" + (pack / "texts" / "en_US.lang").string() +
                               "\" cannot be read. Fix or remove it before saving Tessaline skins.");
  EXPECT_EQ(snapshot(pack), before);

  // Empties the language file so that its bad bytes cannot be the cause of the next failure.
  write_file(pack / "texts" / "en_US.lang", "");
  write_file(pack / "skins.json", "{\"skins\": [ {\"texture\": ");
  before = snapshot(pack);
  saved = write_app_skin_pack(folders.game(), skin_png(), "X", "classic");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "The skin list at \"" + (pack / "skins.json").string() +
                               "\" cannot be read. Fix or remove it before saving Tessaline skins.");
  EXPECT_EQ(snapshot(pack), before);

  fs::remove_all(pack);
  // The manifest carries the app pack's uuid in capitals under another name, and still counts as a
  // different pack. The save has a name, so it is headed for the app-owned pack and not for the
  // custom skin in its id.
  write_file(pack / "manifest.json", R"({"header": {"name": "Mine", "uuid": "5145E8A7-6E33-4F0E-8F5F-BE0D00000001"}})");
  before = snapshot(pack);
  saved = save("custom:x.png", skin_png(), "Named");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "A different skin pack already exists at \"" + pack.string() +
                               "\". Move or rename it before saving Tessaline skins.");
  EXPECT_EQ(snapshot(pack), before);

  // An empty uuid or an unreadable manifest is ours to replace.
  for (auto manifest : {R"({"header": {"uuid": ""}})", "not json"}) {
    write_file(pack / "manifest.json", manifest);
    ASSERT_TRUE(save("custom:x.png", skin_png(), "Named")) << manifest;
    // This is the module uuid. Neither manifest above contains it, so finding it proves that the
    // file was written anew.
    EXPECT_NE(read_file(pack / "manifest.json").find("5145e8a7-6e33-4f0e-8f5f-be0d00000002"), std::string::npos);
  }
}

TEST_F(SkinSaveTest, ParallelSavesAllLand) {
  // Each save adds its entry to the same skin list and language file. Unless saves are serialised,
  // two threads can start from the same list and one entry is lost.
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      if (!write_app_skin_pack(folders.game(), skin_png(i), "Skin " + std::to_string(i), "classic")) ++failures;
    });
  // Joining first makes the failure count and the files final before they are checked.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(skins_list(folders.app_pack()).size(), 8u);
  const std::string lang = read_file(folders.app_pack() / "texts" / "en_US.lang");
  for (int i = 0; i < 8; ++i)
    EXPECT_NE(lang.find("skin.TessalineSkins.Skin_" + std::to_string(i) + "=Skin " + std::to_string(i) + "\n"),
              std::string::npos);
}

TEST_F(SkinSaveTest, TheIdDecidesWhereAnUnnamedSaveGoes) {
  // The first row pairs this oversized image with an id that names no skin to overwrite. Getting
  // the size message shows that the image is checked before the id.
  const std::string big = testing::rgba_png(128, 128, testing::pattern_rgba(128, 128));
  // A uuid in capitals is treated as another pack's, and a draft path that leaves the drafts
  // folder gets the same answer as a deleted draft. The last id does belong to the app-owned pack,
  // so it is looked up there, and a pack that does not exist yet counts as a missing entry.
  const std::vector<std::tuple<std::string, std::string, std::string>> refused = {
      {"app-pack:x.png", big, "Invalid skin dimensions. Expected 64x64 or 64x32 PNG."},
      {"0f0e-other-pack:knight.png", skin_png(), "Choose a name before saving this skin into Tessaline Skins."},
      {"5145E8A7-6E33-4F0E-8F5F-BE0D00000001:a.png", skin_png(), "Choose a name before saving this skin into Tessaline Skins."},
      {"", skin_png(), "Choose a name before saving this skin into Tessaline Skins."},
      {"draft:deleted.png", skin_png(), "Draft skin not found"},
      {"draft:../game", skin_png(), "Draft skin not found"},
      {"custom:", skin_png(), "Custom skin not found"},
      {"5145e8a7-6e33-4f0e-8f5f-be0d00000001:none.png", skin_png(), "Tessaline skin is missing from skins.json"},
  };
  for (const auto& [id, png, message] : refused) {
    auto saved = save(id, png);
    ASSERT_FALSE(saved) << id;
    EXPECT_EQ(saved.error(), message) << id;
  }
  // A name of blanks is no name: the id still decides.
  EXPECT_EQ(save("custom:", skin_png(), " \t ").error(), "Custom skin not found");
  EXPECT_FALSE(fs::exists(folders.app_pack())) << "a refused save wrote the pack";

  // With a name, another pack's skin becomes a copy in the app-owned pack.
  auto copy = save("0f0e-other-pack:knight.png", skin_png(), "Knight");
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_EQ(copy->pack_path, folders.app_pack().string());
  EXPECT_EQ(copy->name, "Knight");

  // A draft whose file name has several dots is named after the text before the last one.
  write_file(skin_draft_path("my.skin.png"), skin_png());
  auto from_draft = save("draft:my.skin.png", skin_png(2));
  ASSERT_TRUE(from_draft) << from_draft.error();
  EXPECT_EQ(from_draft->name, "my.skin");
  // The dot stays in the label but becomes an underscore in the localization name, and so in the
  // file name.
  EXPECT_EQ(from_draft->id, "5145e8a7-6e33-4f0e-8f5f-be0d00000001:my_skin.png");
}

TEST_F(SkinSaveTest, AppPackSkinsAreOverwrittenInPlaceOnlyInsideThePack) {
  auto first = write_app_skin_pack(folders.game(), skin_png(), "Hero", "classic");
  ASSERT_TRUE(first);
  const fs::path pack = folders.app_pack();
  const std::string lang = read_file(pack / "texts" / "en_US.lang");

  // The id names an entry of the app-owned pack, so a save without a name replaces Hero.png and
  // switches that entry to the slim geometry. Nothing is added: id, name and language file stay
  // the same.
  auto slim = save(first->id, skin_png(5), std::nullopt, "slim");
  ASSERT_TRUE(slim) << slim.error();
  EXPECT_EQ(slim->id, first->id);
  EXPECT_EQ(slim->name, "Hero");
  EXPECT_EQ(read_file(pack / "Hero.png"), skin_png(5));
  EXPECT_EQ(skins_list(pack)[0], (Json{{"geometry", "geometry.humanoid.customSlim"},
                                       {"localization_name", "Hero"},
                                       {"texture", "Hero.png"},
                                       {"type", "free"}}));
  EXPECT_EQ(read_file(pack / "texts" / "en_US.lang"), lang);

  // Entries that point elsewhere are refused before the image is written.
  fs::create_directories(pack / "sub");
  // By its text escape/a.png stays inside the pack; only following the link shows that it ends in
  // the test's root folder.
  fs::create_symlink(folders.root(), pack / "escape");
  Json list = skins_list(pack);
  // A backslash is a separator where the game runs: "..\\a.png" leaves the pack there.
  const char* const unsafe[] = {"sub/a.png", "../a.png", "/etc/a.png", "escape/a.png", "..\\a.png", "sub\\a.png"};
  // Each path is listed as a real entry. Otherwise the save would stop at the missing entry and
  // never reach the path check.
  for (auto texture : unsafe)
    list.push_back(Json{{"texture", texture}, {"localization_name", "x"}});
  write_file(pack / "skins.json", json::to_compact(Json{{"skins", list}}));
  for (auto texture : unsafe) {
    auto saved = save("5145e8a7-6e33-4f0e-8f5f-be0d00000001:" + std::string(texture), skin_png());
    ASSERT_FALSE(saved) << texture;
    EXPECT_EQ(saved.error(), "Tessaline skin contains an unsafe texture path") << texture;
  }
  // Each path checked here is where one of the refused textures would have landed, for example
  // escape/a.png in the root folder and ../a.png in skin_packs.
  EXPECT_FALSE(fs::exists(pack / "sub" / "a.png"));
  EXPECT_FALSE(fs::exists(pack / "..\\a.png"));
  EXPECT_FALSE(fs::exists(pack / "sub\\a.png"));
  EXPECT_FALSE(fs::exists(folders.root() / "a.png"));
  EXPECT_FALSE(fs::exists(folders.game() / "skin_packs" / "a.png"));
}

TEST_F(SkinSaveTest, CustomSkinsAreOverwrittenAndLegacyImagesWidened) {
  const fs::path custom = custom_skins_dir() / "Mine.png";
  write_file(custom, skin_png());
  const auto old_skin = testing::legacy_skin_fixtures().back();
  const std::string& legacy = old_skin.legacy;

  auto saved = save("custom:Mine.png", legacy);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->id, "custom:Mine.png");
  EXPECT_EQ(saved->source, SkinSource::custom);
  // The same size as the blank 64x64 draft in the first test: the 64x32 input is stored as a full
  // image.
  EXPECT_EQ(saved->size, 16'516u);
  const std::string stored = read_file(custom);
  // This compares with the app's own conversion. The next check compares the decoded pixels with
  // the fixture, so a mistake in that conversion still shows.
  EXPECT_EQ(stored, check_skin_png(legacy).value());
  EXPECT_EQ(testing::strict_png_rgba(stored), old_skin.upgraded) << "the left arm and leg are there";
  // A widened 64x32 skin stays classic although the outer layers of its lower half are clear.
  EXPECT_EQ(saved->model_type, "classic");

  // A name sends the image to the app-owned pack and leaves the custom skin alone.
  auto named = save("custom:Mine.png", skin_png(9), "Mine Too");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->source, SkinSource::pack);
  EXPECT_EQ(read_file(custom), stored);
}

TEST_F(SkinSaveTest, BlankAndTemplateSkinsLandAsFilesAStrictDecoderReads) {
  // A fully transparent image and the template go through the save, and the result is read with
  // the tests' own decoder, so a mistake shared by the app's encoder and reader would show.
  const std::vector<std::string> sources = {encode_skin_png(std::vector<std::uint8_t>(kSkinRgbaBytes, 0)),
                                            std::string(steve_template_png())};
  for (const auto& png : sources) {
    // The empty id works because a name is given. The second save finds the name taken and gets a
    // suffix, so the file is found through saved->path.
    auto saved = save("", png, "Template Skin");
    ASSERT_TRUE(saved) << saved.error();
    const auto pixels = testing::strict_png_rgba(read_file(saved->path));
    ASSERT_EQ(pixels.size(), kSkinRgbaBytes) << saved->path;
  }
}

}  // namespace
}  // namespace tessaline::skins

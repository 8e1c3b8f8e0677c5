// Drafts from templates and imported files, the built-in templates, and deleting custom skins.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "skins/skin_drafts.hpp"
#include "skins/skin_library.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_test_env.hpp"
#include "support/files.hpp"

namespace tessaline::skins {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

std::vector<std::string> drafts() {
  std::vector<std::string> names;
  if (!fs::exists(skin_drafts_dir())) return names;
  for (const auto& entry : fs::directory_iterator(skin_drafts_dir())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SkinDraftsTest : public ::testing::Test {
 protected:
  testing::SkinTestFolders folders;
};

TEST_F(SkinDraftsTest, TemplatesAreSkinsOfTheirArmModel) {
  auto alex = parse_png_chunks(alex_template_png());
  ASSERT_TRUE(alex);
  EXPECT_EQ(alex->height, 64u);
  EXPECT_TRUE(decode_png_rgba(*alex, 64));
  EXPECT_EQ(detect_skin_model_type_of_bytes(alex_template_png()), "slim");
  auto steve = parse_png_chunks(steve_template_png());
  ASSERT_TRUE(steve);
  EXPECT_EQ(steve->height, 32u);
  EXPECT_TRUE(check_skin_png(steve_template_png()));
}

TEST_F(SkinDraftsTest, CreatedDraftsTakeTheirNameAndTemplate) {
  auto blank = create_skin_draft("", "blank");
  ASSERT_TRUE(blank) << blank.error();
  EXPECT_EQ(json::to_compact(json::encode(*blank)),
            R"({"id":"draft:New Skin.png","name":"New Skin","path":")" + skin_draft_path("New Skin.png").string() +
                R"(","thumbnailPath":null,"source":"draft","modelType":"classic","size":16516,"lastModified":)" +
                json::to_compact(Json(file_modified_rfc3339(skin_draft_path("New Skin.png")))) + "}");
  EXPECT_EQ(read_file(skin_draft_path("New Skin.png")), encode_skin_png(std::vector<std::uint8_t>(kSkinRgbaBytes, 0)));
  EXPECT_EQ(testing::strict_png_rgba(read_file(skin_draft_path("New Skin.png"))),
            std::vector<std::uint8_t>(kSkinRgbaBytes, 0));

  auto alex = create_skin_draft("  New Skin ", "alex");
  ASSERT_TRUE(alex) << alex.error();
  EXPECT_TRUE(std::regex_match(alex->id, std::regex(R"(draft:New Skin_[0-9a-f]{8}\.png)"))) << alex->id;
  EXPECT_EQ(alex->model_type, "slim");
  EXPECT_EQ(read_file(alex->path), alex_template_png());

  auto steve = create_skin_draft("a/b?", "steve");
  ASSERT_TRUE(steve) << steve.error();
  EXPECT_EQ(steve->id, "draft:a_b_.png");
  EXPECT_EQ(steve->model_type, "classic");
  EXPECT_EQ(read_file(steve->path), steve_template_png());

  const auto before = drafts();
  auto unknown = create_skin_draft("Other", "Alex");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "Unknown skin template: Alex");
  EXPECT_EQ(drafts(), before);
}

TEST_F(SkinDraftsTest, ImportsAreCheckedAndNamed) {
  const fs::path source = folders.root() / "in";
  write_file(source / "Cool Skin.png", testing::skin_png());
  const auto old_skin = testing::legacy_skin_fixtures().front();
  write_file(source / "old.png", old_skin.legacy);
  write_file(source / "photo.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(64, 'j'));
  write_file(source / "big.png", testing::rgba_png(128, 128, testing::pattern_rgba(128, 128)));

  auto plain = import_skin_file(source / "Cool Skin.png", std::nullopt);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(plain->id, "draft:Cool Skin.png");
  EXPECT_EQ(read_file(plain->path), testing::skin_png());

  auto blank_name = import_skin_file(source / "Cool Skin.png", "   ");
  ASSERT_TRUE(blank_name);
  EXPECT_EQ(blank_name->id, "draft:Imported Skin.png");

  auto widened = import_skin_file(source / "old.png", "Old");
  ASSERT_TRUE(widened);
  EXPECT_EQ(widened->size, 16'516u);
  EXPECT_EQ(testing::strict_png_rgba(read_file(widened->path)), old_skin.upgraded) << "the left arm and leg are there";
  EXPECT_EQ(widened->model_type, "classic") << "a 64x32 skin keeps the classic arms";
  EXPECT_EQ(detect_skin_model_type(widened->path), "classic") << "also when the draft is read again";

  const auto before = drafts();
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"photo.jpg", "Invalid PNG data"},
      {"big.png", "Invalid skin dimensions. Expected 64x64 or 64x32 PNG."},
      {"missing.png", "No such file or directory (os error 2)"},
      // A pipe would block the reader for ever; a folder or a huge file is no skin either.
      {"pipe.png", "Not a file"},
      {"folder.png", "Not a file"},
      {"huge.png", "The file is too large to be a skin."},
  };
  ASSERT_EQ(::mkfifo((source / "pipe.png").c_str(), 0600), 0);
  fs::create_directories(source / "folder.png");
  write_file(source / "huge.png", testing::skin_png() + std::string(2 * 1024 * 1024, '\0'));
  for (const auto& [file, message] : refused) {
    auto imported = import_skin_file(source / file, std::nullopt);
    ASSERT_FALSE(imported) << file;
    EXPECT_EQ(imported.error(), message) << file;
  }
  EXPECT_EQ(drafts(), before);
}

TEST_F(SkinDraftsTest, OnlyListedCustomSkinsCanBeDeleted) {
  write_file(custom_skins_dir() / "Mine.png", testing::skin_png());
  auto draft = create_skin_draft("", "blank");
  ASSERT_TRUE(draft);
  const std::string refusal = "Only custom skins can be deleted. Pack skins must be removed via pack management.";
  const std::vector<std::pair<std::string, std::string>> refused = {
      {draft->id, refusal},
      {"5145e8a7-6e33-4f0e-8f5f-be0d00000001:a.png", refusal},
      {"custom:", "Custom skin not found"},
      {"custom:Other.png", "Custom skin not found"},
  };
  for (const auto& [id, message] : refused) {
    auto deleted = delete_custom_skin(id);
    ASSERT_FALSE(deleted) << id;
    EXPECT_EQ(deleted.error(), message) << id;
  }
  EXPECT_TRUE(fs::exists(draft->path));
  ASSERT_TRUE(delete_custom_skin("custom:Mine.png"));
  EXPECT_FALSE(fs::exists(custom_skins_dir() / "Mine.png"));
}

}  // namespace
}  // namespace tessaline::skins

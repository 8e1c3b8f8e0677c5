/*
 * Fixes the JSON form of the skin library and of the skin editor's saved state. Library entries
 * are encoded, compared as exact text including key order, and read back to an equal library.
 * Editor frames carry their pixels as a list of byte values, and a session holds such frames in
 * its history next to a redo stack and optional autosave bytes. A fault inside a frame makes the
 * whole session fail with the frame's own message.
 */
#include <gtest/gtest.h>

#include "records/skin_records.hpp"

namespace tessaline {
namespace {

using namespace std::chrono;

// 2024-05-01T10:20:05 UTC
const SystemTime kWholeSecond = SystemTime(seconds(1714558805));

// Builds a new entry on each call, so a test may change its copy freely. The pack fields,
// Minecraft id, thumbnail and geometry stay unset to show how absent values are written.
SkinLibraryEntry custom_skin() {
  return SkinLibraryEntry{.id = "custom:steve.png",
                          .name = "steve",
                          .path = "/skins/steve.png",
                          .source = SkinSource::custom,
                          .model_type = "classic",
                          .size = 1234,
                          .last_modified = kWholeSecond};
}

TEST(SkinLibraryRecord, CustomAndPackSkins) {
  // Empty lists are written as [] and not left out.
  EXPECT_EQ(json::to_compact(json::encode(SkinLibrary{})), R"({"packs":[],"customSkins":[]})");

  // An unset thumbnail is written as null, but the unset minecraftSkinId, packName, packPath and
  // geometry do not appear at all.
  EXPECT_EQ(json::to_compact(json::encode(custom_skin())),
            R"({"id":"custom:steve.png","name":"steve","path":"/skins/steve.png","thumbnailPath":null,)"
            R"("source":"custom","modelType":"classic","size":1234,"lastModified":"2024-05-01T10:20:05+00:00"})");

  // Sets the fields that custom_skin() leaves open, so their place in the key order shows. A size
  // of 0 is still written.
  SkinLibraryEntry pack_skin{.id = "uuid:alex.png",
                             .minecraft_skin_id = "uuid.alex",
                             .name = "Alex",
                             .path = "/packs/P/alex.png",
                             .thumbnail_path = "/packs/P/alex_thumb.png",
                             .source = SkinSource::pack,
                             .pack_name = "P",
                             .pack_path = "/packs/P",
                             .model_type = "slim",
                             .geometry = "geometry.humanoid.customSlim",
                             .size = 0,
                             .last_modified = kWholeSecond};
  SkinLibrary library{.packs = {{.name = "P", .path = "/packs/P", .uuid = "uuid", .skins = {pack_skin}, .is_development = true}},
                      .custom_skins = {custom_skin()}};
  const std::string text = json::to_compact(json::encode(library));
  // Cuts the text just before customSkins, since the form of a custom entry is already checked
  // above.
  EXPECT_EQ(text.substr(0, text.find(R"(,"customSkins")")),
            R"({"packs":[{"name":"P","path":"/packs/P","uuid":"uuid","skins":[{"id":"uuid:alex.png",)"
            R"("minecraftSkinId":"uuid.alex","name":"Alex","path":"/packs/P/alex.png",)"
            R"("thumbnailPath":"/packs/P/alex_thumb.png","source":"pack","packName":"P","packPath":"/packs/P",)"
            R"("modelType":"slim","geometry":"geometry.humanoid.customSlim","size":0,)"
            R"("lastModified":"2024-05-01T10:20:05+00:00"}],"isDevelopment":true}])");
  // What is written reads back as the same library.
  EXPECT_EQ(json::read_text<SkinLibrary>(text), library);
}

// The fraction grows in groups of three digits: none, 3, 6 or 9, whichever is the shortest that
// loses nothing. So 120 ms gives .120, 1 µs gives .000001 and 100 ns gives .000000100.
TEST(SkinLibraryRecord, FileTimeShowsAsManyFractionDigitsAsItNeeds) {
  struct Case {
    nanoseconds after;
    std::string text;
  };
  const Case cases[] = {
      {nanoseconds(0), "2024-05-01T10:20:05+00:00"},
      {milliseconds(120), "2024-05-01T10:20:05.120+00:00"},
      {microseconds(1), "2024-05-01T10:20:05.000001+00:00"},
      {nanoseconds(100), "2024-05-01T10:20:05.000000100+00:00"},
      {nanoseconds(123456700), "2024-05-01T10:20:05.123456700+00:00"},
  };
  for (const auto& c : cases) {
    SkinLibraryEntry entry = custom_skin();
    // This assignment compiles only while SystemTime can hold nanoseconds, because chrono does not
    // convert implicitly to a coarser unit.
    entry.last_modified = kWholeSecond + c.after;
    EXPECT_EQ(json::encode(entry)["lastModified"], c.text);
  }
}

TEST(SkinEditorRecords, HistoryFrames) {
  // Four bytes for each pixel: 64 * 64 * 4 = 16384, the element count expected below.
  SkinEditorHistoryFrame frame{.width = 64, .height = 64, .data = std::vector<std::uint8_t>(64 * 64 * 4, 255)};
  const Json value = json::encode(frame);
  EXPECT_EQ(value["data"].size(), 16384u);
  auto back = json::decode<SkinEditorHistoryFrame>(value);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, frame);

  SkinEditorHistoryFrame small{.width = 1, .height = 1, .data = {0, 128, 255, 1}};
  EXPECT_EQ(json::to_compact(json::encode(small)), R"({"width":1,"height":1,"data":[0,128,255,1]})");
  // By default the keys come in the order width, height, data; sorting moves data to the front.
  EXPECT_EQ(json::write(json::encode(small), json::Layout::compact, json::KeyOrder::sorted),
            R"({"data":[0,128,255,1],"height":1,"width":1})");

  // A frame may also be an array holding width, height and data by position. Two pixels by one
  // need 8 bytes.
  EXPECT_EQ(json::decode<SkinEditorHistoryFrame>(Json::parse("[2,1,[0,0,0,255,255,255,255,255]]")),
            (SkinEditorHistoryFrame{.width = 2, .height = 1, .data = {0, 0, 0, 255, 255, 255, 255, 255}}));
  // Bytes run from 0 to 255, so 256 and -1 are both out of range. An object lacking a key is
  // reported by that key, but an array that is too short by its length.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"width":1,"height":1,"data":[256]})", "invalid value: integer `256`, expected u8"},
      {R"({"width":1,"height":1,"data":[-1]})", "invalid value: integer `-1`, expected u8"},
      {R"({"width":1,"height":1})", "missing field `data`"},
      {R"({"width":-1,"height":1,"data":[]})", "invalid value: integer `-1`, expected u32"},
      {"[2,1]", "invalid length 2, expected struct SkinEditorHistoryFrame with 3 elements"},
  };
  for (const auto& [text, error] : failures) EXPECT_EQ(json::decode<SkinEditorHistoryFrame>(Json::parse(text)).error(), error);
}

TEST(SkinEditorRecords, SaveSessionInput) {
  const Json base = Json::parse(
      R"({"skinId":"custom:a.png","skinName":"a","skinPath":"/a.png","modelType":"wide","history":[{"width":1,"height":1,"data":[1,2,3,4]}],"redoStack":[]})");
  auto without = json::decode<SaveSkinEditorSessionInput>(base);
  ASSERT_TRUE(without) << without.error();
  EXPECT_FALSE(without->autosave_data);
  // The model type is kept as plain text here, so a value such as "wide" passes.
  EXPECT_EQ(without->model_type, "wide");
  EXPECT_EQ(without->history.size(), 1u);

  Json with_null = base;
  // Null means the same as leaving the key out: there is no autosave.
  with_null["autosaveData"] = nullptr;
  EXPECT_FALSE(json::decode<SaveSkinEditorSessionInput>(with_null)->autosave_data);
  Json with_png = base;
  with_png["autosaveData"] = Json::parse("[137,80,78,71]");
  EXPECT_EQ(json::decode<SaveSkinEditorSessionInput>(with_png)->autosave_data, (std::vector<std::uint8_t>{137, 80, 78, 71}));

  // The redo stack may be empty, as in base, but its key is required.
  Json no_redo = base;
  no_redo.erase("redoStack");
  EXPECT_EQ(json::decode<SaveSkinEditorSessionInput>(no_redo).error(), "missing field `redoStack`");
  Json bad_frame = base;
  // The error names only the missing key, not the frame or the list it belongs to.
  bad_frame["history"][0].erase("height");
  EXPECT_EQ(json::decode<SaveSkinEditorSessionInput>(bad_frame).error(), "missing field `height`");
}

}  // namespace
}  // namespace tessaline

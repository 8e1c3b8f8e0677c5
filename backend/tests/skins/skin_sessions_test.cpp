// Skin editor sessions: keys, what a save keeps, and how session.json is read back.

#include <gtest/gtest.h>

#include "skins/skin_files.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_sessions.hpp"
#include "skins/skin_test_env.hpp"
#include "support/files.hpp"

namespace tessaline::skins {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// With bytes set, the data length need not fit width * height * 4, which builds frames that a save
// must drop. The size_t cast keeps the product out of 32-bit arithmetic.
SkinEditorHistoryFrame frame(std::uint32_t width, std::uint32_t height, std::uint8_t fill,
                             std::optional<std::size_t> bytes = std::nullopt) {
  return {width, height, std::vector<std::uint8_t>(bytes.value_or(std::size_t(width) * height * 4), fill)};
}

SaveSkinEditorSessionInput input_for(std::string id) {
  SaveSkinEditorSessionInput input;
  input.skin_id = std::move(id);
  input.skin_name = "Hero";
  input.skin_path = "/skins/Hero.png";
  input.model_type = "slim";
  return input;
}

class SkinSessionsTest : public ::testing::Test {
 protected:
  testing::SkinTestFolders folders;
};

// The key, not the id, names the session folder, so characters such as the colon in an id stay out
// of the path. It is 32 hex digits long, half of a SHA-256.
TEST_F(SkinSessionsTest, KeysAreTheStartOfTheIdsSha256) {
  EXPECT_EQ(skin_session_key("draft:New Skin.png"), "799b9eb247137131cd5eb8965d3f8cdd");
  EXPECT_EQ(skin_session_key(""), "e3b0c44298fc1c149afbf4c8996fb924");
  EXPECT_EQ(skin_session_dir("x"), skin_sessions_dir() / skin_session_key("x"));
}

TEST_F(SkinSessionsTest, SavingKeepsTheLastHundredValidFramesAndTheAutosave) {
  auto input = input_for("draft:New Skin.png");
  // The fills count up from 0 to 149, so each frame can be told by its first byte. With the last
  // 100 kept, the front is number 50 and the back number 149.
  for (int i = 0; i < 150; ++i) input.history.push_back(frame(2, 1, static_cast<std::uint8_t>(i)));
  // The first frame has 100 bytes where 64x64 needs 16,384. The second matches its size, 0 bytes,
  // but is dropped for its zero width. Only the third stays.
  input.redo_stack = {frame(64, 64, 1, 100), frame(0, 4, 1), frame(1, 1, 7)};
  input.autosave_data = std::vector<std::uint8_t>{1, 2, 3};
  input.skin_name = "  a/b  ";
  ASSERT_TRUE(write_skin_editor_session(input));

  auto session = read_skin_editor_session("draft:New Skin.png");
  ASSERT_TRUE(session);
  ASSERT_EQ(session->history.size(), 100u);
  EXPECT_EQ(session->history.front().data[0], 50);
  EXPECT_EQ(session->history.back().data[0], 149);
  ASSERT_EQ(session->redo_stack.size(), 1u);
  EXPECT_EQ(session->redo_stack[0], frame(1, 1, 7));
  EXPECT_EQ(session->autosave_data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(session->skin_name, "a_b");
  EXPECT_EQ(session->model_type, "slim");
  EXPECT_TRUE(parse_rfc3339(session->updated_at));
  EXPECT_TRUE(session->updated_at.ends_with("+00:00"));

  // No autosave: the image goes, and the reply has no autosaveData key.
  input.autosave_data = std::vector<std::uint8_t>{};
  // A name of blanks falls back to "Skin". This second save uses the same id, so the autosave.png
  // of the first one is there to be removed.
  input.skin_name = "  ";
  ASSERT_TRUE(write_skin_editor_session(input));
  EXPECT_FALSE(fs::exists(skin_session_dir(input.skin_id) / "autosave.png"));
  session = read_skin_editor_session(input.skin_id);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->skin_name, "Skin");
  const Json reply = session_reply_json(*session);
  EXPECT_FALSE(reply.contains("autosaveData"));
  // The keys are collected in the order the reply gives them, which is not alphabetical, so the
  // order is checked as well as the names.
  std::vector<std::string> keys;
  for (auto it = reply.begin(); it != reply.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"skinId", "skinName", "skinPath", "modelType", "updatedAt", "history",
                                            "redoStack"}));
}

TEST_F(SkinSessionsTest, SessionFileIsTheSortedJsonOfTheSession) {
  const std::vector<SkinEditorHistoryFrame> history = {frame(1, 1, 255), {2, 2, {}}};
  const std::string text = session_file_text(true, history, "classic", {}, "id \"1\"", "N\xC3\xA9", "/p", "t");
  // The members are added in reverse alphabetical order, so the order of the expected text owes
  // nothing to the order of insertion.
  Json value = Json::object();
  value["updatedAt"] = "t";
  value["skinPath"] = "/p";
  value["skinName"] = "N\xC3\xA9";
  value["skinId"] = "id \"1\"";
  value["redoStack"] = Json::array();
  value["modelType"] = "classic";
  value["history"] = Json::array({Json{{"width", 1}, {"height", 1}, {"data", {255, 255, 255, 255}}},
                                  Json{{"width", 2}, {"height", 2}, {"data", Json::array()}}});
  value["hasAutosave"] = true;
  EXPECT_EQ(text, json_file_text(value));
}

TEST_F(SkinSessionsTest, SessionFilesAreReadFrameListByFrameList) {
  const std::string id = "custom:Hero.png";
  const fs::path file = skin_session_dir(id) / "session.json";
  // Writes a session.json whose skinId matches, so that what comes back depends only on the frame
  // lists and the extra members.
  auto read_with = [&](std::string_view history, std::string_view redo = "[]", std::string extra = "") {
    write_file(file, "{\"skinId\": \"" + id + "\", \"history\": " + std::string(history) +
                         ", \"redoStack\": " + std::string(redo) + extra + "}");
    return read_skin_editor_session(id);
  };
  const std::string good = R"({"width": 1, "height": 1, "data": [255, 0, 0, 255]})";
  // A frame that cannot be read, for its shape, type or range, empties its whole list: 256 is no
  // byte, so even the good frame before it goes. A frame that reads well but has the wrong byte
  // count is dropped alone, as in the last row, where 2x1 needs 8 bytes and has 1. Frames may also
  // be arrays of width, height and data, and an unknown member is ignored.
  const std::vector<std::pair<std::string, std::size_t>> histories = {
      {"[[1, 1, [255, 0, 0, 255]]]", 1},
      {R"([{"width": 1, "height": 1, "data": [1, 2, 3, 4], "note": true}])", 1},
      {"[[1, 1]]", 0},
      {"[[1, 1, [1, 2, 3, 4], 5]]", 0},
      {R"([{"width": 1, "data": [1, 2, 3, 4]}])", 0},
      {R"([{"width": 64.0, "height": 1, "data": []}])", 0},
      {R"([{"width": -1, "height": 1, "data": []}])", 0},
      {"[" + good + R"(, {"width": 1, "height": 1, "data": [256, 0, 0, 0]}])", 0},
      {R"([{"width": 1, "height": 1, "data": [-1, 0, 0, 0]}])", 0},
      {R"([{"width": 1, "height": 1, "data": [1.5, 0, 0, 0]}])", 0},
      {R"([{"width": 4294967295, "height": 1, "data": []}])", 0},
      {R"([{"width": 4294967296, "height": 1, "data": []}])", 0},
      {R"("x")", 0},
      {"[" + good + ", " + R"({"width": 2, "height": 1, "data": [1]})" + "]", 1},
  };
  for (const auto& [history, kept] : histories) {
    // The redo list holds one good frame every time, to show that a bad history does not empty it.
    auto session = read_with(history, "[" + good + "]");
    ASSERT_TRUE(session) << history;
    EXPECT_EQ(session->history.size(), kept) << history;
    ASSERT_EQ(session->redo_stack.size(), 1u) << history;
    EXPECT_EQ(session->redo_stack[0], (SkinEditorHistoryFrame{1, 1, {255, 0, 0, 255}}));
  }

  auto defaults = read_with("[]", "[]", ", \"hasAutosave\": true");
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->model_type, "classic");
  EXPECT_EQ(defaults->skin_name, "");
  EXPECT_FALSE(defaults->autosave_data);  // no autosave.png

  // A byte order mark is skipped, and missing frame lists do not make the session unreadable.
  write_file(file, "\xEF\xBB\xBF{\"skinId\": \"" + id + "\"}");
  EXPECT_TRUE(read_skin_editor_session(id));
  // The stored skinId must be a string equal to the id asked for. Refused here are another skin's
  // id, no id, a value that is no object, a number as id and a text that breaks off.
  for (auto text : {"{\"skinId\": \"custom:Other.png\"}", "{}", "[]", "{\"skinId\": 1}", "{\"skinId\": \"x\","}) {
    write_file(file, text);
    EXPECT_FALSE(read_skin_editor_session(id)) << text;
  }
}

TEST_F(SkinSessionsTest, ClearingTheAutosaveKeepsTheHistory) {
  // Clearing a session that was never saved succeeds, and must not create its folder.
  ASSERT_TRUE(clear_session_autosave("custom:none.png"));
  EXPECT_FALSE(fs::exists(skin_sessions_dir()));

  auto input = input_for("custom:Hero.png");
  input.history = {frame(1, 1, 3)};
  input.redo_stack = {frame(1, 2, 4)};
  input.autosave_data = std::vector<std::uint8_t>{9};
  ASSERT_TRUE(write_skin_editor_session(input));
  ASSERT_TRUE(clear_session_autosave(input.skin_id));
  auto session = read_skin_editor_session(input.skin_id);
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->autosave_data);
  EXPECT_FALSE(fs::exists(skin_session_dir(input.skin_id) / "autosave.png"));
  EXPECT_EQ(session->history, input.history);
  EXPECT_EQ(session->redo_stack, input.redo_stack);
  EXPECT_EQ(session->skin_name, "Hero");
}

}  // namespace
}  // namespace tessaline::skins

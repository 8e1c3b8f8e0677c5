/*
 * Holds the application settings record to its JSON form: what is accepted, what a missing key
 * becomes and what is written back. deserialize_app_settings reads text, app_settings_from_value
 * reads a parsed value, and both apply the same type rules. serialize_app_settings goes the other
 * way, and its output is compared with a stored fixture or read in again. Keys the record does not
 * name are collected in other_keys, so they survive a round trip. One bad value under a named key
 * fails the whole read.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "settings/settings.hpp"

namespace tessaline {
namespace {

// Binary mode keeps line endings as stored, so the comparison is exact to the byte. A file that
// cannot be opened gives an empty string, which shows up as a failed comparison.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TESSALINE_FIXTURES_DIR) + "/settings/" + name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Gives the indented layout that the fixture uses; tests that search for fragments use the compact
// form instead.
std::string file_text(const AppSettings& settings) {
  return json::write(serialize_app_settings(settings), json::Layout::indented);
}

TEST(AppSettingsRecord, AnEmptyObjectReadsAsTheAbsentValuesAndDiffersFromTheDefaultsOnlyInTheSchedule) {
  // All four JSON whitespace characters are allowed before the object, and a line break after it.
  auto read = deserialize_app_settings(" \t\r\n{}\n");
  ASSERT_TRUE(read) << read.error();
  // A missing schedule mode reads as daily, whereas a new record starts as weekly. Merging the two
  // defaults would change the schedule of files that lack the key.
  EXPECT_EQ(read->byos_schedule_mode, "daily");
  EXPECT_EQ(read->ui_scale, 100);
  EXPECT_EQ(read->theme, "dark");
  EXPECT_FALSE(read->feedback_cooldown_until.has_value());
  EXPECT_EQ(read->other_keys, Json::object());

  AppSettings defaults = default_app_settings();
  EXPECT_EQ(defaults.byos_schedule_mode, "weekly");
  defaults.byos_schedule_mode = "daily";
  // With the schedule levelled, comparing the whole records proves that no other field differs.
  EXPECT_EQ(defaults, *read);
}

TEST(AppSettingsRecord, TheDefaultRecordIsWrittenWithEveryKeyInItsOrder) {
  EXPECT_EQ(file_text(default_app_settings()), fixture("first_start_config.json"));
}

TEST(AppSettingsRecord, OtherKeysAreKeptAndWrittenAfterTheNamedOnes) {
  auto read = deserialize_app_settings(
      R"({"lastSeenChangelogVersion":"2.2.1","Theme":"light","x":{"b":1,"a":[{"d":0,"c":1}]},"x":{"z":2,"y":1},)"
      R"("\u0074heme":"blue"})");
  ASSERT_TRUE(read) << read.error();
  // A key that differs in case is not the theme; one spelled with an escape is.
  EXPECT_EQ(read->theme, "blue");
  EXPECT_EQ(read->other_keys["Theme"], "light");
  // A repeated other key keeps its later value; objects inside come out in key order.
  EXPECT_EQ(json::to_compact(read->other_keys["x"]), R"({"y":1,"z":2})");

  // Finding the last named key first lets the position checks below prove that other keys follow
  // all named ones.
  const std::string reply = json::to_compact(serialize_app_settings(*read));
  const auto last_named = reply.find("\"skinEditorRecentSkinsLimit\":5");
  ASSERT_NE(last_named, std::string::npos);
  EXPECT_GT(reply.find("\"lastSeenChangelogVersion\":\"2.2.1\""), last_named);
  EXPECT_GT(reply.find("\"Theme\":\"light\""), last_named);

  // Written and read again, nothing is lost.
  auto again = deserialize_app_settings(file_text(*read));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, *read);
}

TEST(AppSettingsRecord, ValuesThatAreWellFormedForTheirKeyAreTakenAsTheyCome) {
  // Well formed means fitting the type, not being sensible: weekday 9 and the theme "blue" are
  // kept. The two recent skins use both accepted forms, an object with its keys in any order and
  // an array by position.
  auto read = deserialize_app_settings(R"({
    "uiScale": 120, "byosWeeklyDay": 9, "installHistoryLimit": 4294967295, "theme": "blue",
    "feedbackCooldownUntil": null, "engagementReminderLastShownAt": "",
    "byosSelectedItems": ["b", "a", "b", ""],
    "skinEditorRecentSkins": [
      {"openedAt": "2024-01-01T00:00:00.000Z", "size": 3, "modelType": "slim", "path": "/s.png", "name": "S", "id": "1"},
      ["2", "T", "/t.png", "classic", "2024-01-02T00:00:00.000Z"]
    ]})");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->ui_scale, 120);  // the record keeps any 16-bit scale; loading narrows it
  EXPECT_EQ(read->byos_weekly_day, 9);
  EXPECT_EQ(read->install_history_limit, 4294967295u);
  EXPECT_EQ(read->theme, "blue");
  EXPECT_FALSE(read->feedback_cooldown_until.has_value());
  // An empty string is a value that is present, unlike the null above, which leaves the optional
  // empty.
  EXPECT_EQ(read->engagement_reminder_last_shown_at, std::optional<std::string>(""));
  // Order, repeats and empty names in the list are all kept.
  EXPECT_EQ(read->byos_selected_items, (std::vector<std::string>{"b", "a", "b", ""}));
  ASSERT_EQ(read->skin_editor_recent_skins.size(), 2u);
  EXPECT_EQ(read->skin_editor_recent_skins[0], (RecentSkinEntry{"1", "S", "/s.png", ModelType::slim,
                                                                "2024-01-01T00:00:00.000Z"}));
  EXPECT_EQ(read->skin_editor_recent_skins[1].model_type, ModelType::classic);

  // Entries are written as objects with their five keys; the extra member is gone.
  const std::string reply = json::to_compact(serialize_app_settings(*read));
  // The second entry has to begin right after the first one's openedAt. This shows both that size
  // was dropped and that the array entry is now written as an object.
  EXPECT_NE(reply.find(R"("skinEditorRecentSkins":[{"id":"1","name":"S","path":"/s.png","modelType":"slim",)"
                       R"("openedAt":"2024-01-01T00:00:00.000Z"},{"id":"2")"),
            std::string::npos);
  // An absent time is written as null, so its key stays in the file.
  EXPECT_NE(reply.find(R"("feedbackCooldownUntil":null)"), std::string::npos);
}

TEST(AppSettingsRecord, AnyValueThatBreaksItsKeyFailsTheWholeRecord) {
  // The part shared by the entry cases, without braces. Each case adds modelType and openedAt or
  // leaves one out to cause its error.
  const std::string entry = R"("id":"1","name":"S","path":"/s.png")";
  struct Case {
    std::string text;
    std::string error;  // start of the reader's message
  };
  // The numeric cases sit one past the limit: 65536 for u16, 256 for u8 and 4294967296 for u32.
  // 100.0 is refused although it is whole, because it is written as a floating point number. Cases
  // with an empty error only have to fail, as any message starts with an empty text. They cover a
  // trailing comma, a comment, text after the object, a byte order mark and blank input.
  const Case cases[] = {
      {R"({"minecraftPath": null})", "invalid type: null, expected a string"},
      {R"({"theme": 1})", "invalid type: integer `1`, expected a string"},
      {R"({"uiScale": 100.0})", "invalid type: floating point `100.0`, expected u16"},
      {R"({"uiScale": "100"})", "invalid type: string \"100\", expected u16"},
      {R"({"uiScale": -1})", "invalid value: integer `-1`, expected u16"},
      {R"({"uiScale": 65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"byosWeeklyDay": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"installHistoryLimit": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"emberCompanion": "true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"emberCompanion": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"skinEditorRecentColors": ["#ffffff", 1]})", "invalid type: integer `1`, expected a string"},
      // The backup item lists are as strict as every other list: a silently emptied selection
      // would change what is backed up.
      {R"({"byosSelectedItems": "a"})", "invalid type: string \"a\", expected a sequence"},
      {R"({"byosExcludedItems": ["a", 2]})", "invalid type: integer `2`, expected a string"},
      {"{\"skinEditorRecentSkins\": [{" + entry + R"(,"modelType":"slim"}]})", "missing field `openedAt`"},
      {"{\"skinEditorRecentSkins\": [{" + entry + R"(,"modelType":"Slim","openedAt":"x"}]})",
       "unknown variant `Slim`, expected `classic` or `slim`"},
      {"{\"skinEditorRecentSkins\": [{" + entry + R"(,"id":"2","modelType":"slim","openedAt":"x"}]})",
       "duplicate field `id`"},
      {R"({"skinEditorRecentSkins": [["1","S","/s.png","slim"]]})",
       "invalid length 4, expected struct RecentSkinEntry with 5 elements"},
      {R"({"skinEditorRecentSkins": null})", "invalid type: null, expected a sequence"},
      {R"({"theme": "dark", "theme": "dark"})", "duplicate field `theme`"},
      {R"({"feedbackCooldownUntil": null, "feedbackCooldownUntil": "x"})", "duplicate field `feedbackCooldownUntil`"},
      {R"([])", "invalid type: sequence, expected struct AppSettings"},
      {R"("settings")", "invalid type: string \"settings\", expected struct AppSettings"},
      {R"({"theme": "dark",})", ""},
      {R"({/* c */})", ""},
      {R"({}x)", ""},
      {"\xEF\xBB\xBF{}", ""},
      {"", ""},
      {"  ", ""},
  };
  for (const auto& c : cases) {
    auto read = deserialize_app_settings(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_TRUE(read.error().starts_with(c.error)) << c.text << " → " << read.error();
    // A failure has to state its position in the text; empty and blank input are left out of this
    // check.
    if (!c.text.empty() && c.text != "  ") {
      EXPECT_NE(read.error().find(" at line "), std::string::npos) << c.text;
    }
  }
}

TEST(AppSettingsRecord, NestingIsLimitedTo127Levels) {
  // One object and levels - 1 arrays, so nested(127) holds 126 arrays. "deep" is not a named key,
  // which shows that the limit also covers values kept in other_keys.
  auto nested = [](int levels) {  // the settings object is the first level
    return R"({"deep":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  EXPECT_TRUE(deserialize_app_settings(nested(127)));
  EXPECT_FALSE(deserialize_app_settings(nested(128)));
}

TEST(AppSettingsRecord, TheValueReaderAppliesTheSameRules) {
  EXPECT_TRUE(app_settings_from_value(Json::parse(R"({"uiScale": 70})")));
  auto wrong = app_settings_from_value(Json::parse(R"({"uiScale": 100.5})"));
  ASSERT_FALSE(wrong);
  // The whole message is compared: a parsed value has no position, so nothing about a line may
  // follow.
  EXPECT_EQ(wrong.error(), "invalid type: floating point `100.5`, expected u16");
  auto top = app_settings_from_value(Json(5));
  ASSERT_FALSE(top);
  EXPECT_EQ(top.error(), "invalid type: integer `5`, expected struct AppSettings");
}

}  // namespace
}  // namespace tessaline

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "settings/settings.hpp"
#include "support/failing_store_fs.hpp"
#include "support/files.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using testing::FailingFileSystem;
using testing::read_file;
using testing::write_file;

std::string fixture_text(const std::string& name) {
  return read_file(fs::path(TESSALINE_FIXTURES_DIR) / "settings" / name);
}

std::string with_path(std::string line, const fs::path& file) {
  line.replace(line.find("{}"), 2, file.string());
  return line + "\n";
}

const std::string kParseWarning = "[settings] warning: failed to parse config file at {}. Using defaults.";
const std::string kScaleWarning = "[settings] warning: uiScale in config file at {} is invalid. Resetting to default.";
const std::string kSkinsWarning =
    "[settings] warning: skinEditorRecentSkins in config file at {} is corrupt. Resetting to default.";
const std::string kColoursWarning =
    "[settings] warning: skinEditorRecentColors in config file at {} is corrupt. Resetting to default.";

TEST(SettingsFile, AFirstStartWritesTheDefaultRecordSilently) {
  TempDir dir;
  const fs::path folder = dir.path() / "roaming" / "com.tessaline.app";
  ::testing::internal::CaptureStderr();
  auto settings = load_settings(folder);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(settings->config_file(), folder / "config.json");
  EXPECT_EQ(settings->snapshot(), default_app_settings());
  EXPECT_EQ(read_file(folder / "config.json"), fixture_text("first_start_config.json"));
  struct stat st {};
  ASSERT_EQ(::stat((folder / "config.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SettingsFile, DamagedFilesAreRepairedOrReplacedByTheDefaultsAndKeptAside) {
  const std::string skin = R"({"id":"1","name":"S","path":"/s.png","modelType":"slim","openedAt":"t"})";
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> warnings;
    std::function<void(const AppSettings&)> check;
    bool kept_aside;
  };
  const auto defaults = [](const AppSettings& s) { EXPECT_EQ(s, default_app_settings()); };
  const Case cases[] = {
      {"empty object", "{}", {}, [](const AppSettings& s) { EXPECT_EQ(s.byos_schedule_mode, "daily"); }, false},
      {"unused scale", R"({"uiScale": 95, "theme": "light"})", {},
       [](const AppSettings& s) {
         EXPECT_EQ(s.ui_scale, 100);
         EXPECT_EQ(s.theme, "light");
       },
       false},
      {"fractional scale", R"({"uiScale": 100.0, "theme": "light", "x": 1})", {kScaleWarning},
       [](const AppSettings& s) {
         EXPECT_EQ(s.ui_scale, 100);
         EXPECT_EQ(s.theme, "light");
         EXPECT_EQ(s.other_keys, (Json{{"x", 1}}));
       },
       true},
      {"scale as text", R"({"uiScale": "110", "language": "fr"})", {kScaleWarning},
       [](const AppSettings& s) {
         EXPECT_EQ(s.ui_scale, 100);
         EXPECT_EQ(s.language, "fr");
       },
       true},
      {"negative scale", R"({"uiScale": -100, "skinEditorRecentSkins": [)" + skin + "]}", {kScaleWarning},
       [](const AppSettings& s) { EXPECT_EQ(s.skin_editor_recent_skins.size(), 1u); }, true},
      {"broken recent skin", R"({"skinEditorRecentSkins": [{"id": "1"}], "uiScale": 110, "theme": "light"})",
       {kSkinsWarning},
       [](const AppSettings& s) {
         EXPECT_TRUE(s.skin_editor_recent_skins.empty());
         EXPECT_EQ(s.ui_scale, 110);
         EXPECT_EQ(s.theme, "light");
       },
       true},
      {"broken colours and a wrong type", R"({"skinEditorRecentColors": [1], "theme": 5})",
       {kColoursWarning, kParseWarning}, defaults, true},
      {"repeated theme", R"({"theme": "light", "theme": "light"})", {kParseWarning}, defaults, true},
      {"repeated key inside a recent skin", R"({"skinEditorRecentSkins": [{"id":"2",)" + skin.substr(1) + "]}",
       {kSkinsWarning}, [](const AppSettings& s) { EXPECT_TRUE(s.skin_editor_recent_skins.empty()); }, true},
      {"cut off", "{", {kParseWarning}, defaults, true},
      {"array", "[]", {kParseWarning}, defaults, true},
      {"trailing text", "{}x", {kParseWarning}, defaults, true},
      {"byte order mark", "\xEF\xBB\xBF{}", {kParseWarning}, defaults, true},
      {"white space only", " \n", {kParseWarning}, defaults, true},
      {"not UTF-8", "{\"theme\": \"\xFF\"}", {}, defaults, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "config.json";
    write_file(file, c.text);
    ::testing::internal::CaptureStderr();
    auto settings = load_settings(dir.path());
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::string expected;
    for (const auto& warning : c.warnings) expected += with_path(warning, file);
    EXPECT_EQ(log, expected);
    c.check(settings->snapshot());
    EXPECT_EQ(read_file(file), c.text);  // loading never rewrites an existing file

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(settings->set_setting_value("lastSeenChangelogVersion", "2.2.1"));
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::exists(dir.path() / "config.json.corrupt"), c.kept_aside);
    if (c.kept_aside) {
      EXPECT_EQ(read_file(dir.path() / "config.json.corrupt"), c.text);
    }
    auto reloaded = deserialize_app_settings(read_file(file));
    ASSERT_TRUE(reloaded) << reloaded.error();
  }
}

TEST(SettingsFile, AFileThatCannotBeReadIsNeverOverwritten) {
  TempDir dir;
  write_file(dir.path() / "config.json", R"({"theme": "light"})");
  auto fs = std::make_shared<FailingFileSystem>();
  fs->fail_read = true;
  ::testing::internal::CaptureStderr();
  auto settings = load_settings(dir.path(), fs);
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(settings->snapshot(), default_app_settings());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(settings->set_setting_value("theme", "dark"));
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(dir.path() / "config.json"), R"({"theme": "light"})");
}

TEST(SettingsAccess, SingleKeyWritesAreValidatedBeforeTheyAreSaved) {
  struct Case {
    std::string key;
    Json value;
    bool saved;
    std::string log;  // the line written, if any
  };
  const Case cases[] = {
      {"uiScale", 110, true, ""},
      {"uiScale", 95, false, "[settings] error: invalid uiScale value: 95\n"},
      {"uiScale", 100.0, false, "[settings] error: invalid uiScale value: 100.0\n"},
      {"uiScale", "100", false, "[settings] error: invalid uiScale value: \"100\"\n"},
      {"uiScale", nullptr, false, "[settings] error: invalid uiScale value: null\n"},
      {"theme", 1, false,
       "[settings] error: invalid schema/type for key theme: invalid type: integer `1`, expected a string\n"},
      {"minecraftPath", nullptr, false,
       "[settings] error: invalid schema/type for key minecraftPath: invalid type: null, expected a string\n"},
      {"byosSelectedItems", 5, false,
       "[settings] error: invalid schema/type for key byosSelectedItems: invalid type: integer `5`, expected a "
       "sequence\n"},
      {"byosProvider", "box", false,
       "[settings] error: invalid schema/type for key byosProvider: unknown variant `box`, expected one of "
       "`google_drive`, `onedrive`, `dropbox`\n"},
      {"byosScheduleMode", "hourly", false,
       "[settings] error: invalid schema/type for key byosScheduleMode: unknown variant `hourly`, expected one of "
       "`manual_only`, `startup_only`, `daily`, `weekly`\n"},
      {"byosProvider", "dropbox", true, ""},
      {"theme", "blue", true, ""},
      {"theme", std::string(256, 'n'), true, ""},
      {"theme", std::string(257, 'n'), false,
       "[settings] error: invalid schema/type for key theme: longer than 256 bytes\n"},
      {"language", std::string(100000, 'x'), false,
       "[settings] error: invalid schema/type for key language: longer than 256 bytes\n"},
      {"skinEditorGridColor", std::string(300, '#'), false,
       "[settings] error: invalid schema/type for key skinEditorGridColor: longer than 256 bytes\n"},
      {"feedbackCooldownUntil", nullptr, true, ""},
      {"lastSeenChangelogVersion", "2.2.1", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " = " + json::to_compact(c.value));
    TempDir dir;
    auto settings = load_settings(dir.path());
    const std::string before = read_file(settings->config_file());
    const Json old_value = settings->get_setting_value(c.key);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(settings->set_setting_value(c.key, c.value), c.saved);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.log);
    EXPECT_EQ(settings->get_setting_value(c.key), c.saved ? c.value : old_value);
    if (!c.saved) {
      EXPECT_EQ(read_file(settings->config_file()), before);
    } else {
      auto stored = deserialize_app_settings(read_file(settings->config_file()));
      ASSERT_TRUE(stored);
      EXPECT_EQ(*stored, settings->snapshot());
    }
  }
}

TEST(SettingsAccess, KeysOfTheirOwnArePersistedAfterTheNamedKeys) {
  TempDir dir;
  {
    auto settings = load_settings(dir.path());
    EXPECT_EQ(settings->get_setting_value("lastSeenChangelogVersion"), Json());
    ASSERT_TRUE(settings->set_setting_value("lastSeenChangelogVersion", "2.2.1"));
    ASSERT_TRUE(settings->set_setting_value("installReportCooldownUntil", nullptr));
  }
  const std::string text = read_file(dir.path() / "config.json");
  EXPECT_TRUE(text.ends_with(
      "  \"skinEditorRecentSkinsLimit\": 5,\n  \"lastSeenChangelogVersion\": \"2.2.1\",\n"
      "  \"installReportCooldownUntil\": null\n}"))
      << text;
  auto settings = load_settings(dir.path());
  EXPECT_EQ(settings->get_setting_value("lastSeenChangelogVersion"), "2.2.1");
  EXPECT_EQ(settings->get_setting_value("uiScale"), 100);
}

TEST(SettingsAccess, AFailedSaveKeepsThePreviousRecordInMemoryAndOnDisk) {
  TempDir dir;
  auto fs = std::make_shared<FailingFileSystem>();
  auto settings = load_settings(dir.path(), fs);
  ASSERT_TRUE(settings->set_setting_value("theme", "light"));
  const std::string before = read_file(settings->config_file());

  fs->fail_rename = true;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(settings->set_setting_value("theme", "dark"));
  EXPECT_FALSE(settings->update([](AppSettings& s) { s.language = "fr"; }));
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(settings->get_setting_value("theme"), "light");
  EXPECT_EQ(settings->snapshot().language, "system");
  EXPECT_EQ(read_file(settings->config_file()), before);
  EXPECT_TRUE(fs::exists(dir.path() / "config.json.tmp"));

  fs->fail_rename = false;
  EXPECT_TRUE(settings->set_setting_value("theme", "dark"));
  EXPECT_EQ(deserialize_app_settings(read_file(settings->config_file()))->theme, "dark");
}

TEST(SettingsAccess, ConcurrentWritesAllLand) {
  TempDir dir;
  auto settings = load_settings(dir.path());
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) EXPECT_TRUE(settings->set_setting_value(fmt::format("k{}_{}", t, i), i));
    });
  for (auto& writer : writers) writer.join();
  auto stored = deserialize_app_settings(read_file(settings->config_file()));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->other_keys.size(), 80u);
  EXPECT_EQ(*stored, settings->snapshot());
}

TEST(SettingsReaders, TheGameFolderIsTrimmedAndBlankMeansTheDefault) {
  TempDir dir;
  ScopedEnv env{{"APPDATA", dir.path().string()}};
  auto settings = load_settings(dir.path() / "app");
  const std::string default_root = (dir.path() / "Minecraft Bedrock/Users/Shared/games/com.mojang").string();
  const std::pair<std::string, std::string> cases[] = {
      {"", default_root},
      {" \t ", default_root},
      {"  /games/my folder/com.mojang\n", "/games/my folder/com.mojang"},
  };
  for (const auto& [stored, expected] : cases) {
    ASSERT_TRUE(settings->set_setting_value("minecraftPath", stored));
    EXPECT_EQ(effective_minecraft_path(*settings), expected) << '"' << stored << '"';
    EXPECT_EQ(settings_scan_roots(*settings).front(), expected);
  }
  EXPECT_EQ(settings_minecraft_path(*settings), "/games/my folder/com.mojang");
  ASSERT_TRUE(settings->set_setting_value("minecraftPath", "   "));
  EXPECT_EQ(settings_minecraft_path(*settings), std::nullopt);
}

TEST(SettingsReaders, ScanRootsAndInstallTargetFollowTheGameFolders) {
  TempDir dir;
  ScopedEnv env{{"APPDATA", dir.path().string()}};
  const fs::path users = dir.path() / "Minecraft Bedrock" / "Users";
  const fs::path shared = users / "Shared" / "games" / "com.mojang";
  fs::create_directories(shared);
  auto settings = load_settings(dir.path() / "app");
  // Only the shared folder: installs go there.
  EXPECT_EQ(settings_scan_roots(*settings), std::vector<std::string>{shared.string()});
  EXPECT_EQ(settings_install_target(*settings), shared.string());

  // A player's own folder beside it takes the installs.
  const fs::path player = users / "1234" / "games" / "com.mojang";
  fs::create_directories(player);
  EXPECT_EQ(settings_scan_roots(*settings), (std::vector<std::string>{shared.string(), player.string()}));
  EXPECT_EQ(settings_install_target(*settings), player.string());

  // Overrides replace the detected folders.
  ASSERT_TRUE(settings->set_setting_value("minecraftPathOverrides", Json::array({"/x/a/", " ", "/x/a", "/x/b"})));
  EXPECT_EQ(settings_scan_roots(*settings), (std::vector<std::string>{"/x/a", "/x/b"}));
  EXPECT_EQ(settings_install_target(*settings), "/x/a");
}

TEST(SettingsReaders, LanguageFollowsTheSystemWhenBlankOrSystem) {
  TempDir dir;
  auto settings = load_settings(dir.path());
  const std::pair<const char*, const char*> cases[] = {
      {"system", ""}, {"SYSTEM", ""}, {"", ""}, {"fr_FR", "fr_FR"}, {"pt-BR", "pt-BR"}};
  for (const auto& [stored, expected] : cases) {
    ASSERT_TRUE(settings->set_setting_value("language", stored));
    EXPECT_EQ(settings_language(*settings), expected) << stored;
  }
}

TEST(BackupSettings, TheSnapshotTakesEachStoredValueThatDoesNotReadAsItsDefaultAlone) {
  AppSettings settings = default_app_settings();
  settings.byos_enabled = true;
  settings.byos_provider = "box";  // written by hand: settings_set refuses it
  settings.byos_schedule_mode = "startup_only";
  settings.byos_weekly_day = 6;
  settings.byos_include_worlds = false;
  const ByosCloudSettings snapshot = build_byos_settings_snapshot(settings);
  EXPECT_TRUE(snapshot.enabled);
  EXPECT_EQ(snapshot.provider, ByosProvider::google_drive);
  EXPECT_EQ(snapshot.schedule_mode, ByosScheduleMode::startup_only);
  EXPECT_EQ(snapshot.weekly_day, 6u);
  EXPECT_FALSE(snapshot.include_worlds);

  const char* synced[] = {"byosEnabled", "byosProvider", "byosScheduleMode", "byosDailyTime", "byosWeeklyDay",
                          "byosWeeklyTime", "byosIncludeWorlds", "byosIncludeResourcePacks",
                          "byosIncludeBehaviorPacks", "byosIncludeSkins", "byosIncludeDevPacks",
                          "byosSnapshotRetentionCount"};
  for (const char* key : synced) EXPECT_TRUE(is_byos_cloud_setting_key(key)) << key;
  for (const char* key : {"byosItemScope", "byos_enabled", "byosenabled", "byosSelectedItems"})
    EXPECT_FALSE(is_byos_cloud_setting_key(key)) << key;
}

TEST(BackupSettings, ThePortWritesTheSettingsWhenItHasThemAndItsOwnCopyOtherwise) {
  ByosCloudSettings snapshot;
  snapshot.enabled = true;
  snapshot.provider = ByosProvider::dropbox;
  snapshot.weekly_day = 5;
  snapshot.daily_time = "04:15";

  ByosSettingsPort detached;
  detached.store_byos_settings(snapshot);
  EXPECT_EQ(detached.load_byos_cloud_settings(), snapshot);
  EXPECT_EQ(detached.byos_retention_count(), 10u);

  TempDir dir;
  auto settings = load_settings(dir.path());
  ASSERT_TRUE(settings->set_setting_value("byosSnapshotRetentionCount", 3));
  ByosSettingsPort attached(settings);
  attached.store_byos_settings(snapshot);
  EXPECT_EQ(attached.load_byos_cloud_settings(), snapshot);
  EXPECT_EQ(attached.byos_retention_count(), 3u);
  auto stored = deserialize_app_settings(read_file(settings->config_file()));
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->byos_enabled);
  EXPECT_EQ(stored->byos_provider, "dropbox");
  EXPECT_EQ(stored->byos_daily_time, "04:15");
  EXPECT_EQ(stored->byos_weekly_day, 5);

  // A weekday the settings cannot hold changes nothing.
  snapshot.weekly_day = 300;
  EXPECT_FALSE(settings->apply_byos_settings_locally(snapshot));
  EXPECT_EQ(settings->snapshot().byos_weekly_day, 5);
}

}  // namespace
}  // namespace tessaline

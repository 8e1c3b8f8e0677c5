/*
 * Drives the settings commands of an app that keeps its data in a temporary folder, and checks
 * what a change saves and which services hear of it. Listeners on the settings fan-out, a backup
 * follower and an event subscription all write into one Journal, so the order of notices across
 * services can be compared as a list of strings. The store writes through a file system that
 * counts writes and can fail renames, and zooming goes to a recording window. start() wires this
 * up and can run again over the same folder, which stands for a restart.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "app/app.hpp"
#include "platform/window_port.hpp"
#include "settings/settings.hpp"
#include "shell/local_file.hpp"
#include "support/files.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using testing::read_file;
using namespace std::chrono_literals;

// Counts writes and fails the renames when asked.
class CountingFileSystem : public StoreFileSystem {
 public:
  std::atomic<int> writes{0};
  std::atomic<bool> fail_rename{false};
  Status write_synced(const fs::path& file, std::string_view bytes) override {
    // Counted before the write is tried, so a failed attempt counts as well.
    ++writes;
    return StoreFileSystem::write_synced(file, bytes);
  }
  Status rename(const fs::path& from, const fs::path& to) override {
    // Failing here, after write_synced has done its work, leaves the target file with its old
    // content. The tests expect this exact text back as the command's error.
    if (fail_rename) return fail("cannot replace " + to.string() + ": No space left on device (os error 28)");
    return StoreFileSystem::rename(from, to);
  }
};

// Everything the services were told, in order.
class Journal {
 public:
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    changed_.notify_all();
  }
  // Returns a copy, so a test can walk the entries without holding the lock while services go on
  // adding to the journal.
  std::vector<std::string> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return entries_.size() >= count; });
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

// Turns backup notices into journal entries. The test sets account and delay between commands to
// see which account a push was tied to and whether slow pushes keep their order.
class RecordingBackup : public BackupSettingsFollower {
 public:
  explicit RecordingBackup(Journal& journal) : journal_(journal) {}
  void set_game_folder(const std::string& path) override { journal_.add("backup folder " + path); }
  std::optional<std::string> account_at_change() override { return account; }
  void backup_setting_changed(const std::string& key, const ByosCloudSettings& snapshot,
                              const std::optional<std::string>& made_under) override {
    // The wait comes before the entry, so a command that returned without waiting for its push
    // would leave the journal short.
    if (delay.count()) std::this_thread::sleep_for(delay);
    // The entry carries the whole settings snapshot, and the " under " part appears only when an
    // account was signed in at the change.
    journal_.add("backup " + key + " " + json::to_compact(json::encode(snapshot)) +
                 (made_under ? " under " + *made_under : ""));
  }
  std::chrono::milliseconds delay{0};
  std::optional<std::string> account;

 private:
  Journal& journal_;
};

class SettingsCommands : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  // Builds the app and attaches the recorders to it. The services belong to the app, so a restart
  // needs the listeners, the window and the subscription attached anew, while the journal, the
  // file system and the data folder carry over.
  void start() {
    // The old app goes first, so that two apps do not work on the same data folder at once.
    app_.reset();
    AppOptions options{AppEnvConfig{}};
    options.data_dir = data_dir();
    options.store_fs = fs_;
    auto created = App::create(options);
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    auto& fan_out = *app_->services().settings_fan_out;
    window_ = std::make_shared<platform::RecordingWindow>();
    // Fixes what the "system" theme resolves to, so the theme test does not depend on the machine
    // it runs on.
    window_->set_theme(platform::OsTheme::Light);
    app_->services().window = window_;
    // Written as the current folder, a bar, then the roots with a space before each: current /a
    // with roots /a and /b becomes "folders /a | /a /b".
    fan_out.add_game_folders_listener([this](const GameFolders& folders) {
      std::string roots;
      for (const auto& root : folders.roots) roots += " " + root;
      journal_.add("folders " + folders.current + " |" + roots);
    });
    fan_out.add_cloud_sync_listener(
        [this](const std::string& key, const Json& value) { journal_.add("sync " + key + " " + value.dump()); });
    fan_out.add_auto_download_listener([this](bool on) { journal_.add(on ? "updates on" : "updates off"); });
    backup_ = std::make_shared<RecordingBackup>(journal_);
    fan_out.set_backup_follower(backup_);
    // A null payload is left out, so such an event is recorded as its bare name.
    app_->events().subscribe([this](std::string_view name, const Json& payload) {
      journal_.add("event " + std::string(name) + (payload.is_null() ? "" : " " + payload.dump()));
    });
  }

  fs::path data_dir() const { return dir_.path() / "appdata" / "com.tessaline.app"; }
  fs::path config() const { return data_dir() / "config.json"; }

  Result<Json> set(const std::string& key, Json value) {
    return app_->commands().call("settings_set", Json{{"key", key}, {"value", std::move(value)}});
  }
  // Reads the file rather than asking the app, so a test can tell a saved value from one held in
  // memory. A key that is absent gives null.
  Json stored(const std::string& key) const {
    return Json::parse(read_file(config())).value(key, Json());
  }

  TempDir dir_;
  // The default game folder is derived from APPDATA, so pointing it into the test directory makes
  // the expected default path predictable.
  ScopedEnv env_{{"APPDATA", (dir_.path() / "appdata").string()}};
  std::shared_ptr<CountingFileSystem> fs_ = std::make_shared<CountingFileSystem>();
  Journal journal_;
  std::shared_ptr<RecordingBackup> backup_;
  std::shared_ptr<platform::RecordingWindow> window_;
  // Declared last and so destroyed first: the callbacks registered in start() write to journal_,
  // which must still exist while the app shuts down.
  std::unique_ptr<App> app_;
};

TEST_F(SettingsCommands, AFirstStartAnswersTheDefaultsAndWritesThemOut) {
  auto reply = app_->commands().call("settings_get");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(json::to_compact(*reply), json::to_compact(serialize_app_settings(default_app_settings())));
  std::ifstream expected(std::string(TESSALINE_FIXTURES_DIR) + "/settings/first_start_config.json");
  std::stringstream text;
  text << expected.rdbuf();
  // Compared as text with the fixture file, so a changed default, key order or indentation shows
  // up here and needs the fixture changed with it.
  EXPECT_EQ(read_file(config()), text.str());
  EXPECT_TRUE(fs::exists(data_dir() / ".migration_done"));
}

TEST_F(SettingsCommands, TheScaleIsSavedAndZoomedOnlyForTheOfferedSizes) {
  auto reply = set("uiScale", 110);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply, true);
  EXPECT_EQ(stored("uiScale"), 110);
  // The setting is a percentage and the zoom a factor: 110 becomes 1.1.
  EXPECT_DOUBLE_EQ(window_->zoom(), 1.1);
  // The scale goes straight to the window; no listener, backup push or page event is involved.
  EXPECT_TRUE(journal_.entries().empty());

  // The same value again: zoomed, not saved.
  ASSERT_TRUE(window_->set_zoom(1.0));
  // The zoom was reset to 1.0 just above, so the next call shows both halves: the write count
  // stays put while the zoom returns to 1.1.
  const int writes = fs_->writes;
  EXPECT_EQ(*set("uiScale", 110), true);
  EXPECT_EQ(fs_->writes, writes);
  EXPECT_DOUBLE_EQ(window_->zoom(), 1.1);

  ASSERT_TRUE(window_->set_zoom(1.0));
  const std::string before = read_file(config());
  // 95 is a whole number but not an offered size, and 100.0 is refused although it equals one, so
  // the JSON type counts as well as the value. Text and null are refused too.
  for (const Json& value : {Json(95), Json(100.0), Json("100"), Json()}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(*set("uiScale", value), false) << value.dump();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[settings] error: invalid uiScale value: " + json::to_compact(value) + "\n");
  }
  EXPECT_EQ(read_file(config()), before);
  EXPECT_DOUBLE_EQ(window_->zoom(), 1.0);

  // Without a window there is nothing to zoom.
  app_->services().window.reset();
  // The scale is still saved, which makes 100 the previous value for the refused zoom below.
  EXPECT_EQ(*set("uiScale", 100), true);
  app_->services().window = window_;

  // A window that refuses the zoom puts the previous scale back.
  window_->set_failure("the view refused the zoom");
  // Answers false rather than an error. The old 100 must be back both in the file and in memory,
  // or the next start would apply a scale the window had refused.
  EXPECT_EQ(*set("uiScale", 90), false);
  EXPECT_EQ(stored("uiScale"), 100);
  EXPECT_EQ((*app_->commands().call("settings_get"))["uiScale"], 100);
}

TEST_F(SettingsCommands, AFailedSaveAnswersItsReasonAndKeepsTheOldValue) {
  ASSERT_EQ(*set("theme", "light"), true);
  fs_->fail_rename = true;
  const std::string reason = "cannot replace " + config().string() + ": No space left on device (os error 28)";
  ::testing::internal::CaptureStderr();
  // One plain setting and one that also zooms: both must hand the file system's reason to the
  // caller as an error, which differs from the false given for a bad value.
  for (const auto& [key, value] : {std::pair<std::string, Json>{"installHistoryLimit", 200}, {"uiScale", 90}}) {
    auto reply = set(key, value);
    ASSERT_FALSE(reply.has_value()) << key;
    EXPECT_EQ(reply.error(), reason) << key;
  }
  // A value the key does not take is still a plain refusal.
  EXPECT_EQ(*set("installHistoryLimit", "many"), false);
  (void)::testing::internal::GetCapturedStderr();
  auto current = *app_->commands().call("settings_get");
  // Memory and file must agree after the failed save; an app still holding 200 would show a limit
  // that is lost at the next start.
  EXPECT_EQ(current["installHistoryLimit"], 50);
  EXPECT_EQ(current["uiScale"], 100);
  EXPECT_EQ(stored("installHistoryLimit"), 50);
}

TEST_F(SettingsCommands, AThemeChangeReachesThePage) {
  // The page is sent a resolved theme, not the saved one: "system" becomes light because the
  // window reports a light OS theme, and the unknown "blue" is shown as dark although it is saved
  // as given.
  const std::pair<Json, std::string> cases[] = {
      {"light", "light"}, {"dark", "dark"}, {"system", "light"}, {"blue", "dark"}};
  for (const auto& [value, payload] : cases) {
    journal_.clear();
    EXPECT_EQ(*set("theme", value), true);
    EXPECT_EQ(journal_.entries(), std::vector<std::string>{"event theme:changed \"" + payload + "\""});
  }
  EXPECT_EQ(stored("theme"), "blue");
  ASSERT_EQ(*set("theme", "light"), true);
  EXPECT_EQ(*app_->commands().call("theme_get_active"), "light");
  // Refused, but the page still learns what to show.
  journal_.clear();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(*set("theme", 5), false);
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(journal_.entries(), std::vector<std::string>{"event theme:changed \"light\""});
}

TEST_F(SettingsCommands, ANewGameFolderRefreshesTheLibraryBeforeThePageIsTold) {
  const fs::path folder = dir_.path() / "games" / "com.mojang";
  // The blanks around the path are trimmed before it is used, as the entries below show.
  EXPECT_EQ(*set("minecraftPath", "  " + folder.string() + " "), true);
  // The page reloads its lists on the two events, so the folder listeners and the backup service
  // must have the new folder by then; events sent earlier could make it read the old one.
  EXPECT_EQ(journal_.entries(), (std::vector<std::string>{
                                    "folders " + folder.string() + " | " + folder.string(),
                                    "backup folder " + folder.string(),
                                    "event addons-updated",
                                    "event worlds-updated",
                                }));
  // The local-file scheme serves from the new folder from now on.
  EXPECT_EQ(app_->services().local_file_roots->game_data_folders(), (std::vector<fs::path>{folder, folder}));
  journal_.clear();
  const std::string shared = (dir_.path() / "appdata/Minecraft Bedrock/Users/Shared/games/com.mojang").string();
  // An empty path means the default folder, not no folder.
  EXPECT_EQ(*set("minecraftPath", ""), true);
  EXPECT_EQ(journal_.entries().front(), "folders " + shared + " | " + shared);
  journal_.clear();
  // The two spellings differ by a trailing slash and collapse into one root. Overrides replace the
  // roots, so the shared folder is missing after the bar, but the current folder stays what it
  // was.
  EXPECT_EQ(*set("minecraftPathOverrides", Json::array({"/x/a", "/x/a/"})), true);
  EXPECT_EQ(journal_.entries(), (std::vector<std::string>{"folders " + shared + " | /x/a", "backup folder " + shared,
                                                          "event addons-updated", "event worlds-updated"}));
}

TEST_F(SettingsCommands, SyncAndUpdaterSettingsReachTheirServices) {
  EXPECT_EQ(*set("cloudSyncPacks", true), true);
  EXPECT_EQ(*set("cloudSyncTrigger", "15m"), true);
  EXPECT_EQ(*set("autoDownloadUpdates", false), true);
  ::testing::internal::CaptureStderr();
  // The refusal still tells the updater the value in force, hence the second "updates off" in the
  // expected list.
  EXPECT_EQ(*set("autoDownloadUpdates", "yes"), false);
  // A refused sync value starts no sync.
  EXPECT_EQ(*set("cloudSyncEnabled", "yes"), false);
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(*set("lastSeenChangelogVersion", "2.2.1"), true);
  // The scheduler tells the new status first.
  const std::string status =
      R"(event cloud-sync:status-changed {"queueLength":0,"lastPullAt":null,"lastPushAt":null,"enabled":true})";
  // Each accepted sync change gives a status event and then the listener's notice. The refused
  // cloudSyncEnabled and the changelog version leave no entry.
  EXPECT_EQ(journal_.entries(), (std::vector<std::string>{status, "sync cloudSyncPacks true", status,
                                                          "sync cloudSyncTrigger \"15m\"", "updates off", "updates off"}));
  EXPECT_EQ((*app_->commands().call("settings_get"))["lastSeenChangelogVersion"], "2.2.1");
  EXPECT_EQ(stored("autoDownloadUpdates"), false);
}

TEST_F(SettingsCommands, BackupSettingsArePushedInTheOrderOfTheChanges) {
  const std::string shared = (dir_.path() / "appdata/Minecraft Bedrock/Users/Shared/games/com.mojang").string();
  // Slow pushes make the order worth checking: the later changes are made while the first push may
  // still be waiting.
  backup_->delay = 50ms;
  // Each push goes to the account signed in when its change was made, whoever is by its turn.
  backup_->account = "first";
  EXPECT_EQ(*set("byosIncludeSkins", false), true);
  backup_->account = "second";
  EXPECT_EQ(*set("byosDailyTime", "04:30"), true);
  backup_->account.reset();
  // The provider waits for its push and everything queued before it.
  EXPECT_EQ(*set("byosProvider", "dropbox"), true);
  // Each change sets the backup game folder at once; the pushes follow one another.
  std::vector<std::string> folders, pushes;
  // Folder notices and pushes can interleave differently from run to run, so they are sorted into
  // two lists and the order is checked within the pushes alone.
  for (const auto& entry : journal_.entries())
    (entry.starts_with("backup folder ") ? folders : pushes).push_back(entry);
  EXPECT_EQ(folders, std::vector<std::string>(3, "backup folder " + shared));
  ASSERT_EQ(pushes.size(), 3u);
  // The first push still names google_drive although dropbox is chosen later: a push carries the
  // settings as they stood at its own change.
  EXPECT_TRUE(pushes[0].starts_with(R"(backup byosIncludeSkins {"byosEnabled":false,"byosProvider":"google_drive",)"
                                    R"("byosScheduleMode":"weekly",)"))
      << pushes[0];
  EXPECT_NE(pushes[0].find(R"("byosIncludeSkins":false)"), std::string::npos);
  EXPECT_TRUE(pushes[0].ends_with(" under first")) << pushes[0];
  EXPECT_TRUE(pushes[1].starts_with("backup byosDailyTime ")) << pushes[1];
  EXPECT_NE(pushes[1].find(R"("byosDailyTime":"04:30")"), std::string::npos);
  EXPECT_TRUE(pushes[1].ends_with(" under second")) << pushes[1];
  EXPECT_TRUE(pushes[2].starts_with(R"(backup byosProvider {"byosEnabled":false,"byosProvider":"dropbox")"))
      << pushes[2];
  // The account was cleared before the provider change, so this push belongs to none, even though
  // the earlier ones had theirs.
  EXPECT_EQ(pushes[2].find(" under "), std::string::npos) << pushes[2];

  // A provider or schedule the backup service does not know is refused and not pushed.
  journal_.clear();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(*set("byosProvider", "box"), false);
  EXPECT_EQ(*set("byosScheduleMode", "hourly"), false);
  EXPECT_EQ(*set("byosSelectedItems", 5), false);
  (void)::testing::internal::GetCapturedStderr();
  // A refused value does not even set the backup game folder, which an accepted change does at
  // once.
  EXPECT_TRUE(journal_.entries().empty());
  EXPECT_EQ(stored("byosProvider"), "dropbox");
  EXPECT_EQ(stored("byosSelectedItems"), Json::array());
}

TEST_F(SettingsCommands, MissingArgumentsAreReportedByName) {
  // Leaving the value out is an error that names the argument, whereas a null value reaches the
  // setting and is judged there, as the scale test shows.
  auto no_value = app_->commands().call("settings_set", Json{{"key", "theme"}});
  ASSERT_FALSE(no_value);
  EXPECT_EQ(no_value.error(), "invalid args `value` for command `settings_set`: command settings_set missing "
                              "required key value");
  auto bad_key = app_->commands().call("settings_set", Json{{"key", 1}, {"value", 1}});
  ASSERT_FALSE(bad_key);
  EXPECT_EQ(bad_key.error(), "invalid args `key` for command `settings_set`: invalid type: integer `1`, expected a "
                             "string");
}

TEST_F(SettingsCommands, ChangesSurviveARestart) {
  ASSERT_EQ(*set("theme", "light"), true);
  ASSERT_EQ(*set("uiScale", 90), true);
  ASSERT_EQ(*set("lastSeenChangelogVersion", "2.2.1"), true);
  // The new app has nothing but the data folder to go by, so the values below must have come from
  // the saved file.
  start();
  auto settings = *app_->commands().call("settings_get");
  EXPECT_EQ(settings["theme"], "light");
  EXPECT_EQ(settings["uiScale"], 90);
  EXPECT_EQ(settings["lastSeenChangelogVersion"], "2.2.1");
}

}  // namespace
}  // namespace tessaline

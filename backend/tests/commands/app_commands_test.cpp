// Window, theme, dialog and shell commands against the platform fakes.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/app.hpp"
#include "platform/file_dialogs.hpp"
#include "platform/shell_open.hpp"
#include "platform/window_port.hpp"
#include "shell/shell_links.hpp"
#include "shell/window_events.hpp"

namespace tessaline {
namespace {
using namespace std::chrono_literals;
using platform::OsTheme;
using platform::WindowEvent;

// Fixture that runs commands through a real App built from an empty environment configuration,
// with window, shell and file dialogs replaced by recording fakes. The fixture keeps its own
// shared pointer to the fakes, so a test can script them beforehand and read afterwards what the
// commands did. The hooks feed counters and the event subscription fills a list, which is how
// effects without a reply become visible.
class AppCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The result is checked before it is dereferenced. A fatal assertion in SetUp also makes
    // GoogleTest skip the test body, so no test runs against a null app.
    auto created = App::create(AppOptions{AppEnvConfig{}});
    ASSERT_TRUE(created);
    app = std::move(*created);
    window = std::make_shared<platform::RecordingWindow>();
    attach_main_window(services(), window);
    shell = std::make_shared<platform::RecordingShellOpener>();
    services().shell = shell;
    dialogs = std::make_shared<platform::QueuedFileDialogs>();
    services().dialogs = dialogs;
    services().hooks.update_watcher_for_window = [this] { ++watcher_updates; };
    services().hooks.stop_folder_watcher = [this] { ++watcher_stops; };
    services().hooks.check_game_status = [this] { ++game_checks; };
    // Reads the member when the hook is called rather than when it is installed, so a test
    // switches the setting by assigning theme_setting.
    services().hooks.theme_setting = [this] { return theme_setting; };
    // The name arrives as a view and is copied into a string, because the list outlives the
    // callback. The lock pairs with the one a test takes before it reads the list.
    events_id = services().events->subscribe([this](std::string_view name, const Json& payload) {
      std::lock_guard lock(mutex);
      events.emplace_back(std::string(name), payload);
    });
  }
  // The application goes first: its background threads may still deliver events to the members.
  void TearDown() override { app.reset(); }
  // The reference points into app and is valid until TearDown resets it.
  Services& services() { return app->services(); }
  Result<Json> call(std::string_view name, Json args = Json::object()) { return app->commands().call(name, std::move(args)); }

  // Declared first, so member order alone would destroy it last, after the mutex and the list that
  // its callbacks use. The reset in TearDown reverses that; keep it when adding members.
  std::unique_ptr<App> app;
  std::shared_ptr<platform::RecordingWindow> window;
  std::shared_ptr<platform::RecordingShellOpener> shell;
  std::shared_ptr<platform::QueuedFileDialogs> dialogs;
  // Atomic because a hook may run on another thread than the test, as the polling in the game
  // status test allows for.
  std::atomic<int> watcher_updates{0}, watcher_stops{0}, game_checks{0};
  // Starting at "dark" makes the desktop theme irrelevant until a test writes "system".
  std::string theme_setting = "dark";
  // Guards events.
  std::mutex mutex;
  std::vector<std::pair<std::string, Json>> events;
  std::uint64_t events_id = 0;
};

TEST_F(AppCommandsTest, MaximizeTogglesAndIsMaximizedFollows) {
  EXPECT_EQ(call("window_is_maximized").value(), Json(false));
  ASSERT_TRUE(call("window_maximize"));
  EXPECT_EQ(call("window_is_maximized").value(), Json(true));
  ASSERT_TRUE(call("window_maximize"));
  EXPECT_EQ(call("window_is_maximized").value(), Json(false));
  EXPECT_EQ(window->actions(), (std::vector<std::string>{"maximize", "unmaximize"}));
  // Two calls of window_maximize give two updates, so the three window_is_maximized queries in
  // between added none.
  EXPECT_EQ(watcher_updates, 2);
}

TEST_F(AppCommandsTest, MinimizeReEvaluatesTheWatcherAndWindowErrorsReachThePage) {
  ASSERT_TRUE(call("window_minimize"));
  EXPECT_EQ(watcher_updates, 1);
  window->set_failure("the window system refused");
  // Of these three failing commands the first two each move the counter, from 1 to 3 in total,
  // while the query leaves it alone.
  for (const char* command : {"window_minimize", "window_maximize", "window_is_maximized"}) {
    auto result = call(command);
    ASSERT_FALSE(result) << command;
    EXPECT_EQ(result.error(), "the window system refused");
  }
  // The watcher follows the window even when the action failed.
  EXPECT_EQ(watcher_updates, 3);
}

TEST_F(AppCommandsTest, CloseStopsTheWatcherClosesAndExitsAfterTheDelay) {
  // Taken before the call, so the time the command itself needs counts towards the minimum checked
  // at the end.
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(call("window_close").value(), Json());
  EXPECT_EQ(watcher_stops, 1);
  EXPECT_EQ(window->actions(), std::vector<std::string>{"close"});
  // Still empty right after the reply: the command returns without waiting for the exit it has
  // scheduled.
  EXPECT_TRUE(window->exit_requests().empty());
  // Polls because the exit request arrives later. The ten seconds are merely an upper limit that
  // keeps a missing exit from hanging the run.
  while (window->exit_requests().empty() && std::chrono::steady_clock::now() - started < 10s)
    std::this_thread::sleep_for(20ms);
  // A list with one element, exit code 0, so a second request would fail here as well.
  EXPECT_EQ(window->exit_requests(), std::vector<int>{0});
  EXPECT_GE(std::chrono::steady_clock::now() - started, 1500ms);
}

TEST_F(AppCommandsTest, CloseWithAWaitingUpdateLeavesTheExitToTheClosedWindow) {
  services().hooks.update_downloaded = [] { return true; };
  // An empty hook must be tolerated: the close still has to succeed and reach the window.
  services().hooks.stop_folder_watcher = nullptr;
  EXPECT_EQ(call("window_close").value(), Json());
  EXPECT_EQ(window->actions(), std::vector<std::string>{"close"});
  // Proving that nothing happens takes the full wait. Two seconds lie beyond the 1500 ms minimum
  // delay expected of an ordinary close; if that delay grows, this wait must grow with it.
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(window->exit_requests().empty());
}

TEST_F(AppCommandsTest, ActiveThemeFollowsTheSettingAndTheDesktop) {
  // The setting is compared exactly: "System" with a capital and the empty text give "dark" even
  // on a light desktop. The desktop counts for "system" alone, and when it gives no answer the
  // result is "dark" too.
  struct Case {
    std::string setting;
    Result<OsTheme> desktop;
    std::string want;
  } cases[] = {
      {"light", OsTheme::Dark, "light"},
      {"dark", OsTheme::Light, "dark"},
      {"system", OsTheme::Dark, "dark"},
      {"system", OsTheme::Light, "light"},
      {"system", fail("no answer"), "dark"},
      {"System", OsTheme::Light, "dark"},
      {"", OsTheme::Light, "dark"},
  };
  for (const auto& c : cases) {
    theme_setting = c.setting;
    window->set_theme(c.desktop);
    EXPECT_EQ(call("theme_get_active").value(), Json(c.want)) << c.setting;
  }
  services().hooks.theme_setting = nullptr;  // no settings service: its default, "dark"
  EXPECT_EQ(call("theme_get_active").value(), Json("dark"));
}

TEST_F(AppCommandsTest, DesktopThemeChangesReachThePageOnlyForTheSystemSetting) {
  // Emitted while the setting is still "dark". The single event counted below shows that this one
  // stayed silent.
  window->emit({WindowEvent::Kind::ThemeChanged, false, OsTheme::Light});
  theme_setting = "system";
  window->emit({WindowEvent::Kind::ThemeChanged, false, OsTheme::Light});
  std::lock_guard lock(mutex);
  ASSERT_EQ(events.size(), 1u);
  // The payload is the bare theme name, not an object.
  EXPECT_EQ(events[0], (std::pair<std::string, Json>{"theme:changed", Json("light")}));
}

TEST_F(AppCommandsTest, WindowEventsDriveTheWatcherAndTheGameStatusCheck) {
  struct Case {
    WindowEvent event;
    bool minimized;
    int checks;
  } cases[] = {
      {{WindowEvent::Kind::Resized}, false, 1},
      {{WindowEvent::Kind::Resized}, true, 0},
      {{WindowEvent::Kind::Focused, true}, false, 1},
      {{WindowEvent::Kind::Focused, false}, false, 0},
      {{WindowEvent::Kind::Moved}, false, 0},
  };
  for (const auto& c : cases) {
    window->set_minimized(c.minimized);
    int updates_before = watcher_updates;
    int checks_before = game_checks;
    window->emit(c.event);
    // The check may run on another thread, so this waits up to 100 times 10 ms for the expected
    // count. With an expected count of 0 the loop ends at once.
    for (int i = 0; i < 100 && game_checks - checks_before < c.checks; ++i) std::this_thread::sleep_for(10ms);
    // A short extra wait, so that a surplus check has time to show up and break the equality
    // below.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(game_checks - checks_before, c.checks) << static_cast<int>(c.event.kind);
    // The watcher is re-evaluated for a resize while minimized and for a lost focus too, although
    // neither starts a game status check.
    EXPECT_EQ(watcher_updates - updates_before, c.event.kind == WindowEvent::Kind::Moved ? 0 : 1);
  }
}

TEST_F(AppCommandsTest, PageLoadZoomsByUiScaleAndShows) {
  // Of these scales 110 and 90 change the zoom, to 1.1 and 0.9. 120 does not become 1.2: like 0,
  // it falls back to 1.0.
  struct Case {
    int scale;
    double zoom;
  } cases[] = {{110, 1.1}, {90, 0.9}, {100, 1.0}, {120, 1.0}, {0, 1.0}};
  for (const auto& c : cases) {
    services().hooks.ui_scale = [&c] { return c.scale; };
    // Hidden first, so that being visible afterwards is the work of on_page_load.
    window->set_visible(false);
    on_page_load(services());
    EXPECT_DOUBLE_EQ(window->zoom(), c.zoom) << c.scale;
    EXPECT_EQ(window->is_visible().value(), true);
  }
}

TEST_F(AppCommandsTest, DialogsAnswerCancelledAsTheirEmptyValue) {
  // Nothing is queued yet, which the fake answers as a cancelled dialog. The commands that return
  // several paths then give an empty array, the single directory gives null.
  EXPECT_EQ(call("dialog_open_file").value(), Json::array());
  EXPECT_EQ(call("dialog_open_folders").value(), Json::array());
  EXPECT_EQ(call("dialog_open_directory").value(), Json());
  // Each push is the answer to one later dialog, taken in order: the two files go to the next
  // call, the folder to the one after.
  dialogs->push(std::vector<std::string>{"/home/é/a.mcpack", "/x/b.zip"});
  dialogs->push(std::vector<std::string>{"/games/com.mojang"});
  EXPECT_EQ(call("dialog_open_file").value(), Json({"/home/é/a.mcpack", "/x/b.zip"}));
  EXPECT_EQ(call("dialog_open_directory").value(), Json("/games/com.mojang"));
  auto requests = dialogs->requests();
  // Three cancelled and two answered calls: a cancelled dialog is recorded as well.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].kind, platform::DialogKind::OpenFiles);
  ASSERT_EQ(requests[0].filters.size(), 1u);
  EXPECT_EQ(requests[0].filters[0].name, "Minecraft Addons");
  EXPECT_EQ(requests[0].filters[0].extensions,
            (std::vector<std::string>{"mcpack", "mcaddon", "mcworld", "mctemplate", "zip"}));
  EXPECT_EQ(requests[1].kind, platform::DialogKind::OpenFolders);
  EXPECT_EQ(requests[2].kind, platform::DialogKind::OpenFolder);
}

TEST_F(AppCommandsTest, OpenExternalOpensOnlyWebMailAndPhoneLinks) {
  struct Case {
    std::string url;
    std::optional<std::string> opened;
  } cases[] = {
      {"https://example.org/a", "https://example.org/a"},
      {"http://example.org", "http://example.org"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"tel:+123", std::nullopt},  // no word character right after the colon
      {"tel:0123", "tel:0123"},
      {"https://www.curseforge.com/minecraft-bedrock/addons/some-pack",
       "https://www.curseforge.com/minecraft-bedrock/addons/some-pack/files/all"},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:x", std::nullopt},
      {"/usr/bin/xterm", std::nullopt},
      {"https://", std::nullopt},
      {"https://a", std::nullopt},
      {"ftp://example.org/x", std::nullopt},
      {"", std::nullopt},
      {"https://e\nxample.org", std::nullopt},
      // A description may hold a link this long.
      {"https://example.org/" + std::string(200'000, 'a'), "https://example.org/" + std::string(200'000, 'a')},
  };
  for (const auto& c : cases) {
    // Comparing the number of calls before and after shows that a refused address did not reach
    // the opener, even though the recording grows across the cases.
    auto before = shell->calls().size();
    auto result = call("shell_open_external", {{"url", c.url}});
    if (c.opened) {
      EXPECT_TRUE(result) << c.url;
      ASSERT_EQ(shell->calls().size(), before + 1) << c.url;
      // The opener gets the rewritten address, so the project link arrives with "/files/all"
      // appended.
      EXPECT_EQ(shell->calls().back(), (platform::RecordingShellOpener::Call{"open_url", *c.opened}));
    } else {
      ASSERT_FALSE(result) << c.url;
      EXPECT_EQ(result.error(), "This address cannot be opened: only http, https, mailto and tel links are opened.");
      EXPECT_EQ(shell->calls().size(), before) << c.url;
    }
  }
}

TEST_F(AppCommandsTest, RevealFallsBackToTheParentFolder) {
  ASSERT_EQ(call("shell_reveal_path", {{"path", "/games/pack"}}).value(), Json());
  shell->set_reveal_fails(true);
  // The trailing slash must not count as an empty last name: the parent opened is "/games", not
  // "/games/pack".
  ASSERT_EQ(call("shell_reveal_path", {{"path", "/games/pack/"}}).value(), Json());
  // The root has no parent, so the fallback opens the root itself.
  ASSERT_EQ(call("shell_reveal_path", {{"path", "/"}}).value(), Json());
  shell->set_open_fails(true);
  // A failed open still answers null as a success; the page learns nothing of the failure.
  ASSERT_EQ(call("shell_open_path", {{"path", "/no/such path"}}).value(), Json());
  using Call = platform::RecordingShellOpener::Call;
  // The fake records failed attempts too, so the list shows each reveal followed by its fallback,
  // and no fallback after the first, successful one.
  EXPECT_EQ(shell->calls(), (std::vector<Call>{{"reveal", "/games/pack"},
                                               {"reveal", "/games/pack/"},
                                               {"open_path", "/games"},
                                               {"reveal", "/"},
                                               {"open_path", "/"},
                                               {"open_path", "/no/such path"}}));
}

TEST(ExternalLinks, ProjectLinksOfTheModSiteOpenOnTheirFilesPage) {
  // A link is rewritten when its path has exactly three parts and starts with lower-case
  // "minecraft" or "minecraft-bedrock" in these cases. Rewriting also tidies it: doubled slashes
  // collapse, scheme and host become lower case, port 443 disappears, and the query stays behind
  // the new path. A fourth part, another host or "Minecraft" leaves the text exactly as it was.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"https://www.curseforge.com/minecraft-bedrock/addons/some-pack",
       "https://www.curseforge.com/minecraft-bedrock/addons/some-pack/files/all"},
      {"https://www.curseforge.com/minecraft/texture-packs/some-pack/",
       "https://www.curseforge.com/minecraft/texture-packs/some-pack/files/all"},
      {"https://curseforge.com//minecraft//mc-mods//some-mod",
       "https://curseforge.com/minecraft/mc-mods/some-mod/files/all"},
      {"https://www.curseforge.com/minecraft/mc-mods/some-mod?page=2",
       "https://www.curseforge.com/minecraft/mc-mods/some-mod/files/all?page=2"},
      {"HTTPS://WWW.CurseForge.com:443/minecraft/a/b", "https://www.curseforge.com/minecraft/a/b/files/all"},
      {"https://www.curseforge.com/minecraft/mc-mods/some-mod/files", "https://www.curseforge.com/minecraft/mc-mods/some-mod/files"},
      {"https://www.curseforge.com/Minecraft/a/b", "https://www.curseforge.com/Minecraft/a/b"},
      {"https://example.org/minecraft/a/b", "https://example.org/minecraft/a/b"},
      {"mailto:x@curseforge.com", "mailto:x@curseforge.com"},
      {"not a url", "not a url"},
  };
  for (const auto& c : cases) EXPECT_EQ(rewrite_external_url(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tessaline

// The game commands through the command table, against this machine's process list and a
// temporary local application-data folder.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <mutex>

#include "app/app.hpp"
#include "platform/processes.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

// Creating the app is left to start(), so that a test can lay out folders or change the game
// configuration first. The configuration is copied into the options there, and later changes to
// the member do not reach the app.
class GameCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both variables point into the temporary folder before the app exists, which keeps a real
    // installation out of the results.
    env.set("LOCALAPPDATA", (tmp.path() / "local").string());
    env.set("APPDATA", (tmp.path() / "roaming").string());
    // A name no other process on this machine has.
    game.image_name = "tsl-game-" + std::to_string(::getpid());
    // The program "true" exits with 0 at once, so a launch succeeds without leaving a game process
    // behind.
    game.launcher = {"true"};
  }

  void start() {
    AppOptions options{AppEnvConfig{}};
    options.game = game;
    options.data_dir = tmp.path() / "data";
    auto created = App::create(std::move(options));
    ASSERT_TRUE(created);
    app = std::move(*created);
    // The lock is needed because a status can be reported by a follow-up check while the test
    // thread reads the list.
    app->events().subscribe([this](std::string_view name, const Json& payload) {
      std::lock_guard lock(mutex);
      if (name == "minecraft:status-changed") statuses.push_back(payload);
    });
  }

  Result<Json> call(std::string_view name, Json args = Json::object()) {
    return app->commands().call(name, std::move(args));
  }
  // Returns a copy made under the lock, so callers can compare it while further events arrive.
  std::vector<Json> seen() {
    std::lock_guard lock(mutex);
    return statuses;
  }

  TempDir tmp;
  ScopedEnv env;
  GameConfig game;
  std::unique_ptr<App> app;
  std::mutex mutex;
  std::vector<Json> statuses;
};

TEST_F(GameCommandsTest, GameFoldersComeFromApplicationDataAndTheSettings) {
  const fs::path users = tmp.path() / "roaming" / "Minecraft Bedrock" / "Users";
  const fs::path shared = users / "Shared" / "games" / "com.mojang";
  fs::create_directories(shared);
  fs::create_directories(users / "Alex" / "games" / "com.mojang");
  // A user folder without games/com.mojang inside must not show up among the scanned paths.
  fs::create_directories(users / "NoGame");
  start();
  EXPECT_EQ(call("minecraft_get_default_path").value(), Json(shared.string()));
  EXPECT_EQ(call("minecraft_get_path").value(), Json(shared.string()));
  // The shared folder comes first, then the other users' folders.
  EXPECT_EQ(call("minecraft_get_scanned_paths").value(),
            (Json::array({shared.string(), (users / "Alex" / "games" / "com.mojang").string()})));

  // A chosen folder (blanks around it dropped) replaces the detected one, but not the default.
  ASSERT_EQ(call("settings_set", {{"key", "minecraftPath"}, {"value", " /games/com.mojang "}}).value(), Json(true));
  EXPECT_EQ(call("minecraft_get_path").value(), Json("/games/com.mojang"));
  EXPECT_EQ(call("minecraft_get_default_path").value(), Json(shared.string()));
  EXPECT_EQ(call("minecraft_get_scanned_paths").value(), Json::array({"/games/com.mojang"}));

  // "/a/" and "/a" are the same folder once the trailing slash is dropped, so three entries give
  // two paths in their first order. The overrides also displace the single folder chosen above.
  ASSERT_EQ(call("settings_set", {{"key", "minecraftPathOverrides"}, {"value", {"/a/", "/a", "/b"}}}).value(),
            Json(true));
  EXPECT_EQ(call("minecraft_get_scanned_paths").value(), (Json::array({"/a", "/b"})));
}

TEST_F(GameCommandsTest, StatusFollowsThePackageFolderAndTheGameProcess) {
  start();
  EXPECT_EQ(call("minecraft_status").value(), Json("not_installed"));
  // Asked again on purpose: an unchanged status must not add a second event to the list checked at
  // the end.
  EXPECT_EQ(call("minecraft_status").value(), Json("not_installed"));

  fs::create_directories(tmp.path() / "local" / "Packages" / "Microsoft.MinecraftUWP_8wekyb3d8bbwe");
  EXPECT_EQ(call("minecraft_status").value(), Json("installed"));

  // A copy of sleep under the game's image name stands in for the game.
  const fs::path program = tmp.path() / game.image_name;
  fs::copy_file("/bin/sleep", program);
  // The 60 seconds only have to outlast the next status call; the child is killed right after it.
  auto child = platform::spawn_child({program.string(), "60"});
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(call("minecraft_status").value(), Json("running"));
  ::kill(child->pid(), SIGKILL);
  (void)child->wait();
  // The wait before this call reaps the child. A killed process that is not reaped keeps its entry
  // in the process list and could still be taken for the game.
  EXPECT_EQ(call("minecraft_status").value(), Json("installed"));

  // One event per change; the repeated answer emitted nothing.
  EXPECT_EQ(seen(), (std::vector<Json>{"not_installed", "installed", "running", "installed"}));
}

TEST_F(GameCommandsTest, LaunchRepliesWithTheLauncherOutcome) {
  // Must come before start(), which copies the configuration. The program "false" exits with 1,
  // the code quoted in the message.
  game.launcher = {"false"};
  start();
  // The call itself succeeds; a launcher failure travels inside the reply as success false with a
  // message.
  EXPECT_EQ(call("minecraft_launch").value(),
            (Json{{"success", false},
                  {"message", "Failed to start minecraft: protocol: start command exited with status: exit code: 1"}}));
}

TEST_F(GameCommandsTest, ASuccessfulLaunchRepliesAndChecksTheStatus) {
  // With the package folder present and no process of the game's name, the follow-up check has
  // "installed" to report.
  fs::create_directories(tmp.path() / "local" / "Packages" / "Microsoft.MinecraftUWP_8wekyb3d8bbwe");
  start();
  EXPECT_EQ(json::to_compact(call("minecraft_launch").value()), R"({"success":true,"message":""})");
  // The first follow-up check runs at once and reports the status.
  for (int i = 0; i < 500 && seen().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above gives up after 500 rounds of 10 ms, about 5 seconds; the list is then still
  // empty and this comparison fails.
  EXPECT_EQ(seen(), (std::vector<Json>{"installed"}));
}

}  // namespace
}  // namespace tessaline

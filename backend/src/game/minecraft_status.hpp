#pragma once

// Whether the game runs, is installed or not, told to the interface when it changes; starting
// the game through its "minecraft:" address; the background poll that notices the game start
// or stop on its own.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tessaline {

class Clock;
class EventSink;
class Sleeper;
class TaskPool;
namespace platform {
class ProcessChecker;
}

inline constexpr std::string_view kGameRunning = "running";
inline constexpr std::string_view kGameInstalled = "installed";
inline constexpr std::string_view kGameNotInstalled = "not_installed";
inline constexpr std::string_view kGameStatusEvent = "minecraft:status-changed";

inline constexpr std::string_view kGamePackageName = "Microsoft.MinecraftUWP";
inline constexpr std::string_view kGamePublisherId = "8wekyb3d8bbwe";

// How this machine recognises and starts the game.
struct GameConfig {
  // The program name of a running game, as /proc shows it.
  std::string image_name = "Minecraft.Windows.exe";
  // The program that opens the game's address; it gets "minecraft:" as its last argument.
  std::vector<std::string> launcher = {"xdg-open"};
};

// GameConfig with TESSALINE_GAME_PROCESS (the image name) and TESSALINE_GAME_LAUNCHER (the
// launcher program) applied when they are set and not empty.
GameConfig read_game_config();

// <local application data>/Packages/Microsoft.MinecraftUWP_8wekyb3d8bbwe: present once the game
// has been installed for this user.
std::filesystem::path game_package_folder();

// Captured output of the Windows process list ("tasklist /FO CSV /NH"): whether it names the image.
bool process_list_names_game(std::string_view output, std::string_view image_name);
// Captured output of the package registry query: whether it lists a key of the game's package
// (…\Microsoft.MinecraftUWP_<version>__8wekyb3d8bbwe, any letter case).
bool registry_lists_game_package(std::string_view output);

// "start command exited with status: exit code: N" (N in hexadecimal when its top bit is set).
std::string launcher_exit_text(int exit_code);

// The three questions a status check asks the system. Each may block; the check bounds them.
class GameProbes {
 public:
  virtual ~GameProbes() = default;
  virtual bool game_running() = 0;
  virtual bool package_registered() = 0;
  virtual bool package_folder_exists() = 0;
};

// This machine's answers: the process check for the configured image name, no package registry
// (a Linux desktop has none: nothing is registered), and the package data folder.
class SystemGameProbes final : public GameProbes {
 public:
  SystemGameProbes(std::shared_ptr<platform::ProcessChecker> processes, std::string image_name);
  bool game_running() override;
  bool package_registered() override;
  bool package_folder_exists() override;

 private:
  std::shared_ptr<platform::ProcessChecker> processes_;
  std::string image_name_;
};

// The game status service: the last status and one check at a time; callers arriving during a
// check wait for it and share its result.
class MinecraftStatusState : public std::enable_shared_from_this<MinecraftStatusState> {
 public:
  struct Options {
    std::shared_ptr<GameProbes> probes;
    std::shared_ptr<EventSink> events;
    std::vector<std::string> launcher = GameConfig{}.launcher;
    // Runs the follow-up checks of a launch and the background poll; a thread of their own when absent.
    TaskPool* pool = nullptr;
    std::shared_ptr<Clock> clock;      // the system clock when absent
    std::shared_ptr<Sleeper> sleeper;  // a real one when absent
    // A probe that has not answered by then counts as "no".
    std::chrono::milliseconds probe_limit = std::chrono::seconds(4);
    // How long a launcher that is still running is waited for before the launch counts as done
    // (some launchers stay until the game ends).
    std::chrono::milliseconds launcher_wait = std::chrono::seconds(4);
  };

  static std::shared_ptr<MinecraftStatusState> create(Options options);

  // Determines the status anew, or waits for the check that is running and takes its result.
  // Emits "minecraft:status-changed" when the status differs from the previous one.
  std::string check();
  // The process probe alone, bounded like in a check.
  bool is_running();
  std::optional<std::string> last_status() const;

  // Opens "minecraft:" with the launcher; on success checks the status at once and then every
  // 2 s until 20 s have passed. Errors: "Failed to start minecraft: protocol: " and the cause.
  Status launch();
  // The follow-up checks of a launch, run on the calling thread.
  void watch_after_launch();

  // The background poll: asks whether the game runs every 10 s and runs a full check when the
  // answer changed. Runs until the sleeper is stopped.
  void run_poll();
  void start_poll();

 private:
  explicit MinecraftStatusState(Options options);
  bool bounded(bool (GameProbes::*probe)());
  void spawn(std::function<void()> task);

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable checked_;
  std::optional<std::string> last_status_;
  bool checking_ = false;
};

}  // namespace tessaline

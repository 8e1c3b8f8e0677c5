#include "game/minecraft_status.hpp"

#include <cstdlib>
#include <future>
#include <regex>
#include <thread>

#include <fmt/format.h>

#include "config/event_sink.hpp"
#include "platform/known_folders.hpp"
#include "platform/processes.hpp"
#include "support/sleeper.hpp"
#include "support/task_pool.hpp"
#include "support/text.hpp"
#include "support/time.hpp"

namespace tessaline {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kLaunchFailure = "Failed to start minecraft: protocol: ";
constexpr auto kFollowUpPeriod = std::chrono::seconds(2);
constexpr auto kFollowUpSpan = std::chrono::seconds(20);
constexpr auto kPollPeriod = std::chrono::seconds(10);

std::string regex_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(R"(\^$.|?*+()[]{}/-)").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

GameConfig read_game_config() {
  GameConfig config;
  if (const char* name = std::getenv("TESSALINE_GAME_PROCESS"); name && *name) config.image_name = name;
  if (const char* launcher = std::getenv("TESSALINE_GAME_LAUNCHER"); launcher && *launcher)
    config.launcher = {launcher};
  return config;
}

fs::path game_package_folder() {
  fs::path local = platform::local_appdata_dir().value_or(fs::path("AppData") / "Local");
  return local / "Packages" / fmt::format("{}_{}", kGamePackageName, kGamePublisherId);
}

bool process_list_names_game(std::string_view output, std::string_view image_name) {
  if (image_name.empty()) return false;
  return text::to_lower(text::to_valid_utf8(output)).find(text::to_lower(image_name)) != std::string::npos;
}

bool registry_lists_game_package(std::string_view output) {
  static const std::regex pattern(
      "\\\\" + regex_escaped(kGamePackageName) + "_[^\\\\\\r\\n]+__" + regex_escaped(kGamePublisherId) + "\\b",
      std::regex::ECMAScript | std::regex::icase);
  std::string text = text::to_valid_utf8(output);
  return std::regex_search(text, pattern);
}

std::string launcher_exit_text(int exit_code) {
  if (exit_code < 0)
    return fmt::format("start command exited with status: exit code: 0x{:x}", static_cast<unsigned>(exit_code));
  return fmt::format("start command exited with status: exit code: {}", exit_code);
}

SystemGameProbes::SystemGameProbes(std::shared_ptr<platform::ProcessChecker> processes, std::string image_name)
    : processes_(std::move(processes)), image_name_(std::move(image_name)) {}

bool SystemGameProbes::game_running() { return processes_ && processes_->is_running(image_name_); }

bool SystemGameProbes::package_registered() { return false; }

bool SystemGameProbes::package_folder_exists() {
  std::error_code ec;
  return fs::exists(game_package_folder(), ec);
}

// ------------------------------------------------------------------ the service

std::shared_ptr<MinecraftStatusState> MinecraftStatusState::create(Options options) {
  if (!options.clock) options.clock = system_clock();
  if (!options.sleeper) options.sleeper = std::make_shared<RealSleeper>();
  return std::shared_ptr<MinecraftStatusState>(new MinecraftStatusState(std::move(options)));
}

MinecraftStatusState::MinecraftStatusState(Options options) : options_(std::move(options)) {}

bool MinecraftStatusState::bounded(bool (GameProbes::*probe)()) {
  auto probes = options_.probes;
  if (!probes) return false;
  // The probe runs on a thread of its own so that a hung one cannot hold the check (and every
  // caller waiting for it); it is left to finish by itself.
  auto answer = std::make_shared<std::promise<bool>>();
  auto future = answer->get_future();
  try {
    std::thread([probes, probe, answer] {
      bool value = false;
      try {
        value = ((*probes).*probe)();
      } catch (...) {
        value = false;
      }
      answer->set_value(value);
    }).detach();
  } catch (...) {
    return false;
  }
  if (future.wait_for(options_.probe_limit) != std::future_status::ready) return false;
  return future.get();
}

bool MinecraftStatusState::is_running() { return bounded(&GameProbes::game_running); }

std::optional<std::string> MinecraftStatusState::last_status() const {
  std::lock_guard lock(mutex_);
  return last_status_;
}

std::string MinecraftStatusState::check() {
  {
    std::unique_lock lock(mutex_);
    if (checking_) {
      checked_.wait(lock, [this] { return !checking_; });
      if (last_status_) return *last_status_;
    }
    checking_ = true;
  }
  // Waiters are released on every way out, also when the check ends abnormally.
  struct Release {
    MinecraftStatusState* self;
    bool done = false;
    ~Release() {
      if (done) return;
      std::lock_guard lock(self->mutex_);
      self->checking_ = false;
      self->checked_.notify_all();
    }
  } release{this};

  std::string status;
  if (is_running()) status = kGameRunning;
  else if (bounded(&GameProbes::package_registered) || bounded(&GameProbes::package_folder_exists))
    status = kGameInstalled;
  else status = kGameNotInstalled;

  std::optional<std::string> previous;
  {
    std::lock_guard lock(mutex_);
    checking_ = false;
    previous = std::exchange(last_status_, status);
    checked_.notify_all();
    release.done = true;
  }
  if (previous != status && options_.events) {
    try {
      options_.events->emit(kGameStatusEvent, Json(status));
    } catch (...) {
    }
  }
  return status;
}

void MinecraftStatusState::spawn(std::function<void()> task) {
  if (options_.pool && options_.pool->post(task)) return;
  std::thread(std::move(task)).detach();
}

Status MinecraftStatusState::launch() {
  std::vector<std::string> argv = options_.launcher;
  argv.push_back("minecraft:");
  auto child = platform::spawn_child(argv);
  if (!child) return fail(std::string(kLaunchFailure) + child.error());

  std::promise<platform::ChildOutcome> sender;
  auto receiver = sender.get_future();
  std::thread(platform::wait_for_child_output, std::move(*child), std::move(sender)).detach();
  if (receiver.wait_for(options_.launcher_wait) == std::future_status::ready) {
    auto outcome = receiver.get();
    if (!outcome) return fail(std::string(kLaunchFailure) + outcome.error());
    if (outcome->exit_status != 0) return fail(std::string(kLaunchFailure) + launcher_exit_text(outcome->exit_status));
  }
  // Still running: a launcher that stays with the game it opened counts as started.

  spawn([self = shared_from_this()] { self->watch_after_launch(); });
  return ok();
}

void MinecraftStatusState::watch_after_launch() {
  const auto started = options_.clock->steady_now();
  for (;;) {
    try {
      check();
    } catch (...) {
    }
    auto now = options_.clock->steady_now();
    auto elapsed = now > started ? now - started : SteadyTime::duration::zero();
    if (elapsed >= kFollowUpSpan) return;
    if (!options_.sleeper->sleep_for(kFollowUpPeriod)) return;
  }
}

void MinecraftStatusState::run_poll() {
  bool noted = is_running();
  while (options_.sleeper->sleep_for(kPollPeriod)) {
    bool running = is_running();
    if (running == noted) continue;
    noted = running;
    try {
      check();
    } catch (...) {
    }
  }
}

void MinecraftStatusState::start_poll() {
  spawn([self = shared_from_this()] { self->run_poll(); });
}

}  // namespace tessaline

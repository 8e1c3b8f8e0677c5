#pragma once

// The seven long-running tasks the set-up step starts: they refresh the services without any
// request from the interface. Each waits on the application's sleeper, so a stop ends them and
// tests run their schedules on a simulated clock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tessaline {

struct Services;
class Sleeper;
namespace backup {
class BackupServicePort;
}

namespace task_timing {
using namespace std::chrono_literals;
inline constexpr auto kCatalogRelease = 60s;
inline constexpr auto kBackupStart = 5s;
inline constexpr auto kBackupTick = 60s;
inline constexpr auto kGamePoll = 10s;  // the game status service's own period
inline constexpr auto kUpdateCheckDelay = 5s;
inline constexpr auto kAccountRefreshDelay = 10s;
inline constexpr auto kAccountRefreshPeriod = 300s;
}  // namespace task_timing

inline constexpr std::uint32_t kLegacySweepLimit = 1000;
inline constexpr std::int64_t kLegacySweepDailyMs = 86'400'000;
inline constexpr std::int64_t kLegacySweepWeeklyMs = 604'800'000;
inline constexpr std::uint32_t kLegacySweepWeeklyAfter = 3;  // clean runs

// Stores a sweep's time and outcome, then tells the interface the new backup status.
void note_legacy_sweep(backup::BackupServicePort& service, const std::string& timestamp, bool clean);
// The legacy sweep of one scheduler tick: only for Google Drive, with the slot free, and at most
// once a day (once a week after three clean runs).
void run_legacy_sweep(backup::BackupServicePort& service);

class BackgroundTasks {
 public:
  explicit BackgroundTasks(std::shared_ptr<Sleeper> sleeper) : sleeper_(std::move(sleeper)) {}
  ~BackgroundTasks();
  BackgroundTasks(const BackgroundTasks&) = delete;
  BackgroundTasks& operator=(const BackgroundTasks&) = delete;

  // Starts the seven tasks in their order, each on a thread of its own, with the services the
  // set-up step registered; a service that is not registered leaves its task out.
  void start(Services& services);
  // Waits for the tasks to end; call after the sleeper has been stopped.
  void join();

 private:
  void spawn(std::function<void()> body);
  // Removes the temporary files that writes killed with the last run left outside the game's
  // world and staging folders.
  void start_leftover_sweeps(Services& services);

  std::shared_ptr<Sleeper> sleeper_;
  std::vector<std::thread> threads_;
};

}  // namespace tessaline

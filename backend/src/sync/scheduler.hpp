#pragma once

// When cloud sync runs: the start-up run (1 s after launch and on every sign-in), the scheduler
// task (a debounced flush after queued changes, a scheduled step after a settings change and on
// its own 30 s wake-up, periodic pull and flush for the interval triggers), the response to a
// saved sync setting, and the retry of a run that failed: 30 s after it, then 60 s, doubling up
// to 15 min, until a clean run, whatever the trigger.
//
// Every wait goes through the application's sleeper on the service's clock, so tests drive the
// whole schedule on a simulated clock.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "support/json.hpp"
#include "support/time.hpp"
#include "sync/cloud_sync_port.hpp"

namespace tessaline {
class Sleeper;
}

namespace tessaline::sync {

class CloudSyncService;

namespace scheduler_timing {
using namespace std::chrono_literals;
inline constexpr auto kStartupDelay = 1s;
inline constexpr auto kWakeUp = 30s;
inline constexpr auto kDebounce = 1200ms;
inline constexpr auto kFirstRetry = 30s;
inline constexpr auto kLongestRetry = 15min;
}  // namespace scheduler_timing

class CloudSyncScheduler final : public CloudSyncPort {
 public:
  struct Parts {
    std::shared_ptr<CloudSyncService> service;
    std::shared_ptr<Sleeper> sleeper;
    // Starts a background run that nobody waits for; runs it inline when unset.
    std::function<void(std::function<void()>)> spawn;
    // The fair start of each pass's look at its four wake-ups; a random draw when unset.
    std::function<std::uint32_t()> random;
  };
  explicit CloudSyncScheduler(Parts parts);

  bool sync_enabled() override;
  // The start-up run; a failed one arms the retry, a clean one ends it.
  void run_startup_sync() override;
  void note_signed_out() override;
  // Waits 1 s, then performs the start-up run once.
  void run_startup_sync_task() override;
  void announce_status() override;
  // The scheduler task; ends only when the sleeper is stopped.
  void run_scheduler() override;
  bool profiles_enabled() override;
  void enqueue_sync_operation(SyncQueueOperationType type, const std::string& profile_id) override;
  void enqueue_profile_delete(const std::string& profile_id, const std::string& updated_at) override;

  // One scheduled step: a periodic pull and flush when the trigger's interval is due.
  void run_scheduled_sync();
  // After a new value of cloudSyncEnabled, cloudSyncProfiles, cloudSyncPacks or cloudSyncTrigger
  // was saved.
  void on_setting_saved(const std::string& key, const Json& value);

  const std::shared_ptr<CloudSyncService>& service() const { return parts_.service; }
  // Which of the four wake-ups (wake-up timer, settings, change, debounce) a pass serves: the
  // first ready one looking from `start` on, in turn.
  static std::optional<std::uint32_t> first_ready(const std::array<bool, 4>& ready, std::uint32_t start);

  // When the retry is due, if one is armed.
  std::optional<SteadyTime> retry_at();

 private:
  enum class Wake { timer, settings, change, debounce, retry };
  SteadyTime now();
  // Records how a run ended: a failure arms (or lengthens) the retry, a clean run ends it.
  void note_run(bool clean);
  void note_flush(std::uint32_t failed);
  void run_retry();
  // The start-up run itself, whoever asked.
  void run_startup_pull();
  void spawn(std::function<void()> body);

  Parts parts_;
  std::mutex startup_mutex_;
  // The user the last start-up run served, until a sign-out.
  std::optional<std::string> startup_user_;
  std::mutex retry_mutex_;
  std::optional<SteadyTime> retry_at_;
  std::chrono::nanoseconds retry_delay_ = scheduler_timing::kFirstRetry;
};

}  // namespace tessaline::sync

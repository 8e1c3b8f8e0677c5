/*
 * Decides when cloud sync runs and starts the pulls and flushes that do the work. The loop in
 * run_scheduler sleeps until its earliest deadline or until one of the service's two signals is
 * pending, then serves one wake-up per pass. Start-up runs, saved settings and the loop report
 * their outcome through note_run, which keeps the retry deadline under retry_mutex_ and wakes the
 * sleeper so that the loop sees a new deadline.
 */
#include "sync/scheduler.hpp"

#include <algorithm>
#include <array>
#include <random>

#include "support/log.hpp"
#include "support/sleeper.hpp"
#include "sync/flush.hpp"
#include "sync/pull.hpp"
#include "sync/sync_service.hpp"

namespace tessaline::sync {

using namespace scheduler_timing;

CloudSyncScheduler::CloudSyncScheduler(Parts parts) : parts_(std::move(parts)) {
  // The engine and its mutex sit behind shared pointers because std::function needs a copyable
  // target and a mutex cannot be copied. The lock is needed because every draw changes the
  // engine's state.
  if (!parts_.random)
    parts_.random = [engine = std::make_shared<std::mt19937>(std::random_device{}()),
                     mutex = std::make_shared<std::mutex>()] {
      std::lock_guard lock(*mutex);
      return static_cast<std::uint32_t>((*engine)());
    };
  // A notification ends the scheduler's wait at once.
  auto wake = [sleeper = std::weak_ptr(parts_.sleeper)] {
    // The service keeps this listener, so it holds the sleeper only weakly: the listener does not
    // prolong the sleeper's life, and does nothing once it is gone.
    if (auto alive = sleeper.lock()) alive->wake();
  };
  parts_.service->change_notify().set_listener(wake);
  parts_.service->settings_notify().set_listener(wake);
}

SteadyTime CloudSyncScheduler::now() { return parts_.service->ports().clock->steady_now(); }

bool CloudSyncScheduler::sync_enabled() { return parts_.service->settings().sync_enabled(); }

bool CloudSyncScheduler::profiles_enabled() { return parts_.service->profiles_enabled(); }

void CloudSyncScheduler::enqueue_sync_operation(SyncQueueOperationType type, const std::string& profile_id) {
  parts_.service->enqueue_sync_operation(type, profile_id);
}

void CloudSyncScheduler::enqueue_profile_delete(const std::string& profile_id, const std::string& updated_at) {
  parts_.service->enqueue_profile_delete(profile_id, updated_at);
}

void CloudSyncScheduler::spawn(std::function<void()> body) {
  // Without a spawn part the body runs on the caller's thread, so on_setting_saved then returns
  // only after its pull and flush have ended.
  if (parts_.spawn)
    parts_.spawn(std::move(body));
  else
    body();
}

std::optional<SteadyTime> CloudSyncScheduler::retry_at() {
  std::lock_guard lock(retry_mutex_);
  return retry_at_;
}

void CloudSyncScheduler::note_run(bool clean) {
  {
    std::lock_guard lock(retry_mutex_);
    if (clean) {
      retry_at_.reset();
      retry_delay_ = kFirstRetry;
    } else {
      // The current delay is used before it is doubled, so failures in a row wait 30, 60, 120, 240
      // and 480 s, and then 900 s each, because 960 s is cut to kLongestRetry.
      retry_at_ = now() + retry_delay_;
      retry_delay_ = std::min<std::chrono::nanoseconds>(retry_delay_ * 2, kLongestRetry);
    }
  }
  // The scheduler's wait may have to end earlier now.
  parts_.sleeper->wake();
}

void CloudSyncScheduler::note_flush(std::uint32_t failed) {
  // A flush alone proves nothing about the pull, so only its failures count.
  if (failed > 0) note_run(false);
}

void CloudSyncScheduler::run_startup_sync() {
  if (auto user = resolve_sync_user(*parts_.service)) {
    // Comparing and storing under one lock lets two calls for the same user start only one run.
    // The lock ends before the pull. Without a user nothing is recorded, but the pull is still
    // called.
    std::lock_guard lock(startup_mutex_);
    if (startup_user_ == user) return;
    startup_user_ = std::move(user);
  }
  run_startup_pull();
}

void CloudSyncScheduler::note_signed_out() {
  std::lock_guard lock(startup_mutex_);
  // Without this reset, the same user signing in again would match startup_user_ and get no
  // start-up run.
  startup_user_.reset();
}

void CloudSyncScheduler::run_startup_pull() { note_run(sync::run_startup_sync(*parts_.service)); }

void CloudSyncScheduler::run_startup_sync_task() {
  if (parts_.sleeper->sleep_for(kStartupDelay)) run_startup_sync();
}

void CloudSyncScheduler::run_retry() {
  // Nothing to retry while sync is off or nobody is signed in: switching sync on or signing in
  // starts a run of its own.
  if (!resolve_sync_user(*parts_.service)) {
    // The deadline has to go: one left in the past would be due again on every pass of the
    // scheduler.
    std::lock_guard lock(retry_mutex_);
    retry_at_.reset();
    retry_delay_ = kFirstRetry;
    return;
  }
  // Goes past run_startup_sync, which would return early because this user's run is already
  // recorded.
  run_startup_pull();
}

void CloudSyncScheduler::run_scheduled_sync() {
  CloudSyncService& service = *parts_.service;
  if (!service.build_sync_status().enabled) {
    // Forgetting the last run makes the first step after sync is enabled again due at once.
    service.clear_periodic_run();
    return;
  }
  // Triggers 0 and 1 have no interval and so never pull periodically.
  const auto interval = sync_trigger_interval(service.settings().sync_trigger());
  if (!interval) {
    service.clear_periodic_run();
    return;
  }
  if (!service.sync_interval_due(*interval)) return;
  // Marked before the run, so that a slow run does not start a second one.
  service.mark_periodic_run();
  (void)pull_cloud_profiles(service, "manual");
  const std::uint32_t failed = flush_sync_queue(service);
  // Only a failed flush asks for a retry here; the next period pulls again anyway.
  note_flush(failed);
}

// With timer and change ready (0 and 2), a start of 1 gives 2, while a start of 3 wraps round and
// gives 0.
std::optional<std::uint32_t> CloudSyncScheduler::first_ready(const std::array<bool, 4>& ready, std::uint32_t start) {
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::uint32_t which = (start + i) % 4;
    if (ready[which]) return which;
  }
  return std::nullopt;
}

void CloudSyncScheduler::announce_status() { parts_.service->emit_sync_status(parts_.service->build_sync_status()); }

void CloudSyncScheduler::run_scheduler() {
  CloudSyncService& service = *parts_.service;

  // Lives across passes: a change wake-up sets it, and the debounce wake-up clears it.
  std::optional<SteadyTime> debounce;
  auto notified = [&service] { return service.settings_notify().pending() || service.change_notify().pending(); };
  for (;;) {
    const bool armed = debounce.has_value();
    // Counted anew in each pass, so the timer fires 30 s after the last served wake-up, not on a
    // fixed beat.
    const SteadyTime wake_at = now() + kWakeUp;
    // A random start keeps a source that is ready all the time from always winning over the
    // others.
    const std::uint32_t first = parts_.random() % 4;

    std::optional<Wake> woke;
    while (!woke) {
      const SteadyTime at = now();
      const std::array<bool, 4> ready{
          at >= wake_at,
          service.settings_notify().pending(),
          service.change_notify().pending(),
          armed && at >= *debounce,
      };
      if (auto which = first_ready(ready, first)) {
        // The order of the array above must match the first four values of Wake.
        woke = static_cast<Wake>(*which);
        // Only the signal being served is taken; the other stays pending for the next pass.
        if (*woke == Wake::settings) service.settings_notify().take();
        if (*woke == Wake::change) service.change_notify().take();
      }
      const auto retry = retry_at();
      // The retry is served only when none of the four other wake-ups is ready.
      if (!woke && retry && at >= *retry) woke = Wake::retry;
      if (woke) break;

      SteadyTime until = wake_at;
      if (armed) until = std::min(until, *debounce);
      if (retry) until = std::min(until, *retry);
      // The wait is above zero here, since a deadline at or before `at` would have been served. A
      // true result only leads to another look, because the sleeper may have been woken for a
      // changed retry deadline.
      if (!parts_.sleeper->sleep_until_ready(until - at, notified)) return;
    }

    switch (*woke) {
      case Wake::timer:
        run_scheduled_sync();
        break;
      case Wake::settings:
        // A pending debounced flush comes first.
        if (!armed) run_scheduled_sync();
        break;
      case Wake::change:
        // Each change moves the deadline: changes at 0 s and 1 s lead to one flush at 2.2 s.
        debounce = now() + kDebounce;
        break;
      case Wake::debounce:
        // Cleared first, or the passed deadline would be ready again in the next pass.
        debounce.reset();
        // Settings may have changed during the debounce, so both are checked again before the
        // flush.
        if (service.build_sync_status().enabled && service.settings().sync_trigger() == 0)
          note_flush(flush_sync_queue(service));
        break;
      case Wake::retry:
        run_retry();
        break;
    }
  }
}

void CloudSyncScheduler::on_setting_saved(const std::string& key, const Json& value) {
  CloudSyncService& service = *parts_.service;
  // Sent even when sync was just switched off, so that the scheduler's next step can clear the
  // periodic mark.
  service.settings_notify().notify();
  service.emit_sync_status(service.build_sync_status());
  if (!service.settings().sync_enabled()) return;

  auto start_sync = [this] {
    spawn([this] {
      CloudSyncService& service = *parts_.service;
      const bool pulled = pull_cloud_profiles(service, "startup").success;
      const std::uint32_t failed = flush_sync_queue(service);
      // This run includes a pull, so unlike a flush alone it can also end the retry.
      note_run(pulled && failed == 0);
    });
  };
  if (key == "cloudSyncEnabled") {
    start_sync();
  } else if (key == "cloudSyncProfiles" || key == "cloudSyncPacks") {
    if (value.is_boolean() && value.get<bool>()) start_sync();
  } else if (key == "cloudSyncTrigger") {
    // Operations queued under another trigger raised no change signal, so no debounced flush is
    // coming for them.
    if (service.settings().sync_trigger() == 0 && service.build_sync_status().queue_length > 0)
      spawn([this] { note_flush(flush_sync_queue(*parts_.service)); });
  }
}

}  // namespace tessaline::sync

/*
 * Holds the local side of cloud sync: adapters that offer settings, profiles, account, clock and
 * installed packs through the sync ports, and the service that keeps the queue of profile
 * operations. A change enters through enqueue_sync_operation, which merges it into the stored
 * queue under queue_lock_, reports the new status and, for trigger 0, raises the change signal.
 * WakeSignal keeps such a signal until it is taken. RunGate folds requests that arrive during a
 * run into one further run, and the periodic mark tells whether an interval has passed.
 */
#include "sync/sync_service.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "account/auth_service.hpp"
#include "config/event_sink.hpp"
#include "library/library_cache.hpp"
#include "library/library_scan.hpp"
#include "profiles/profile_store.hpp"
#include "settings/settings.hpp"
#include "support/text.hpp"

namespace tessaline::sync {

CloudSyncTrigger sync_trigger_from_text(std::string_view text) {
  if (text == "startup_only") return 1;
  if (text == "15m") return 2;
  if (text == "30m") return 3;
  if (text == "1h") return 4;
  if (text == "2h") return 5;
  // Any other text falls back to 0, the trigger under which each queued change raises the change
  // signal.
  return 0;
}

// The cases must match the numbers given by sync_trigger_from_text: "30m" becomes 3 and then 1800
// s. Triggers 0 and 1 have no interval.
std::optional<std::chrono::seconds> sync_trigger_interval(CloudSyncTrigger trigger) {
  switch (trigger) {
    case 2: return std::chrono::seconds(900);
    case 3: return std::chrono::seconds(1800);
    case 4: return std::chrono::seconds(3600);
    case 5: return std::chrono::seconds(7200);
    default: return std::nullopt;
  }
}

// ------------------------------------------------------------------ ports

bool SettingsSyncView::sync_enabled() {
  return settings_->read([](const AppSettings& s) { return s.cloud_sync_enabled; });
}

bool SettingsSyncView::profiles_enabled() {
  return settings_->read([](const AppSettings& s) { return s.cloud_sync_profiles; });
}

bool SettingsSyncView::packs_enabled() {
  return settings_->read([](const AppSettings& s) { return s.cloud_sync_packs; });
}

CloudSyncTrigger SettingsSyncView::sync_trigger() {
  return settings_->read([](const AppSettings& s) { return sync_trigger_from_text(s.cloud_sync_trigger); });
}

namespace {

std::vector<SyncProfile> widen_all(const std::vector<AddonProfile>& profiles) {
  std::vector<SyncProfile> out;
  out.reserve(profiles.size());
  for (const auto& profile : profiles) out.push_back(sync_profile_from(profile));
  return out;
}

std::vector<AddonProfile> narrow_all(const std::vector<SyncProfile>& profiles) {
  std::vector<AddonProfile> out;
  out.reserve(profiles.size());
  for (const auto& profile : profiles) out.push_back(addon_profile_from(profile));
  return out;
}

}  // namespace

std::vector<SyncProfile> ProfileStoreSyncPort::profiles() { return widen_all(store_->list_profiles()); }

Status ProfileStoreSyncPort::replace_profiles(std::vector<SyncProfile> profiles) {
  return store_->replace_all_profiles(narrow_all(profiles));
}

Status ProfileStoreSyncPort::update_profiles(
    const std::function<std::optional<std::vector<SyncProfile>>(const std::vector<SyncProfile>&)>& decide) {
  return store_->update_all_profiles(
      [&](const std::vector<AddonProfile>& current) -> std::optional<std::vector<AddonProfile>> {
        auto replacement = decide(widen_all(current));
        // No answer is passed on as no answer. It differs from an empty list, which would be a
        // replacement holding no profiles.
        if (!replacement) return std::nullopt;
        return narrow_all(*replacement);
      });
}

CloudAuthState AccountSyncPort::auth_state() { return account_->get_auth_state(); }

std::string SystemSyncClock::now_text() {
  std::int64_t ms = unix_millis(clock_->now());
  std::lock_guard lock(mutex_);
  // Keeps the stamps of this clock strictly rising, even when it stands still or is set back:
  // after 1000, readings of 1000 and 990 give 1001 and 1002. Two operations stamped in the same
  // millisecond therefore still have an order.
  if (last_ms_ && ms <= *last_ms_) ms = *last_ms_ + 1;
  last_ms_ = ms;
  return format_rfc3339_millis(from_unix_millis(ms));
}

SteadyTime SystemSyncClock::steady_now() { return clock_->steady_now(); }

LibraryPackSource::LibraryPackSource(std::shared_ptr<SettingsState> settings, std::shared_ptr<LibraryCache> cache,
                                     std::shared_ptr<FolderSizeCache> sizes, Scan scan)
    : settings_(std::move(settings)), cache_(std::move(cache)), sizes_(std::move(sizes)), scan_(std::move(scan)) {
  // The default scan captures `this` and reads sizes_ and cache_ at each call, so it works only
  // while this object exists at the same address.
  if (!scan_)
    scan_ = [this](const std::string& root, std::optional<std::string> language) {
      LibraryScanServices services{.sizes = sizes_.get(), .start_size_worker = false, .cache = cache_.get()};
      return scan_addon_folders(root, std::nullopt, language, services);
    };
}

std::vector<LocalPackMetadata> LibraryPackSource::installed_packs() {
  const std::string root = effective_minecraft_path(*settings_);
  const std::string key = library_roots_key({root});
  std::optional<std::vector<AddonInfo>> addons;
  // The key comes from the root path, so a changed path does not find the old list. Only a miss,
  // or having no cache, leads to a scan.
  if (cache_) addons = cache_->addons(key);
  if (!addons) {
    std::string language = settings_language(*settings_);
    // An empty language is handed to the scan as no language at all.
    addons = scan_(root, language.empty() ? std::nullopt : std::optional<std::string>(language));
    if (cache_) cache_->store_addons(key, *addons);
  }
  return local_pack_metadata(*addons);
}

// ------------------------------------------------------------------ service

void WakeSignal::notify() {
  std::function<void()> listener;
  {
    std::lock_guard lock(mutex_);
    // Several notifications before the next take count as one.
    pending_ = true;
    // Copied under the lock but called after it, so a listener may call pending or take on this
    // signal without blocking itself.
    listener = listener_;
  }
  cv_.notify_one();
  if (listener) listener();
}

bool WakeSignal::pending() {
  std::lock_guard lock(mutex_);
  return pending_;
}

bool WakeSignal::take() {
  std::lock_guard lock(mutex_);
  // Reads and clears in one locked step, so of two threads taking the same notification only one
  // gets true.
  return std::exchange(pending_, false);
}

void WakeSignal::set_listener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

bool WakeSignal::wait_for(std::chrono::nanoseconds limit) {
  std::unique_lock lock(mutex_);
  // The flag is checked before waiting, so a notification raised earlier returns at once. Success
  // uses it up, as take does.
  if (!cv_.wait_for(lock, limit, [&] { return pending_; })) return false;
  pending_ = false;
  return true;
}

CloudSyncService::CloudSyncService(Ports ports) : ports_(std::move(ports)) {}

void CloudSyncService::enqueue_sync_operation(SyncQueueOperationType type, const std::string& profile_id) {
  enqueue_sync_operation(type, profile_id, std::nullopt);
}

void CloudSyncService::enqueue_sync_operation(SyncQueueOperationType type, const std::string& profile_id,
                                              std::optional<std::string> timestamp) {
  // A blank id is dropped without a status event or a signal. Trimming serves this test only; the
  // id is queued as given.
  if (text::trim(profile_id).empty()) return;
  SyncQueueOperation operation{type, profile_id, timestamp ? std::move(*timestamp) : ports_.clock->now_text()};
  {
    // Held from reading the queue to storing it, or two calls at once could each write back a list
    // without the other's operation.
    std::lock_guard lock(queue_lock_);
    auto queue = ports_.state->queue();
    // Replacing the entry found here keeps this method from adding a second operation for a
    // profile that already has one.
    auto found = std::find_if(queue.begin(), queue.end(),
                              [&](const SyncQueueOperation& queued) { return queued.profile_id == profile_id; });
    if (found == queue.end()) {
      queue.push_back(std::move(operation));
    } else if (found->type == SyncQueueOperationType::upsert && type == SyncQueueOperationType::upsert) {
      *found = std::move(operation);
    } else {
      // A pair that involves a delete moves to the end, while a repeated upsert keeps its place.
      // With upserts of A and B queued, deleting A leaves B, then A's delete; upserting A again
      // leaves A, then B.
      queue.erase(found);
      queue.push_back(std::move(operation));
    }
    ports_.state->set_queue(std::move(queue));
  }
  // Done after the lock has ended; the status reads the queue again and so includes this
  // operation.
  if (ports_.events) emit_sync_status(build_sync_status());
  // Under other triggers the operation just stays queued, to be sent by a later run.
  if (ports_.settings->sync_trigger() == 0) change_notify_.notify();
}

void CloudSyncService::enqueue_profile_delete(const std::string& profile_id, const std::string& updated_at) {
  std::string stamp = ports_.clock->now_text();
  const std::int64_t after = parse_timestamp_millis(updated_at);
  // The delete must carry a later time than the profile's last update, even if the local clock is
  // behind: with updated_at at 5000 ms and the clock at 4000 the stamp becomes 5001, while a clock
  // at 6000 keeps its own. The upper bound keeps `after + 1` from overflowing, and a time of zero
  // or less is ignored.
  if (after > 0 && after < std::numeric_limits<std::int64_t>::max() && after + 1 > parse_timestamp_millis(stamp))
    stamp = format_rfc3339_millis(from_unix_millis(after + 1));
  enqueue_sync_operation(SyncQueueOperationType::del, profile_id, std::move(stamp));
}

std::vector<SyncQueueOperation> CloudSyncService::remove_handled_ops(std::vector<SyncQueueOperation> live,
                                                                     const std::vector<SyncQueueOperation>& handled) {
  // Matches whole operations by their equality, not by profile id alone.
  std::erase_if(live, [&](const SyncQueueOperation& operation) {
    return std::find(handled.begin(), handled.end(), operation) != handled.end();
  });
  return live;
}

CloudSyncStatus CloudSyncService::build_sync_status() {
  CloudSyncStatus status;
  status.queue_length = static_cast<std::uint32_t>(ports_.state->queue().size());
  status.last_pull_at = ports_.state->last_pull_at();
  status.last_push_at = ports_.state->last_push_at();
  // This is the setting alone; it does not tell whether anyone is signed in.
  status.enabled = ports_.settings->sync_enabled();
  return status;
}

void CloudSyncService::emit_sync_status(const CloudSyncStatus& status) {
  if (ports_.events) ports_.events->emit("cloud-sync:status-changed", json::encode(status));
}

std::optional<std::string> CloudSyncService::sync_user_id() {
  if (!ports_.auth) return std::nullopt;
  CloudAuthState state = ports_.auth->auth_state();
  // All three are needed: a configured account, a signed-in state and a profile to take the id
  // from.
  if (!state.configured || !state.authenticated || !state.profile) return std::nullopt;
  return state.profile->id;
}

bool CloudSyncService::sync_interval_due(std::chrono::nanoseconds interval) {
  const SteadyTime now = ports_.clock->steady_now();
  std::lock_guard lock(run_mutex_);
  // With no mark, after start-up or clear_periodic_run, a run is due at once.
  if (!last_periodic_run_) return true;
  // The time was read before the lock, so another thread may have marked a later one; the
  // difference is then taken as zero. With a mark at 100 s and an interval of 900 s, 999 s is too
  // early and 1000 s is due.
  const auto elapsed = std::max(now - *last_periodic_run_, SteadyTime::duration::zero());
  return elapsed >= interval;
}

void CloudSyncService::mark_periodic_run() {
  const SteadyTime now = ports_.clock->steady_now();
  std::lock_guard lock(run_mutex_);
  last_periodic_run_ = now;
}

void CloudSyncService::clear_periodic_run() {
  std::lock_guard lock(run_mutex_);
  last_periodic_run_.reset();
}

bool RunGate::run(const std::function<void()>& once) {
  {
    std::lock_guard lock(mutex_);
    if (running_) {
      // The caller does not wait: the thread already running will run once more for it. Three
      // requests during one run still add only one run.
      asked_again_ = true;
      return false;
    }
    running_ = true;
  }
  for (;;) {
    try {
      // Called without the lock, so that other threads can leave their request meanwhile.
      once();
    } catch (...) {
      std::lock_guard lock(mutex_);
      // Without this reset, an exception would leave the gate closed to every later call. A
      // request made during the failed run is dropped with it.
      running_ = false;
      asked_again_ = false;
      throw;
    }
    std::lock_guard lock(mutex_);
    // Checking for a request and closing the run happen under one lock, so none is lost: a caller
    // either sets the flag in time or finds running_ false and runs itself.
    if (!std::exchange(asked_again_, false)) {
      running_ = false;
      return true;
    }
  }
}

}  // namespace tessaline::sync

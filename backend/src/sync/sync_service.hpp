#pragma once

// The cloud-sync service: the one object through which the application reaches cloud sync. It
// owns the persisted queue of profile changes with the last pull and push times, the run state
// that keeps pulls and flushes from overlapping, the two wake-ups of the scheduler, and small
// ports onto the settings, the profile store, the account, the clock and the installed packs.
//
// Locks: `queue_lock` before the state store's own lock, never the other way round; the
// run-state lock is never held with another one; no lock is held across a back-end call.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/account_records.hpp"
#include "records/profile_records.hpp"
#include "support/result.hpp"
#include "support/time.hpp"
#include "sync/profile_merge.hpp"
#include "sync/profile_sync_queue.hpp"
#include "sync/sync_backend.hpp"
#include "sync/sync_state.hpp"
#include "sync/synced_rows.hpp"

namespace tessaline {
class EventSink;
class SettingsState;
class ProfileStore;
class LibraryCache;
class FolderSizeCache;
class AuthService;
}  // namespace tessaline

namespace tessaline::sync {

// The cloudSyncTrigger setting as a number: 0 "modification" (also every unknown text),
// 1 "startup_only", 2 "15m", 3 "30m", 4 "1h", 5 "2h".
using CloudSyncTrigger = std::uint8_t;
CloudSyncTrigger sync_trigger_from_text(std::string_view text);
// The interval of a periodic trigger; nothing for "modification" and "startup_only".
std::optional<std::chrono::seconds> sync_trigger_interval(CloudSyncTrigger trigger);

// The four cloud-sync settings, read at every call.
class CloudSyncSettings {
 public:
  virtual ~CloudSyncSettings() = default;
  virtual bool sync_enabled() = 0;
  virtual bool profiles_enabled() = 0;
  virtual bool packs_enabled() = 0;
  virtual CloudSyncTrigger sync_trigger() = 0;
};

// The profile store with 64-bit pack versions.
class CloudSyncProfileStore {
 public:
  virtual ~CloudSyncProfileStore() = default;
  // A copy, in stored order.
  virtual std::vector<SyncProfile> profiles() = 0;
  virtual Status replace_profiles(std::vector<SyncProfile> profiles) = 0;
  // Reads and replaces in one hold of the store's write lock (nothing from `decide` keeps the
  // list), so a profile created meanwhile is neither overwritten nor lost.
  virtual Status update_profiles(
      const std::function<std::optional<std::vector<SyncProfile>>(const std::vector<SyncProfile>&)>& decide) = 0;
};

class CloudSyncAuth {
 public:
  virtual ~CloudSyncAuth() = default;
  virtual CloudAuthState auth_state() = 0;
};

class CloudSyncClock {
 public:
  virtual ~CloudSyncClock() = default;
  // RFC 3339 UTC with three fraction digits and "Z"; later than every earlier reading.
  virtual std::string now_text() = 0;
  // Monotonic time, for the periodic runs.
  virtual SteadyTime steady_now() = 0;
};

class CloudSyncPackSource {
 public:
  virtual ~CloudSyncPackSource() = default;
  // The installed resource and behaviour packs of the effective game folder.
  virtual std::vector<LocalPackMetadata> installed_packs() = 0;
};

// ------------------------------------------------------------------ ports over the application

class SettingsSyncView final : public CloudSyncSettings {
 public:
  explicit SettingsSyncView(std::shared_ptr<SettingsState> settings) : settings_(std::move(settings)) {}
  bool sync_enabled() override;
  bool profiles_enabled() override;
  bool packs_enabled() override;
  CloudSyncTrigger sync_trigger() override;

 private:
  std::shared_ptr<SettingsState> settings_;
};

class ProfileStoreSyncPort final : public CloudSyncProfileStore {
 public:
  explicit ProfileStoreSyncPort(std::shared_ptr<ProfileStore> store) : store_(std::move(store)) {}
  std::vector<SyncProfile> profiles() override;
  Status replace_profiles(std::vector<SyncProfile> profiles) override;
  Status update_profiles(const std::function<std::optional<std::vector<SyncProfile>>(const std::vector<SyncProfile>&)>&
                             decide) override;

 private:
  std::shared_ptr<ProfileStore> store_;
};

class AccountSyncPort final : public CloudSyncAuth {
 public:
  explicit AccountSyncPort(std::shared_ptr<AuthService> account) : account_(std::move(account)) {}
  CloudAuthState auth_state() override;

 private:
  std::shared_ptr<AuthService> account_;
};

// Strictly increasing within the process: a reading not later than the last one becomes the last
// plus 1 ms, so two changes never share a queue timestamp.
class SystemSyncClock final : public CloudSyncClock {
 public:
  explicit SystemSyncClock(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}
  std::string now_text() override;
  SteadyTime steady_now() override;

 private:
  std::shared_ptr<Clock> clock_;
  std::mutex mutex_;
  std::optional<std::int64_t> last_ms_;
};

// The library cache's add-on list of the effective game folder, else a scan that is then cached.
class LibraryPackSource final : public CloudSyncPackSource {
 public:
  using Scan = std::function<std::vector<AddonInfo>(const std::string& root, std::optional<std::string> language)>;
  // `scan` defaults to the library's folder scan (with the size cache when given).
  LibraryPackSource(std::shared_ptr<SettingsState> settings, std::shared_ptr<LibraryCache> cache,
                    std::shared_ptr<FolderSizeCache> sizes = nullptr, Scan scan = {});
  std::vector<LocalPackMetadata> installed_packs() override;

 private:
  std::shared_ptr<SettingsState> settings_;
  std::shared_ptr<LibraryCache> cache_;
  std::shared_ptr<FolderSizeCache> sizes_;
  Scan scan_;
};

// ------------------------------------------------------------------ the service

// A wake-up that keeps at most one pending signal while nobody waits.
class WakeSignal {
 public:
  void notify();
  // True when woken (the pending signal is used up), false when the time ran out.
  bool wait_for(std::chrono::nanoseconds limit);
  bool pending();
  // Uses up the pending signal; false when there was none.
  bool take();
  // Called after every notify, outside the signal's lock (the scheduler's sleeper wakes on it).
  void set_listener(std::function<void()> listener);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool pending_ = false;
  std::function<void()> listener_;
};

// One run at a time. A run asked for while one goes is owed by that one, which goes once more:
// its caller's wish is the account's rows, or the queue, as they are now, not as that run read them.
class RunGate {
 public:
  // Runs `once` until no run was asked for meanwhile; false, at once, when a run already goes.
  bool run(const std::function<void()>& once);

 private:
  std::mutex mutex_;
  bool running_ = false;
  bool asked_again_ = false;
};

class CloudSyncService final : public ProfileSyncQueue {
 public:
  struct Ports {
    std::shared_ptr<EventSink> events;  // no status events without
    std::shared_ptr<CloudSyncBackend> backend;
    std::shared_ptr<CloudSyncFileStore> state;
    std::shared_ptr<CloudSyncSettings> settings;
    std::shared_ptr<CloudSyncProfileStore> profiles;
    std::shared_ptr<CloudSyncAuth> auth;
    std::shared_ptr<CloudSyncClock> clock;
    std::shared_ptr<CloudSyncPackSource> packs;  // optional
  };
  explicit CloudSyncService(Ports ports);

  const Ports& ports() const { return ports_; }
  CloudSyncBackend& backend() { return *ports_.backend; }
  CloudSyncFileStore& state() { return *ports_.state; }
  CloudSyncSettings& settings() { return *ports_.settings; }

  bool profiles_enabled() override { return ports_.settings->profiles_enabled(); }
  // Stamped now.
  void enqueue_sync_operation(SyncQueueOperationType type, const std::string& profile_id) override;
  // Queues one change: a later upsert of a queued upsert takes its place, any other change of a
  // queued profile moves to the end. A blank id is ignored. Then sends the status, and wakes
  // the scheduler when the trigger is "modification".
  void enqueue_sync_operation(SyncQueueOperationType type, const std::string& profile_id,
                              std::optional<std::string> timestamp);
  void enqueue_profile_delete(const std::string& profile_id, const std::string& updated_at) override;

  // The live queue without the handled operations (equal in type, id and timestamp); call with
  // `queue_lock` held between reading and storing the queue.
  static std::vector<SyncQueueOperation> remove_handled_ops(std::vector<SyncQueueOperation> live,
                                                            const std::vector<SyncQueueOperation>& handled);
  std::mutex& queue_lock() { return queue_lock_; }

  CloudSyncStatus build_sync_status();
  void emit_sync_status(const CloudSyncStatus& status);

  // The signed-in account's id when the account is configured and signed in; sync runs only then.
  std::optional<std::string> sync_user_id();

  // Run state.
  bool sync_interval_due(std::chrono::nanoseconds interval);
  void mark_periodic_run();
  void clear_periodic_run();
  // A pull and a flush may overlap; two pulls or two flushes may not.
  RunGate& pull_gate() { return pull_gate_; }
  RunGate& flush_gate() { return flush_gate_; }

  WakeSignal& change_notify() { return change_notify_; }
  WakeSignal& settings_notify() { return settings_notify_; }

 private:
  Ports ports_;

  std::mutex run_mutex_;
  std::optional<SteadyTime> last_periodic_run_;
  RunGate pull_gate_;
  RunGate flush_gate_;

  WakeSignal change_notify_;
  WakeSignal settings_notify_;
  std::mutex queue_lock_;
};

}  // namespace tessaline::sync

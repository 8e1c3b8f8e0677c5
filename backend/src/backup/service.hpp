#pragma once

// The one backup service object of the process. It owns the state store, the connection
// runtime, the settings port, the operation slot, the service clock and a few flags, each part
// behind its own lock; no operation holds two of those locks at once, except the backup gate,
// which records a postponement and announces it while it holds the slot lock.
//
// Every change of the persisted state is one update_byos_state call followed, when the service
// has an event sink, by the status snapshot sent as "byos:status-changed", whether or not the
// save worked.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "backup/backup_items.hpp"
#include "backup/state_store.hpp"
#include "records/backup_status_records.hpp"
#include "records/connection_records.hpp"
#include "settings/settings.hpp"
#include "support/result.hpp"
#include "support/time.hpp"

namespace tessaline {
class EventSink;
}

namespace tessaline::backup {

class ProviderClient;
class RemoteReadCache;

// The client of the hosted account-connection service, attached at set-up when one is
// configured. While one is attached, provider access lives in the connection runtime instead of
// the state file.
class ConnectionServiceClient {
 public:
  virtual ~ConnectionServiceClient() = default;
  // One POST of `body` for the signed-in account `expected_account_id`: the service's reply when
  // it says success, else an error code ("auth_required", "service_unavailable" or the
  // service's own code). Keeps no state; may run on several tasks at once.
  virtual Result<ConnectionReply> call_hosted_connection_service(const Json& body,
                                                                 std::string_view expected_account_id) = 0;
  // The user id of the stored account session, read locally; none while nobody is signed in.
  virtual std::optional<std::string> signed_in_account_id() = 0;
};

// A provider connection started for an account and not finished yet.
struct ConnectAttempt {
  std::string account_id;
  std::string state;  // the authorization state
  std::string code_verifier;
  std::uint64_t revision = 0;
  bool operator==(const ConnectAttempt&) const = default;
};

// What the service knows of the account's storage connection; in memory only.
struct ByosConnectionRuntime {
  bool resolved = false;
  std::int64_t resolved_at_ms = 0;
  // The signed-in account this runtime belongs to; none while nobody is signed in.
  std::optional<std::string> connection_key;
  // The account's connection as the hosted connection service last reported it.
  std::optional<AccountConnection> connection;
  std::optional<ConnectAttempt> connect_attempt;
  // Provider access handed out by the hosted connection service.
  ProviderMap<ProviderTokenSet> provider_access;
  // Access that had run out by this computer's clock the moment the service handed it out (the
  // clock runs ahead of the service's): the token and when it came, on the monotonic clock. It
  // is trusted for a short while from then instead of being renewed before every call.
  struct AccessArrivedDue {
    std::string access_token;
    SteadyTime received;
  };
  ProviderMap<AccessArrivedDue> access_arrived_due;
  // Raised every time connection_key changes; with the key it names one sign-in period.
  std::uint64_t key_revision = 0;
  ByosConnectionState state = ByosConnectionState::resolving;
};

enum class ByosOperationKind { backup, restore, provider_switch };

// `running` and a copy of `currentProgress`.
struct JobSnapshot {
  bool running = false;
  std::optional<ByosProgressStatus> progress;
};

// What the schedule decides by.
struct ScheduleSnapshot {
  std::optional<std::string> retry_next_at;
  std::optional<std::string> last_daily_marker;
  std::optional<std::string> last_weekly_marker;
  bool running = false;
  std::optional<ByosProvider> active_provider;
};

// The connection a long read started under, with what the read returned.
template <class T>
struct ConnectionAccess {
  std::optional<std::string> key;
  std::uint64_t key_revision = 0;
  T value;
  std::optional<std::uint64_t> connection_revision;
};

// Milliseconds since 1970 as "2025-03-01T10:15:30.123Z"; none outside the years 0000 to 9999.
std::optional<std::string> format_instant_millis(std::int64_t unix_ms);

// The wall-clock time of the system's time zone at an instant in Unix milliseconds.
std::chrono::local_time<std::chrono::milliseconds> local_time_at(std::int64_t unix_ms);

struct BackupItemSelection;
class CloudSessionSource;

// The period markers of the last automatic backup attempts that got past the operation slot,
// one per schedule mode; in memory only, so a restart allows one more attempt in the period.
struct ScheduleAttempts {
  std::optional<std::string> daily_marker;
  std::optional<std::string> weekly_marker;
};

class ByosService : public std::enable_shared_from_this<ByosService> {
 public:
  struct Parts {
    std::shared_ptr<ByosStateStore> state;  // loaded by load_byos_state
    std::shared_ptr<ByosSettingsPort> settings;
    // Where events go; a service without one sends none.
    std::shared_ptr<EventSink> events;
    std::shared_ptr<Clock> clock;  // the system's when absent
    // Whether the game runs; asked by the backup and restore gates. Never running when absent.
    std::function<bool()> game_running;
    // Who is signed in (current_cloud_session); nobody when absent.
    std::shared_ptr<CloudSessionSource> session;
    // How provider clients are made; live clients on the built-in hosts when absent.
    std::shared_ptr<ProviderClient> providers;
  };

  static std::shared_ptr<ByosService> create(Parts parts);
  ByosService(const ByosService&) = delete;
  ByosService& operator=(const ByosService&) = delete;

  // ---- the service clock; every reading honours the override
  std::int64_t byos_now_ms() const;
  std::string byos_now_utc() const;
  std::chrono::local_time<std::chrono::milliseconds> byos_now_local() const;
  void set_clock_override(std::optional<std::int64_t> unix_ms);
  // The monotonic clock, which no override and no change of the wall clock moves.
  SteadyTime byos_steady_now() const { return clock_->steady_now(); }

  // ---- status and events
  ByosStatus build_byos_status() const;
  void emit_byos_status() const;
  void emit_backup_failed(const std::string& message) const;
  // lastError present and retryAttempt 0 or 1: an automatic retry failing again stays silent.
  bool should_emit_backup_failed() const;
  bool has_event_sink() const { return events_ != nullptr; }
  EventSink* event_sink() const { return events_.get(); }

  // One update_byos_state with the change, then the status announcement whether or not the save
  // worked. Returns the update's result. A failed save leaves the file as it was and puts
  // kStateNotSavedText in place of the live state's outcome, so that the status never shows the
  // file's older outcome as current.
  Status change_state(const std::function<void(BackupStoreState&)>& change);

  // ---- reads of the persisted state, each a copy taken under the store's lock
  // Runs `read` on the live state under the store's lock; `read` must not call back into the
  // service.
  template <class F>
  auto read_state(F&& read) const {
    Hold hold(*this);
    return store_->read(std::forward<F>(read));
  }
  BackupStoreState state_snapshot() const;
  std::optional<ByosProvider> active_provider() const;
  JobSnapshot job_snapshot() const;
  ScheduleSnapshot schedule_snapshot() const;
  std::optional<PendingConnectState> pending_connect() const;
  bool is_retention_cleanup_pending() const;
  std::uint32_t last_discovered_item_count() const;
  std::optional<BackupStorageUsage> storage_usage_for_provider(ByosProvider provider) const;
  // The runtime's access while a connection service is attached, else the stored tokens.
  std::optional<ProviderTokenSet> cached_provider_access(ByosProvider provider) const;

  // ---- the connection runtime
  // The connection service, the credential owner and the start provider are set once by
  // attach_connection_service, during set-up and before the service is shared.
  bool has_connection_service() const { return connection_service_ != nullptr; }
  const std::shared_ptr<ConnectionServiceClient>& connection_service() const { return connection_service_; }
  const std::optional<std::string>& credential_owner() const { return credential_owner_; }
  const std::optional<ByosProvider>& start_provider() const { return start_provider_; }
  // Runs `f` on the runtime under the connection lock; `f` must not call back into the service.
  template <class F>
  auto with_connection_runtime(F&& f) const {
    Hold hold(*this);
    std::lock_guard lock(connection_mutex_);
    return std::forward<F>(f)(runtime_);
  }
  template <class F>
  auto with_connection_runtime(F&& f) {
    Hold hold(*this);
    std::lock_guard lock(connection_mutex_);
    return std::forward<F>(f)(runtime_);
  }
  // Runs `read` first, then copies the key, its revision and the current connection's revision.
  template <class F>
  auto connection_access_snapshot(F&& read) const {
    using T = decltype(std::forward<F>(read)());
    ConnectionAccess<T> out{.value = std::forward<F>(read)()};
    with_connection_runtime([&](const ByosConnectionRuntime& runtime) {
      out.key = runtime.connection_key;
      out.key_revision = runtime.key_revision;
      if (runtime.connection) out.connection_revision = runtime.connection->revision;
    });
    return out;
  }

  // ---- the other parts
  std::string minecraft_root_path() const;
  void set_minecraft_root_path(std::string path);
  // The game roots scanned for `path`, with the settings' overrides.
  std::vector<std::string> minecraft_roots_for(const std::string& path) const;
  // The service's game folder and the root chosen for it among the roots scanned for it.
  std::pair<std::string, std::string> scan_minecraft_roots() const;
  // Items the candidate listing returns instead of scanning, when set.
  std::optional<std::vector<BackupScanItem>> preset_candidates() const;
  void set_preset_candidates(std::optional<std::vector<BackupScanItem>> items);
  std::optional<std::string> account_id() const;
  void set_account_id(std::optional<std::string> account_id);
  bool account_signed_in() const;
  void set_account_signed_in(bool signed_in);
  bool startup_check_done() const;
  void set_startup_check_done(bool done);
  // Marks the start-up check done; true when it was not done before (one caller wins).
  bool claim_startup_check();
  // Lets the start-up backup check run once more.
  void rearm_startup_check() { set_startup_check_done(false); }
  bool settings_push_suppressed() const;
  void set_settings_push_suppressed(bool suppressed);
  ByosCloudSettings load_settings() const;
  // The setting byosSnapshotRetentionCount (10 when absent).
  std::uint32_t byos_retention_count() const;
  // Changes some of the backup settings in place: the rest stay as they are now, including a
  // change made meanwhile by the user.
  void change_settings(const std::function<void(ByosCloudSettings&)>& change);
  // The factory of provider clients, fixed at creation.
  const std::shared_ptr<ProviderClient>& provider_client() const { return providers_; }
  // The cache of remote index reads that every storing or deleting provider call invalidates.
  const std::shared_ptr<RemoteReadCache>& read_cache() const { return read_cache_; }
  // The item scope of the settings, as sets.
  BackupItemSelection load_item_selection() const;
  // ---- the memory of automatic attempts (see ScheduleAttempts)
  ScheduleAttempts schedule_attempts() const;
  void remember_schedule_attempt(ByosScheduleMode mode, std::string marker);
  const std::shared_ptr<ByosStateStore>& state_store() const { return store_; }
  const std::shared_ptr<ByosSettingsPort>& settings_port() const { return settings_; }
  const std::shared_ptr<CloudSessionSource>& session_source() const { return session_; }

  // Serialises every exchange with the hosted connection service (connect, resolution,
  // migration, disconnect, switch, access refresh). Held across requests; whoever holds it calls
  // nothing that takes it again. Taken outside every other service lock.
  std::unique_lock<std::mutex> lock_connection_exchange() const {
    return std::unique_lock<std::mutex>(connection_exchange_mutex_);
  }
  // Not owned when another exchange holds it.
  std::unique_lock<std::mutex> try_lock_connection_exchange() const {
    return std::unique_lock<std::mutex>(connection_exchange_mutex_, std::try_to_lock);
  }

  // Whether no backup, restore or provider switch holds the operation slot.
  bool operation_slot_free() const;
  // Times some thread took a second service lock while it held one, outside the backup gate.
  std::uint64_t nested_lock_count() const { return nested_locks_.load(); }

 private:
  friend class OperationSlot;

  explicit ByosService(Parts parts);
  friend std::shared_ptr<ByosService> attach_connection_service(std::shared_ptr<ByosService> service,
                                                                std::shared_ptr<ConnectionServiceClient> client,
                                                                std::optional<std::string> start_account_id);

  // Marks one service lock as held by this thread while it lives, so that a second one taken
  // inside it is counted.
  class Hold {
   public:
    explicit Hold(const ByosService& service);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  };
  // The backup gate's one allowed nesting: its status work under the slot lock.
  class GateAllowance {
   public:
    GateAllowance();
    ~GateAllowance();
    GateAllowance(const GateAllowance&) = delete;
    GateAllowance& operator=(const GateAllowance&) = delete;

   private:
    bool previous_;
  };

  std::shared_ptr<ByosStateStore> store_;
  std::shared_ptr<ByosSettingsPort> settings_;
  std::shared_ptr<EventSink> events_;
  std::shared_ptr<Clock> clock_;
  std::function<bool()> game_running_;
  std::shared_ptr<CloudSessionSource> session_;
  std::shared_ptr<ProviderClient> providers_;
  std::shared_ptr<RemoteReadCache> read_cache_;
  std::shared_ptr<ConnectionServiceClient> connection_service_;
  std::optional<std::string> credential_owner_;
  std::optional<ByosProvider> start_provider_;

  mutable std::mutex connection_mutex_;
  ByosConnectionRuntime runtime_;
  mutable std::mutex connection_exchange_mutex_;
  mutable std::mutex clock_mutex_;
  std::optional<std::int64_t> clock_override_;
  mutable std::mutex path_mutex_;
  std::string minecraft_root_;
  mutable std::mutex candidate_mutex_;
  std::optional<std::vector<BackupScanItem>> preset_candidates_;
  mutable std::mutex account_mutex_;
  std::optional<std::string> account_id_;
  mutable std::mutex slot_mutex_;
  std::optional<ByosOperationKind> slot_;
  mutable std::mutex startup_mutex_;
  bool startup_check_done_ = false;
  mutable std::mutex push_mutex_;
  bool settings_push_suppressed_ = false;
  mutable std::mutex signed_in_mutex_;
  bool account_signed_in_ = false;
  mutable std::mutex attempt_mutex_;
  ScheduleAttempts schedule_attempts_;

  mutable std::atomic<std::uint64_t> nested_locks_{0};
};

// The reply of a restore preview that could not be made: the flag and message, every count 0,
// every list empty, no snapshot id.
ByosRestorePreview failed_restore_preview(bool success, std::string message);

// Sends "byos:connect-result" when there is a sink; a failed delivery is ignored.
void emit_connect_result(EventSink* events, const ByosExportResult& result);

}  // namespace tessaline::backup

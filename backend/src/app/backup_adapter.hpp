#pragma once

// How the application reaches the backup service: the ports the set-up step, the background
// tasks and the account-state listener use, joined to the service. Every call is recorded (with
// the time, on the application's clock), and tests can script single answers.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/access_token_source.hpp"
#include "backup/backup_service_port.hpp"
#include "backup/run/operation_slot.hpp"
#include "backup/ports.hpp"
#include "backup/run/run.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/service.hpp"
#include "backup/state_store.hpp"
#include "backup/synced_settings.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"
#include "support/time.hpp"

namespace tessaline {

class EventSink;
class JsonFileStore;
class SettingsState;
class Sleeper;

// The calls the adapter received, with the time each came.
class CallLog {
 public:
  explicit CallLog(std::shared_ptr<Clock> clock);

  struct Entry {
    std::string call;
    SteadyTime at;
  };
  void add(std::string call);
  std::vector<Entry> entries() const;
  std::vector<std::string> calls() const;
  std::size_t count(std::string_view call) const;
  // Waits until the call has come `times` times.
  bool wait_for(std::string_view call, std::size_t times = 1,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Time since the log was made (on its clock).
  std::chrono::nanoseconds since_start(const Entry& entry) const { return entry.at - start_; }
  // Runs on the calling thread after each call is recorded: lets a test act in the middle of a
  // sequence of calls.
  void on_add(std::function<void(const std::string&)> observer);

 private:
  std::shared_ptr<Clock> clock_;
  SteadyTime start_;
  mutable std::mutex mutex_;
  std::function<void(const std::string&)> observer_;
  mutable std::condition_variable changed_;
  std::deque<Entry> entries_;  // the most recent calls only
};

// Serves the ports with the backup service (state, status, clock, flags, the operation slot,
// interrupted jobs, the connection, the schedule, the synced settings pull, runs, the start-up
// check, the retention prune, the remote summary and the legacy sweep). Every call is recorded.
class BackupServiceAdapter final : public backup::BackupServicePort,
                                   public backup::StartupCheckPort,
                                   public backup::RetentionPort {
 public:
  struct Parts {
    std::shared_ptr<backup::ByosService> service;
    std::shared_ptr<backup::ByosStateStore> state;  // byos-cloud-backup.json, the service's store
    std::string connection_backend;                 // "hosted" or "web-api"
    http::Client provider_client;
    std::optional<http::Client> connection_client;
    std::shared_ptr<Clock> clock;
    // What backup runs, the start-up check and the summary reach; without it those calls are
    // only recorded.
    std::optional<backup::BackupRunPorts> run_ports;
    // Where the account's synced backup settings live; none pulls nothing.
    std::shared_ptr<backup::SyncedSettingsStore> synced_settings;
  };
  explicit BackupServiceAdapter(Parts parts);

  void finish_setup(std::optional<std::string> legacy_account_id) override;
  void set_minecraft_root_path(const std::filesystem::path& root) override;
  void finish_interrupted_job() override;
  Status resolve_connection_state(bool force) override;
  Status pull_synced_byos_settings() override;
  Status refresh_remote_snapshot_summary() override;
  void run_startup_backup_check() override;
  bool is_scheduled_backup_due() override;
  bool has_scheduled_retry() override;
  Status start_backup_run(std::string_view trigger) override;
  backup::BackupStoreState state_snapshot() override;
  bool operation_slot_free() override;
  backup::LegacySweepOutcome legacy_sweep_with_provider_access(std::uint32_t limit) override;
  void record_legacy_sweep(const std::string& timestamp, bool clean) override;
  void announce_status() override;
  std::int64_t now_ms() override;
  std::string now_utc() override;
  void mark_provider_access_lost(const std::optional<std::string>& account_id) override;
  void set_signed_in(bool signed_in) override;
  void set_current_account(const std::optional<std::string>& account_id) override;
  bool has_connection_client() override;
  void clear_paused_reason() override;
  void rearm_startup_check() override;
  void clear_onboarding_dismissal() override;
  void reset_provider_access() override;
  // Recorded; nothing is pruned until the backup run exists.
  Result<backup::RetentionOutcome> prune_to_retention(std::uint32_t count) override;

  // What tests look at and script.
  CallLog& log() { return log_; }
  const std::string& connection_backend() const { return parts_.connection_backend; }
  const http::Client& provider_client() const { return parts_.provider_client; }
  const std::optional<http::Client>& connection_client() const { return parts_.connection_client; }
  std::optional<std::string> starting_account() const;
  std::optional<std::string> current_account() const;
  bool signed_in() const;
  std::filesystem::path minecraft_root() const;
  const std::shared_ptr<backup::ByosStateStore>& state_store() const { return parts_.state; }
  // What backup runs reach; none when the adapter only records.
  const std::optional<backup::BackupRunPorts>& run_ports() const { return parts_.run_ports; }
  // Holds the service's operation slot (as a running prune would) until freed again.
  void set_slot_free(bool free);
  void set_sweep_outcome(backup::LegacySweepOutcome outcome);
  // Answers the schedule's two questions from here instead of the service's schedule.
  void set_due(bool due, bool retry = false);
  void set_connection_result(Status result);
  void set_has_connection_client(bool has);

 private:
  Parts parts_;
  CallLog log_;
  mutable std::mutex mutex_;
  std::optional<std::string> starting_account_;
  std::optional<std::string> runtime_account_;  // the connection runtime's account
  std::optional<std::string> current_account_;
  bool signed_in_ = false;
  std::optional<backup::SlotClaim> slot_claim_;
  // Set by tests; otherwise the active provider sweeps for real.
  std::optional<backup::LegacySweepOutcome> sweep_outcome_;
  std::optional<bool> due_;
  std::optional<bool> retry_;
  // Set by tests; otherwise the service resolves for real.
  std::optional<Status> connection_result_;
  bool has_connection_client_ = true;
};

}  // namespace tessaline

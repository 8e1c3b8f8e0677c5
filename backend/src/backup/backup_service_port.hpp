#pragma once

// What the application's set-up step, its backup scheduler task and its account-state listener
// need of the backup service. The backup service implements it; each call takes and releases the
// service's own locks and never holds one while it waits.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backup/state_records.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

// The outcome of a legacy sweep call through the provider.
struct LegacySweepOutcome {
  // No client with a valid access token could be had: nothing is recorded.
  std::optional<std::string> access_error;
  // The sweep's own result: items removed, or its error text.
  Result<std::uint64_t> swept = 0;
};

class BackupServicePort {
 public:
  virtual ~BackupServicePort() = default;

  // ---- set-up
  // The starting account: the credential owner recorded in the stored state, else the legacy
  // account id of the account store.
  virtual void finish_setup(std::optional<std::string> legacy_account_id) = 0;

  // ---- schedule
  virtual void set_minecraft_root_path(const std::filesystem::path& root) = 0;
  // Clears the running mark of a backup or restore the last run of the program did not finish.
  virtual void finish_interrupted_job() = 0;
  // Brings the storage connection of the account up to date; unforced it does nothing when the
  // last resolution is recent.
  virtual Status resolve_connection_state(bool force) = 0;
  virtual Status pull_synced_byos_settings() = 0;
  virtual Status refresh_remote_snapshot_summary() = 0;
  // Runs the start-up backup check when it has been re-armed since it last ran.
  virtual void run_startup_backup_check() = 0;
  virtual bool is_scheduled_backup_due() = 0;
  virtual bool has_scheduled_retry() = 0;
  // Claims the operation slot and runs a backup with the trigger; blocks until it has finished.
  virtual Status start_backup_run(std::string_view trigger) = 0;

  // A copy of the persisted state, taken under the state store's lock.
  virtual BackupStoreState state_snapshot() = 0;

  // ---- legacy sweep
  // Whether no backup, restore or provider switch holds the operation slot.
  virtual bool operation_slot_free() = 0;
  // Gets a client of the active provider with a valid token and runs its legacy sweep.
  virtual LegacySweepOutcome legacy_sweep_with_provider_access(std::uint32_t limit) = 0;
  // Stores the sweep's time and outcome (clean runs +1, saturating, or back to 0) and saves.
  virtual void record_legacy_sweep(const std::string& timestamp, bool clean) = 0;
  // Emits "byos:status-changed" with the current backup status.
  virtual void announce_status() = 0;
  // The service's clock (with its override): Unix milliseconds and an RFC 3339 text.
  virtual std::int64_t now_ms() = 0;
  virtual std::string now_utc() = 0;

  // ---- following the account
  // The connection runtime follows the account: a new account resets the cached connection and
  // drops the previous account's provider access; the same account changes nothing.
  virtual void mark_provider_access_lost(const std::optional<std::string>& account_id) = 0;
  virtual void set_signed_in(bool signed_in) = 0;
  virtual void set_current_account(const std::optional<std::string>& account_id) = 0;
  virtual bool has_connection_client() = 0;
  virtual void clear_paused_reason() = 0;
  // Lets the start-up backup check run once more.
  virtual void rearm_startup_check() = 0;
  virtual void clear_onboarding_dismissal() = 0;
  virtual void reset_provider_access() = 0;
};

}  // namespace tessaline::backup

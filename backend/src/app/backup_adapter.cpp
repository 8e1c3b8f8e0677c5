#include "app/backup_adapter.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "config/event_sink.hpp"
#include "backup/connection/connection.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/repository/remote_summary.hpp"
#include "backup/run/run_state.hpp"
#include "backup/run/schedule.hpp"
#include "backup/run/startup_check.hpp"
#include "records/install_records.hpp"
#include "settings/settings.hpp"
#include "support/file_store.hpp"
#include "support/sleeper.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {

constexpr std::size_t kLogLimit = 4096;

std::string account_text(const std::optional<std::string>& account) { return account ? *account : "none"; }

}  // namespace

// ------------------------------------------------------------------ CallLog

CallLog::CallLog(std::shared_ptr<Clock> clock) : clock_(std::move(clock)), start_(clock_->steady_now()) {}

void CallLog::add(std::string call) {
  std::function<void(const std::string&)> observer;
  {
    std::lock_guard lock(mutex_);
    observer = observer_;
    entries_.push_back({call, clock_->steady_now()});
    if (entries_.size() > kLogLimit) entries_.pop_front();
    changed_.notify_all();
  }
  if (observer) observer(call);
}

void CallLog::on_add(std::function<void(const std::string&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::vector<CallLog::Entry> CallLog::entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

std::vector<std::string> CallLog::calls() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> calls;
  for (const auto& entry : entries_) calls.push_back(entry.call);
  return calls;
}

std::size_t CallLog::count(std::string_view call) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.call == call; }));
}

bool CallLog::wait_for(std::string_view call, std::size_t times, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [&](const Entry& entry) { return entry.call == call; })) >= times;
  });
}

// ------------------------------------------------------------------ backup service

BackupServiceAdapter::BackupServiceAdapter(Parts parts) : parts_(std::move(parts)), log_(parts_.clock) {}

void BackupServiceAdapter::finish_setup(std::optional<std::string> legacy_account_id) {
  auto owner = parts_.state->snapshot().credential_owner_account_id;
  if (owner && owner->empty()) owner.reset();
  std::lock_guard lock(mutex_);
  starting_account_ = owner ? owner : legacy_account_id;
  runtime_account_ = starting_account_;
  current_account_ = starting_account_;
}

void BackupServiceAdapter::set_minecraft_root_path(const std::filesystem::path& root) {
  parts_.service->set_minecraft_root_path(root.string());
  log_.add("set_minecraft_root_path");
}

void BackupServiceAdapter::finish_interrupted_job() {
  backup::finish_interrupted_job(*parts_.service);
  log_.add("finish_interrupted_job");
}

Status BackupServiceAdapter::resolve_connection_state(bool force) {
  log_.add(force ? "resolve_connection_state(force)" : "resolve_connection_state");
  {
    std::lock_guard lock(mutex_);
    if (connection_result_) return *connection_result_;
  }
  if (!parts_.service->has_connection_service()) return ok();
  return backup::resolve_connection_state(*parts_.service, force);
}

Status BackupServiceAdapter::pull_synced_byos_settings() {
  log_.add("pull_synced_byos_settings");
  if (!parts_.synced_settings) return ok();
  return backup::pull_synced_byos_settings(*parts_.service, *parts_.synced_settings);
}

Status BackupServiceAdapter::refresh_remote_snapshot_summary() {
  log_.add("refresh_remote_snapshot_summary");
  if (!parts_.run_ports) return ok();
  return backup::refresh_remote_snapshot_summary(*parts_.service, parts_.run_ports->provider);
}

void BackupServiceAdapter::run_startup_backup_check() {
  log_.add("run_startup_backup_check");
  if (parts_.run_ports) backup::run_startup_backup_check(*parts_.service, *parts_.run_ports);
}

bool BackupServiceAdapter::is_scheduled_backup_due() {
  log_.add("is_scheduled_backup_due");
  {
    std::lock_guard lock(mutex_);
    if (due_) return *due_;
  }
  return backup::is_scheduled_backup_due(*parts_.service);
}

bool BackupServiceAdapter::has_scheduled_retry() {
  {
    std::lock_guard lock(mutex_);
    if (retry_) return *retry_;
  }
  return backup::has_scheduled_retry(*parts_.service);
}

Status BackupServiceAdapter::start_backup_run(std::string_view trigger) {
  log_.add(fmt::format("start_backup_run({})", trigger));
  if (!parts_.run_ports) return ok();
  auto result = backup::start_backup_run(*parts_.service, *parts_.run_ports, trigger, true);
  if (!result.success) return fail(result.message);
  return ok();
}

backup::BackupStoreState BackupServiceAdapter::state_snapshot() { return parts_.service->state_snapshot(); }

bool BackupServiceAdapter::operation_slot_free() { return parts_.service->operation_slot_free(); }

backup::LegacySweepOutcome BackupServiceAdapter::legacy_sweep_with_provider_access(std::uint32_t limit) {
  log_.add(fmt::format("legacy_sweep({})", limit));
  {
    std::lock_guard lock(mutex_);
    if (sweep_outcome_) return *sweep_outcome_;
  }
  if (!parts_.run_ports || !parts_.run_ports->provider) return {.access_error = std::string(backup::kNoCloudStorageText)};
  auto provider = parts_.run_ports->provider();
  if (!provider) return {.access_error = provider.error()};
  auto swept = (*provider)->legacy_sweep(limit);
  if (!swept) return {.access_error = std::nullopt, .swept = fail(swept.error().message)};
  return {.access_error = std::nullopt, .swept = static_cast<std::uint64_t>(*swept)};
}

void BackupServiceAdapter::record_legacy_sweep(const std::string& timestamp, bool clean) {
  backup::record_legacy_sweep(*parts_.service, timestamp, clean);
  log_.add(fmt::format("record_legacy_sweep({})", clean ? "clean" : "not clean"));
}

void BackupServiceAdapter::announce_status() {
  parts_.service->emit_byos_status();
  log_.add("announce_status");
}

std::int64_t BackupServiceAdapter::now_ms() { return parts_.service->byos_now_ms(); }

std::string BackupServiceAdapter::now_utc() { return parts_.service->byos_now_utc(); }

void BackupServiceAdapter::mark_provider_access_lost(const std::optional<std::string>& account_id) {
  std::optional<std::string> dropped;
  {
    std::lock_guard lock(mutex_);
    if (runtime_account_ == account_id) return;
    dropped = runtime_account_;
    runtime_account_ = account_id;
  }
  if (parts_.service->has_connection_service()) backup::set_connection_account(*parts_.service, account_id);
  if (dropped) log_.add("drop_provider_access(" + *dropped + ")");
  log_.add("connection_follows(" + account_text(account_id) + ")");
}

void BackupServiceAdapter::set_signed_in(bool signed_in) {
  {
    std::lock_guard lock(mutex_);
    signed_in_ = signed_in;
  }
  parts_.service->set_account_signed_in(signed_in);
  log_.add(signed_in ? "set_signed_in(true)" : "set_signed_in(false)");
}

void BackupServiceAdapter::set_current_account(const std::optional<std::string>& account_id) {
  {
    std::lock_guard lock(mutex_);
    current_account_ = account_id;
  }
  parts_.service->set_account_id(account_id);
  log_.add("set_current_account(" + account_text(account_id) + ")");
}

bool BackupServiceAdapter::has_connection_client() {
  std::lock_guard lock(mutex_);
  return has_connection_client_ && (parts_.connection_client.has_value() || parts_.service->has_connection_service());
}

void BackupServiceAdapter::clear_paused_reason() {
  backup::clear_paused_reason(*parts_.service);
  log_.add("clear_paused_reason");
}

void BackupServiceAdapter::rearm_startup_check() {
  parts_.service->rearm_startup_check();
  log_.add("rearm_startup_check");
}

void BackupServiceAdapter::clear_onboarding_dismissal() {
  backup::clear_onboarding_dismissal(*parts_.service);
  log_.add("clear_onboarding_dismissal");
}

void BackupServiceAdapter::reset_provider_access() { log_.add("reset_provider_access"); }

Result<backup::RetentionOutcome> BackupServiceAdapter::prune_to_retention(std::uint32_t count) {
  log_.add(fmt::format("prune_to_retention({})", count));
  if (!parts_.run_ports) return fail("The retention prune is not available in this build.");
  return backup::RepositoryRetention(parts_.run_ports->provider,
                                     [service = parts_.service] { return backup::retention_journal(*service); })
      .prune_to_retention(count);
}

std::optional<std::string> BackupServiceAdapter::starting_account() const {
  std::lock_guard lock(mutex_);
  return starting_account_;
}

std::optional<std::string> BackupServiceAdapter::current_account() const {
  std::lock_guard lock(mutex_);
  return current_account_;
}

bool BackupServiceAdapter::signed_in() const {
  std::lock_guard lock(mutex_);
  return signed_in_;
}

std::filesystem::path BackupServiceAdapter::minecraft_root() const { return parts_.service->minecraft_root_path(); }

void BackupServiceAdapter::set_slot_free(bool free) {
  std::lock_guard lock(mutex_);
  if (free) slot_claim_.reset();
  else if (!slot_claim_) slot_claim_ = backup::claim_slot_for_prune(*parts_.service);
}

void BackupServiceAdapter::set_sweep_outcome(backup::LegacySweepOutcome outcome) {
  std::lock_guard lock(mutex_);
  sweep_outcome_ = std::move(outcome);
}

void BackupServiceAdapter::set_due(bool due, bool retry) {
  std::lock_guard lock(mutex_);
  due_ = due;
  retry_ = retry;
}

void BackupServiceAdapter::set_connection_result(Status result) {
  std::lock_guard lock(mutex_);
  connection_result_ = std::move(result);
}

void BackupServiceAdapter::set_has_connection_client(bool has) {
  std::lock_guard lock(mutex_);
  has_connection_client_ = has;
}

}  // namespace tessaline

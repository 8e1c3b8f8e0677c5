#include "backup/service.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <date/date.h>

#include "config/event_sink.hpp"
#include "backup/repository/content.hpp"
#include "backup/restore/read_cache.hpp"
#include "backup/connection/retry.hpp"
#include "game/minecraft_paths.hpp"

namespace tessaline::backup {
namespace {

using std::chrono::milliseconds;

// The years an instant text can show with four digits.
constexpr std::int64_t kFirstInstantMs = -62'167'219'200'000;  // 0000-01-01T00:00:00.000Z
constexpr std::int64_t kLastInstantMs = 253'402'300'799'999;   // 9999-12-31T23:59:59.999Z

constexpr ByosProvider kProviders[] = {ByosProvider::google_drive, ByosProvider::onedrive, ByosProvider::dropbox};

// Service locks this thread holds now, and whether it runs the backup gate's status work.
thread_local int held_locks = 0;
thread_local bool gate_allowance = false;

template <class Map, class K>
auto find_copy(const Map& map, const K& key) -> std::optional<typename Map::mapped_type> {
  auto found = map.find(key);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

void send(EventSink& events, std::string_view name, const Json& payload) {
  // The operation that caused the event reports its own result; a failed delivery is dropped.
  try {
    events.emit(name, payload);
  } catch (...) {
  }
}

}  // namespace

std::optional<std::string> format_instant_millis(std::int64_t unix_ms) {
  if (unix_ms < kFirstInstantMs || unix_ms > kLastInstantMs) return std::nullopt;
  date::sys_time<milliseconds> at{milliseconds(unix_ms)};
  auto day = date::floor<date::days>(at);
  date::year_month_day ymd(day);
  date::hh_mm_ss<milliseconds> time(at - day);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  return std::string(buffer);
}

ByosService::Hold::Hold(const ByosService& service) {
  if (held_locks > 0 && !gate_allowance) service.nested_locks_.fetch_add(1);
  ++held_locks;
}

ByosService::Hold::~Hold() { --held_locks; }

ByosService::GateAllowance::GateAllowance() : previous_(gate_allowance) { gate_allowance = true; }

ByosService::GateAllowance::~GateAllowance() { gate_allowance = previous_; }

std::shared_ptr<ByosService> ByosService::create(Parts parts) {
  return std::shared_ptr<ByosService>(new ByosService(std::move(parts)));
}

ByosService::ByosService(Parts parts)
    : store_(parts.state ? std::move(parts.state) : load_byos_state(std::nullopt)),
      settings_(parts.settings ? std::move(parts.settings) : std::make_shared<ByosSettingsPort>()),
      events_(std::move(parts.events)),
      clock_(parts.clock ? std::move(parts.clock) : system_clock()),
      game_running_(std::move(parts.game_running)),
      session_(std::move(parts.session)),
      providers_(parts.providers ? std::move(parts.providers)
                                 : ProviderClient::live(ProviderConfig::standard(Endpoints()))),
      read_cache_(std::make_shared<RemoteReadCache>()) {}

// ------------------------------------------------------------------ clock

std::int64_t ByosService::byos_now_ms() const {
  {
    Hold hold(*this);
    std::lock_guard lock(clock_mutex_);
    if (clock_override_) return *clock_override_;
  }
  return unix_millis(clock_->now());
}

std::string ByosService::byos_now_utc() const {
  // An override outside the four-digit years is shown at the nearest end of them.
  return *format_instant_millis(std::clamp(byos_now_ms(), kFirstInstantMs, kLastInstantMs));
}

std::chrono::local_time<milliseconds> ByosService::byos_now_local() const { return local_time_at(byos_now_ms()); }

std::chrono::local_time<milliseconds> local_time_at(std::int64_t now) {
  std::time_t seconds = static_cast<std::time_t>(now / 1000 - (now % 1000 < 0 ? 1 : 0));
  std::tm local{};
  localtime_r(&seconds, &local);
  return std::chrono::local_time<milliseconds>(milliseconds(now) + std::chrono::seconds(local.tm_gmtoff));
}

void ByosService::set_clock_override(std::optional<std::int64_t> unix_ms) {
  Hold hold(*this);
  std::lock_guard lock(clock_mutex_);
  clock_override_ = unix_ms;
}

// ------------------------------------------------------------------ status and events

ByosStatus ByosService::build_byos_status() const {
  BackupStoreState state = state_snapshot();
  ByosCloudSettings settings = load_settings();

  ByosStatus status;
  if (state.active_provider) {
    ByosProvider active = *state.active_provider;
    status.connected = cached_provider_access(active).has_value();
    status.snapshot_count = find_copy(state.cached_snapshot_count, active).value_or(0);
    status.latest_remote_backup_at = find_copy(state.cached_latest_remote_backup_at, active);
    status.remote_protected_item_count = find_copy(state.cached_remote_item_count, active);
    if (auto usage = find_copy(state.backup_storage_usage_by_provider, active)) {
      status.backup_storage_bytes = usage->bytes_used;
      status.backup_storage_calculated_at = usage->calculated_at;
    }
  }
  for (ByosProvider provider : kProviders) {
    ByosProviderConnection entry{.provider = provider};
    if (auto access = cached_provider_access(provider)) {
      entry.connected = true;
      entry.account_email = access->account_email;
      entry.expires_at = format_instant_millis(access->expires_at);
    }
    status.connections.emplace(provider, std::move(entry));
  }
  with_connection_runtime([&](const ByosConnectionRuntime& runtime) { status.connection_state = runtime.state; });
  with_connection_runtime([&](const ByosConnectionRuntime& runtime) {
    if (runtime.connection_key && runtime.connection)
      status.connection_key = *runtime.connection_key + ":" + std::to_string(runtime.connection->revision);
  });
  status.supabase_authenticated = account_signed_in();

  status.enabled = settings.enabled;
  status.selected_provider = settings.provider;
  status.active_provider = state.active_provider;
  status.running = state.running;
  status.paused_reason = state.paused_reason;
  status.last_error = std::move(state.last_error);
  status.last_run_message = std::move(state.last_run_message);
  status.last_backup_at = std::move(state.last_backup_at);
  status.last_backup_type = state.last_backup_type;
  status.retry_next_at = std::move(state.retry_next_at);
  status.schedule_mode = settings.schedule_mode;
  status.daily_time = std::move(settings.daily_time);
  status.weekly_day = settings.weekly_day;
  status.weekly_time = std::move(settings.weekly_time);
  status.restore_suggestion_pending = state.restore_suggestion_pending;
  if (status.connected && status.enabled) {
    status.backed_up_addon_keys = std::move(state.backed_up_addon_keys);
    status.backed_up_world_uuids = std::move(state.backed_up_world_uuids);
  }
  status.last_discovered_item_count = state.last_discovered_item_count;
  status.last_committed_item_count = state.last_committed_item_count;
  status.last_restore_check_at = std::move(state.last_restore_check_at);
  status.current_progress = std::move(state.current_progress);
  status.onboarding_prompt_pending = state.onboarding_prompt_pending;
  status.onboarding_prompt_provider = state.onboarding_prompt_provider;

  if (auto account = this->account_id(); account && !account->empty()) {
    status.onboarding_dismissed_forever =
        read_state([&](const BackupStoreState& now) { return now.onboarding_dismissed_account_id == *account; });
  }
  return status;
}

void ByosService::emit_byos_status() const {
  if (!events_) return;
  send(*events_, "byos:status-changed", json::encode(build_byos_status()));
}

void ByosService::emit_backup_failed(const std::string& message) const {
  if (!events_) return;
  ByosBackupFailedPayload payload{.message = message};
  read_state([&](const BackupStoreState& state) {
    payload.paused_reason = state.paused_reason;
    payload.provider = state.active_provider;
  });
  send(*events_, "byos:backup-failed", json::encode(payload));
}

bool ByosService::should_emit_backup_failed() const {
  return read_state(
      [](const BackupStoreState& state) { return state.last_error.has_value() && state.retry_attempt < 2; });
}

Status ByosService::change_state(const std::function<void(BackupStoreState&)>& change) {
  Status saved = [&] {
    Hold hold(*this);
    Status status = update_byos_state(*store_, change);
    // The file keeps the last outcome it could hold: the status must not show it as current.
    if (!status)
      store_->update_unsaved([](BackupStoreState& state) {
        state.last_error = std::string(kStateNotSavedText);
        state.last_run_message.reset();
      });
    return status;
  }();
  emit_byos_status();
  return saved;
}

void emit_connect_result(EventSink* events, const ByosExportResult& result) {
  if (events) send(*events, "byos:connect-result", json::encode(result));
}

ByosRestorePreview failed_restore_preview(bool success, std::string message) {
  ByosRestorePreview preview;
  preview.success = success;
  preview.message = std::move(message);
  return preview;
}

// ------------------------------------------------------------------ reads

BackupStoreState ByosService::state_snapshot() const {
  return read_state([](const BackupStoreState& state) { return state; });
}

std::optional<ByosProvider> ByosService::active_provider() const {
  return read_state([](const BackupStoreState& state) { return state.active_provider; });
}

JobSnapshot ByosService::job_snapshot() const {
  return read_state([](const BackupStoreState& state) { return JobSnapshot{state.running, state.current_progress}; });
}

ScheduleSnapshot ByosService::schedule_snapshot() const {
  return read_state([](const BackupStoreState& state) {
    return ScheduleSnapshot{state.retry_next_at, state.last_daily_marker, state.last_weekly_marker, state.running,
                            state.active_provider};
  });
}

std::optional<PendingConnectState> ByosService::pending_connect() const {
  return read_state([](const BackupStoreState& state) { return state.pending_connect; });
}

bool ByosService::is_retention_cleanup_pending() const {
  return read_state([](const BackupStoreState& state) { return state.retention_cleanup_pending; });
}

std::uint32_t ByosService::last_discovered_item_count() const {
  return read_state([](const BackupStoreState& state) { return state.last_discovered_item_count; });
}

std::optional<BackupStorageUsage> ByosService::storage_usage_for_provider(ByosProvider provider) const {
  return read_state(
      [&](const BackupStoreState& state) { return find_copy(state.backup_storage_usage_by_provider, provider); });
}

std::optional<ProviderTokenSet> ByosService::cached_provider_access(ByosProvider provider) const {
  if (connection_service_) {
    return with_connection_runtime(
        [&](const ByosConnectionRuntime& runtime) { return find_copy(runtime.provider_access, provider); });
  }
  return read_state([&](const BackupStoreState& state) { return find_copy(state.tokens_by_provider, provider); });
}

// ------------------------------------------------------------------ the other parts

std::string ByosService::minecraft_root_path() const {
  Hold hold(*this);
  std::lock_guard lock(path_mutex_);
  return minecraft_root_;
}

void ByosService::set_minecraft_root_path(std::string path) {
  Hold hold(*this);
  std::lock_guard lock(path_mutex_);
  minecraft_root_ = std::move(path);
}

std::vector<std::string> ByosService::minecraft_roots_for(const std::string& path) const {
  std::vector<std::string> overrides = [&] {
    Hold hold(*this);
    return settings_->minecraft_path_overrides();
  }();
  // The folder listing runs with no lock held.
  return scanned_minecraft_roots(path, overrides);
}

std::pair<std::string, std::string> ByosService::scan_minecraft_roots() const {
  std::string path = minecraft_root_path();
  std::string root = pick_install_root(path, minecraft_roots_for(path));
  return {std::move(path), std::move(root)};
}

std::optional<std::vector<BackupScanItem>> ByosService::preset_candidates() const {
  Hold hold(*this);
  std::lock_guard lock(candidate_mutex_);
  return preset_candidates_;
}

void ByosService::set_preset_candidates(std::optional<std::vector<BackupScanItem>> items) {
  Hold hold(*this);
  std::lock_guard lock(candidate_mutex_);
  preset_candidates_ = std::move(items);
}

std::optional<std::string> ByosService::account_id() const {
  Hold hold(*this);
  std::lock_guard lock(account_mutex_);
  return account_id_;
}

void ByosService::set_account_id(std::optional<std::string> account_id) {
  Hold hold(*this);
  std::lock_guard lock(account_mutex_);
  account_id_ = std::move(account_id);
}

bool ByosService::account_signed_in() const {
  Hold hold(*this);
  std::lock_guard lock(signed_in_mutex_);
  return account_signed_in_;
}

void ByosService::set_account_signed_in(bool signed_in) {
  Hold hold(*this);
  std::lock_guard lock(signed_in_mutex_);
  account_signed_in_ = signed_in;
}

bool ByosService::startup_check_done() const {
  Hold hold(*this);
  std::lock_guard lock(startup_mutex_);
  return startup_check_done_;
}

void ByosService::set_startup_check_done(bool done) {
  Hold hold(*this);
  std::lock_guard lock(startup_mutex_);
  startup_check_done_ = done;
}

bool ByosService::claim_startup_check() {
  Hold hold(*this);
  std::lock_guard lock(startup_mutex_);
  return !std::exchange(startup_check_done_, true);
}

bool ByosService::settings_push_suppressed() const {
  Hold hold(*this);
  std::lock_guard lock(push_mutex_);
  return settings_push_suppressed_;
}

void ByosService::set_settings_push_suppressed(bool suppressed) {
  Hold hold(*this);
  std::lock_guard lock(push_mutex_);
  settings_push_suppressed_ = suppressed;
}

ByosCloudSettings ByosService::load_settings() const {
  Hold hold(*this);
  return settings_->load_byos_cloud_settings();
}

std::uint32_t ByosService::byos_retention_count() const {
  Hold hold(*this);
  return settings_->byos_retention_count();
}

void ByosService::change_settings(const std::function<void(ByosCloudSettings&)>& change) {
  Hold hold(*this);
  settings_->change_byos_settings(change);
}

BackupItemSelection ByosService::load_item_selection() const {
  Hold hold(*this);
  return backup_runtime_snapshot(*settings_);
}

ScheduleAttempts ByosService::schedule_attempts() const {
  Hold hold(*this);
  std::lock_guard lock(attempt_mutex_);
  return schedule_attempts_;
}

void ByosService::remember_schedule_attempt(ByosScheduleMode mode, std::string marker) {
  Hold hold(*this);
  std::lock_guard lock(attempt_mutex_);
  if (mode == ByosScheduleMode::daily) schedule_attempts_.daily_marker = std::move(marker);
  else if (mode == ByosScheduleMode::weekly) schedule_attempts_.weekly_marker = std::move(marker);
}

bool ByosService::operation_slot_free() const {
  Hold hold(*this);
  std::lock_guard lock(slot_mutex_);
  return !slot_.has_value();
}

}  // namespace tessaline::backup

#include "backup/connection/connection_runtime.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "backup/run/failure.hpp"
#include "backup/run/run_state.hpp"

namespace tessaline::backup {
namespace {

struct CodeState {
  std::string_view code;
  ByosConnectionState state;
};

constexpr std::array<CodeState, 6> kCodeStates = {{
    {"unconnected", ByosConnectionState::ready},
    {"disconnected", ByosConnectionState::ready},
    {"reconnect_required", ByosConnectionState::reconnect_required},
    {"migration_conflict", ByosConnectionState::migration_conflict},
    {"disconnect_pending", ByosConnectionState::disconnect_pending},
    {"legacy_owner_required", ByosConnectionState::legacy_owner_required},
}};

struct CodeText {
  std::string_view code;
  std::string_view text;
};

constexpr std::string_view kNoProviderText = "No cloud provider is connected to this account.";
constexpr std::string_view kServiceUnavailableText =
    "The account connection service is temporarily unavailable. Your backups and settings are safe. Please try "
    "again.";

constexpr std::array<CodeText, 11> kCodeTexts = {{
    {"unconnected", kNoProviderText},
    {"disconnected", kNoProviderText},
    {"auth_required", "Sign in to your Tessaline account to use cloud backups."},
    {"invalid_attempt", "This provider sign-in expired or was already used. Start connecting again."},
    {"reconnect_required", kReconnectRequiredText},
    {"migration_conflict",
     "This device uses a different cloud connection. Choose which connection to use in Settings."},
    {"connection_changed", "The account connection changed. Refresh Settings and try again."},
    {"disconnect_pending", "Disconnect is pending. It will finish when the account service is available."},
    {"provider_unavailable", "OneDrive connections are temporarily unavailable."},
    {"local_storage_failed", kStateNotSavedText},
    {"legacy_owner_required", "Confirm that this device's saved cloud connection belongs to your account in Settings."},
}};

// Errors that a confirmed connection makes obsolete; any other text (a backup failure, a
// revoked access) stays with its paused reason.
constexpr std::array<std::string_view, 5> kSettledByConnectionCodes = {
    "auth_required", "disconnect_pending", "migration_conflict", "legacy_owner_required", "local_storage_failed",
};

bool is_settled_by_connection(const std::string& text) {
  if (text == kServiceUnavailableText) return true;
  return std::ranges::any_of(kSettledByConnectionCodes,
                             [&](std::string_view code) { return text == byos_connection_error_message(code); });
}

// The state change of one table row, saved without an announcement; a failed save is dropped.
void save_quietly(ByosService& service, const std::function<void(BackupStoreState&)>& change) {
  (void)update_byos_state(*service.state_store(), change);
}


void clear_provider_caches(BackupStoreState& state) {
  state.backup_storage_usage_by_provider.clear();
  state.cached_snapshot_count.clear();
  state.cached_latest_remote_backup_at.clear();
  state.cached_remote_item_count.clear();
}

}  // namespace

// ------------------------------------------------------------------ reads

ConnectionSnapshot connection_snapshot(const ByosService& service) {
  return service.with_connection_runtime([](const ByosConnectionRuntime& runtime) {
    return ConnectionSnapshot{runtime.connection_key, runtime.key_revision};
  });
}

Status ensure_connection_unchanged(const ByosService& service, std::string_view key, std::uint64_t revision) {
  ConnectionSnapshot now = connection_snapshot(service);
  if (!now.key || *now.key != key || now.revision != revision) return fail(std::string(kConnectionChangedCode));
  return ok();
}

std::optional<std::uint64_t> current_connection_revision(const ByosService& service) {
  return service.with_connection_runtime([](const ByosConnectionRuntime& runtime) -> std::optional<std::uint64_t> {
    if (!runtime.connection) return std::nullopt;
    return runtime.connection->revision;
  });
}

std::optional<ByosProvider> connected_provider(const ByosService& service) {
  return service.with_connection_runtime([](const ByosConnectionRuntime& runtime) -> std::optional<ByosProvider> {
    if (!runtime.connection) return std::nullopt;
    const std::string& status = runtime.connection->status;
    if (status != "connected" && status != kReconnectRequiredCode) return std::nullopt;
    return runtime.connection->provider;
  });
}

bool is_connection_ready(const ByosService& service) {
  if (!service.has_connection_service()) return true;
  return service.with_connection_runtime(
      [](const ByosConnectionRuntime& runtime) { return runtime.state == ByosConnectionState::ready; });
}

// ------------------------------------------------------------------ code tables

ByosConnectionState connection_state_for_code(std::string_view code) {
  for (const auto& row : kCodeStates)
    if (row.code == code) return row.state;
  return ByosConnectionState::unavailable;
}

std::string_view byos_connection_error_message(std::string_view code) {
  for (const auto& row : kCodeTexts)
    if (row.code == code) return row.text;
  return kServiceUnavailableText;
}

// ------------------------------------------------------------------ changes of the runtime

std::shared_ptr<ByosService> attach_connection_service(std::shared_ptr<ByosService> service,
                                                       std::shared_ptr<ConnectionServiceClient> client,
                                                       std::optional<std::string> start_account_id) {
  BackupStoreState state = service->state_snapshot();
  service->credential_owner_ = state.credential_owner_account_id ? state.credential_owner_account_id
                                                                 : std::move(start_account_id);
  if (state.active_provider) service->start_provider_ = state.active_provider;
  else if (!state.tokens_by_provider.empty()) service->start_provider_ = state.tokens_by_provider.begin()->first;
  else service->start_provider_.reset();
  service->connection_service_ = std::move(client);
  service->with_connection_runtime(
      [](ByosConnectionRuntime& runtime) { runtime.state = ByosConnectionState::resolving; });
  return service;
}

void set_connection_account(ByosService& service, const std::optional<std::string>& account_id) {
  bool changed = false;
  std::optional<std::string> previous;
  service.with_connection_runtime([&](ByosConnectionRuntime& runtime) {
    if (runtime.connection_key == account_id) return;
    changed = true;
    previous = std::exchange(runtime.connection_key, account_id);
    ++runtime.key_revision;
    runtime.provider_access.clear();
    runtime.connection.reset();
    runtime.connect_attempt.reset();
    runtime.resolved = false;
    runtime.state = account_id ? ByosConnectionState::resolving : ByosConnectionState::ready;
  });
  if (!changed) return;
  service.set_account_id(account_id);
  // The access stored for the previous account is not this one's; a first sign-in keeps it.
  if (previous) reset_provider_access(service);
}

void apply_connection_state_code(ByosService& service, std::string_view code) {
  // A write this device could not make says nothing of the connection: its state and the access
  // held stay, and the failure is shown as what it is.
  if (code == kLocalStorageFailedCode) return set_last_error(service, std::string(kStateNotSavedText), std::nullopt);
  const ByosConnectionState state = connection_state_for_code(code);
  service.with_connection_runtime([&](ByosConnectionRuntime& runtime) {
    runtime.state = state;
    runtime.provider_access.clear();
  });
  const ByosPausedReason reason =
      code == kReconnectRequiredCode ? ByosPausedReason::reauth_required : ByosPausedReason::sync_error;
  set_last_error(service, std::string(byos_connection_error_message(code)), reason);
}

void complete_pending_connect(ByosService& service, std::string_view oauth_state) {
  service.with_connection_runtime([&](ByosConnectionRuntime& runtime) {
    if (runtime.connect_attempt && runtime.connect_attempt->state == oauth_state) runtime.connect_attempt.reset();
  });
  auto pending = service.pending_connect();
  if (!pending || pending->state != oauth_state) return;
  (void)service.change_state([&](BackupStoreState& state) {
    // Only the connect that was completed; one started since stays.
    if (state.pending_connect && state.pending_connect->state == oauth_state) state.pending_connect.reset();
  });
}

void set_provider_tokens(ByosService& service, ByosProvider provider, std::optional<ProviderTokenSet> tokens) {
  if (service.has_connection_service()) {
    service.with_connection_runtime([&](ByosConnectionRuntime& runtime) {
      if (tokens) runtime.provider_access.insert_or_assign(provider, std::move(*tokens));
      else runtime.provider_access.erase(provider);
    });
    service.emit_byos_status();
    return;
  }
  (void)service.change_state([&](BackupStoreState& state) {
    if (tokens) state.tokens_by_provider.insert_or_assign(provider, *tokens);
    else state.tokens_by_provider.erase(provider);
  });
}

void update_onboarding_prompt(ByosService& service, const ByosCloudSettings& settings,
                              const std::optional<std::string>& account_id) {
  if (service.has_connection_service()) {
    const bool unsettled = service.with_connection_runtime([](const ByosConnectionRuntime& runtime) {
      return runtime.state != ByosConnectionState::ready || runtime.connection.has_value();
    });
    if (unsettled) return set_onboarding_prompt_provider(service, std::nullopt);
  }
  if (account_id && !account_id->empty()) {
    const bool dismissed = service.read_state(
        [&](const BackupStoreState& state) { return state.onboarding_dismissed_account_id == *account_id; });
    if (dismissed) return set_onboarding_prompt_provider(service, std::nullopt);
  }
  std::optional<ByosProvider> offered;
  if (settings.enabled && !service.cached_provider_access(settings.provider)) offered = settings.provider;
  set_onboarding_prompt_provider(service, offered);
}

// ------------------------------------------------------------------ changes of the persisted state

Status set_credential_owner(ByosService& service, const std::string& account_id) {
  auto saved = update_byos_state(*service.state_store(), [&](BackupStoreState& state) {
    state.tokens_by_provider.clear();
    state.credential_owner_account_id = account_id;
    state.pending_connect.reset();
  });
  if (!saved) return fail(std::string(kLocalStorageFailedCode));
  return ok();
}

void set_pending_connect(ByosService& service, std::optional<PendingConnectState> pending) {
  (void)service.change_state([&](BackupStoreState& state) { state.pending_connect = pending; });
}

std::optional<PendingConnectState> take_pending_connect(ByosService& service) {
  auto pending = service.pending_connect();
  if (!pending) return std::nullopt;
  // Unsigned, so a connect stamped in the future (the clock went back) counts as very old.
  const std::uint64_t age =
      static_cast<std::uint64_t>(service.byos_now_ms()) - static_cast<std::uint64_t>(pending->created_at);
  if (age <= kPendingConnectLifetimeMs) return pending;
  (void)service.change_state([&](BackupStoreState& state) {
    // A connect started in the meantime is not the expired one.
    if (state.pending_connect == pending) state.pending_connect.reset();
  });
  return std::nullopt;
}

void apply_connection_outcome(ByosService& service, const std::optional<AccountConnection>& connection,
                              std::string_view outcome_code) {
  (void)service.change_state([&](BackupStoreState& state) {
    state.active_provider =
        connection && connection->status == "connected" ? connection->provider : std::optional<ByosProvider>();
    state.onboarding_prompt_pending = false;
    state.onboarding_prompt_provider.reset();
    if (outcome_code == kReconnectRequiredCode) {
      state.paused_reason = ByosPausedReason::reauth_required;
      state.last_error = std::string(byos_connection_error_message(kReconnectRequiredCode));
    } else if (state.paused_reason == ByosPausedReason::reauth_required ||
               (state.last_error && is_settled_by_connection(*state.last_error))) {
      state.paused_reason.reset();
      state.last_error.reset();
    }
  });
}

void reset_history_for_new_connection(ByosService& service, const AccountConnection& connection) {
  (void)service.change_state([&](BackupStoreState& state) {
    reset_run_history(state, connection.provider);
    clear_provider_caches(state);
  });
}

void reset_provider_access(ByosService& service) {
  (void)service.change_state([](BackupStoreState& state) {
    state.tokens_by_provider.clear();
    state.active_provider.reset();
    state.pending_connect.reset();
    clear_provider_caches(state);
    reset_run_history(state, std::nullopt);
    state.paused_reason = ByosPausedReason::reauth_required;
  });
}

void reset_after_disconnect(ByosService& service, ByosProvider provider) {
  (void)service.change_state([&](BackupStoreState& state) {
    state.active_provider.reset();
    state.paused_reason.reset();
    state.last_error.reset();
    state.retry_attempt = 0;
    state.retry_next_at.reset();
    state.retention_cleanup_pending = false;
    state.retention_pending_deletes.clear();
    // Keys of the repository left behind must never be deleted from the next one.
    state.uncommitted_uploads.clear();
    state.onboarding_prompt_pending = false;
    state.onboarding_prompt_provider.reset();
    state.history_provider = provider;
  });
}

void reset_history_for_provider_switch(ByosService& service, ByosProvider provider) {
  (void)service.change_state([&](BackupStoreState& state) {
    state.active_provider.reset();
    reset_run_history(state, provider);
  });
}

Status set_connection_history(ByosService& service, const std::string& account_id,
                              const AccountConnection& connection) {
  auto saved = update_byos_state(*service.state_store(), [&](BackupStoreState& state) {
    state.connection_history_account_id = account_id;
    state.connection_history_subject = connection.provider_subject;
  });
  if (!saved) return fail(std::string(kLocalStorageFailedCode));
  return ok();
}

void set_pending_account_disconnect(ByosService& service, const std::string& account_id, std::uint64_t revision) {
  save_quietly(service, [&](BackupStoreState& state) {
    state.pending_account_disconnect = PendingAccountDisconnect{account_id, revision};
  });
}

void clear_pending_account_disconnect(ByosService& service) {
  save_quietly(service, [](BackupStoreState& state) { state.pending_account_disconnect.reset(); });
}

void forget_provider_history(ByosService& service, ByosProvider provider) {
  save_quietly(service, [&](BackupStoreState& state) {
    reset_run_history(state, provider);
    state.backup_storage_usage_by_provider.erase(provider);
    state.cached_snapshot_count.erase(provider);
    state.cached_latest_remote_backup_at.erase(provider);
    state.cached_remote_item_count.erase(provider);
  });
}

void record_legacy_sweep(ByosService& service, const std::string& at, bool clean) {
  save_quietly(service, [&](BackupStoreState& state) {
    state.last_legacy_sweep_at = at;
    std::uint32_t& runs = state.legacy_sweep_clean_runs;
    runs = clean ? (runs == UINT32_MAX ? runs : runs + 1) : 0;
  });
}

}  // namespace tessaline::backup

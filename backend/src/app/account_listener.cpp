#include "app/account_listener.hpp"

#include "app/managed_state.hpp"
#include "backup/backup_service_port.hpp"
#include "records/account_records.hpp"
#include "sync/cloud_sync_port.hpp"

namespace tessaline {
std::optional<AccountStateChange> read_account_state_change(std::string_view payload) {
  auto state = read_cloud_auth_state(payload);
  if (!state) return std::nullopt;
  AccountStateChange change;
  change.authenticated = state->authenticated;
  change.has_profile = state->profile.has_value();
  if (state->authenticated && state->profile) change.account_id = state->profile->id;
  return change;
}

AccountStateListener::AccountStateListener(const ManagedState& managed) : managed_(managed) {}

AccountStateListener::~AccountStateListener() { shutdown(); }

void AccountStateListener::shutdown() { queue_.shutdown(); }

void AccountStateListener::on_auth_state_changed(std::string_view payload) {
  auto change = read_account_state_change(payload);
  if (!change) return;
  (void)queue_.post([this, change = *change] { apply(change); });
}

void AccountStateListener::apply(const AccountStateChange& change) {
  auto backup = managed_.try_state<backup::BackupServicePort>();
  // The connection runtime follows the account before anything waits on the network.
  if (backup) backup->mark_provider_access_lost(change.account_id);

  if (auto sync = managed_.try_state<sync::CloudSyncPort>()) {
    if (!change.authenticated) sync->note_signed_out();
    else if (change.has_profile && sync->sync_enabled()) sync->run_startup_sync();
  }
  if (!backup) return;

  backup->set_signed_in(change.authenticated);
  bool has_client = backup->has_connection_client();
  if (has_client) backup->mark_provider_access_lost(change.account_id);
  backup->set_current_account(change.account_id);

  if (!change.authenticated) {
    backup->clear_onboarding_dismissal();
    backup->reset_provider_access();
    return;
  }
  if (has_client) {
    if (!backup->resolve_connection_state(true)) return;
    (void)backup->pull_synced_byos_settings();
    (void)backup->refresh_remote_snapshot_summary();
    backup->rearm_startup_check();
    backup->run_startup_backup_check();
    return;
  }
  if (backup->state_snapshot().paused_reason == ByosPausedReason::reauth_required) backup->clear_paused_reason();
  (void)backup->pull_synced_byos_settings();
}

}  // namespace tessaline

/*
 * Carries one changed backup setting into the backup service: the snapshot is stored first, then
 * pushed and announced, and the slower work is handed to tasks. The prune takes the operation
 * slot, so it does not overlap a backup or restore.
 */
#include "backup/settings_follower.hpp"

#include <algorithm>

#include "backup/connection/connection.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/run/operation_slot.hpp"
#include "backup/run/run_state.hpp"
#include "backup/service.hpp"
#include "support/log.hpp"

namespace tessaline::backup {

ByosSettingsFollower::ByosSettingsFollower(Parts parts) : parts_(std::move(parts)) {
  if (!parts_.log) parts_.log = [](std::string_view line) { log_line(line); };
}

void ByosSettingsFollower::set_game_folder(const std::string& path) { parts_.service->set_minecraft_root_path(path); }

void ByosSettingsFollower::run_on_own_task(std::function<void()> task) const {
  // The task is passed as a copy, so it is still whole when the spawner refuses it and the
  // caller's own thread runs it.
  if (parts_.spawn && parts_.spawn(task)) return;
  task();
}

std::optional<std::string> ByosSettingsFollower::account_at_change() {
  ByosService& service = *parts_.service;
  auto account = signed_in_account(service);
  if (!account) service.settings_port()->note_byos_settings_sent(service.settings_port()->byos_settings_revision());
  return account;
}

void ByosSettingsFollower::backup_setting_changed(const std::string& key, const ByosCloudSettings& snapshot,
                                                  const std::optional<std::string>& made_under) {
  ByosService& service = *parts_.service;
  // The account's connected provider wins over the one chosen here.
  service.settings_port()->store_changed_byos_settings(snapshot, connected_provider(service));
  // Comes before the check is started below, since a check that has already run would otherwise
  // still count as done.
  service.rearm_startup_check();
  if (parts_.store) {
    // A failed push is logged and goes no further: the stored change stands, and the status and
    // the tasks still follow.
    if (auto pushed = push_synced_byos_settings(service, *parts_.store, made_under); !pushed)
      parts_.log(std::string(kSyncedSettingsPushFailedPrefix) + pushed.error());
  }
  service.emit_byos_status();

  // Neither a start-up backup nor a prune holds up the next change or a waiting command.
  if (auto check = parts_.startup_check)
    run_on_own_task([check] { check->run_startup_backup_check(); });
  if (key == "byosSnapshotRetentionCount" && parts_.retention)
    run_on_own_task([self = shared_from_this()] { self->apply_retention(); });
}

void ByosSettingsFollower::apply_retention() {
  ByosService& service = *parts_.service;
  if (!service.active_provider()) return;
  auto claim = claim_slot_for_prune(service);
  if (!claim) {
    // A backup or restore runs: pruning now could drop the snapshot it commits.
    service.change_state([](BackupStoreState& state) { state.retention_cleanup_pending = true; });
    return;
  }
  // A stored count of 0 becomes 1 here, while 10 stays 10.
  const std::uint32_t count = std::max<std::uint32_t>(service.settings_port()->byos_retention_count(), 1);
  auto pruned = parts_.retention->prune_to_retention(count);
  // Released before the result is looked at, so a failed prune frees the slot too; it then leaves
  // the cached count as it was.
  claim->release();
  if (!pruned) return;
  set_cached_snapshot_count(service, pruned->provider, pruned->remaining);
}

}  // namespace tessaline::backup

#include "backup/run/startup_check.hpp"

#include "backup/repository/repository_access.hpp"
#include "backup/run/run_state.hpp"
#include "backup/run/schedule.hpp"

namespace tessaline::backup {

namespace {

bool has_items(const std::vector<ByosSnapshotSummary>& rows) {
  for (const auto& row : rows)
    if (row.item_count > 0) return true;
  return false;
}

// Whether the repository holds any backed-up item; an index that cannot be read counts as absent.
bool cloud_backups_exist(const BackupRunPorts& ports) {
  if (!ports.provider) return false;
  auto handle = ports.provider();
  if (!handle) return false;
  bool found = false;
  if (auto index = load_backup_index(**handle)) found = has_items(index->snapshots);
  if (auto v2_index = load_v2_backup_index(**handle))
    found = found || !v2_index->item_histories.empty() || has_items(v2_index->snapshots);
  return found;
}

}  // namespace

void run_startup_backup_check(ByosService& service, const BackupRunPorts& ports) {
  if (!service.claim_startup_check()) return;
  if (!should_back_up_at_startup(service)) return;
  const auto candidates =
      ports.list_candidates ? ports.list_candidates(service.minecraft_root_path()) : std::vector<BackupScanItem>{};
  if (candidates.empty() && cloud_backups_exist(ports)) {
    suggest_restore(service, std::string(kRestoreSuggestionText), service.active_provider());
    return;
  }
  (void)start_backup_run(service, ports, kStartupTrigger, true);
}

void StartupBackupCheck::run_startup_backup_check() {
  if (auto service = service_.lock()) backup::run_startup_backup_check(*service, ports_);
}

}  // namespace tessaline::backup

#include "app/background_tasks.hpp"

#include "backup/repository/item_archive.hpp"

#include "app/app.hpp"
#include "backup/backup_service_port.hpp"
#include "backup/restore/placement.hpp"
#include "backup/restore/restore.hpp"
#include "backup/service.hpp"
#include "installer/staging.hpp"
#include "account/auth_service.hpp"
#include "marketplace/marketplace_port.hpp"
#include "settings/settings.hpp"
#include "skins/skin_leftovers.hpp"
#include "skins/skin_places.hpp"
#include "support/leftover_records.hpp"
#include "support/sleeper.hpp"
#include "support/time.hpp"
#include "sync/cloud_sync_port.hpp"
#include "updater/updater_port.hpp"
#include "worlds/world.hpp"

namespace tessaline {
namespace {

using namespace task_timing;

// One cycle of a task; an error ends the cycle, never the task.
template <class F>
void guarded(F&& cycle) {
  try {
    cycle();
  } catch (...) {
  }
}

void backup_scheduler(Sleeper& sleeper, std::shared_ptr<SettingsState> settings,
                      std::shared_ptr<backup::BackupServicePort> service) {
  if (!sleeper.sleep_for(kBackupStart)) return;
  // A tick every minute, or as soon as the backup clock has moved a minute (or back): a test
  // clock set on the service then drives the schedule without real waits. The minute counts from
  // the start of the work before it, so that a clock moved while that work ran is not missed.
  const std::int64_t tick_ms = std::chrono::duration_cast<std::chrono::milliseconds>(kBackupTick).count();
  std::int64_t last_tick = service->now_ms();
  guarded([&] {
    service->set_minecraft_root_path(effective_minecraft_path(*settings));
    if (service->resolve_connection_state(true)) (void)service->pull_synced_byos_settings();
    (void)service->refresh_remote_snapshot_summary();
    service->run_startup_backup_check();
  });
  auto clock_moved = [&] {
    const std::int64_t now = service->now_ms();
    return now < last_tick || now - last_tick >= tick_ms;
  };
  while (sleeper.sleep_until_ready(kBackupTick, clock_moved)) {
    last_tick = service->now_ms();
    guarded([&] {
      if (!service->resolve_connection_state(false)) return;
      service->run_startup_backup_check();
      if (service->is_scheduled_backup_due()) {
        const char* trigger = service->has_scheduled_retry() ? "retry" : "scheduled";
        (void)service->start_backup_run(trigger);
      }
      run_legacy_sweep(*service);
    });
  }
}

}  // namespace

void note_legacy_sweep(backup::BackupServicePort& service, const std::string& timestamp, bool clean) {
  service.record_legacy_sweep(timestamp, clean);
  service.announce_status();
}

void run_legacy_sweep(backup::BackupServicePort& service) {
  if (service.state_snapshot().active_provider != ByosProvider::google_drive) return;
  if (!service.operation_slot_free()) return;
  auto state = service.state_snapshot();
  std::int64_t interval =
      state.legacy_sweep_clean_runs >= kLegacySweepWeeklyAfter ? kLegacySweepWeeklyMs : kLegacySweepDailyMs;
  if (state.last_legacy_sweep_at) {
    // A time that does not read counts as never swept.
    if (auto last = parse_rfc3339(*state.last_legacy_sweep_at); last && service.now_ms() - unix_millis(*last) < interval)
      return;
  }
  auto outcome = service.legacy_sweep_with_provider_access(kLegacySweepLimit);
  if (outcome.access_error) return;
  bool clean = outcome.swept && *outcome.swept == 0;
  note_legacy_sweep(service, service.now_utc(), clean);
}

BackgroundTasks::~BackgroundTasks() { join(); }

void BackgroundTasks::start_leftover_sweeps(Services& services) {
  // Only what was written before this moment is an earlier run's: a write of this run is left alone.
  const auto started = std::filesystem::file_time_type::clock::now();
  // The temporary archives of exports killed with the last run, wherever they were written.
  if (!services.data_dir.empty()) {
    spawn([records = LeftoverRecords(services.data_dir / kLeftoverRecordsFolder), started] {
      records.remove_leftovers(started);
    });
  }
  // The temporary files of skin writes cut short, in the app-owned pack, drafts and sessions.
  if (auto settings = services.managed.try_state<SettingsState>()) {
    spawn([settings, started] {
      const auto minecraft_path = settings_minecraft_path(*settings);
      const auto game_folder =
          skins::game_com_mojang_dir(minecraft_path ? std::optional<std::string_view>(*minecraft_path) : std::nullopt);
      skins::remove_stale_skin_temporaries(skins::skin_write_folders(game_folder), started);
    });
  }
}

void BackgroundTasks::spawn(std::function<void()> body) {
  threads_.emplace_back(sleeper_->track_task([body = std::move(body)] { guarded(body); }));
}

void BackgroundTasks::start(Services& services) {
  auto sleeper = sleeper_;
  const ManagedState& managed = services.managed;

  if (auto catalog = managed.try_state<marketplace::MarketplacePort>()) {
    spawn([sleeper, catalog] {
      while (sleeper->sleep_for(kCatalogRelease)) guarded([&] { catalog->release_idle_catalog(); });
    });
  }
  if (auto sync = managed.try_state<sync::CloudSyncPort>()) {
    // Sent here rather than from the scheduler's thread, so that it never comes late.
    sync->announce_status();
    spawn([sync] { sync->run_startup_sync_task(); });
    spawn([sync] { sync->run_scheduler(); });
  }
  auto settings = managed.try_state<SettingsState>();
  if (auto backup = managed.try_state<backup::BackupServicePort>(); backup && settings) {
    spawn([sleeper, settings, backup] { backup_scheduler(*sleeper, settings, backup); });
  }
  // What a restore killed with the last run left in the game folders is finished or cleared.
  if (auto byos = managed.try_state<backup::ByosService>(); byos && settings) {
    spawn([byos, settings] {
      backup::sweep_restore_leftovers(backup::restore_area_bases(*byos, effective_minecraft_path(*settings)));
    });
  }
  // Item archives of a backup killed with the last run wait in the temporary folder for the next
  // backup, which may never come with a manual schedule.
  spawn([started = std::filesystem::file_time_type::clock::now()] {
    backup::remove_item_archives_of_killed_runs({}, started);
  });
  // So are the staging folders of installs and the temporary files of world writes killed with
  // the last run.
  if (settings) {
    spawn([settings, started = std::filesystem::file_time_type::clock::now()] {
      const auto roots = settings_scan_roots(*settings);
      installer::recover_staging_in_game_roots(roots);
      for (const auto& root : roots)
        if (!root.empty()) remove_stale_world_temporaries(std::filesystem::path(root) / "minecraftWorlds", started);
    });
  }
  start_leftover_sweeps(services);
  if (auto status = managed.try_state<MinecraftStatusState>()) {
    spawn([status] { status->run_poll(); });
  }
  // The updater is looked up when the check is due.
  spawn([sleeper, services = &services] {
    if (!sleeper->sleep_for(kUpdateCheckDelay)) return;
    if (auto updater = services->managed.try_state<updater::UpdaterPort>()) updater->check_for_update();
  });
  if (auto account = managed.try_state<AuthService>()) {
    // Keeps the account state fresh: a stale one is answered from the store and refreshed.
    spawn([sleeper, account] {
      if (!sleeper->sleep_for(kAccountRefreshDelay)) return;
      do {
        guarded([&] { (void)account->get_auth_state(); });
      } while (sleeper->sleep_for(kAccountRefreshPeriod));
    });
  }
}

void BackgroundTasks::join() {
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
  threads_.clear();
}

}  // namespace tessaline

#pragma once

// How the backup service follows a change of one of the twelve backup settings: the game
// folder, the snapshot stored (with the provider this device is connected to), the start-up
// check re-armed, the push to the account, the status, then on tasks of their own the start-up
// check and, for the retention count, the prune. settings_set hands changes over one at a time
// in change order and waits for the first five steps of a provider change only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "backup/ports.hpp"
#include "backup/synced_settings.hpp"
#include "settings/settings.hpp"

namespace tessaline::backup {

class ByosService;

class ByosSettingsFollower final : public BackupSettingsFollower,
                                   public std::enable_shared_from_this<ByosSettingsFollower> {
 public:
  // Starts a task of its own; false when it could not be started (it then runs inline).
  using Spawner = std::function<bool(std::function<void()>)>;

  struct Parts {
    std::shared_ptr<ByosService> service;
    // Where pushes go; none pushes nothing.
    std::shared_ptr<SyncedSettingsStore> store;
    std::shared_ptr<StartupCheckPort> startup_check;
    std::shared_ptr<RetentionPort> retention;
    Spawner spawn;
    // Where a failed push is reported; the standard error stream when absent.
    std::function<void(std::string_view line)> log;
  };
  // Made as a shared object only: the retention task keeps it alive.
  explicit ByosSettingsFollower(Parts parts);

  void set_game_folder(const std::string& path) override;
  // Nobody signed in: the change is counted as sent, since the account a later sign-in brings
  // has settings of its own, which that sign-in's pull takes over it.
  std::optional<std::string> account_at_change() override;
  void backup_setting_changed(const std::string& key, const ByosCloudSettings& snapshot,
                              const std::optional<std::string>& made_under) override;

  // The retention count applied now: under the operation slot (busy: the next run prunes), at
  // least one snapshot kept, then the provider's cached snapshot count.
  void apply_retention();

 private:
  void run_on_own_task(std::function<void()> task) const;

  Parts parts_;
};

}  // namespace tessaline::backup

#pragma once

// The backup the schedule asks for at start-up, made once per arming. Before it backs up an
// empty library it looks at the cloud: when the repository already holds backed-up items, an
// empty game folder is far more likely a fresh PC than a wish to back up nothing, so it
// suggests a restore instead.

#include <memory>
#include <string_view>

#include "backup/ports.hpp"
#include "backup/run/run.hpp"
#include "backup/service.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kRestoreSuggestionText =
    "Automatic backup aborted: Existing cloud backups found but local Minecraft directory is empty. Restore your "
    "content to this device?";
inline constexpr std::string_view kStartupTrigger = "startup";

// Does nothing while the check is done (until rearm_startup_check); otherwise marks it done
// first, then decides. A backup it starts raises its own failure event.
void run_startup_backup_check(ByosService& service, const BackupRunPorts& ports);

// The check as the settings follower calls it after a change of a backup setting.
class StartupBackupCheck final : public StartupCheckPort {
 public:
  StartupBackupCheck(std::weak_ptr<ByosService> service, BackupRunPorts ports)
      : service_(std::move(service)), ports_(std::move(ports)) {}
  void run_startup_backup_check() override;

 private:
  std::weak_ptr<ByosService> service_;
  BackupRunPorts ports_;
};

}  // namespace tessaline::backup

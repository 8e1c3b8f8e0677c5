#pragma once

// Command tests run a whole application set up in a test folder.

#include <filesystem>
#include <memory>
#include <string>

#include "account/auth_service.hpp"
#include "app/app.hpp"
#include "app/backup_adapter.hpp"
#include "sync/scheduler.hpp"
#include "sync/sync_service.hpp"
#include "updater/updater_state.hpp"
#include "support/json.hpp"
#include "support/result.hpp"
#include "support/simulated_time.hpp"

namespace tessaline::testing {

// An application whose data folder lies below `root` (root/appdata/com.tessaline.app), with the
// default services and no game folder set.
Result<std::unique_ptr<App>> create_test_app(const std::filesystem::path& root);

// An application on a simulated clock: its background tasks run when the test lets time run
// (sleeper->run_until). The data folder is root/appdata/com.tessaline.app and the game's process
// name is one no other program uses, unless the options say otherwise.
struct SimulatedApp {
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<SimulatedSleeper> sleeper;
  std::unique_ptr<App> app;

  Services& services() { return app->services(); }
  std::shared_ptr<AuthService> account();
  // The cloud-sync scheduler and the stand-ins the set-up step registered.
  std::shared_ptr<sync::CloudSyncScheduler> sync();
  std::shared_ptr<BackupServiceAdapter> backup();
  std::shared_ptr<updater::AppUpdaterState> updater();
};
Result<SimulatedApp> create_simulated_app(const std::filesystem::path& root, AppOptions options = {});

// A reply as compact JSON, or "error: <text>", so that failures show what came back.
std::string reply_text(const Result<Json>& reply);

}  // namespace tessaline::testing

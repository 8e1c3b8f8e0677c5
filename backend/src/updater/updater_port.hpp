#pragma once

// What the application's set-up step, its background tasks, the readiness of the interface and
// the end of the program need of the updater service. The updater service implements it.

namespace tessaline::updater {

class UpdaterPort {
 public:
  virtual ~UpdaterPort() = default;
  // Asks the release host for a newer version (the check 5 s after start); the outcome is
  // announced by the updater itself. Blocks.
  virtual void check_for_update() = 0;
  // Deletes the downloaded package of the version that now runs.
  virtual void remove_installed_pending_updates() = 0;
  // After an installed update: waits 2 s, announces "update-pending" once and forgets the notice.
  // Blocks for the wait; callers run it as a task of its own.
  virtual void announce_installed_update() = 0;
  // Whether a downloaded update waits to be installed.
  virtual bool update_downloaded() = 0;
  // The application is exiting: installs a downloaded update held in memory.
  virtual void install_update_at_exit() = 0;
  // Ends running transfers; called when the application stops.
  virtual void shutdown() = 0;
};

}  // namespace tessaline::updater

#pragma once

// What the window commands, the window-event handler and the page-load step need from services
// that are built elsewhere (settings, folder watcher, game status, updater). The set-up step
// fills these when it creates those services; an unset hook means the service is absent.

#include <functional>
#include <string>

namespace tessaline {

struct ShellHooks {
  // The settings' theme text ("dark", "light", "system", or anything stored). Unset: "dark".
  std::function<std::string()> theme_setting;
  // The settings' uiScale. Unset: 100.
  std::function<int()> ui_scale;
  // Starts or stops the folder watcher by the window's state (visible and not minimised).
  std::function<void()> update_watcher_for_window;
  std::function<void()> stop_folder_watcher;
  // After a backup run: starts the folder watcher again whatever the window's state.
  std::function<void()> restart_folder_watcher;
  // A forced game-status check; called on a blocking worker.
  std::function<void()> check_game_status;
  // Whether the updater's status is "downloaded" (an update awaits installation).
  std::function<bool()> update_downloaded;
  // Runs once per frontend_ready, before held deep links are replayed: the updater removes the
  // installed update's file and starts its notice.
  std::function<void()> interface_ready;
};

}  // namespace tessaline

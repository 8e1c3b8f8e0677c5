// The update check: asks the release host whether a newer release exists and reports it.

#include <fmt/format.h>

#include "support/log.hpp"
#include "updater/updater_state.hpp"

namespace tessaline::updater {

UpdaterStatus AppUpdaterState::check_now(bool asked) {
  UpdaterService& service = *service_;
  if (!service.updater_enabled()) {
    log_line("[Updater] Running in development mode, auto-updater disabled");
    service.set_updater_status({.status = UpdaterState::not_available, .version = service.current_version()});
    return service.current_updater_status();
  }
  // What the title bar showed before this check: a failure the user is looking at outlasts a
  // background check.
  const UpdaterStatus shown = service.current_updater_status();
  service.set_updater_status({.status = UpdaterState::checking});
  if (auto now = service.current_updater_status(); now.status != UpdaterState::checking) return now;

  auto instance = build_instance();
  if (!instance) {
    service.report_updater_error("Updater unavailable: " + instance.error());
    return service.current_updater_status();
  }
  auto found = instance->check();
  if (!found) {
    logf("[Updater] Error checking for updates: {}", found.error());
    set_available_update(std::nullopt);
    service.report_updater_error(found.error());
  } else if (!*found) {
    set_available_update(std::nullopt);
    service.report_update_not_available(service.current_version());
  } else if (!skip_failed_install(**found, asked, nullptr, &shown)) {
    const UpdateDescription& update = **found;
    service.report_update_available(update.version, update.notes);
    set_available_update(update);
    remove_stale_pending_updates(update.version);
    // A complete, verified package of that version is ready at once.
    if (!adopt_pending_update(update) && service.auto_download()) start_automatic_download(std::move(*instance), update);
  }
  return service.current_updater_status();
}

}  // namespace tessaline::updater

// Installing a downloaded update: on request (then the application restarts) or when the
// application exits.

#include <fmt/format.h>

#include "support/log.hpp"
#include "updater/restart.hpp"
#include "updater/updater_state.hpp"

namespace tessaline::updater {

Result<std::filesystem::path> AppUpdaterState::install_package(const DownloadedUpdate& update, bool told) {
  auto instance = build_instance();
  if (!instance) return fail("Updater unavailable: " + instance.error());
  // The package is read now; the install checks its signature again, so a file changed since
  // the check is refused.
  auto read = read_whole(update.file);
  if (!read) return fail("Failed to read pending update file from disk");
  auto installed = instance->install(update.description, std::make_shared<const std::string>(std::move(*read)));
  // The same package would fail the same way: it is not offered again.
  if (!installed) record_failed_install(update.description.version, installed.error(), told);
  return installed;
}

Result<Json> AppUpdaterState::install_now() {
  UpdaterService& service = *service_;
  if (!service.is_update_downloaded()) return Json(false);

  std::optional<DownloadedUpdate> update = take_downloaded_update();
  if (!update) {
    if (auto kept = available_update()) {
      auto pending = read_pending_update(kept->version);
      if (pending.outcome == PendingRead::empty) return fail("Pending update file is empty");
      if (pending.outcome != PendingRead::ok) return fail("Failed to read pending update file from disk");
      update = DownloadedUpdate{*kept, pending.file};
      update->description.signature = pending.signature;
    } else {
      auto instance = build_instance();
      if (!instance) return fail("Updater unavailable: " + instance.error());
      auto found = instance->check();
      if (!found || !*found) return fail("No pending update available");
      auto pending = read_pending_update((*found)->version);
      if (pending.outcome == PendingRead::empty) return fail("Pending update file is empty on fallback check");
      if (pending.outcome != PendingRead::ok) return fail("No pending update file found on disk");
      update = DownloadedUpdate{**found, pending.file};
      update->description.signature = pending.signature;
    }
  }

  log_line("[Updater] Installing update immediately...");
  auto program = install_package(*update, true);
  if (!program) {
    logf("[Updater] Error installing update immediately: {}", program.error());
    // A package that failed to install may be fetched again from the failure.
    auto failed = service.store().get(kFailedInstallKey);
    const std::string& version = update->description.version;
    if (failed && failed->is_object() && failed->value("version", std::string()) == version) {
      set_available_update(update->description);
      service.report_updater_error(program.error(), version);
    } else {
      service.report_updater_error(program.error());
    }
    return fail(program.error());
  }
  if (environment_.restart) environment_.restart->restart(*program, environment_.arguments);
  if (environment_.end_application) environment_.end_application();
  return Json();
}

void AppUpdaterState::install_update_at_exit() {
  std::optional<DownloadedUpdate> update = take_downloaded_update();
  if (!update) return;
  if (!service_->install_on_exit() || !service_->is_update_downloaded()) return;
  // The process is ending: the next check says why.
  if (auto installed = install_package(*update, false); !installed) service_->report_updater_error(installed.error());
}

}  // namespace tessaline::updater

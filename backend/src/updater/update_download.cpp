// Downloading a release package: the transfer into the package file with a status per received
// chunk, the size limit, the signature check, and the package file kept with its signature.

#include <limits>

#include <fmt/format.h>

#include "support/file_store.hpp"
#include "support/log.hpp"
#include "updater/minisign.hpp"
#include "updater/updater_state.hpp"

namespace tessaline::updater {
namespace fs = std::filesystem;

Status UpdaterInstance::download(const UpdateDescription& update, const fs::path& file,
                                 const ChunkCallback& on_chunk) const {
  http::Request request = http::get(update.url);
  request.header("Accept", "application/octet-stream");
  request.cancel = settings_.cancel;
  // The package goes to the file as it arrives, never whole into memory, and a body that runs
  // on past the package limit ends there.
  request.max_body_bytes = settings_.max_package_bytes;
  // The package is hashed as it arrives; a key or signature that cannot be used is told once
  // the transfer is through, after its own failures.
  auto verifier = PackageVerifier::start(settings_.public_key, update.signature);
  long status = 0;
  std::optional<std::uint64_t> total;
  request.on_headers = [&](const http::Response& reply) {
    // A redirect on the way is followed by the client.
    if (reply.status >= 300 && reply.status < 400 && reply.header("location")) return true;
    status = reply.status;
    if (!reply.ok()) return false;
    auto length = reply.header("content-length");
    total = length ? parse_content_length(*length) : std::nullopt;
    return true;
  };
  request.on_body = [&](std::string_view chunk) {
    if (on_chunk) on_chunk(chunk.size(), total);
    if (verifier) verifier->update(chunk);
    return true;
  };
  auto response = client_.send_to_file(request, file);
  if (!response && response.error().kind == http::FailureKind::too_large)
    return fail("Update package is larger than allowed");
  if (status != 0 && (status < 200 || status > 299))
    return fail(fmt::format("`Download request failed with status: {}`", status_with_reason(status)));
  if (!response) return fail(std::move(response.error().text));
  if (!response->ok())
    return fail(fmt::format("`Download request failed with status: {}`", status_with_reason(response->status)));
  Status verified = [&]() -> Status {
    if (!verifier) return fail(std::move(verifier.error()));
    if (!verifier->needs_whole()) return verifier->finish({});
    // A signature over the bytes themselves is checked over the file, read once.
    auto checked = check_package_file(file, settings_.public_key, update.signature);
    if (!checked) return fail(std::move(checked.error()));
    return std::move(checked->verified);
  }();
  if (!verified) {
    std::error_code ignored;
    fs::remove(file, ignored);
  }
  return verified;
}

void AppUpdaterState::fetch_and_store_update(const UpdaterInstance& instance, const UpdateDescription& update,
                                             DownloadSlot& slot) {
  UpdaterService& service = *service_;
  std::uint64_t received = 0;
  const fs::path package = pending_update_path(update.version);
  const fs::path arriving = package.string() + ".tmp";
  Status downloaded = environment_.files->create_folders(environment_.data_dir);
  if (downloaded)
    downloaded = instance.download(update, arriving, [&](std::uint64_t chunk, std::optional<std::uint64_t> total) {
      received = chunk > std::numeric_limits<std::uint64_t>::max() - received ? std::numeric_limits<std::uint64_t>::max()
                                                                              : received + chunk;
      const std::uint64_t whole = total.value_or(0);
      const double progress = whole == 0 ? 0.0 : static_cast<double>(received) / static_cast<double>(whole) * 100.0;
      service.set_updater_status({.status = UpdaterState::downloading, .progress = progress});
    });
  if (!downloaded) {
    slot.release();
    // A transfer ended by the application's stop is no failure to show.
    if (stopping()) return;
    logf("[Updater] Error downloading update: {}", downloaded.error());
    service.report_updater_error(downloaded.error());
    return;
  }
  // A package that cannot be kept under its name is installed from where it arrived; the next
  // start removes it there.
  fs::path file = arriving;
  if (auto kept = keep_pending_update(update.version, arriving, update.signature); !kept)
    logf("[Updater] Failed to write downloaded update to disk: {}", kept.error());
  else
    file = package;
  set_downloaded_update({update, file});
  slot.release();
  service.mark_update_downloaded(update.version);
}

void AppUpdaterState::start_automatic_download(UpdaterInstance instance, UpdateDescription update) {
  // One download at a time: a running one carries on alone.
  if (!service_->try_begin_download()) return;
  auto self = shared_from_this();
  bool started = environment_.spawn && environment_.spawn([self, instance = std::move(instance), update = std::move(update)] {
    DownloadSlot slot(self->service_);
    self->fetch_and_store_update(instance, update, slot);
  });
  if (!started) service_->end_download();
}

void AppUpdaterState::run_requested_download(UpdaterInstance instance, std::optional<UpdateDescription> update,
                                             DownloadSlot& slot) {
  UpdaterService& service = *service_;
  if (!update) {
    auto found = instance.check();
    if (!found || !*found) slot.release();
    if (!found) {
      logf("[Updater] Error checking for updates during fallback check: {}", found.error());
      service.report_updater_error(found.error());
      return;
    }
    if (!*found) {
      service.report_update_not_available(service.current_version());
      return;
    }
    if (skip_failed_install(**found, true, &slot)) return;
    update = std::move(**found);
  }
  remove_stale_pending_updates(update->version);
  if (adopt_pending_update(*update, &slot)) return;
  fetch_and_store_update(instance, *update, slot);
}

UpdaterStatus AppUpdaterState::request_download() {
  UpdaterService& service = *service_;
  UpdaterStatus now = service.current_updater_status();
  if (now.status == UpdaterState::downloaded) return now;
  // While a download runs, a request starts no second one.
  if (service.download_running()) return now;
  now = service.current_updater_status();
  if (now.status == UpdaterState::available)
    service.set_updater_status({.status = UpdaterState::downloading,
                                .version = now.version,
                                .release_notes = now.release_notes,
                                .progress = 0.0});
  // A release whose install failed, fetched again because the user asks: it is offered as usual
  // from now on, and asked for anew, since the release host may have replaced its package.
  bool again = false;
  if (now.status == UpdaterState::error && now.version) {
    if (auto kept = available_update(); kept && kept->version == *now.version) {
      again = true;
      service.store().remove(kFailedInstallKey);
      service.set_updater_status({.status = UpdaterState::downloading,
                                  .version = kept->version,
                                  .release_notes = kept->notes,
                                  .progress = 0.0});
    }
  }
  now = service.current_updater_status();
  if (now.status != UpdaterState::downloading) return now;

  auto instance = build_instance();
  if (!instance) {
    service.report_updater_error("Updater unavailable: " + instance.error());
    return service.current_updater_status();
  }
  auto update = again ? std::nullopt : available_update();
  if (service.try_begin_download()) {
    auto self = shared_from_this();
    bool started = environment_.spawn && environment_.spawn([self, instance = std::move(*instance), update]() mutable {
      DownloadSlot slot(self->service_);
      self->run_requested_download(std::move(instance), std::move(update), slot);
    });
    if (!started) service.end_download();
  }
  return service.current_updater_status();
}

}  // namespace tessaline::updater

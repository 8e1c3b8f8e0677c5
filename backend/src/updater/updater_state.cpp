#include "updater/updater_state.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "config/event_sink.hpp"
#include "support/file_store.hpp"
#include "support/log.hpp"
#include "support/sleeper.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"
#include "updater/minisign.hpp"
#include "updater/update_package.hpp"

namespace tessaline::updater {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr std::string_view kPackagePrefix = "pending_update_";
constexpr std::string_view kPackageSuffix = ".bin";
constexpr std::string_view kSignatureSuffix = ".sig";
// The notice of an installed update gives the interface a moment to settle.
constexpr auto kNoticeDelay = 2s;

class JsonUpdaterStateStore final : public UpdaterStateStore {
 public:
  JsonUpdaterStateStore(const fs::path& file, std::shared_ptr<StoreFileSystem> fs)
      : file_(file, options(), std::move(fs)) {
    entries_ = file_.load_or<Json>(Json::object(), [](std::string_view text) -> Result<Json> {
      auto parsed = json::parse_text(text);
      if (!parsed || !parsed->is_object()) return fail("not a JSON object");
      return parsed;
    });
  }

  std::optional<Json> get(std::string_view key) override {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(std::string(key));
    if (found == entries_.end()) return std::nullopt;
    return *found;
  }

  void set(std::string_view key, Json value) override {
    {
      std::lock_guard lock(mutex_);
      entries_[std::string(key)] = std::move(value);
    }
    save();
  }

  void remove(std::string_view key) override {
    {
      std::lock_guard lock(mutex_);
      entries_.erase(std::string(key));
    }
    save();
  }

 private:
  static JsonFileStoreOptions options() {
    JsonFileStoreOptions options;
    options.log_tag = "[Updater]";
    options.order = json::KeyOrder::sorted;
    options.keep_corrupt_copy = false;
    return options;
  }

  void save() {
    (void)file_.save_latest([this] {
      std::lock_guard lock(mutex_);
      return entries_;
    });
  }

  JsonFileStore file_;
  std::mutex mutex_;
  Json entries_;
};

bool remove_file(const fs::path& file) {
  std::error_code ec;
  return fs::remove(file, ec);
}

}  // namespace

Result<std::string> read_whole(const fs::path& file) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return fail("cannot open " + file.string());
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return fail("cannot read " + file.string());
  // Packages are large: one buffer of the file's size, grown only if the file grows meanwhile.
  std::string bytes(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1, '\0');
  std::size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail("cannot read " + file.string());
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

namespace {

// Deletes the package files (and signatures) whose version `doomed` picks.
void sweep_package_files(const fs::path& folder, const std::function<bool(const std::string&)>& doomed) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    std::string_view package = name;
    const bool signature = package.ends_with(std::string(kPackageSuffix) + std::string(kSignatureSuffix));
    if (signature) package.remove_suffix(kSignatureSuffix.size());
    auto version = pending_update_version(package);
    if (!version || !doomed(*version)) continue;
    remove_file(it->path());
    if (!signature) remove_file(it->path().string() + std::string(kSignatureSuffix));
  }
}

}  // namespace

std::optional<std::string> pending_update_version(std::string_view name) {
  if (name.size() < 15 || !name.starts_with(kPackagePrefix) || !name.ends_with(kPackageSuffix) ||
      !text::is_valid_utf8(name))
    return std::nullopt;
  while (name.starts_with(kPackagePrefix)) name.remove_prefix(kPackagePrefix.size());
  while (name.ends_with(kPackageSuffix)) name.remove_suffix(kPackageSuffix.size());
  return std::string(name);
}

void EventStatusSink::emit_updater_status(const UpdaterStatus& status) {
  if (events_) events_->emit("updater:status", json::encode(status));
}

std::shared_ptr<UpdaterStateStore> open_updater_state_store(const fs::path& file, std::shared_ptr<StoreFileSystem> fs) {
  return std::make_shared<JsonUpdaterStateStore>(file, std::move(fs));
}

// ------------------------------------------------------------------ service

UpdaterService::UpdaterService(std::string current_version, std::shared_ptr<UpdaterStateStore> store,
                               std::shared_ptr<UpdaterStatusSink> sink, bool updater_enabled)
    : current_version_(std::move(current_version)),
      store_(std::move(store)),
      sink_(std::move(sink)),
      updater_enabled_(updater_enabled) {}

void UpdaterService::set_updater_status(UpdaterStatus status) {
  {
    std::lock_guard lock(status_mutex_);
    status_ = status;
  }
  if (sink_) sink_->emit_updater_status(status);
}

UpdaterStatus UpdaterService::current_updater_status() const {
  std::lock_guard lock(status_mutex_);
  return status_;
}

bool UpdaterService::is_update_downloaded() const { return current_updater_status().status == UpdaterState::downloaded; }

void UpdaterService::report_update_available(const std::string& version, const std::optional<std::string>& notes) {
  logf("[Updater] Update available: {}", version);
  set_updater_status({.status = UpdaterState::available, .version = version, .release_notes = notes});
}

void UpdaterService::report_update_not_available(const std::string& version) {
  logf("[Updater] Update not available: {}", version);
  set_updater_status({.status = UpdaterState::not_available, .version = version});
}

void UpdaterService::report_updater_error(const std::string& message, std::optional<std::string> version) {
  logf("[Updater] Error: {}", message);
  set_updater_status({.status = UpdaterState::error, .version = std::move(version), .error = message});
}

void UpdaterService::mark_update_downloaded(const std::string& version) {
  logf("[Updater] Update downloaded: {}", version);
  store_->set(kPendingChangelogKey, Json{{"version", version}});
  set_updater_status({.status = UpdaterState::downloaded, .version = version});
}

bool UpdaterService::auto_download() const {
  std::lock_guard lock(auto_download_mutex_);
  return auto_download_;
}

bool UpdaterService::install_on_exit() const {
  std::lock_guard lock(install_on_exit_mutex_);
  return install_on_exit_;
}

void UpdaterService::set_app_ready_flags(bool auto_download) {
  std::lock_guard guard(guard_mutex_);
  if (flags_set_) return;
  flags_set_ = true;
  {
    std::lock_guard lock(auto_download_mutex_);
    auto_download_ = auto_download;
  }
  std::lock_guard lock(install_on_exit_mutex_);
  install_on_exit_ = true;
}

void UpdaterService::set_state_flag(bool auto_download) {
  std::lock_guard lock(auto_download_mutex_);
  auto_download_ = auto_download;
}

bool UpdaterService::try_begin_download() { return !downloading_.exchange(true); }
void UpdaterService::end_download() { downloading_.store(false); }
bool UpdaterService::download_running() const { return downloading_.load(); }

// ------------------------------------------------------------------ state

AppUpdaterState::AppUpdaterState(std::shared_ptr<UpdaterService> service, UpdaterEnvironment environment)
    : service_(std::move(service)), environment_(std::move(environment)) {
  if (!environment_.files) environment_.files = real_store_file_system();
  if (!environment_.settings.cancel) environment_.settings.cancel = std::make_shared<std::atomic<bool>>(false);
}

std::optional<DownloadedUpdate> AppUpdaterState::take_downloaded_update() {
  std::lock_guard lock(downloaded_mutex_);
  return std::exchange(downloaded_, std::nullopt);
}

std::optional<DownloadedUpdate> AppUpdaterState::downloaded_update() const {
  std::lock_guard lock(downloaded_mutex_);
  return downloaded_;
}

void AppUpdaterState::set_downloaded_update(DownloadedUpdate update) {
  std::lock_guard lock(downloaded_mutex_);
  downloaded_ = std::move(update);
}

std::optional<UpdateDescription> AppUpdaterState::available_update() const {
  std::lock_guard lock(available_mutex_);
  return available_;
}

void AppUpdaterState::set_available_update(std::optional<UpdateDescription> update) {
  std::lock_guard lock(available_mutex_);
  available_ = std::move(update);
}

fs::path AppUpdaterState::pending_update_path(std::string_view version) const {
  return environment_.data_dir / fmt::format("{}{}{}", kPackagePrefix, version, kPackageSuffix);
}

void AppUpdaterState::remove_stale_pending_updates(std::string_view keep) {
  sweep_package_files(environment_.data_dir, [keep](const std::string& version) { return version != keep; });
}

void AppUpdaterState::remove_installed_pending_updates() {
  const std::string& running = service_->current_version();
  sweep_package_files(environment_.data_dir, [&running](const std::string& version) { return version == running; });
}

AppUpdaterState::PendingPackage AppUpdaterState::read_pending_update(std::string_view version) {
  PendingPackage pending;
  const fs::path file = pending_update_path(version);
  const fs::path signature_file = file.string() + std::string(kSignatureSuffix);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return pending;
  // Bytes from disk count only with a valid signature of the configured key beside them; the
  // package is hashed as it is read.
  auto signature = read_whole(signature_file);
  auto read = check_package_file(file, environment_.settings.public_key,
                                 signature ? std::optional<std::string>(*signature) : std::nullopt);
  if (!read) return pending;
  if (read->size == 0) {
    pending.outcome = PendingRead::empty;
    return pending;
  }
  const Status& verified = read->verified;
  if (!verified) {
    logf("[Updater] Discarded {}: {}", file.filename().string(), verified.error());
    remove_file(file);
    remove_file(signature_file);
    pending.outcome = PendingRead::rejected;
    return pending;
  }
  pending.outcome = PendingRead::ok;
  pending.file = file;
  pending.signature = std::move(*signature);
  return pending;
}

Status AppUpdaterState::keep_pending_update(std::string_view version, const fs::path& downloaded,
                                            std::string_view signature) {
  StoreFileSystem& files = *environment_.files;
  const fs::path file = pending_update_path(version);
  const fs::path signature_file = file.string() + std::string(kSignatureSuffix);
  // The signature first: a package never lies there without the signature it was checked with.
  const fs::path temporary = signature_file.string() + ".tmp";
  Status written = files.write_synced(temporary, signature);
  if (written) written = files.rename(temporary, signature_file);
  if (!written) {
    remove_file(temporary);
    return written;
  }
  if (auto renamed = files.rename(downloaded, file); !renamed) {
    remove_file(signature_file);
    return renamed;
  }
  files.sync_folder(environment_.data_dir);
  return ok();
}

void AppUpdaterState::remove_install_leftovers() {
  if (auto root = find_install_root(environment_.settings.install_root))
    if (std::size_t removed = remove_interrupted_installs(*root); removed > 0)
      logf("[Updater] Removed {} unfinished install(s) beside {}", removed, root->string());
  // A package or signature cut short while it arrived or was written, or a package that could
  // not be kept under its name, lies under its temporary name.
  std::error_code ec;
  fs::directory_iterator it(environment_.data_dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string file_name = it->path().filename().string();
    std::string_view name = file_name;
    if (!name.ends_with(".tmp")) continue;
    name.remove_suffix(4);
    if (name.ends_with(kSignatureSuffix)) name.remove_suffix(kSignatureSuffix.size());
    if (pending_update_version(name)) remove_file(it->path());
  }
}

void AppUpdaterState::record_failed_install(const std::string& version, const std::string& reason, bool told) {
  service_->store().set(kFailedInstallKey, Json{{"version", version}, {"reason", reason}, {"told", told}});
  sweep_package_files(environment_.data_dir, [&version](const std::string& found) { return found == version; });
  std::lock_guard lock(available_mutex_);
  if (available_ && available_->version == version) available_.reset();
}

bool AppUpdaterState::skip_failed_install(const UpdateDescription& update, bool asked, DownloadSlot* slot,
                                          const UpdaterStatus* shown) {
  UpdaterService& service = *service_;
  auto failed = service.store().get(kFailedInstallKey);
  if (!failed) return false;
  auto text = [&failed](const char* key) {
    auto found = failed->is_object() ? failed->find(key) : failed->end();
    return found != failed->end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  if (text("version") != update.version) {
    // A newer release: it is offered as usual.
    service.store().remove(kFailedInstallKey);
    return false;
  }
  if (slot) slot->release();
  const auto told = failed->is_object() ? failed->find("told") : failed->end();
  const bool seen = told != failed->end() && told->is_boolean() && told->get<bool>();
  if (!seen) {
    (*failed)["told"] = true;
    service.store().set(kFailedInstallKey, *failed);
  }
  if (!asked && seen && shown && shown->status == UpdaterState::error && shown->version == update.version) {
    service.set_updater_status(*shown);
    return true;
  }
  // Whoever asked sees why this release is not installed, and may fetch it again from there.
  set_available_update(asked ? std::optional(update) : std::nullopt);
  if (seen && !asked) service.report_update_not_available(service.current_version());
  else service.report_updater_error(std::string(kFailedInstallText) + text("reason"), asked ? std::optional(update.version) : std::nullopt);
  return true;
}

Result<UpdaterInstance> AppUpdaterState::build_instance() const { return UpdaterInstance::build(environment_.settings); }

bool AppUpdaterState::stopping() const { return environment_.settings.cancel->load(); }

bool AppUpdaterState::adopt_pending_update(const UpdateDescription& update, DownloadSlot* slot) {
  auto pending = read_pending_update(update.version);
  if (pending.outcome != PendingRead::ok) return false;
  DownloadedUpdate downloaded{update, pending.file};
  downloaded.description.signature = pending.signature;
  set_downloaded_update(std::move(downloaded));
  if (slot) slot->release();
  service_->mark_update_downloaded(update.version);
  return true;
}

// ------------------------------------------------------------------ the port

void AppUpdaterState::check_for_update() { (void)check_now(false); }

void AppUpdaterState::announce_installed_update() {
  UpdaterService& service = *service_;
  auto notice = service.store().get(kPendingChangelogKey);
  if (!notice) return;
  const bool current = notice->is_object() && notice->contains("version") && (*notice)["version"].is_string() &&
                       (*notice)["version"].get<std::string>() == service.current_version();
  if (!current) {
    service.store().remove(kPendingChangelogKey);
    return;
  }
  {
    // A page reloaded within the wait does not announce a second time.
    std::lock_guard lock(notice_mutex_);
    if (announcing_) return;
    announcing_ = true;
  }
  const bool waited = !environment_.sleeper || environment_.sleeper->sleep_for(kNoticeDelay);
  if (waited) {
    service.set_updater_status({.status = UpdaterState::update_pending, .version = service.current_version()});
    service.store().remove(kPendingChangelogKey);
  }
  std::lock_guard lock(notice_mutex_);
  announcing_ = false;
}

bool AppUpdaterState::update_downloaded() { return service_->is_update_downloaded(); }

void AppUpdaterState::shutdown() { environment_.settings.cancel->store(true); }

}  // namespace tessaline::updater

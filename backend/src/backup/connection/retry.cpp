#include "backup/connection/retry.hpp"

#include <chrono>
#include <utility>

#include "backup/connection/connection.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/run/failure.hpp"
#include "backup/connection/provider_access.hpp"
#include "support/time.hpp"

namespace tessaline::backup {

// ------------------------------------------------------------------ the client factory

namespace {

ProviderConfig substitute_config(std::shared_ptr<Sleeper> sleeper, std::chrono::milliseconds retry_base_delay) {
  ProviderConfig config;
  config.sleeper = sleeper ? std::move(sleeper) : std::make_shared<RealSleeper>();
  config.retry_base_delay = retry_base_delay;
  return config;
}

}  // namespace

std::shared_ptr<ProviderClient> ProviderClient::live(ProviderConfig config) {
  std::shared_ptr<ProviderClient> out(new ProviderClient());
  out->mode_ = Mode::live;
  if (!config.sleeper) config.sleeper = std::make_shared<RealSleeper>();
  out->config_ = std::move(config);
  return out;
}

std::shared_ptr<ProviderClient> ProviderClient::mock(std::shared_ptr<CloudStorageProvider> client,
                                                     std::optional<std::string> account_email,
                                                     std::shared_ptr<Sleeper> sleeper,
                                                     std::chrono::milliseconds retry_base_delay) {
  std::shared_ptr<ProviderClient> out(new ProviderClient());
  out->mode_ = Mode::mock;
  out->mock_ = std::move(client);
  out->account_email_ = std::move(account_email);
  out->config_ = substitute_config(std::move(sleeper), retry_base_delay);
  return out;
}

std::shared_ptr<ProviderClient> ProviderClient::scripted(std::vector<std::shared_ptr<CloudStorageProvider>> queue,
                                                         std::optional<std::string> account_email,
                                                         std::shared_ptr<Sleeper> sleeper,
                                                         std::chrono::milliseconds retry_base_delay) {
  std::shared_ptr<ProviderClient> out(new ProviderClient());
  out->mode_ = Mode::scripted;
  out->queue_.assign(queue.begin(), queue.end());
  out->account_email_ = std::move(account_email);
  out->config_ = substitute_config(std::move(sleeper), retry_base_delay);
  return out;
}

ProviderResult<std::shared_ptr<CloudStorageProvider>> ProviderClient::build(const ProviderTokenSet& access,
                                                                            ByosProvider provider) {
  switch (mode_) {
    case Mode::live: return make_provider(provider, access, config_);
    case Mode::mock:
      if (!mock_) return provider_fail(std::string(kNoMockClientText));
      return mock_;
    case Mode::scripted: {
      std::lock_guard lock(queue_mutex_);
      if (queue_.empty()) return provider_fail(std::string(kNoScriptedClientText));
      auto next = std::move(queue_.front());
      queue_.pop_front();
      return next;
    }
  }
  return provider_fail(std::string(kNoMockClientText));
}

void ProviderClient::push(std::shared_ptr<CloudStorageProvider> client) {
  std::lock_guard lock(queue_mutex_);
  queue_.push_back(std::move(client));
}

// ------------------------------------------------------------------ the handle

bool is_provider_auth_failure(const ProviderError& error) {
  return error.status == 401 || is_auth_error_text(error.message);
}

RetryingProvider::RetryingProvider(std::weak_ptr<ByosService> service, std::shared_ptr<RemoteReadCache> read_cache,
                                   std::shared_ptr<ProviderClient> factory, ByosProvider provider,
                                   std::shared_ptr<CloudStorageProvider> client, ProviderBinding binding)
    : service_(std::move(service)),
      read_cache_(std::move(read_cache)),
      factory_(std::move(factory)),
      provider_(provider),
      binding_(std::move(binding)),
      client_(std::move(client)) {}

std::shared_ptr<CloudStorageProvider> RetryingProvider::current_client() const {
  std::shared_lock lock(client_mutex_);
  return client_;
}

void RetryingProvider::invalidate_read_cache() {
  if (read_cache_) read_cache_->invalidate();
}

ProviderStatus RetryingProvider::check_provider_connection() {
  auto service = service_.lock();
  if (!service || !service->has_connection_service()) return {};
  // A provider call alone is enough to notice a sign-out or an account switch.
  set_connection_account(*service, signed_in_account(*service));
  if (!service->has_connection_service()) return {};
  const ConnectionSnapshot now = connection_snapshot(*service);
  bool changed = now.key != binding_.key || now.revision != binding_.key_revision;
  changed = changed || current_connection_revision(*service) != binding_.connection_revision;
  changed = changed || !service->cached_provider_access(provider_);
  if (changed) return provider_fail(std::string(kConnectionChangedText));
  return {};
}

ProviderResult<std::shared_ptr<CloudStorageProvider>> RetryingProvider::refresh_provider_client(
    const std::shared_ptr<CloudStorageProvider>& failed) {
  if (auto checked = check_provider_connection(); !checked) return std::unexpected(checked.error());
  auto service = service_.lock();
  if (!service) return provider_fail(std::string(kServiceDroppedText));

  // Held across the whole refresh, so operations starting meanwhile wait and use the new client.
  std::unique_lock lock(client_mutex_);
  if (client_ != failed) return client_;

  std::shared_ptr<CloudStorageProvider> fresh;
  if (service->has_connection_service()) {
    std::optional<std::string> failed_token;
    if (auto held = service->cached_provider_access(provider_)) failed_token = held->access_token;
    auto access = verify_provider_account(*service, provider_, failed_token);
    if (!access) return provider_fail(std::string(byos_connection_error_message(access.error())));
    auto built = factory_->build(*access, provider_);
    if (!built) return std::unexpected(built.error());
    fresh = std::move(*built);
  } else {
    auto access = service->cached_provider_access(provider_);
    if (!access) return provider_fail(std::string(kProviderNotConnectedText));
    if (factory_->mode() == ProviderClient::Mode::live) return provider_fail(std::string(kUseCredentialServiceText));
    factory_->count_refresh();
    access->access_token = std::string(kPlaceholderAccessToken);
    access->expires_at = unix_millis(std::chrono::system_clock::now()) + kPlaceholderAccessLifetimeMs;
    set_provider_tokens(*service, provider_, *access);
    auto built = factory_->build(*access, provider_);
    if (!built) return std::unexpected(built.error());
    fresh = std::move(*built);
  }
  client_ = fresh;
  return fresh;
}

template <class T, class Call>
ProviderResult<T> RetryingProvider::run(Repeat repeat, bool writes, Call&& call) {
  if (auto checked = check_provider_connection(); !checked) return std::unexpected(checked.error());
  if (writes) invalidate_read_cache();

  std::shared_ptr<CloudStorageProvider> client = current_client();
  ProviderResult<T> result = call(*client);
  bool refreshed = false;
  unsigned attempts = 1;
  RetryPacing pacing = factory_->retry_pacing();
  while (!result) {
    const ProviderError& error = result.error();
    if (repeat != Repeat::none && !refreshed && is_provider_auth_failure(error)) {
      auto fresh = refresh_provider_client(client);
      // The refusal's place is taken by the refresh's failure; nothing further runs.
      if (!fresh) return std::unexpected(fresh.error());
      refreshed = true;
      client = std::move(*fresh);
      ++attempts;
      result = call(*client);
      continue;
    }
    if (repeat != Repeat::full || attempts >= kProviderCallAttempts || is_provider_auth_failure(error) ||
        !is_retryable_provider_error(error) || error.retried)
      break;
    const auto wait = pacing.next(attempts, error.retry_after);
    if (!wait || !factory_->sleeper().sleep_for(*wait)) break;
    if (auto checked = check_provider_connection(); !checked) return std::unexpected(checked.error());
    client = current_client();
    ++attempts;
    result = call(*client);
  }

  if (writes) invalidate_read_cache();
  if (auto checked = check_provider_connection(); !checked) return std::unexpected(checked.error());
  return result;
}

ProviderStatus RetryingProvider::prepare() { return check_provider_connection(); }

ProviderStatus RetryingProvider::upload(std::string_view key, UploadSource source, std::string_view content_type) {
  // Every attempt sends the same bytes: the source is shared, not consumed.
  return run<void>(Repeat::full, true,
                   [&](CloudStorageProvider& client) { return client.upload(key, source, content_type); });
}

ProviderResult<std::optional<std::string>> RetryingProvider::upload_with_version(std::string_view key,
                                                                                UploadSource source,
                                                                                std::string_view content_type) {
  return run<std::optional<std::string>>(Repeat::full, true, [&](CloudStorageProvider& client) {
    return client.upload_with_version(key, source, content_type);
  });
}

ProviderResult<std::optional<std::string>> RetryingProvider::object_version(std::string_view key) {
  return run<std::optional<std::string>>(Repeat::full, false,
                                         [&](CloudStorageProvider& client) { return client.object_version(key); });
}

ProviderResult<VersionedObject> RetryingProvider::download_versioned(std::string_view key, std::uint64_t max_bytes) {
  return run<VersionedObject>(Repeat::full, false,
                              [&](CloudStorageProvider& client) { return client.download_versioned(key, max_bytes); });
}

bool RetryingProvider::writes_conditionally() const { return current_client()->writes_conditionally(); }

ProviderResult<ConditionalUpload> RetryingProvider::upload_if(std::string_view key, UploadSource source,
                                                              std::string_view content_type,
                                                              const std::optional<std::string>& expected) {
  return run<ConditionalUpload>(Repeat::full, true, [&](CloudStorageProvider& client) {
    return client.upload_if(key, source, content_type, expected);
  });
}

ProviderResult<std::optional<std::string>> RetryingProvider::version_before(std::string_view key,
                                                                           std::string_view version) {
  return run<std::optional<std::string>>(
      Repeat::full, false, [&](CloudStorageProvider& client) { return client.version_before(key, version); });
}

ProviderResult<std::optional<std::string>> RetryingProvider::download_version(std::string_view key,
                                                                             std::string_view version) {
  return run<std::optional<std::string>>(
      Repeat::full, false, [&](CloudStorageProvider& client) { return client.download_version(key, version); });
}

ProviderStatus RetryingProvider::remove_twins(std::string_view key) {
  return run<void>(Repeat::full, true, [&](CloudStorageProvider& client) { return client.remove_twins(key); });
}

ProviderStatus RetryingProvider::copy_object(std::string_view from, std::string_view to) {
  return run<void>(Repeat::auth_only, true, [&](CloudStorageProvider& client) { return client.copy_object(from, to); });
}

ProviderResult<std::optional<std::string>> RetryingProvider::download(std::string_view key) {
  return run<std::optional<std::string>>(Repeat::full, false,
                                         [&](CloudStorageProvider& client) { return client.download(key); });
}

ProviderResult<std::optional<std::string>> RetryingProvider::download_within(std::string_view key,
                                                                             std::uint64_t max_bytes) {
  return run<std::optional<std::string>>(
      Repeat::full, false, [&](CloudStorageProvider& client) { return client.download_within(key, max_bytes); });
}

ProviderResult<bool> RetryingProvider::download_to(std::string_view key, DownloadSink& sink) {
  return run<bool>(Repeat::full, false, [&](CloudStorageProvider& client) { return client.download_to(key, sink); });
}

ProviderStatus RetryingProvider::delete_object(std::string_view key) {
  return run<void>(Repeat::full, true, [&](CloudStorageProvider& client) { return client.delete_object(key); });
}

ProviderStatus RetryingProvider::delete_all_backups() {
  // The clients repeat their own deletions; only a refused access is worth another go.
  return run<void>(Repeat::auth_only, true,
                   [](CloudStorageProvider& client) { return client.delete_all_backups(); });
}

ProviderResult<std::uint32_t> RetryingProvider::legacy_sweep(std::uint32_t limit) {
  return run<std::uint32_t>(Repeat::none, true,
                            [&](CloudStorageProvider& client) { return client.legacy_sweep(limit); });
}

ProviderResult<std::uint64_t> RetryingProvider::storage_usage() {
  return run<std::uint64_t>(Repeat::full, false, [](CloudStorageProvider& client) { return client.storage_usage(); });
}

}  // namespace tessaline::backup

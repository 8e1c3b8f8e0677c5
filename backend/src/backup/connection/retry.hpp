#pragma once

// The provider handle every storage call of the backup service goes through: it checks that the
// account connection it was made for is still the current one before and after each call,
// refreshes the provider access once and repeats a call the provider refused for an
// authentication reason, repeats calls that failed for a passing reason (rate limits, server
// errors, dropped connections) after a back-off, and invalidates the remote index read cache
// around every call that stores or deletes.
//
//   auto provider = with_provider_retry(*service);          // or run_with_provider_access
//   if (!provider) return fail(provider.error());            // a user text
//   auto stored = (*provider)->upload("v2/index.json", bytes, "application/json");

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "backup/providers/provider.hpp"
#include "backup/providers/provider_config.hpp"
#include "backup/restore/read_cache.hpp"
#include "backup/service.hpp"
#include "support/sleeper.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kConnectionChangedText = "The account connection changed. Please try again.";
inline constexpr std::string_view kServiceDroppedText = "BYOS service was dropped";
inline constexpr std::string_view kProviderNotConnectedText = "Provider is not connected.";
inline constexpr std::string_view kUseCredentialServiceText = "Use the account credential service.";
inline constexpr std::string_view kNoMockClientText = "no mock client configured";
inline constexpr std::string_view kNoScriptedClientText = "no scripted client";
// The access token a refresh without a hosted connection service hands out.
inline constexpr std::string_view kPlaceholderAccessToken = "refreshed-access";
inline constexpr std::int64_t kPlaceholderAccessLifetimeMs = 3'600'000;
// A call failing for a passing reason is made at most this often.
inline constexpr unsigned kProviderCallAttempts = 5;

// How the backup service makes provider clients: live REST clients, one fixed substitute
// (tests), or substitutes taken one by one from a queue (tests).
class ProviderClient {
 public:
  enum class Mode { live, mock, scripted };

  // REST clients over the configuration's HTTP client and hosts; waits through its sleeper.
  static std::shared_ptr<ProviderClient> live(ProviderConfig config);
  // `client` for every request (none: every request fails). `account_email` is what the identity
  // check reports; `sleeper` and `retry_base_delay` pace the repeats (a real sleeper when none).
  static std::shared_ptr<ProviderClient> mock(std::shared_ptr<CloudStorageProvider> client,
                                              std::optional<std::string> account_email = std::nullopt,
                                              std::shared_ptr<Sleeper> sleeper = nullptr,
                                              std::chrono::milliseconds retry_base_delay = std::chrono::seconds(1));
  static std::shared_ptr<ProviderClient> scripted(std::vector<std::shared_ptr<CloudStorageProvider>> queue,
                                                  std::optional<std::string> account_email = std::nullopt,
                                                  std::shared_ptr<Sleeper> sleeper = nullptr,
                                                  std::chrono::milliseconds retry_base_delay = std::chrono::seconds(1));

  Mode mode() const { return mode_; }
  // A client for the provider with that access: a new REST client (never fails), the mock client,
  // or the next one of the queue.
  ProviderResult<std::shared_ptr<CloudStorageProvider>> build(const ProviderTokenSet& access, ByosProvider provider);
  // Scripted mode: one more client at the end of the queue.
  void push(std::shared_ptr<CloudStorageProvider> client);
  // Refreshes made without a hosted connection service (mock and scripted modes).
  std::uint64_t refresh_count() const { return refreshes_.load(); }
  void count_refresh() { refreshes_.fetch_add(1); }

  // Live mode only: the configuration (HTTP client, hosts, limits).
  const ProviderConfig* config() const { return mode_ == Mode::live ? &config_ : nullptr; }
  // Mock and scripted modes: the account e-mail the identity check reports.
  const std::optional<std::string>& account_email() const { return account_email_; }
  Sleeper& sleeper() const { return *config_.sleeper; }
  std::chrono::milliseconds retry_base_delay() const { return config_.retry_base_delay; }
  RetryPacing retry_pacing() const { return config_.retry_pacing(); }

 private:
  ProviderClient() = default;

  Mode mode_ = Mode::live;
  ProviderConfig config_;  // live: everything; otherwise the sleeper and the base delay
  std::shared_ptr<CloudStorageProvider> mock_;
  std::mutex queue_mutex_;
  std::deque<std::shared_ptr<CloudStorageProvider>> queue_;
  std::optional<std::string> account_email_;
  std::atomic<std::uint64_t> refreshes_{0};
};

// The connection a handle was made for.
struct ProviderBinding {
  std::optional<std::string> key;
  std::uint64_t key_revision = 0;
  // The revision of the account's connection record, when there was one.
  std::optional<std::uint64_t> connection_revision;
};

class RetryingProvider final : public CloudStorageProvider {
 public:
  RetryingProvider(std::weak_ptr<ByosService> service, std::shared_ptr<RemoteReadCache> read_cache,
                   std::shared_ptr<ProviderClient> factory, ByosProvider provider,
                   std::shared_ptr<CloudStorageProvider> client, ProviderBinding binding);

  ByosProvider kind() const override { return provider_; }
  // Checks the connection only; the inner client is not asked.
  ProviderStatus prepare() override;
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view content_type) override;
  // Repeated only after a refused access: a copy that fails is replaced by an upload.
  ProviderStatus copy_object(std::string_view from, std::string_view to) override;
  ProviderResult<std::optional<std::string>> upload_with_version(std::string_view key, UploadSource source,
                                                                 std::string_view content_type) override;
  ProviderResult<std::optional<std::string>> object_version(std::string_view key) override;
  ProviderResult<VersionedObject> download_versioned(std::string_view key, std::uint64_t max_bytes) override;
  bool writes_conditionally() const override;
  // A repeat after a lost reply may meet its own earlier write as a conflict: the writer then
  // reads and finds its change there.
  ProviderResult<ConditionalUpload> upload_if(std::string_view key, UploadSource source, std::string_view content_type,
                                              const std::optional<std::string>& expected) override;
  ProviderResult<std::optional<std::string>> version_before(std::string_view key, std::string_view version) override;
  ProviderResult<std::optional<std::string>> download_version(std::string_view key, std::string_view version) override;
  ProviderStatus remove_twins(std::string_view key) override;
  ProviderResult<std::optional<std::string>> download(std::string_view key) override;
  ProviderResult<std::optional<std::string>> download_within(std::string_view key, std::uint64_t max_bytes) override;
  // Each attempt starts the sink over.
  ProviderResult<bool> download_to(std::string_view key, DownloadSink& sink) override;
  ProviderStatus delete_object(std::string_view key) override;
  ProviderStatus delete_all_backups() override;
  // Never repeated.
  ProviderResult<std::uint32_t> legacy_sweep(std::uint32_t limit) override;
  ProviderResult<std::uint64_t> storage_usage() override;

  // The inner client now in use.
  std::shared_ptr<CloudStorageProvider> current_client() const;
  const ProviderBinding& binding() const { return binding_; }

 private:
  enum class Repeat { none, auth_only, full };
  template <class T, class Call>
  ProviderResult<T> run(Repeat repeat, bool writes, Call&& call);

  // Passes, or "The account connection changed. Please try again.".
  ProviderStatus check_provider_connection();
  // A client to repeat the call on: the one another refresh already put in place, or a new one
  // built from fresh access.
  ProviderResult<std::shared_ptr<CloudStorageProvider>> refresh_provider_client(
      const std::shared_ptr<CloudStorageProvider>& failed);
  void invalidate_read_cache();

  std::weak_ptr<ByosService> service_;
  std::shared_ptr<RemoteReadCache> read_cache_;
  std::shared_ptr<ProviderClient> factory_;
  ByosProvider provider_;
  ProviderBinding binding_;
  mutable std::shared_mutex client_mutex_;
  std::shared_ptr<CloudStorageProvider> client_;
};

// Whether a provider error stands for refused access: status 401 first, then the words.
bool is_provider_auth_failure(const ProviderError& error);

}  // namespace tessaline::backup

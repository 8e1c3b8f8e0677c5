#pragma once

// What every provider object is built with besides its access: the one shared provider HTTP
// client, the provider hosts from the endpoint table, the waits, and the tunables of the clients.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "config/endpoints.hpp"
#include "backup/providers/provider.hpp"
#include "support/http_client.hpp"
#include "support/sleeper.hpp"
#include "support/task_pool.hpp"
#include "support/time.hpp"

namespace tessaline::backup {

// Endpoint-table entries of the storage provider APIs.
namespace provider_endpoint {
inline constexpr std::string_view kGoogleApis = "google-apis";
inline constexpr std::string_view kMicrosoftGraph = "microsoft-graph";
inline constexpr std::string_view kDropboxApi = "dropbox-api";
inline constexpr std::string_view kDropboxContent = "dropbox-content";
// The hosts asked which account an access token belongs to.
inline constexpr std::string_view kGoogleAccountInfo = "google-account-info";
inline constexpr std::string_view kMicrosoftAccountInfo = "microsoft-account-info";
inline constexpr std::string_view kDropboxAccountInfo = "dropbox-account-info";
}  // namespace provider_endpoint

// Origins of the provider APIs, without a trailing "/".
struct ProviderHosts {
  std::string google_apis = "https://www.googleapis.com";
  std::string microsoft_graph = "https://graph.microsoft.com";
  std::string dropbox_api = "https://api.dropboxapi.com";
  std::string dropbox_content = "https://content.dropboxapi.com";
  std::string google_account_info = "https://www.googleapis.com";
  std::string microsoft_account_info = "https://graph.microsoft.com";
  std::string dropbox_account_info = "https://api.dropboxapi.com";

  static ProviderHosts from(const Endpoints& endpoints);
  // Every host at one address (tests against one fake).
  static ProviderHosts all_at(const std::string& origin);
};

// Above `session_threshold` bytes an upload goes through the provider's resumable session in
// chunks of `chunk_size`.
struct UploadTuning {
  std::uint64_t session_threshold = 0;
  std::size_t chunk_size = 0;
};

struct ProviderConfig {
  // The provider HTTP client: user agent "tessaline/1.0", connect time-out and stall guard.
  std::shared_ptr<const http::Client> http;
  ProviderHosts hosts;
  // Per-request limit of the Drive searches and deletions by id.
  std::chrono::milliseconds request_time_limit{30'000};
  // The whole of one request asking which account a token belongs to.
  std::chrono::milliseconds identity_time_limit{30'000};
  // Base of the back-off of retried requests (waits drawn below 1, 2, 4, 8 × base), and the most
  // that the waits of one call may add up to.
  std::chrono::milliseconds retry_base_delay{1'000};
  std::chrono::milliseconds retry_wait_budget{120'000};
  // Draws the jittered waits; the system's generator when none.
  std::shared_ptr<RandomSource> random;
  UploadTuning google_drive{5ull << 20, 8u << 20};
  UploadTuning onedrive{4ull << 20, 10u << 20};  // 32 × 320 KiB
  UploadTuning dropbox{8ull << 20, 8u << 20};
  // Where the Drive bulk deletion runs its deletions of one tree level (threads of their own
  // when none), and how many of them at once.
  TaskPool* blocking = nullptr;
  std::size_t drive_delete_tasks = 8;
  // Waits between attempts; a stopped sleeper ends the retries.
  std::shared_ptr<Sleeper> sleeper;
  // Reads Retry-After dates.
  std::shared_ptr<Clock> clock;

  // The real hosts of the endpoint table, a new provider client, real waits.
  static ProviderConfig standard(const Endpoints& endpoints);
  // The pacing of one call's retries.
  RetryPacing retry_pacing() const {
    return RetryPacing(retry_base_delay, retry_wait_budget, random ? *random : system_random());
  }
};

// The provider HTTP client: user agent "tessaline/1.0", the toolkit's connect time-out and stall
// guard, no total limit.
std::shared_ptr<const http::Client> make_provider_http_client();

// A new provider object of that kind.
std::shared_ptr<CloudStorageProvider> make_provider(ByosProvider kind, ProviderTokenSet access,
                                                    const ProviderConfig& config);

}  // namespace tessaline::backup

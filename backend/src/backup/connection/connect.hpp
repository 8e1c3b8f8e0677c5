#pragma once

// Connecting a storage provider through the hosted connection service: the start (state, PKCE
// verifier and challenge, the loopback listener, the "start" request), the way back from the
// provider (the loopback redirect or the deep link "tessaline://byos/callback") and the finish
// (the "complete" request, the new connection recorded, the settings and the summary).
//
// A connect holds no operation slot; it is refused while a backup or restore holds it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "backup/connection/oauth.hpp"
#include "backup/run/retention.hpp"
#include "backup/service.hpp"
#include "records/library_records.hpp"
#include "shell/deep_link.hpp"

namespace tessaline::backup {

class SyncedSettingsStore;

// Dropbox allows only fixed redirect addresses, so its listener always takes this port.
inline constexpr std::uint16_t kDropboxCallbackPort = 53682;
inline constexpr std::string_view kConnectStartedText = "Provider authorization started.";
inline constexpr std::string_view kConnectBusyText = "Wait for the backup or restore to finish.";
inline constexpr std::string_view kOneDriveConnectText = "OneDrive connections are temporarily unavailable.";
inline constexpr std::string_view kStateMismatchText = "Authorization state mismatch. Please try connecting again.";

// "Google Drive", "OneDrive", "Dropbox".
std::string_view provider_label(ByosProvider provider);
// "google_drive", "onedrive", "dropbox".
std::string_view provider_key(ByosProvider provider);

struct ConnectStart {
  std::string message;
  std::optional<std::string> auth_url;
};

struct StorageConnectOptions {
  // The Dropbox listener's port; tests take another so that they may run side by side.
  std::uint16_t dropbox_port = kDropboxCallbackPort;
  LoopbackListenerLimits limits;
};

class StorageConnection final : public StorageCallbackPort, public std::enable_shared_from_this<StorageConnection> {
 public:
  struct Parts {
    std::shared_ptr<ByosService> service;
    // Where the account's synced backup settings go after a connect; none pushes nothing.
    std::shared_ptr<SyncedSettingsStore> synced_settings;
    // The provider the remote summary after a connect reads; the service's retrying handle when
    // absent.
    ProviderSource summary_provider;
    StorageConnectOptions options;
  };
  static std::shared_ptr<StorageConnection> create(Parts parts);
  ~StorageConnection() override;

  // Starts a connect; fails with the user text. Stops the previous attempt's listener first.
  Result<ConnectStart> start_provider_connect(ByosProvider provider);
  // Finishes the attempt with the authorization code; the caller matched the callback's state
  // against the pending connect already.
  CommandResult complete_provider_connect(ByosProvider provider, const std::string& code);
  // A deep link "tessaline://byos/callback?…": acts only for the pending connect's state and
  // provider; anything else changes nothing and says nothing.
  void handle_storage_callback(const std::string& url) override;

  // The listener's answer to one request line (none: the read failed or timed out).
  LoopbackReply answer_loopback_request(const std::optional<std::string>& line, const std::string& state,
                                        ByosProvider provider);
  // The listener's window closed.
  void loopback_window_ended(const std::string& state, ByosProvider provider);

  const std::shared_ptr<ByosService>& service() const { return parts_.service; }
  const SyncedSettingsStore* synced_settings() const { return parts_.synced_settings.get(); }
  // The port of the running listener, when one runs (tests).
  std::optional<std::uint16_t> listener_port() const;

 private:
  explicit StorageConnection(Parts parts) : parts_(std::move(parts)) {}
  void stop_listener();
  void publish(const CommandResult& result) const;

  Parts parts_;
  mutable std::mutex listener_mutex_;
  ListenerStop listener_;
  std::optional<std::uint16_t> listener_port_;
};

}  // namespace tessaline::backup

#pragma once

// The account's one row of synced backup settings, moved both ways: a push writes this device's
// settings to the account after a local change; a pull applies the account's row here (keeping
// the provider this device is connected to), or gives an account without a row this device's
// settings. The row lives in the hosted back end's REST table synced_byos_settings, or behind
// the application's own web API at "/byos/settings"; the set-up step picks one.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backup/ports.hpp"
#include "records/settings_records.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::sync {
class WorkerApiClient;
}

namespace tessaline::backup {

class ByosService;

inline constexpr std::string_view kSyncedSettingsTable = "synced_byos_settings";
inline constexpr std::string_view kAccountConnectionChangedText = "The account connection changed. Please try again.";
inline constexpr std::string_view kSyncedSettingsPushFailedPrefix = "[BYOS] Failed to sync local BYOS settings to cloud: ";

// Where the rows live. Immutable after creation; requests may run on it at once.
class SyncedSettingsStore {
 public:
  // The hosted back end's table: `base_url` loses its trailing "/" characters; `limits` are the
  // client's (the connect time-out and the stall guard by default, no total limit).
  static std::shared_ptr<SyncedSettingsStore> hosted(std::string_view base_url, std::string publishable_key,
                                                     http::Limits limits = {});
  // The application's web API, through its one client.
  static std::shared_ptr<SyncedSettingsStore> web_api(std::shared_ptr<sync::WorkerApiClient> client);

  // "hosted-rest" or "web-api".
  std::string_view form() const { return worker_ ? "web-api" : "hosted-rest"; }

  // The account's row; none when it has none. Errors are the transport's or the reply's text;
  // a body that is not JSON gives the JSON reader's message.
  Result<std::optional<Json>> read_row(const CloudSession& session) const;
  // Inserts the row, or merges it into the account's row.
  Status write_row(const CloudSession& session, const Json& row) const;

 private:
  SyncedSettingsStore() = default;
  Result<http::Request> rest_request(const CloudSession& session, std::string method, std::string path) const;

  std::string base_url_;
  std::string publishable_key_;
  std::optional<http::Client> http_;
  std::shared_ptr<sync::WorkerApiClient> worker_;
};

// Writes one row for the user: "user_id" and the eleven settings.
Status upsert_synced_byos_settings(const SyncedSettingsStore& store, const CloudSession& session,
                                   const ByosCloudSettings& settings);
// Does nothing (and succeeds) while the service suppresses pushes or nobody is signed in;
// otherwise upserts this device's settings.
Status push_synced_byos_settings(ByosService& service, const SyncedSettingsStore& store);
// The same for a change made while `made_under` was signed in (none: nobody was): only that
// account is sent it. Another account signed in since has settings of its own, which its
// sign-in's pull brings here.
Status push_synced_byos_settings(ByosService& service, const SyncedSettingsStore& store,
                                 const std::optional<std::string>& made_under);
// Reads the account's row and applies it (this device's connected provider kept, the onboarding
// prompt updated, the start-up check re-armed), or upserts this device's settings for an account
// without one, switching backups off first when nothing is connected here. Does nothing unless
// signed in. An unreadable row is a failed pull with nothing applied.
Status pull_synced_byos_settings(ByosService& service, const SyncedSettingsStore& store);

}  // namespace tessaline::backup

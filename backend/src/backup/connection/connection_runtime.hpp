#pragma once

// The operations on the backup service's connection runtime (which account is signed in, what
// the hosted connection service last said of its storage connection, the provider access held
// in memory) and every change that connection code makes to the persisted backup state.
//
// The connection lock is held only while runtime fields are copied or changed: never across a
// save, a state read or an announcement.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backup/service.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kConnectionChangedCode = "connection_changed";
inline constexpr std::string_view kLocalStorageFailedCode = "local_storage_failed";
inline constexpr std::string_view kReconnectRequiredCode = "reconnect_required";
// A pending provider connect is valid for this long, both ends included.
inline constexpr std::uint64_t kPendingConnectLifetimeMs = 600'000;

// A failure the page words from its code.
inline std::unexpected<std::string> fail_code(std::string_view code) { return std::unexpected(std::string(code)); }
inline constexpr std::string_view kDisconnectPendingCode = "disconnect_pending";

// ---- reads

struct ConnectionSnapshot {
  std::optional<std::string> key;
  std::uint64_t revision = 0;
};
// The connection key and its revision; a long operation takes one first and checks it with
// ensure_connection_unchanged before it commits.
ConnectionSnapshot connection_snapshot(const ByosService& service);
// Fails with "connection_changed" when nobody is signed in now, another account is, or the key
// changed in between (also to another account and back).
Status ensure_connection_unchanged(const ByosService& service, std::string_view key, std::uint64_t revision);
// The hosted service's revision of the current connection, when there is one.
std::optional<std::uint64_t> current_connection_revision(const ByosService& service);
// The connection's provider while its status is "connected" or "reconnect_required".
std::optional<ByosProvider> connected_provider(const ByosService& service);
// True without a connection service; else whether the connection state is ready.
bool is_connection_ready(const ByosService& service);

// ---- the code tables
// The state a status code of the hosted connection service stands for; exact comparison, an
// unknown code is "unavailable".
ByosConnectionState connection_state_for_code(std::string_view code);
// The user text of a connection error code; an unknown code gives the general text.
std::string_view byos_connection_error_message(std::string_view code);

// ---- changes of the runtime

// Set-up only, right after the service is created: records the connection service, the
// credential owner (the stored one, else `start_account_id`) and the provider the backups used.
std::shared_ptr<ByosService> attach_connection_service(std::shared_ptr<ByosService> service,
                                                       std::shared_ptr<ConnectionServiceClient> client,
                                                       std::optional<std::string> start_account_id);
// The signed-in account changed: a new key and revision, the runtime emptied. Leaving an account
// (to another or to nobody) also resets the stored provider access and announces the status; a
// first sign-in changes nothing persisted. The same account again changes nothing.
void set_connection_account(ByosService& service, const std::optional<std::string>& account_id);
// Applies a status code of the hosted connection service: the runtime's state, no held access,
// and the code's text as the last error. "local_storage_failed" is no state of the connection:
// only the last error says that this device could not save its backup state.
void apply_connection_state_code(ByosService& service, std::string_view code);
// Completes the attempt and the stored pending connect with this OAuth state; others stay.
void complete_pending_connect(ByosService& service, std::string_view oauth_state);
// Stores (or, with none, removes) a provider's access: in the runtime while a connection service
// is attached, else in the state (whose store keeps the token texts in the secret store).
void set_provider_tokens(ByosService& service, ByosProvider provider, std::optional<ProviderTokenSet> tokens);
// Whether the onboarding prompt offers a provider, after the synced backup settings were pulled.
void update_onboarding_prompt(ByosService& service, const ByosCloudSettings& settings,
                              const std::optional<std::string>& account_id);

// ---- changes of the persisted state (one update each; "announces" as noted)

// Does not announce. The only one that reports a failed save: "local_storage_failed".
Status set_credential_owner(ByosService& service, const std::string& account_id);
// Announces. The pending connect lives in memory only; the file never holds it.
void set_pending_connect(ByosService& service, std::optional<PendingConnectState> pending);
// The pending connect while it is at most ten minutes old; an older one, or one stamped in the
// future, is cleared (announced) and none is returned.
std::optional<PendingConnectState> take_pending_connect(ByosService& service);
// Announces.
void apply_connection_outcome(ByosService& service, const std::optional<AccountConnection>& connection,
                              std::string_view outcome_code);
void reset_history_for_new_connection(ByosService& service, const AccountConnection& connection);
void reset_provider_access(ByosService& service);
void reset_after_disconnect(ByosService& service, ByosProvider provider);
void reset_history_for_provider_switch(ByosService& service, ByosProvider provider);
// Do not announce (the caller does where it needs to). set_connection_history reports a failed
// save as "local_storage_failed".
Status set_connection_history(ByosService& service, const std::string& account_id,
                              const AccountConnection& connection);
void set_pending_account_disconnect(ByosService& service, const std::string& account_id, std::uint64_t revision);
void clear_pending_account_disconnect(ByosService& service);
void forget_provider_history(ByosService& service, ByosProvider provider);
void record_legacy_sweep(ByosService& service, const std::string& at, bool clean);

}  // namespace tessaline::backup

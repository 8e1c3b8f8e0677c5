#pragma once

// Keeping the backup service's view of the account's storage connection in step with the hosted
// connection service: the guarded calls, the resolution (with the retry of a pending disconnect
// and the move of device-local credentials to the account), the migration choice, and a few
// small helpers the connection code shares.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "backup/providers/provider.hpp"
#include "backup/service.hpp"
#include "records/library_records.hpp"
#include "support/http_client.hpp"
#include "support/url.hpp"

namespace tessaline::backup {

// Unforced resolutions run again only this long after a successful one.
inline constexpr std::int64_t kResolveThrottleMs = 45'000;
inline constexpr std::string_view kMigrationReadyText = "Your account cloud connection is ready on this device.";

// The signed-in account as the backup service's session source reports it (the connection
// client's stored session for a service built without one); none while nobody is signed in.
std::optional<std::string> signed_in_account(const ByosService& service);

struct ConnectionOperation {
  std::string account_id;
  std::uint64_t revision = 0;
};
// Makes the signed-in account the runtime's connection key and returns it with the key's
// revision; "auth_required" when nobody is signed in. Sends nothing.
Result<ConnectionOperation> begin_connection_operation(ByosService& service);

// One call of the hosted service for the operation's account, discarded ("connection_changed")
// when the account or the connection key moved before, during or after it. The caller holds the
// connection exchange lock.
Result<ConnectionReply> call_connection_service(ByosService& service, const Json& body,
                                                const ConnectionOperation& operation);

// Brings the connection state up to date; an unforced call within 45 s of a successful one sends
// nothing. Fails with the user text of what went wrong.
Status resolve_connection_state(ByosService& service, bool force);
// The status reader's form: unforced, and without waiting behind an exchange already in flight
// (a hanging connection service would hold the status for the whole request limit); the state
// stays as it is and that exchange announces its outcome.
Status resolve_connection_state_if_idle(ByosService& service);

// The exchange of one resolution; the caller holds the connection exchange lock. Fails with a
// connection error code.
Status apply_hosted_connection_state(ByosService& service, const ConnectionOperation& operation);

// Carries out the user's choice when the device's saved connection and the account's disagree:
// "use_account", "associate" or "replace_account".
CommandResult resolve_migration(ByosService& service, std::string_view choice);

// A callback parameter: the fragment's value when it has one, else the first query pair of that
// name (form-decoded; a pair without "=" has the empty value).
std::optional<std::string> query_param_value(const std::map<std::string, std::string>& fragment, const Url& url,
                                             std::string_view name);

// The failure of a reply that is not a success: the provider error text of its body (none: the
// body could not be read, counted as empty), with the status.
ProviderError reply_failure_text(long status, std::optional<std::string_view> body);

// Drops the provider's run history and cached remote figures, then announces the status once.
void forget_provider_history_and_publish(ByosService& service, ByosProvider provider);

// Whether the connection the operation started under is still the current one.
bool operation_unchanged(const ByosService& service, const ConnectionOperation& operation);

}  // namespace tessaline::backup

#pragma once

// Provider access handed out by the hosted connection service: the "access" exchange that
// renews it, the step that takes a reply of the service over into the backup service (the
// connection, the settings' provider, the run and connection history, the access and which
// provider account it belongs to), and the request asking the provider for that account.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "backup/connection/connection.hpp"
#include "backup/connection/retry.hpp"
#include "backup/service.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kDisconnectedCode = "disconnected";
// Access expiring within this many milliseconds is renewed before use.
inline constexpr std::int64_t kAccessRefreshMarginMs = 60'000;

// The "access" request body: keys in byte order, "failedAccessToken" always present.
Json access_request_body(std::uint64_t revision, const std::optional<std::string>& failed_access_token);

// One "access" exchange for the provider under the connection exchange lock; gives the access
// now in force for it, or a connection error code. `failed_access_token` is the token the
// provider refused (none when the access merely expires).
Result<ProviderTokenSet> verify_provider_account(ByosService& service, ByosProvider provider,
                                                 const std::optional<std::string>& failed_access_token);

// Takes a reply of the service over for the operation's account; fails with a connection error
// code ("connection_changed", "local_storage_failed").
Status refresh_connection_identity(ByosService& service, const ConnectionOperation& operation,
                                   const ConnectionReply& reply);

// The e-mail of the provider account the token belongs to: asked of the provider for live
// clients (one request, no retry, at most the identity time limit), the configured one for
// substitute clients. Any failure gives none.
std::optional<std::string> fetch_provider_account_email(const ProviderClient& clients, ByosProvider provider,
                                                         std::string_view access_token);
// The e-mail member of a successful identity reply: "email", or for Microsoft Graph "mail", else
// "userPrincipalName"; only a JSON string counts, used as received.
std::optional<std::string> account_email_from_reply(ByosProvider provider, std::string_view body);

// ---- provider handles for the backup service's storage calls; failures are user texts

inline constexpr std::string_view kNoCloudStorageText = "No cloud storage is connected.";

// The handle for the active provider, after asking the hosted service for the connection state.
Result<std::shared_ptr<RetryingProvider>> with_provider_retry(ByosService& service);
// The same for read-only listings: a connection state resolved within the last 45 s is used as
// it is.
Result<std::shared_ptr<RetryingProvider>> with_provider_retry_read(ByosService& service);
// The handle for that provider (the one being removed, for the deletion on disconnect), with its
// access renewed first when at most 60 s of it are left.
Result<std::shared_ptr<RetryingProvider>> run_with_provider_access(ByosService& service, ByosProvider provider);

}  // namespace tessaline::backup

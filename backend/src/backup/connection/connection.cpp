/*
 * Brings the service's local view of the storage connection into line with what the hosted service
 * reports for the signed-in account. Both entry paths, resolution and the migration choice, fix an
 * account and revision with begin_connection_operation, take the exchange lock, then send requests
 * through call_connection_service, which drops an answer if either has moved. Resolution retries a
 * pending disconnect or asks for the status, moves device credentials to the account, fetches
 * access where it is still lacking, and ends in refresh_connection_identity. Inner functions fail
 * with codes; the outer ones turn them into user text.
 */
#include "backup/connection/connection.hpp"

#include <limits>
#include <utility>

#include "backup/connection/connection_client.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/ports.hpp"
#include "backup/connection/provider_access.hpp"
#include "support/encoding.hpp"

namespace tessaline::backup {
namespace {

constexpr std::string_view kLegacyOwnerRequiredCode = "legacy_owner_required";
constexpr std::string_view kMigrationConflictCode = "migration_conflict";
constexpr std::string_view kInvalidRequestCode = "invalid_request";

// A reply without a connection matches no status. After a true result the caller may therefore
// dereference reply.connection, as the access requests do for its revision.
bool has_status(const ConnectionReply& reply, std::string_view status) {
  return reply.connection && reply.connection->status == status;
}

// A reply without a connection counts as revision 0, and that is what a migration then sends.
std::uint64_t revision_of(const ConnectionReply& reply) { return reply.connection ? reply.connection->revision : 0; }

Json access_body(std::uint64_t revision) { return access_request_body(revision, std::nullopt); }

Json migrate_body(ByosProvider provider, const std::string& refresh_token, std::uint64_t revision,
                  std::optional<bool> replace) {
  Json body = {{"action", "migrate"},
               {"provider", std::string(json::enum_text(provider))},
               {"refreshToken", refresh_token},
               {"revision", revision}};
  // The key is left out altogether when the caller has not decided. The automatic migration passes
  // nullopt; a user's choice sends true for "replace_account" and false for "associate".
  if (replace) body["replace"] = *replace;
  return body;
}

// The device-local refresh token of the provider the service started with, when there is one.
std::optional<std::pair<ByosProvider, std::string>> device_credentials(const ByosService& service,
                                                                       const BackupStoreState& state) {
  // Only the start provider counts here. Tokens saved for other providers are not offered for
  // migration, even when they are the only ones present.
  auto provider = service.start_provider();
  if (!provider) return std::nullopt;
  auto found = state.tokens_by_provider.find(*provider);
  if (found == state.tokens_by_provider.end()) return std::nullopt;
  return std::pair{*provider, found->second.refresh_token};
}

// Removes the saved marker that makes a resolution send the disconnect again. Both callers return
// on a failed save before they touch the credential owner.
Status clear_pending_disconnect_marker(ByosService& service) {
  auto saved = update_byos_state(*service.state_store(),
                                 [](BackupStoreState& state) { state.pending_account_disconnect.reset(); });
  if (!saved) return fail_code(kLocalStorageFailedCode);
  return ok();
}

// The retry of a disconnect that has not reached the service yet. Gives the reply the resolution
// goes on with (and whether it is a "status" reply, which the further steps still examine), or a
// code.
struct DisconnectRetry {
  ConnectionReply reply;
  bool status_reply = false;
};
Result<DisconnectRetry> retry_pending_disconnect(ByosService& service, const ConnectionOperation& operation,
                                                 const PendingAccountDisconnect& pending) {
  // Carries the revision saved with the marker, the same one the settled check below compares
  // with, not the operation's revision, which belongs to the local connection key.
  auto reply = call_connection_service(service, {{"action", "disconnect"}, {"revision", pending.revision}}, operation);
  if (!reply) {
    // A refusal would hold the marker for good: look whether the account's connection has moved on.
    const std::string& code = reply.error();
    // None of these three answers tells whether the account has moved on, so no status is asked
    // and the marker stays for a later resolution. Any other code leads to the status question
    // below.
    if (code == kServiceUnavailableCode || code == kAuthRequiredCode || code == kConnectionChangedCode)
      return fail_code(kDisconnectPendingCode);
    auto status = call_connection_service(service, {{"action", "status"}}, operation);
    if (!status) return fail_code(kDisconnectPendingCode);
    // The disconnect is obsolete once the account has no connection or one with another revision.
    // With a marker at revision 7, a status of 8 settles it, while a status still at 7 keeps it
    // pending.
    const bool settled = !status->connection || status->connection->revision != pending.revision;
    if (!settled) return fail_code(kDisconnectPendingCode);
    if (auto cleared = clear_pending_disconnect_marker(service); !cleared) return std::unexpected(cleared.error());
    // The owner is recorded only when no connection is left. If the account has a newer one, the
    // owner stays as it is and the credential step of the resolution decides about the device's
    // token.
    if (!status->connection)
      if (auto owned = set_credential_owner(service, operation.account_id); !owned) return std::unexpected(owned.error());
    return DisconnectRetry{std::move(*status), true};
  }
  if (auto cleared = clear_pending_disconnect_marker(service); !cleared) return std::unexpected(cleared.error());
  if (auto owned = set_credential_owner(service, operation.account_id); !owned) return std::unexpected(owned.error());
  return DisconnectRetry{std::move(*reply), false};
}

std::string decode_form(std::string_view text) { return encoding::percent_decode_text(text); }

}  // namespace

std::optional<std::string> signed_in_account(const ByosService& service) {
  // A session source has the last word: when it names no account, or one with an empty id, the
  // answer is none, and the connection client's stored token is not consulted.
  if (service.session_source()) {
    auto session = current_cloud_session(service);
    if (!session.account || session.account->user_id.empty()) return std::nullopt;
    return session.account->user_id;
  }
  const auto& client = service.connection_service();
  return client ? client->signed_in_account_id() : std::nullopt;
}

Result<ConnectionOperation> begin_connection_operation(ByosService& service) {
  std::optional<std::string> account = signed_in_account(service);
  // Runs before the sign-in check on purpose: with nobody signed in, the runtime still gets the
  // empty key and the flag turns false before "auth_required" goes back.
  set_connection_account(service, account);
  service.set_account_signed_in(account.has_value());
  if (!account) return fail_code(kAuthRequiredCode);
  auto snapshot = connection_snapshot(service);
  // The revision is only of use together with its key. If another account became the key since it
  // was set above, the pair would mix two accounts, so the operation does not start.
  if (snapshot.key != account) return fail_code(kConnectionChangedCode);
  return ConnectionOperation{*account, snapshot.revision};
}

Result<ConnectionReply> call_connection_service(ByosService& service, const Json& body,
                                                const ConnectionOperation& operation) {
  if (auto same = ensure_connection_unchanged(service, operation.account_id, operation.revision); !same)
    return std::unexpected(same.error());
  const auto& client = service.connection_service();
  if (!client) return fail_code(kServiceUnavailableCode);
  auto reply = client->call_hosted_connection_service(body, operation.account_id);
  if (!reply) return reply;
  // The connection may have moved while the request was under way, and an answer for the former
  // state must not be applied to the new one. An error reply has already gone back unchanged
  // above.
  if (auto same = ensure_connection_unchanged(service, operation.account_id, operation.revision); !same)
    return std::unexpected(same.error());
  auto now_signed_in = signed_in_account(service);
  // The session can change hands before the connection key follows. The runtime is then moved to
  // the account now signed in, or to none, and the answer is discarded.
  if (now_signed_in != operation.account_id) {
    set_connection_account(service, now_signed_in);
    service.set_account_signed_in(now_signed_in.has_value());
    return fail_code(kConnectionChangedCode);
  }
  // A last look, since the key may have moved between the check above and the reading of the
  // session.
  if (auto same = ensure_connection_unchanged(service, operation.account_id, operation.revision); !same)
    return std::unexpected(same.error());
  return reply;
}

Status apply_hosted_connection_state(ByosService& service, const ConnectionOperation& operation) {
  BackupStoreState state = service.state_snapshot();
  std::optional<ConnectionReply> current;

  // A marker left by another account is passed over; this operation may only retry a disconnect of
  // its own account.
  if (state.pending_account_disconnect && state.pending_account_disconnect->account_id == operation.account_id) {
    auto retry = retry_pending_disconnect(service, operation, *state.pending_account_disconnect);
    if (!retry) return std::unexpected(retry.error());
    // A disconnect that went through ends the resolution: its reply is applied as it stands, with
    // no migration and no access request after it.
    if (!retry->status_reply) return refresh_connection_identity(service, operation, retry->reply);
    // A refused disconnect the account has moved past: the resolution goes on with that status.
    current = std::move(retry->reply);
    // The retry has cleared the marker and may have recorded a new owner, so the copy taken at the
    // start is out of date for the credential check below.
    state = service.state_snapshot();
  } else {
    auto status = call_connection_service(service, {{"action", "status"}}, operation);
    if (!status) return std::unexpected(status.error());
    current = std::move(*status);
  }

  if (auto credentials = device_credentials(service, state)) {
    // The owner in the saved state wins; the service's own value counts only when the state has
    // none.
    const auto& owner = state.credential_owner_account_id ? state.credential_owner_account_id
                                                          : service.credential_owner();
    // Device credentials are never moved to an account that is not known to own them. If account A
    // owns the token and B is signed in, or no owner is recorded, this stops before the migration
    // and the user has to choose through resolve_migration.
    if (!owner || *owner != operation.account_id) return fail_code(kLegacyOwnerRequiredCode);
    if (has_status(*current, "disconnected")) {
      // The account was disconnected everywhere: the device's old credentials go too.
      if (auto owned = set_credential_owner(service, operation.account_id); !owned) return owned;
    } else {
      // Puts the connection just reported into the runtime before the migration request, so that a
      // failed migration does not leave an earlier one standing there.
      service.with_connection_runtime(
          [&](ByosConnectionRuntime& runtime) { runtime.connection = current->connection; });
      auto migrated = call_connection_service(
          service, migrate_body(credentials->first, credentials->second, revision_of(*current), std::nullopt),
          operation);
      if (!migrated) {
        // The same refusal means two things. With the account already connected, device and
        // account disagree and the user must choose, hence the conflict code; without a connected
        // account the code passes on unchanged.
        if (migrated.error() == kReconnectRequiredCode && has_status(*current, "connected"))
          return fail_code(kMigrationConflictCode);
        return std::unexpected(migrated.error());
      }
      current = std::move(*migrated);
      if (auto owned = set_credential_owner(service, operation.account_id); !owned) return owned;
    }
  }

  // A reply can say "connected" without carrying credentials, and then a separate access request
  // fetches them. A migration reply that already has them saves that request.
  if (has_status(*current, "connected") && !current->credentials) {
    auto access = call_connection_service(service, access_body(current->connection->revision), operation);
    if (!access) return std::unexpected(access.error());
    current = std::move(*access);
  }
  return refresh_connection_identity(service, operation, *current);
}

namespace {

Status resolve_connection_state_with(ByosService& service, bool force, bool wait) {
  // Comes before the throttle and the lock, so a sign-in or sign-out reaches the runtime even when
  // the call ends early below.
  auto operation = begin_connection_operation(service);
  if (!operation) return fail(std::string(byos_connection_error_message(operation.error())));
  if (!force) {
    const std::int64_t now = service.byos_now_ms();
    const bool fresh = service.with_connection_runtime([&](const ByosConnectionRuntime& runtime) {
      if (!runtime.resolved) return false;
      // Saturating: a clock that went back counts as no time passed.
      const std::int64_t elapsed = now > runtime.resolved_at_ms ? now - runtime.resolved_at_ms : 0;
      // After a success at 100,000 ms, a call at 144,999 has 44,999 ms elapsed and sends nothing;
      // one at 145,000 asks again.
      return elapsed < kResolveThrottleMs;
    });
    if (fresh) return ok();
  }
  auto exchange = wait ? service.lock_connection_exchange() : service.try_lock_connection_exchange();
  if (!exchange.owns_lock()) return ok();
  // Waiting for the lock can take as long as another exchange does, and the account or revision
  // may have changed in that time.
  if (auto same = ensure_connection_unchanged(service, operation->account_id, operation->revision); !same)
    return fail(std::string(byos_connection_error_message(same.error())));
  // The answer tells the state when it was asked: the wait before the next question counts from
  // then, not from a slow answer's arrival (by which time the clock may have moved on a minute).
  const std::int64_t asked_at = service.byos_now_ms();
  auto applied = apply_hosted_connection_state(service, *operation);
  if (applied) {
    // Without this check, a result obtained for one account would mark the next one as resolved
    // and hold back its first question for the whole throttle time.
    if (operation_unchanged(service, *operation))
      service.with_connection_runtime([&](ByosConnectionRuntime& runtime) {
        runtime.resolved = true;
        runtime.resolved_at_ms = asked_at;
      });
    return ok();
  }
  // A failure of the former account must not be written into the state of the current one; the
  // caller still gets its text below.
  if (operation_unchanged(service, *operation)) {
    // A failed resolution is not a fresh one: the next call asks again.
    service.with_connection_runtime([](ByosConnectionRuntime& runtime) { runtime.resolved = false; });
    apply_connection_state_code(service, applied.error());
  }
  return fail(std::string(byos_connection_error_message(applied.error())));
}

}  // namespace

Status resolve_connection_state(ByosService& service, bool force) {
  return resolve_connection_state_with(service, force, true);
}

Status resolve_connection_state_if_idle(ByosService& service) {
  return resolve_connection_state_with(service, false, false);
}

CommandResult resolve_migration(ByosService& service, std::string_view choice) {
  const ConnectionSnapshot start = connection_snapshot(service);
  // The steps return bare codes, so that the failure handling after the run is the one place that
  // applies them to the state and words them for the user.
  auto run = [&]() -> Status {
    auto operation = begin_connection_operation(service);
    if (!operation) return std::unexpected(operation.error());
    auto exchange = service.lock_connection_exchange();
    // Every choice needs the current status first: "use_account" to know whether access must be
    // fetched, the other two for the revision the migration carries.
    auto status = call_connection_service(service, {{"action", "status"}}, *operation);
    if (!status) return std::unexpected(status.error());
    if (choice == "use_account") {
      // This choice sends no device token. The account becomes the credential owner, and its own
      // connection, with access if it is connected, is what gets applied.
      if (auto owned = set_credential_owner(service, operation->account_id); !owned) return owned;
      ConnectionReply reply = *status;
      if (has_status(*status, "connected")) {
        auto access = call_connection_service(service, access_body(status->connection->revision), *operation);
        if (!access) return std::unexpected(access.error());
        reply = std::move(*access);
      }
      return refresh_connection_identity(service, *operation, reply);
    }
    if (choice == "associate" || choice == "replace_account") {
      auto credentials = device_credentials(service, service.state_snapshot());
      // Both remaining choices hand over the device's token; with none saved for the start
      // provider there is nothing to migrate.
      if (!credentials) return fail_code(kInvalidRequestCode);
      auto migrated = call_connection_service(
          service,
          migrate_body(credentials->first, credentials->second, revision_of(*status), choice == "replace_account"),
          *operation);
      if (!migrated) return std::unexpected(migrated.error());
      // Recorded only after the service has accepted the migration, so a refusal leaves the
      // earlier owner in place.
      if (auto owned = set_credential_owner(service, operation->account_id); !owned) return owned;
      return refresh_connection_identity(service, *operation, *migrated);
    }
    return fail_code(kInvalidRequestCode);
  };
  auto done = run();
  if (done) {
    service.rearm_startup_check();
    return {.success = true, .message = std::string(kMigrationReadyText)};
  }
  const ConnectionSnapshot now = connection_snapshot(service);
  // Compared with the snapshot from before the run. If the key or revision moved since, even
  // through begin_connection_operation itself, the code is not applied and only the text is
  // returned.
  if (now.key == start.key && now.revision == start.revision) apply_connection_state_code(service, done.error());
  return {.success = false, .message = std::string(byos_connection_error_message(done.error()))};
}

std::optional<std::string> query_param_value(const std::map<std::string, std::string>& fragment, const Url& url,
                                             std::string_view name) {
  // A fragment entry wins even when its value is empty; the query is then not read.
  if (auto found = fragment.find(std::string(name)); found != fragment.end()) return found->second;
  auto query = url.query();
  if (!query) return std::nullopt;
  std::string_view rest = *query;
  // Walks the pairs between "&" and skips empty ones. Looking for "code" in "a=1&&code=x%20y"
  // passes "a=1" and the empty piece, then returns "x y".
  while (true) {
    const auto amp = rest.find('&');
    std::string_view piece = rest.substr(0, amp);
    if (!piece.empty()) {
      const auto eq = piece.find('=');
      // The key is decoded before the comparison, so "c%6Fde" matches "code". The split is at the
      // first "=", so "state=a=b" yields "a=b".
      std::string key = decode_form(piece.substr(0, eq));
      if (key == name) return eq == std::string_view::npos ? std::string() : decode_form(piece.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

ProviderError reply_failure_text(long status, std::optional<std::string_view> body) {
  // A status that does not fit 16 bits gives no code instead of a wrapped one: 65537 would
  // otherwise turn into 1. The error text still receives the full value.
  const auto code = status >= 0 && status <= std::numeric_limits<std::uint16_t>::max()
                        ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(status))
                        : std::nullopt;
  return ProviderError{http::provider_error_text(status, body.value_or("")), code, std::nullopt};
}

void forget_provider_history_and_publish(ByosService& service, ByosProvider provider) {
  forget_provider_history(service, provider);
  service.emit_byos_status();
}

bool operation_unchanged(const ByosService& service, const ConnectionOperation& operation) {
  return ensure_connection_unchanged(service, operation.account_id, operation.revision).has_value();
}

}  // namespace tessaline::backup

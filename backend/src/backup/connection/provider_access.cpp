#include "backup/connection/provider_access.hpp"

#include <limits>
#include <utility>

#include "backup/connection/connection.hpp"
#include "backup/connection/connection_client.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/connection/retry.hpp"
#include "support/http_client.hpp"
#include "support/time.hpp"

namespace tessaline::backup {
namespace {

using json::text_member;

// How long access that arrived already due by this computer's clock is used before it is asked
// for again: the service handed it out as good, and the provider's own refusal renews it sooner.
constexpr std::chrono::minutes kArrivedDueTrust{5};

// Whether the access has more than the margin left; signed, so an expiry long past counts as due.
bool access_is_fresh(std::int64_t now, std::int64_t expires_at) {
  if (expires_at < std::numeric_limits<std::int64_t>::min() + kAccessRefreshMarginMs) return false;
  return now < expires_at - kAccessRefreshMarginMs;
}

// Access the service handed out a short while ago although it looked run out here.
bool access_recently_arrived_due(ByosService& service, ByosProvider provider, const ProviderTokenSet& access) {
  const SteadyTime now = service.byos_steady_now();
  return service.with_connection_runtime([&](const ByosConnectionRuntime& runtime) {
    auto found = runtime.access_arrived_due.find(provider);
    return found != runtime.access_arrived_due.end() && found->second.access_token == access.access_token &&
           now - found->second.received < kArrivedDueTrust;
  });
}

}  // namespace

Json access_request_body(std::uint64_t revision, const std::optional<std::string>& failed_access_token) {
  Json body = {{"action", "access"}, {"failedAccessToken", nullptr}, {"revision", revision}};
  if (failed_access_token) body["failedAccessToken"] = *failed_access_token;
  return body;
}

Result<ProviderTokenSet> verify_provider_account(ByosService& service, ByosProvider provider,
                                                 const std::optional<std::string>& failed_access_token) {
  // Without a hosted service there is nobody to ask, and nobody who could say who is signed in.
  if (!service.has_connection_service()) return fail_code(kServiceUnavailableCode);
  auto operation = begin_connection_operation(service);
  if (!operation) return std::unexpected(operation.error());

  auto exchange = service.lock_connection_exchange();
  auto revision = service.with_connection_runtime([&](const ByosConnectionRuntime& runtime) {
    std::optional<std::uint64_t> out;
    if (runtime.connection && runtime.connection->provider == provider) out = runtime.connection->revision;
    return out;
  });
  if (!revision) return fail_code(kConnectionChangedCode);

  auto reply = call_connection_service(service, access_request_body(*revision, failed_access_token), *operation);
  if (!reply) {
    if (operation_unchanged(service, *operation)) apply_connection_state_code(service, reply.error());
    return std::unexpected(reply.error());
  }
  if (auto applied = refresh_connection_identity(service, *operation, *reply); !applied)
    return std::unexpected(applied.error());
  auto access = service.cached_provider_access(provider);
  if (!access) return fail_code(kDisconnectedCode);
  return *access;
}

Status refresh_connection_identity(ByosService& service, const ConnectionOperation& operation,
                                   const ConnectionReply& reply) {
  if (auto same = ensure_connection_unchanged(service, operation.account_id, operation.revision); !same)
    return same;
  const std::optional<AccountConnection>& connection = reply.connection;
  const std::string status = connection ? connection->status : std::string("unconnected");
  const BackupStoreState before = service.state_snapshot();
  const bool held_access = service.with_connection_runtime(
      [](const ByosConnectionRuntime& runtime) { return !runtime.provider_access.empty(); });

  std::optional<std::pair<ByosProvider, ProviderTokenSet>> access;
  if (connection) {
    if (connection->provider && (status == "connected" || status == kReconnectRequiredCode))
      service.change_settings([&](ByosCloudSettings& settings) { settings.provider = *connection->provider; });

    // The history recorded before belongs to this account's connection to this provider account.
    const bool same_history_account = before.connection_history_account_id == operation.account_id &&
                                      before.connection_history_subject == connection->provider_subject;
    const bool account_matches = before.connection_history_account_id
                                     ? same_history_account
                                     : before.credential_owner_account_id == operation.account_id;
    if (!account_matches || connection->provider != before.history_provider)
      reset_history_for_new_connection(service, *connection);
    if (auto saved = set_connection_history(service, operation.account_id, *connection); !saved) return saved;

    if (reply.credentials && status == "connected" && connection->provider) {
      const ByosProvider provider = *connection->provider;
      std::optional<std::string> email;
      if (same_history_account) {
        email = service.with_connection_runtime([&](const ByosConnectionRuntime& runtime) {
          auto found = runtime.provider_access.find(provider);
          return found == runtime.provider_access.end() ? std::nullopt : found->second.account_email;
        });
      }
      if (!email)
        email = fetch_provider_account_email(*service.provider_client(), provider, reply.credentials->access_token);
      if (auto same = ensure_connection_unchanged(service, operation.account_id, operation.revision); !same)
        return same;
      access.emplace(provider, ProviderTokenSet{
                                   .access_token = reply.credentials->access_token,
                                   .refresh_token = "",
                                   .expires_at = reply.credentials->expires_at,
                                   .connected_at = connection->connected_at.value_or(service.byos_now_utc()),
                                   .account_email = std::move(email),
                                   .google_root_folder_id = std::nullopt,
                               });
    }
  }

  const SteadyTime received = service.byos_steady_now();
  const bool arrived_due = access && !access_is_fresh(service.byos_now_ms(), access->second.expires_at);
  service.with_connection_runtime([&](ByosConnectionRuntime& runtime) {
    runtime.connection = connection;
    runtime.provider_access.clear();
    runtime.access_arrived_due.clear();
    if (access && arrived_due)
      runtime.access_arrived_due.insert_or_assign(access->first, ByosConnectionRuntime::AccessArrivedDue{
                                                                     access->second.access_token, received});
    if (access) runtime.provider_access.insert_or_assign(access->first, std::move(access->second));
    runtime.state =
        status == kReconnectRequiredCode ? ByosConnectionState::reconnect_required : ByosConnectionState::ready;
  });
  apply_connection_outcome(service, connection, status);
  if (status == "connected" && !held_access) service.rearm_startup_check();
  return ok();
}

std::optional<std::string> fetch_provider_account_email(const ProviderClient& clients, ByosProvider provider,
                                                         std::string_view access_token) {
  const ProviderConfig* config = clients.config();
  if (!config) return clients.account_email();
  if (!config->http) return std::nullopt;

  http::Request request;
  switch (provider) {
    case ByosProvider::google_drive:
      request = http::get(config->hosts.google_account_info + "/oauth2/v3/userinfo");
      break;
    case ByosProvider::onedrive:
      request = http::get(config->hosts.microsoft_account_info + "/v1.0/me?$select=userPrincipalName,mail");
      break;
    case ByosProvider::dropbox:
      request = http::post(config->hosts.dropbox_account_info + "/2/users/get_current_account");
      // Dropbox refuses a body on this call, and a declared JSON type without one.
      request.header("Content-Type", "");
      break;
  }
  request.bearer(access_token);
  http::Limits limits = config->http->options().limits;
  limits.total_timeout = config->identity_time_limit;
  request.limits = limits;

  auto response = config->http->send(request);
  if (!response || !response->ok()) return std::nullopt;
  return account_email_from_reply(provider, response->body);
}

std::optional<std::string> account_email_from_reply(ByosProvider provider, std::string_view text) {
  auto body = json::parse_text(text);
  if (!body || !body->is_object()) return std::nullopt;
  if (provider == ByosProvider::onedrive) {
    if (auto mail = text_member(*body, "mail")) return mail;
    return text_member(*body, "userPrincipalName");
  }
  return text_member(*body, "email");
}

// ------------------------------------------------------------------ provider handles

namespace {

Result<std::shared_ptr<RetryingProvider>> for_active_provider(ByosService& service, bool force) {
  if (service.has_connection_service())
    if (auto resolved = resolve_connection_state(service, force); !resolved) return fail(resolved.error());
  auto active = service.active_provider();
  if (!active) return fail(std::string(kNoCloudStorageText));
  return run_with_provider_access(service, *active);
}

}  // namespace

Result<std::shared_ptr<RetryingProvider>> with_provider_retry(ByosService& service) {
  return for_active_provider(service, true);
}

Result<std::shared_ptr<RetryingProvider>> with_provider_retry_read(ByosService& service) {
  return for_active_provider(service, false);
}

Result<std::shared_ptr<RetryingProvider>> run_with_provider_access(ByosService& service, ByosProvider provider) {
  auto access = service.cached_provider_access(provider);
  if (!access) return fail(std::string(kProviderNotConnectedText));
  ProviderClient& clients = *service.provider_client();

  if (!access_is_fresh(service.byos_now_ms(), access->expires_at) &&
      !access_recently_arrived_due(service, provider, *access)) {
    if (service.has_connection_service()) {
      auto renewed = verify_provider_account(service, provider, std::nullopt);
      if (!renewed) return fail(std::string(byos_connection_error_message(renewed.error())));
      access = std::move(*renewed);
    } else {
      if (clients.mode() == ProviderClient::Mode::live) return fail(std::string(kUseCredentialServiceText));
      clients.count_refresh();
      access->access_token = std::string(kPlaceholderAccessToken);
      // The system clock on purpose: the placeholder stands for access a provider would issue now.
      access->expires_at = unix_millis(std::chrono::system_clock::now()) + kPlaceholderAccessLifetimeMs;
      set_provider_tokens(service, provider, *access);
    }
  }

  auto client = clients.build(*access, provider);
  if (!client) return fail(client.error().message);
  ProviderBinding binding;
  const ConnectionSnapshot snapshot = connection_snapshot(service);
  binding.key = snapshot.key;
  binding.key_revision = snapshot.revision;
  binding.connection_revision = current_connection_revision(service);
  return std::make_shared<RetryingProvider>(service.weak_from_this(), service.read_cache(), service.provider_client(),
                                            provider, std::move(*client), std::move(binding));
}

}  // namespace tessaline::backup

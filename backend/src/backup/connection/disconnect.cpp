#include "backup/connection/disconnect.hpp"

#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "backup/connection/connect.hpp"
#include "backup/connection/connection.hpp"
#include "backup/connection/connection_client.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/connection/retry.hpp"
#include "backup/synced_settings.hpp"

namespace tessaline::backup {
namespace {


}  // namespace

Status delete_remote_backups(ByosService& service, ByosProvider provider) {
  const std::string_view label = provider_label(provider);
  if (!service.cached_provider_access(provider))
    return fail(fmt::format(
        "{} is not connected, so its backup data cannot be deleted. Continue without deleting, or reconnect {} first.",
        label, label));
  auto handle = run_with_provider_access(service, provider);
  if (!handle) return fail(fmt::format("Could not reach {}. Nothing was changed: {}", label, handle.error()));
  if (auto deleted = (*handle)->delete_all_backups(); !deleted)
    return fail(fmt::format("Could not finish deleting backup data on {}. The provider was not disconnected or "
                            "switched. Some backup data may already have been deleted. Try again, or continue "
                            "without deleting: {}",
                            label, deleted.error().message));
  forget_provider_history_and_publish(service, provider);
  return ok();
}

CommandResult disconnect_or_switch_provider(ByosService& service, std::optional<std::uint64_t> expected_revision,
                                            std::optional<ByosProvider> target, bool deleted) {
  std::optional<bool> revocation_pending;
  auto run = [&]() -> Status {
    auto operation = begin_connection_operation(service);
    if (!operation) return std::unexpected(operation.error());
    auto exchange = service.lock_connection_exchange();

    std::uint64_t revision = 0;
    if (auto status = call_connection_service(service, {{"action", "status"}}, *operation)) {
      revision = status->connection ? status->connection->revision : 0;
    } else {
      auto current = current_connection_revision(service);
      if (!current) return fail_code(kServiceUnavailableCode);
      revision = *current;
    }
    if (expected_revision && *expected_revision != revision) return fail_code(kConnectionChangedCode);

    if (!target) {
      auto marked = update_byos_state(*service.state_store(), [&](BackupStoreState& state) {
        state.pending_account_disconnect = PendingAccountDisconnect{operation->account_id, revision};
      });
      if (!marked) return fail_code(kLocalStorageFailedCode);
      apply_connection_state_code(service, kDisconnectPendingCode);
    }

    Json body = target ? Json{{"action", "switch"}, {"provider", std::string(provider_key(*target))}, {"revision", revision}}
                       : Json{{"action", "disconnect"}, {"provider", nullptr}, {"revision", revision}};
    auto reply = call_connection_service(service, body, *operation);
    if (!reply) {
      if (target) return std::unexpected(reply.error());
      // The next resolution retries the marked disconnect; it must not be skipped as fresh.
      service.with_connection_runtime([](ByosConnectionRuntime& runtime) { runtime.resolved = false; });
      return fail_code(kDisconnectPendingCode);
    }
    if (auto owned = set_credential_owner(service, operation->account_id); !owned) return owned;
    auto cleared = update_byos_state(*service.state_store(),
                                     [](BackupStoreState& state) { state.pending_account_disconnect.reset(); });
    if (!cleared) return fail_code(kLocalStorageFailedCode);
    if (auto applied = refresh_connection_identity(service, *operation, *reply); !applied) return applied;
    revocation_pending = reply->revocation_pending;
    return ok();
  };

  auto done = run();
  const std::string_view clause = deleted ? kBackupsDeletedClause : kBackupsKeptClause;
  if (done) {
    if (revocation_pending.value_or(false))
      return {.success = true,
              .message = fmt::format("Disconnected from your account. Provider revocation could not be confirmed; you "
                                     "can remove Tessaline in your provider's connected-app settings. {}",
                                     clause)};
    return {.success = true, .message = fmt::format("Disconnected on all devices. {}", clause)};
  }
  std::string message(byos_connection_error_message(done.error()));
  if (deleted) message = std::string(kBackupsDeletedClause) + " " + message;
  return {.success = false, .message = std::move(message)};
}

void sync_settings_after_switch(ByosService& service, const SyncedSettingsStore* store, ByosProvider provider) {
  service.change_settings([provider](ByosCloudSettings& settings) { settings.provider = provider; });
  if (store) {
    if (auto pushed = push_synced_byos_settings(service, *store); !pushed)
      std::fprintf(stderr, "%s%s\n", std::string(kSyncedSettingsPushFailedPrefix).c_str(), pushed.error().c_str());
  }
  service.emit_byos_status();
}

}  // namespace tessaline::backup

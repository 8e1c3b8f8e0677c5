// The backup commands that read the status and manage the storage connection: status, connect,
// disconnect, switch, the migration choice and the three dismissals. Refusals and failures of an
// action are ordinary replies {success false, message}; only a provider text that names no
// provider fails the call.

#include "app/app.hpp"
#include "backup/connection/connect.hpp"
#include "backup/connection/connection.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/connection/disconnect.hpp"
#include "backup/run/operation_slot.hpp"
#include "backup/ports.hpp"
#include "backup/run/run_state.hpp"
#include "backup/service.hpp"
#include "commands/commands.hpp"
#include "settings/settings.hpp"

namespace tessaline {
namespace {

using backup::ByosService;

constexpr std::string_view kInvalidProviderText = "Invalid provider";
constexpr std::string_view kOneDriveUnavailableText = "OneDrive backups are temporarily unavailable in this release.";
constexpr std::string_view kConnectionNotConfiguredText = "Account connection service is not configured.";
constexpr std::string_view kDisconnectBusyText =
    "A backup or restore is in progress. Wait for it to finish before disconnecting.";
constexpr std::string_view kSwitchBusyReply =
    "A backup or restore is in progress. Wait for it to finish before switching providers.";
constexpr std::string_view kDisconnectSignInText =
    "A provider sign-in is in progress. Finish connecting before deleting backups.";
constexpr std::string_view kSwitchSignInText =
    "A provider sign-in is in progress. Finish connecting before switching providers.";

// The match is exact and case-sensitive: "dropbox" is accepted, "Dropbox" fails. "onedrive" is
// accepted too, so that the commands can answer it with their own unavailable message instead of
// the invalid provider error.
Result<ByosProvider> provider_from_text(std::string_view text) {
  if (text == "google_drive") return ByosProvider::google_drive;
  if (text == "onedrive") return ByosProvider::onedrive;
  if (text == "dropbox") return ByosProvider::dropbox;
  return fail(std::string(kInvalidProviderText));
}

Json command_result(bool success, std::string message) {
  return json::encode(CommandResult{.success = success, .message = std::move(message)});
}

// The authUrl key is present in every reply, as null when there is no address, so the page can
// read it without testing for the key.
Json connect_reply(std::optional<std::string> auth_url, std::string message, bool success) {
  Json reply = Json::object();
  reply["authUrl"] = auth_url ? Json(*auth_url) : Json(nullptr);
  reply["message"] = std::move(message);
  reply["success"] = success;
  return reply;
}

// Unlike provider_from_text this cannot fail: any text not listed, such as "hourly", reads as
// daily, so an odd stored setting does not break the status reply.
ByosScheduleMode schedule_mode_from_text(std::string_view text) {
  if (text == "manual_only") return ByosScheduleMode::manual_only;
  if (text == "startup_only") return ByosScheduleMode::startup_only;
  if (text == "weekly") return ByosScheduleMode::weekly;
  return ByosScheduleMode::daily;
}

// Either sign of work is enough: a running job or a taken operation slot. This only looks and
// claims nothing, so a caller that goes on must still take the slot with
// begin_exclusive_operation, which can fail even after this said false.
bool busy(const ByosService& service) { return service.job_snapshot().running || !service.operation_slot_free(); }

Result<Json> byos_status(CommandContext& ctx, const CommandArgs&) {
  auto service = ctx.services.managed.state<ByosService>();
  // Runs before the status is built, so that the status can reflect what it settles. Its result is
  // dropped: a failed resolution still leaves a status to report.
  if (service->has_connection_service()) (void)backup::resolve_connection_state_if_idle(*service);
  ByosStatus status = service->build_byos_status();
  if (auto settings = ctx.services.settings) {
    // These five fields replace what build_byos_status put there; without a settings store the
    // service's own values stay. The returned 0 is a dummy that nobody reads.
    settings->read([&](const AppSettings& a) {
      status.enabled = a.byos_enabled;
      status.schedule_mode = schedule_mode_from_text(a.byos_schedule_mode);
      status.daily_time = a.byos_daily_time;
      status.weekly_day = a.byos_weekly_day;
      status.weekly_time = a.byos_weekly_time;
      return 0;
    });
  }
  // Read once, so that the flag kept in the service and the one in the reply cannot differ.
  const bool authenticated = backup::current_cloud_session(*service).authenticated;
  service->set_account_signed_in(authenticated);
  status.supabase_authenticated = authenticated;
  return json::encode(status);
}

// Errors in the argument fail the call; from the OneDrive test on, each refusal is a reply with a
// null authUrl and success false.
Result<Json> byos_start_connect(CommandContext& ctx, const CommandArgs& args) {
  auto text = args.get<std::string>("provider");
  if (!text) return fail(text.error());
  auto provider = provider_from_text(*text);
  if (!provider) return fail(provider.error());
  if (*provider == ByosProvider::onedrive) return connect_reply(std::nullopt, std::string(kOneDriveUnavailableText), false);
  auto service = ctx.services.managed.state<ByosService>();
  // The storage connection is optional and is tested together with the connection service. The
  // service itself is dereferenced without a test, so it has to be registered before this command
  // is called.
  auto connection = ctx.services.managed.try_state<backup::StorageConnection>();
  if (!service->has_connection_service() || !connection)
    return connect_reply(std::nullopt, std::string(kConnectionNotConfiguredText), false);
  auto started = connection->start_provider_connect(*provider);
  if (!started) return connect_reply(std::nullopt, started.error(), false);
  return connect_reply(started->auth_url, started->message, true);
}

// Works in stages: refuse while busy, settle and note the connection if backups are to be deleted,
// take the operation slot, and only then touch backups or tokens. A plain disconnect skips the
// second stage, so a sign-in in progress does not hold it up.
Result<Json> byos_disconnect(CommandContext& ctx, const CommandArgs& args) {
  auto delete_remote = args.get<bool>("deleteRemote");
  if (!delete_remote) return fail(delete_remote.error());
  auto service = ctx.services.managed.state<ByosService>();
  if (busy(*service)) return command_result(false, std::string(kDisconnectBusyText));

  // Stays empty for a plain disconnect. With deleteRemote it is read after the resolution and
  // before the deletion, so it describes the connection the user asked to delete from.
  std::optional<std::uint64_t> expected;
  if (*delete_remote) {
    if (backup::take_pending_connect(*service)) return command_result(false, std::string(kDisconnectSignInText));
    if (service->has_connection_service())
      if (auto resolved = backup::resolve_connection_state(*service, true); !resolved)
        return command_result(false, resolved.error());
    expected = backup::current_connection_revision(*service);
  }

  // Another operation may have started since busy() was asked, so claiming the slot can still
  // fail. Nothing has been deleted or disconnected at that point.
  auto guard = backup::begin_exclusive_operation(*service);
  if (!guard) return command_result(false, guard.error());
  // The work sits in a lambda so that each of its early returns arrives at the one release of the
  // guard below, before the reply is encoded.
  auto result = [&]() -> CommandResult {
    const auto active = service->active_provider();
    // Deletion comes before the tokens are cleared, and a failure ends the command with the
    // connection still in place. Without an active provider there is nothing to delete and the
    // step is skipped.
    if (*delete_remote && active)
      if (auto deleted = backup::delete_remote_backups(*service, *active); !deleted)
        return {.success = false, .message = deleted.error()};
    // Without a connection service the disconnect is purely local: clear the active provider's
    // tokens, then reset its state. With no active provider either, the command succeeds without
    // changing anything.
    if (!service->has_connection_service()) {
      if (!active) return {.success = true, .message = "No active provider is connected."};
      backup::set_provider_tokens(*service, *active, std::nullopt);
      backup::reset_after_disconnect(*service, *active);
      return {.success = true,
              .message = *delete_remote ? "Cloud storage disconnected. Your cloud backups were deleted."
                                        : "Cloud storage disconnected. Your cloud backups were kept."};
    }
    // The empty third argument means no new provider; byos_switch_provider passes its target
    // there. The last one is true only if the deletion above was really carried out, so
    // deleteRemote without an active provider passes false.
    return backup::disconnect_or_switch_provider(*service, expected, std::nullopt, *delete_remote && active);
  }();
  guard->release();
  return json::encode(result);
}

// Unlike byos_disconnect, the sign-in test, the resolution and the revision are not tied to
// deleteRemote: a switch goes through them in either case.
Result<Json> byos_switch_provider(CommandContext& ctx, const CommandArgs& args) {
  auto text = args.get<std::string>("provider");
  if (!text) return fail(text.error());
  auto delete_remote = args.get<bool>("deleteRemote");
  if (!delete_remote) return fail(delete_remote.error());
  auto target = provider_from_text(*text);
  if (!target) return fail(target.error());
  if (*target == ByosProvider::onedrive) return command_result(false, std::string(kOneDriveUnavailableText));
  auto service = ctx.services.managed.state<ByosService>();
  auto connection = ctx.services.managed.try_state<backup::StorageConnection>();
  // Null when no storage connection is registered, and handed on as it is. The pointer is
  // borrowed, so the connection variable must stay in scope until the last use of it.
  const backup::SyncedSettingsStore* synced = connection ? connection->synced_settings() : nullptr;

  if (busy(*service)) return command_result(false, std::string(kSwitchBusyReply));
  if (backup::take_pending_connect(*service)) return command_result(false, std::string(kSwitchSignInText));
  if (service->has_connection_service())
    if (auto resolved = backup::resolve_connection_state(*service, true); !resolved)
      return command_result(false, resolved.error());
  // Read after the resolution, which may itself have changed the connection; a value taken earlier
  // could already be out of date.
  const auto expected = backup::current_connection_revision(*service);

  auto guard = backup::begin_exclusive_operation(*service);
  if (!guard) return command_result(false, guard.error());
  const std::string target_label(backup::provider_label(*target));
  auto result = [&]() -> CommandResult {
    const auto old = service->active_provider();
    // An empty old provider never equals the target, so a first choice goes on below. If Dropbox
    // is active and Dropbox is asked for, only the settings are synced: nothing is deleted, even
    // with deleteRemote set.
    if (old == *target) {
      backup::sync_settings_after_switch(*service, synced, *target);
      return {.success = true, .message = "Backup provider is already " + target_label + "."};
    }
    if (old && *delete_remote)
      if (auto deleted = backup::delete_remote_backups(*service, *old); !deleted)
        return {.success = false, .message = deleted.error()};
    std::optional<std::string> hosted_message;
    if (service->has_connection_service()) {
      // Comes before the local changes, so a refused switch returns with the old tokens and the
      // history untouched.
      auto switched = backup::disconnect_or_switch_provider(*service, expected, *target, old && *delete_remote);
      if (!switched.success) return switched;
      hosted_message = std::move(switched.message);
    }
    // Only the old provider's tokens are cleared; those of the target are not touched here.
    if (old) backup::set_provider_tokens(*service, *old, std::nullopt);
    backup::reset_history_for_provider_switch(*service, *target);
    backup::sync_settings_after_switch(*service, synced, *target);
    // The first case that fits decides the text: a message from the connection service, then no
    // old provider, then deleted data, then data left in place. Without a connection service and
    // with no old provider, the reply just names the new one.
    if (hosted_message) return {.success = true, .message = "Switched backup provider to " + target_label + ". " + *hosted_message};
    if (!old) return {.success = true, .message = "Switched backup provider to " + target_label + "."};
    const std::string old_label(backup::provider_label(*old));
    if (*delete_remote)
      return {.success = true,
              .message = "Switched backup provider to " + target_label + ". Backup data on " + old_label + " was deleted."};
    return {.success = true, .message = "Switched backup provider to " + target_label + ". " + old_label +
                                        " was disconnected; its backup data was left in place."};
  }();
  guard->release();
  // Written for any success, including the case where the provider was already active, so the
  // stored setting follows the service. A failed write is dropped and the reply still reports
  // success.
  if (result.success && ctx.services.settings)
    (void)ctx.services.settings->set_setting_value("byosProvider", Json(std::string(backup::provider_key(*target))));
  return json::encode(result);
}

// The choice is not checked here: resolve_migration judges the text, and its result goes out as an
// ordinary reply.
Result<Json> byos_resolve_migration(CommandContext& ctx, const CommandArgs& args) {
  auto choice = args.get<std::string>("choice");
  if (!choice) return fail(choice.error());
  auto service = ctx.services.managed.state<ByosService>();
  return json::encode(backup::resolve_migration(*service, *choice));
}

Result<Json> byos_dismiss_onboarding_prompt(CommandContext& ctx, const CommandArgs&) {
  backup::set_onboarding_prompt_provider(*ctx.services.managed.state<ByosService>(), std::nullopt);
  return Json(nullptr);
}

Result<Json> byos_dismiss_onboarding_forever(CommandContext& ctx, const CommandArgs&) {
  auto service = ctx.services.managed.state<ByosService>();
  backup::clear_onboarding_dismissal(*service);
  const backup::CloudSession session = backup::current_cloud_session(*service);
  std::optional<std::string> account;
  // The account id is passed on only if the session is signed in, has an account and the id is not
  // empty. In the other cases the dismissal is recorded without an account, so an empty id never
  // stands in for one.
  if (session.authenticated && session.account && !session.account->user_id.empty()) account = session.account->user_id;
  backup::dismiss_onboarding_forever(*service, account);
  return Json(nullptr);
}

Result<Json> byos_dismiss_restore_suggestion(CommandContext& ctx, const CommandArgs&) {
  backup::dismiss_restore_suggestion(*ctx.services.managed.state<ByosService>());
  return Json(nullptr);
}

}  // namespace

void register_backup_commands(CommandTable& table) {
  table.bind("byos_status", byos_status);
  table.bind("byos_start_connect", byos_start_connect);
  table.bind("byos_disconnect", byos_disconnect);
  table.bind("byos_switch_provider", byos_switch_provider);
  table.bind("byos_resolve_migration", byos_resolve_migration);
  table.bind("byos_dismiss_onboarding_prompt", byos_dismiss_onboarding_prompt);
  table.bind("byos_dismiss_onboarding_forever", byos_dismiss_onboarding_forever);
  table.bind("byos_dismiss_restore_suggestion", byos_dismiss_restore_suggestion);
}

}  // namespace tessaline

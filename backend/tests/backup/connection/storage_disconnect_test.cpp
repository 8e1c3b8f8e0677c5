// Disconnecting and switching the storage provider, the migration choice and the dismissals,
// through the commands of a whole application on the loopback fakes.
#include "backup/connection/connection.hpp"
#include "backup/connection/disconnect.hpp"
#include "backup/connection/storage_connect_fixture.hpp"

namespace tessaline::backup::testing_connect {
namespace {

// Also the tail of the text after a switch that keeps the backups.
constexpr const char* kKept = "Disconnected on all devices. Your cloud backups were kept.";
constexpr const char* kUnavailable =
    "The account connection service is temporarily unavailable. Your backups and settings are safe. Please try again.";

// Replies are compared as whole objects, so a test also fails on a missing or an extra key.
Json result(bool success, std::string message) { return {{"success", success}, {"message", std::move(message)}}; }

using StorageDisconnectTest = StorageConnectTest;

TEST_F(StorageDisconnectTest, DisconnectOnAllDevicesKeepingOrRevokingPending) {
  start_app();
  connect("dropbox");
  // Drops what the connect published, so that running_flags() shows the disconnect alone.
  clear_events();
  EXPECT_EQ(command("byos_disconnect", {{"deleteRemote", false}}), result(true, kKept));
  // The slot was held around it and given back.
  auto running = running_flags();
  // front() and back() are undefined on an empty vector, so an empty one has to stop the test
  // here.
  ASSERT_FALSE(running.empty());
  EXPECT_TRUE(running.front());
  EXPECT_FALSE(running.back());
  EXPECT_EQ(connections.row(user)->status, "disconnected");
  EXPECT_FALSE(service()->active_provider());
  EXPECT_FALSE(service()->state_snapshot().pending_account_disconnect);

  connect("dropbox");
  // An unconfirmed revocation still counts as success; the text changes and sends the user to the
  // provider's own settings.
  connections.fault({.kind = FaultKind::revocation_pending, .action = "disconnect"});
  EXPECT_EQ(command("byos_disconnect", {{"deleteRemote", false}}),
            result(true,
                   "Disconnected from your account. Provider revocation could not be confirmed; you can remove "
                   "Tessaline in your provider's connected-app settings. Your cloud backups were kept."));
}

TEST_F(StorageDisconnectTest, AnUnreachableServiceLeavesThePendingDisconnectForALaterStatus) {
  start_app();
  connect("dropbox");
  // The fault covers two requests, enough for the whole disconnect command to fail; the status
  // call further down must get through again.
  connections.fault({.kind = FaultKind::status, .status = 503}, 2);
  EXPECT_EQ(command("byos_disconnect", {{"deleteRemote", false}}),
            result(false, "Disconnect is pending. It will finish when the account service is available."));
  auto marker = service()->state_snapshot().pending_account_disconnect;
  ASSERT_TRUE(marker);
  // The marker keeps what the later attempt needs: the account and the revision of its connection.
  // With the service out of reach its row stays connected until then.
  EXPECT_EQ(marker->account_id, user);
  EXPECT_EQ(marker->revision, connections.row(user)->revision);
  EXPECT_EQ(connections.row(user)->status, "connected");

  // The service is back: the next status finishes the disconnect.
  auto status = command("byos_status");
  EXPECT_EQ(connections.row(user)->status, "disconnected");
  EXPECT_FALSE(service()->state_snapshot().pending_account_disconnect);
  EXPECT_EQ(status.at("activeProvider"), nullptr);
}

TEST_F(StorageDisconnectTest, AnUnreachableServiceWithoutAConnectionRecordWritesNothing) {
  start_app();
  connections.fault({.kind = FaultKind::status, .status = 503}, 2);
  // With no connection known on the device there is no revision to put in a marker, so this ends
  // as a plain failure rather than as a pending disconnect. The service is not sent a disconnect
  // either.
  EXPECT_EQ(command("byos_disconnect", {{"deleteRemote", false}}), result(false, kUnavailable));
  EXPECT_FALSE(service()->state_snapshot().pending_account_disconnect);
  const auto actions = connections.actions();
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "disconnect"), 0);
}

TEST_F(StorageDisconnectTest, ARevisionThatMovedOnSendsNothing) {
  start_app();
  connect("dropbox");
  auto row = *connections.row(user);
  // Moves the service's row ahead behind the app's back: if the caller saw revision 1, the service
  // now holds 2.
  const std::uint64_t seen = row.revision;
  row.revision = seen + 1;
  connections.set_row(user, row);
  connections.clear_requests();
  // Called directly because the test has to supply the stale revision itself. nullopt names no new
  // provider, so this is a disconnect, and it stops after the status request that reveals the
  // newer revision.
  auto outcome = disconnect_or_switch_provider(*service(), seen, std::nullopt, false);
  EXPECT_EQ(outcome, (CommandResult{false, "The account connection changed. Refresh Settings and try again."}));
  EXPECT_EQ(connections.actions(), (std::vector<std::string>{"status"}));
}

TEST_F(StorageDisconnectTest, DeletingRemoteBackupsNeedsAccessAndStopsOnAFailedDelete) {
  start_app();
  connect("dropbox");
  // No access held on this device for the provider.
  set_provider_tokens(*service(), ByosProvider::dropbox, std::nullopt);
  // Deleting needs access held on this device, and the refusal offers two ways on. The switch
  // below takes the first: with deleteRemote false it works without that access.
  EXPECT_EQ(delete_remote_backups(*service(), ByosProvider::dropbox).error(),
            "Dropbox is not connected, so its backup data cannot be deleted. Continue without deleting, or reconnect "
            "Dropbox first.");

  EXPECT_EQ(command("byos_switch_provider", {{"provider", "google_drive"}, {"deleteRemote", false}}).at("success"), true);
  connect("google_drive");
  drive.add_folder("TessalineBackups");
  // The wildcard refuses the deletion of whichever Drive file is tried. The deletion comes before
  // the disconnect, so its failure leaves both the local provider and the service's row as they
  // were.
  drive.inject(tessaline::testing::ProviderFault::reply("DELETE", "/drive/v3/files/*", 400, R"({"error":{"message":"Nope"}})"));
  auto reply = command("byos_disconnect", {{"deleteRemote", true}});
  EXPECT_EQ(reply.at("success"), false);
  // The details of the failure follow this text, so just the fixed beginning is compared.
  EXPECT_TRUE(reply.at("message").get<std::string>().starts_with(
      "Could not finish deleting backup data on Google Drive. The provider was not disconnected or switched. Some "
      "backup data may already have been deleted. Try again, or continue without deleting: "))
      << reply.dump();
  EXPECT_EQ(service()->active_provider(), ByosProvider::google_drive);
  EXPECT_EQ(connections.row(user)->status, "connected");
}

TEST_F(StorageDisconnectTest, AnExpiringAccessIsRenewedBeforeTheBackupsAreDeleted) {
  start_app();
  // Access handed out now is already within the renewal margin.
  connections.set_credential_lifetime(std::chrono::seconds(30));
  connect("dropbox");
  // A stored file makes the deletion visible: it must be gone at the end, and the access action
  // among the requests shows that new access was fetched.
  dropbox.put_file("/TessalineBackups/v2/index.json", "{}");
  connections.clear_requests();
  EXPECT_EQ(command("byos_disconnect", {{"deleteRemote", true}}),
            result(true, "Disconnected on all devices. Your cloud backups were deleted."));
  auto actions = connections.actions();
  EXPECT_NE(std::find(actions.begin(), actions.end(), "access"), actions.end());
  EXPECT_TRUE(dropbox.file_paths().empty());
}

TEST_F(StorageDisconnectTest, SwitchTexts) {
  start_app();
  connect("dropbox");
  // Choosing the provider already in use succeeds, a wrongly cased name is a command error, and a
  // known but unavailable provider gets an ordinary reply with success false.
  EXPECT_EQ(command("byos_switch_provider", {{"provider", "dropbox"}, {"deleteRemote", false}}),
            result(true, "Backup provider is already Dropbox."));
  EXPECT_EQ(call("byos_switch_provider", {{"provider", "Dropbox"}, {"deleteRemote", false}}).error(), "Invalid provider");
  EXPECT_EQ(command("byos_switch_provider", {{"provider", "onedrive"}, {"deleteRemote", false}}),
            result(false, "OneDrive backups are temporarily unavailable in this release."));

  dropbox.put_file("/TessalineBackups/v2/index.json", "{}");
  EXPECT_EQ(command("byos_switch_provider", {{"provider", "google_drive"}, {"deleteRemote", true}}),
            result(true, "Switched backup provider to Google Drive. Disconnected on all devices. Your cloud backups "
                         "were deleted."));
  EXPECT_TRUE(dropbox.file_paths().empty());
  EXPECT_EQ(settings().byos_provider, "google_drive");
  // The switch records the choice without connecting: the settings and the row name google_drive,
  // yet there is no active provider until a connect is made.
  EXPECT_EQ(connections.row(user)->provider, "google_drive");
  EXPECT_FALSE(service()->active_provider());
}

TEST_F(StorageDisconnectTest, AFailedSettingsPushAfterASwitchIsPrintedOnly) {
  start_app();
  connect("dropbox");
  // Makes the push of the settings to the cloud fail with 500. The command must still report
  // success and keep the local choice, so the failure shows up on stderr alone.
  hosted.script("POST", "/rest/v1/synced_byos_settings?on_conflict=user_id",
                tessaline::testing::Reply::json(500, {{"message", "settings store down"}}));
  ::testing::internal::CaptureStderr();
  auto reply = command("byos_switch_provider", {{"provider", "google_drive"}, {"deleteRemote", false}});
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(reply, result(true, "Switched backup provider to Google Drive. " + std::string(kKept)));
  EXPECT_NE(printed.find("[BYOS] Failed to sync local BYOS settings to cloud: settings store down\n"), std::string::npos)
      << printed;
  EXPECT_EQ(settings().byos_provider, "google_drive");
}

TEST_F(StorageDisconnectTest, BusyAndSignInPendingRefusals) {
  start_app();
  connect("dropbox");
  simulated.backup()->set_slot_free(false);
  EXPECT_EQ(command("byos_disconnect", {{"deleteRemote", false}}),
            result(false, "A backup or restore is in progress. Wait for it to finish before disconnecting."));
  EXPECT_EQ(command("byos_switch_provider", {{"provider", "google_drive"}, {"deleteRemote", false}}),
            result(false, "A backup or restore is in progress. Wait for it to finish before switching providers."));
  // Freed first, because a connect start is refused as well while the slot is taken, and the next
  // part needs a pending sign-in.
  simulated.backup()->set_slot_free(true);

  ASSERT_EQ(start("google_drive").at("success"), true);
  EXPECT_EQ(command("byos_disconnect", {{"deleteRemote", true}}),
            result(false, "A provider sign-in is in progress. Finish connecting before deleting backups."));
  EXPECT_EQ(command("byos_switch_provider", {{"provider", "google_drive"}, {"deleteRemote", false}}),
            result(false, "A provider sign-in is in progress. Finish connecting before switching providers."));
  // Keeping the backups does not wait for the sign-in.
  EXPECT_EQ(command("byos_disconnect", {{"deleteRemote", false}}), result(true, kKept));
}

TEST_F(StorageDisconnectTest, WithoutAConnectionServiceTheDeviceForgetsItsProvider) {
  AppOptions options;
  auto created = tessaline::testing::create_simulated_app(dir.path(), std::move(options));
  ASSERT_TRUE(created);
  simulated = std::move(*created);
  // deleteRemote is true here, yet with no provider connected there is nothing to delete, and the
  // command succeeds.
  EXPECT_EQ(command("byos_disconnect", {{"deleteRemote", true}}), result(true, "No active provider is connected."));
  EXPECT_EQ(command("byos_switch_provider", {{"provider", "google_drive"}, {"deleteRemote", false}}),
            result(true, "Switched backup provider to Google Drive."));
  EXPECT_EQ(settings().byos_provider, "google_drive");
}

TEST_F(StorageDisconnectTest, MigrationChoicesAndDismissals) {
  start_app();
  // The choice is matched by exact case. Both this one and associate end in the unavailable text,
  // and use_account is the choice that brings the state to ready.
  EXPECT_EQ(command("byos_resolve_migration", {{"choice", "Use_account"}}), result(false, kUnavailable));
  EXPECT_EQ(command("byos_status").at("connectionState"), "unavailable");
  EXPECT_EQ(command("byos_resolve_migration", {{"choice", "associate"}}), result(false, kUnavailable));
  EXPECT_EQ(command("byos_resolve_migration", {{"choice", "use_account"}}),
            result(true, "Your account cloud connection is ready on this device."));
  EXPECT_EQ(command("byos_status").at("connectionState"), "ready");

  clear_events();
  // The dismissals answer with null, so their effect has to be read from the events and from the
  // next status. This one sends two status events.
  EXPECT_EQ(command("byos_dismiss_onboarding_forever"), nullptr);
  EXPECT_EQ(status_events(), 2u);
  EXPECT_EQ(command("byos_status").at("onboardingDismissedForever"), true);
  EXPECT_EQ(command("byos_dismiss_onboarding_prompt"), nullptr);
  EXPECT_EQ(command("byos_dismiss_restore_suggestion"), nullptr);
  EXPECT_EQ(command("byos_status").at("restoreSuggestionPending"), false);
}

TEST_F(StorageDisconnectTest, DismissingForeverSignedOutOnlyHidesThePrompt) {
  start_app(false);
  clear_events();
  EXPECT_EQ(command("byos_dismiss_onboarding_forever"), nullptr);
  EXPECT_EQ(status_events(), 2u);
  auto status = command("byos_status");
  // Without an account the lasting flag stays false although the lasting dismissal was asked for;
  // the prompt is hidden all the same.
  EXPECT_EQ(status.at("onboardingDismissedForever"), false);
  EXPECT_EQ(status.at("onboardingPromptPending"), false);
  EXPECT_EQ(status.at("supabaseAuthenticated"), false);
}

}  // namespace
}  // namespace tessaline::backup::testing_connect

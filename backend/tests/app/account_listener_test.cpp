// The back end's own listener of "auth:state-changed": what cloud sync and the backup service do
// for sign-in, sign-out and account switches, in the order the events came.

#include <gtest/gtest.h>

#include "app/account_listener.hpp"
#include "app/app.hpp"
#include "backup/state_store.hpp"
#include "records/account_records.hpp"
#include "support/app_fixture.hpp"
#include "support/temp_dir.hpp"
#include "sync/sync_service.hpp"

namespace tessaline {
namespace {
using testing::create_simulated_app;
using testing::SimulatedApp;
using namespace std::chrono_literals;

// Checks how an account state is read from an event's payload and which backup and sync calls
// follow from it. The helpers here build the states as the application encodes them; the first
// test feeds such texts, and damaged ones, straight to the reader. The fixture's tests emit states
// through the event hub and wait with settle() for a late call of the follow-up in the backup
// adapter's log. That log then shows the order of the calls, while the sync service's periodic
// count shows whether a start-up sync ran.
CloudAuthState account_state(bool authenticated, std::optional<std::string> id) {
  CloudAuthState state;
  state.configured = true;
  state.authenticated = authenticated;
  if (id) {
    CloudAccountProfile profile;
    profile.id = *id;
    profile.email = *id + "@example.test";
    profile.username = *id;
    profile.display_name = *id;
    profile.created_at = profile.updated_at = "2024-05-01T10:00:00Z";
    state.profile = profile;
  }
  return state;
}
Json signed_in(const std::string& id) { return json::encode(account_state(true, id)); }
const Json kSignedOut = json::encode(account_state(false, std::nullopt));

TEST(AccountStateChange, ReadsOneAccountStateObjectAndNothingElse) {
  const std::string u1 = json::to_compact(signed_in("u1"));
  // A profile without its id makes the whole payload unreadable; it is not taken as a state
  // without a profile.
  Json without_id = signed_in("u1");
  without_id["profile"].erase("id");
  Json text_flag = signed_in("u1");
  // The flag must be a real boolean: the text "true" is not converted.
  text_flag["authenticated"] = "true";
  Json unconfigured = json::encode(account_state(false, std::nullopt));
  unconfigured["configured"] = false;
  unconfigured["error"] = "Not configured";
  // No expected value means that the payload is refused. White space around the object is
  // accepted, but anything else after it is not. The case with substr(1) drops the opening brace
  // of u1 and puts another "configured" in front, so that key appears twice. A signed-out state
  // with a profile keeps has_profile but gives no account id.
  struct Case {
    std::string payload;
    std::optional<AccountStateChange> expected;
  } cases[] = {
      {u1, AccountStateChange{true, true, "u1"}},
      {" " + u1 + "\n\t ", AccountStateChange{true, true, "u1"}},
      {json::to_compact(json::encode(account_state(true, std::nullopt))), AccountStateChange{true, false, std::nullopt}},
      {json::to_compact(json::encode(account_state(false, "u1"))), AccountStateChange{false, true, std::nullopt}},
      {json::to_compact(unconfigured), AccountStateChange{false, false, std::nullopt}},
      {"not json", std::nullopt},
      {"null", std::nullopt},
      {u1 + " x", std::nullopt},
      {u1 + "{}", std::nullopt},
      {"{\"configured\":true," + u1.substr(1), std::nullopt},
      {R"({"authenticated":true})", std::nullopt},
      {json::to_compact(text_flag), std::nullopt},
      {json::to_compact(without_id), std::nullopt},
      {R"([true,true,null])", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = read_account_state_change(c.payload);
    // Stops the test on a mismatch, so that below both values are known to be present.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.payload;
    if (!got) continue;
    EXPECT_EQ(got->authenticated, c.expected->authenticated) << c.payload;
    EXPECT_EQ(got->has_profile, c.expected->has_profile) << c.payload;
    EXPECT_EQ(got->account_id, c.expected->account_id) << c.payload;
  }
}

class AccountListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = create_simulated_app(temp.path());
    ASSERT_TRUE(created) << created.error();
    app = std::move(*created);
  }
  // Goes through the hub and so reaches the listener the application itself set up.
  void emit(const Json& state) { app.services().events->emit("auth:state-changed", state); }
  // Events are handled in order: once the marker's call arrives, every earlier event is done.
  void settle(const std::string& call, std::size_t times = 1) {
    // The count runs from the start of the application, not from the last settle(): a second
    // sign-in in the same test has to wait for 2.
    ASSERT_TRUE(app.backup()->log().wait_for(call, times)) << "no " << call;
  }
  std::vector<std::string> backup_calls() { return app.backup()->log().calls(); }
  // Saves the setting and lets the scheduler and the runs it starts finish.
  void set_sync(bool enabled) {
    ASSERT_EQ(app.app->commands().call("settings_set", Json{{"key", "cloudSyncEnabled"}, {"value", enabled}}).value(),
              Json(true));
    // Runs what is due now without moving the simulated clock.
    ASSERT_TRUE(app.sleeper->run_until(0ms));
    // Saving the setting may itself have caused a run; clearing its mark lets startup_run_done()
    // speak only for the sign-in that follows.
    app.sync()->service()->clear_periodic_run();
  }
  // A finished start-up run starts the periodic count (time stands still in these tests).
  bool startup_run_done() { return !app.sync()->service()->sync_interval_due(1h); }

  // Declared before the application, so the folder is removed only after the application has been
  // destroyed.
  TempDir temp;
  SimulatedApp app;
};

TEST_F(AccountListenerTest, SignInRunsTheStartUpSyncOnlyWhileSyncIsOn) {
  set_sync(true);
  emit(signed_in("u1"));
  settle("run_startup_backup_check");
  // Can be checked right away because the sync comes before the backup check that settle() waited
  // for.
  EXPECT_TRUE(startup_run_done());

  set_sync(false);
  emit(signed_in("u1"));
  settle("run_startup_backup_check", 2);
  // set_sync(false) cleared the mark of the first run, so a count found here could only come from
  // the second sign-in.
  EXPECT_FALSE(startup_run_done());
}

TEST_F(AccountListenerTest, ASignInRefreshesTheConnectionAndRearmsTheStartUpCheck) {
  set_sync(true);
  emit(signed_in("u1"));
  settle("run_startup_backup_check");
  // Compares the whole log, so the order matters: the account is set before the connection is
  // refreshed, and the start-up check is rearmed before it runs. No other backup call may come
  // before or between.
  EXPECT_EQ(backup_calls(),
            (std::vector<std::string>{"connection_follows(u1)", "set_signed_in(true)", "set_current_account(u1)",
                                      "resolve_connection_state(force)", "pull_synced_byos_settings",
                                      "refresh_remote_snapshot_summary", "rearm_startup_check",
                                      "run_startup_backup_check"}));
  EXPECT_TRUE(app.backup()->signed_in());
  EXPECT_EQ(app.backup()->current_account(), "u1");
}

TEST_F(AccountListenerTest, SignedInWithoutAProfileStoresNoAccountAndSkipsTheSync) {
  set_sync(true);
  // Signed in, but with no profile yet: the backup follow-up still runs to its end, while the sync
  // has no account to run for.
  emit(json::encode(account_state(true, std::nullopt)));
  settle("run_startup_backup_check");
  EXPECT_EQ(app.backup()->current_account(), std::nullopt);
  EXPECT_TRUE(app.backup()->signed_in());
  EXPECT_FALSE(startup_run_done());
}

TEST_F(AccountListenerTest, AFailedConnectionRefreshEndsTheFollowUp) {
  app.backup()->set_connection_result(fail("offline"));
  emit(signed_in("u1"));
  settle("resolve_connection_state(force)");
  // A call that must not happen cannot be waited for. The sign-out is handled after the failed
  // follow-up, so once its last call arrives the two counts below are final.
  emit(kSignedOut);
  settle("reset_provider_access");
  EXPECT_EQ(app.backup()->log().count("pull_synced_byos_settings"), 0u);
  EXPECT_EQ(app.backup()->log().count("run_startup_backup_check"), 0u);
}

TEST_F(AccountListenerTest, SignOutClearsTheOnboardingDismissalAndDropsProviderAccess) {
  emit(signed_in("u1"));
  emit(kSignedOut);
  settle("reset_provider_access");
  auto calls = backup_calls();
  auto from = std::find(calls.begin(), calls.end(), "set_signed_in(false)");
  ASSERT_NE(from, calls.end());
  // Starts two calls before the flag is cleared, since the old account's access is dropped and the
  // connection let go first. The sign-in's own calls lie before that, so the range stays inside
  // the list.
  EXPECT_EQ(std::vector<std::string>(from - 2, calls.end()),
            (std::vector<std::string>{"drop_provider_access(u1)", "connection_follows(none)", "set_signed_in(false)",
                                      "set_current_account(none)", "clear_onboarding_dismissal",
                                      "reset_provider_access"}));
  EXPECT_FALSE(app.backup()->signed_in());
}

TEST_F(AccountListenerTest, ANewAccountDropsThePreviousAccessBeforeItsConnectionIsRefreshed) {
  emit(signed_in("u1"));
  emit(signed_in("u1"));  // the same account: the connection runtime keeps what it has
  emit(signed_in("u2"));
  // The repeated sign-in of u1 runs the check too, hence 3; only the change of the connection is
  // left out for it.
  settle("run_startup_backup_check", 3);
  auto calls = backup_calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "connection_follows(u1)"), 1);
  auto dropped = std::find(calls.begin(), calls.end(), "drop_provider_access(u1)");
  auto follows = std::find(calls.begin(), calls.end(), "connection_follows(u2)");
  ASSERT_NE(dropped, calls.end());
  ASSERT_NE(follows, calls.end());
  // Nothing may come between dropping u1's access and following u2.
  EXPECT_EQ(follows, dropped + 1);
  // Searches from u2's entry on, so that the refreshes made for u1 do not count.
  auto refreshed = std::find(follows, calls.end(), "resolve_connection_state(force)");
  EXPECT_NE(refreshed, calls.end());
  EXPECT_EQ(app.backup()->current_account(), "u2");
}

TEST_F(AccountListenerTest, EventsInQuickSuccessionEndOnTheLastAccount) {
  for (int round = 0; round < 50; ++round) {
    emit(kSignedOut);
    emit(signed_in("u" + std::to_string(round)));
  }
  // One check for each of the 50 sign-ins: the events are handled one by one and not merged, and
  // the last of them, u49, decides the final state.
  settle("run_startup_backup_check", 50);
  EXPECT_EQ(app.backup()->current_account(), "u49");
  EXPECT_TRUE(app.backup()->signed_in());
}

TEST_F(AccountListenerTest, WithoutAConnectionClientASignInClearsOnlyAReauthenticationPause) {
  auto backup = app.backup();
  // Writes the reason straight into the stored state, as if an earlier backup had paused.
  auto pause = [&](ByosPausedReason reason) {
    ASSERT_TRUE(backup::update_byos_state(*backup->state_store(),
                                          [&](backup::BackupStoreState& state) { state.paused_reason = reason; }));
  };
  backup->set_has_connection_client(false);
  pause(ByosPausedReason::quota_exceeded);
  emit(signed_in("u1"));
  // Without a connection client there is no refresh to wait for, so the settings pull that follows
  // serves as the marker.
  settle("pull_synced_byos_settings");
  EXPECT_EQ(backup->state_snapshot().paused_reason, ByosPausedReason::quota_exceeded);
  pause(ByosPausedReason::reauth_required);
  emit(signed_in("u1"));
  settle("pull_synced_byos_settings", 2);
  // Signing in again answers a pause for reauthentication, so that one is lifted; a full quota is
  // not changed by a sign-in and stayed above.
  EXPECT_EQ(backup->state_snapshot().paused_reason, std::nullopt);
  EXPECT_EQ(backup->log().count("resolve_connection_state(force)"), 0u);
}

TEST_F(AccountListenerTest, APayloadThatIsNoAccountStateChangesNothing) {
  // A second listener over the same services, called directly because the hub takes Json values
  // and could not carry broken text.
  AccountStateListener listener(app.services().managed);
  for (const char* payload : {"not json", "null", R"({"configured":true,"authenticated":true,"profile":{"id":"u1"}} x)"})
    listener.on_auth_state_changed(payload);
  // Through the event hub, a payload of another shape.
  emit(Json("signed in"));
  emit(Json{{"authenticated", true}});
  // A valid state after the bad ones shows that the listener still works, and gives settle() a
  // call to wait for.
  listener.on_auth_state_changed(json::to_compact(kSignedOut));
  settle("reset_provider_access");
  listener.shutdown();
  // Only the sign-out's calls are there. No account was followed before, so there is no access to
  // drop and no connection to let go, unlike a sign-out after a sign-in.
  EXPECT_EQ(backup_calls(), (std::vector<std::string>{"set_signed_in(false)", "set_current_account(none)",
                                                      "clear_onboarding_dismissal", "reset_provider_access"}));
  EXPECT_FALSE(startup_run_done());
}

}  // namespace
}  // namespace tessaline

// The connection runtime: following the signed-in account, the hosted status and error codes,
// the pending provider connect, provider access with and without a connection service, and the
// connection-side changes of the persisted state.

#include <gtest/gtest.h>

#include "backup/connection/connection_runtime.hpp"
#include "backup/run/run_state.hpp"
#include "backup/service_fixture.hpp"
#include "backup/state_store.hpp"
#include "support/failing_store_fs.hpp"
#include "support/files.hpp"

namespace tessaline::backup {
namespace {

using testing::ServiceFixture;
using tessaline::testing::read_file;
using tessaline::testing::write_file;

ProviderTokenSet tokens(std::string access, std::string refresh = "refresh") {
  return ProviderTokenSet{.access_token = std::move(access),
                          .refresh_token = std::move(refresh),
                          .expires_at = 1'000,
                          .connected_at = "2025-01-01T00:00:00.000Z"};
}

// Something in every field a connection change can touch.
BackupStoreState connected_state() {
  BackupStoreState s;
  s.tokens_by_provider[ByosProvider::google_drive] = tokens("g-access");
  s.tokens_by_provider[ByosProvider::dropbox] = tokens("d-access");
  s.active_provider = ByosProvider::google_drive;
  s.paused_reason = ByosPausedReason::sync_error;
  s.last_error = "HTTP 500";
  s.last_run_message = "earlier";
  s.last_backup_at = "2025-01-01T00:00:00.000Z";
  s.retry_attempt = 2;
  s.retry_next_at = "2025-01-01T00:04:00.000Z";
  s.last_daily_marker = "2025-01-01";
  s.last_weekly_marker = "2025-W01";
  s.backed_up_addon_keys = {"resource:a"};
  s.backed_up_items["resource:a"] = {"2025-01-01T00:00:00.000Z", 1};
  s.backup_storage_usage_by_provider[ByosProvider::google_drive] = {10, "c1"};
  s.backup_storage_usage_by_provider[ByosProvider::dropbox] = {20, "c2"};
  s.cached_snapshot_count[ByosProvider::google_drive] = 3;
  s.cached_snapshot_count[ByosProvider::dropbox] = 4;
  s.cached_latest_remote_backup_at[ByosProvider::google_drive] = "2025-01-01T00:00:00.000Z";
  s.cached_remote_item_count[ByosProvider::google_drive] = 5;
  s.credential_owner_account_id = "owner";
  s.legacy_sweep_clean_runs = 2;
  return s;
}

const PendingConnectState kPending{.provider = ByosProvider::dropbox, .state = "oauth-1", .created_at = 1'000'000};

TEST(ConnectionAccount, FollowsSignInSignOutAndSwitches) {
  ServiceFixture f({.state = connected_state(), .connection_service = true});
  set_pending_connect(*f.service, kPending);
  f.events->clear();
  auto runtime = [&] { return f.service->with_connection_runtime([](const ByosConnectionRuntime& r) { return r; }); };

  // First sign-in: a new period, nothing persisted changes, nothing announced.
  set_connection_account(*f.service, "A");
  EXPECT_EQ(runtime().key_revision, 1u);
  EXPECT_EQ(runtime().state, ByosConnectionState::resolving);
  EXPECT_EQ(f.service->account_id(), "A");
  EXPECT_EQ(f.saved().tokens_by_provider, connected_state().tokens_by_provider);
  EXPECT_EQ(f.service->pending_connect(), kPending);
  EXPECT_TRUE(f.events->names().empty());

  // The same account again keeps the access handed out for it.
  f.service->with_connection_runtime([](ByosConnectionRuntime& r) {
    r.provider_access[ByosProvider::onedrive] = tokens("o-access");
    r.state = ByosConnectionState::ready;
  });
  set_connection_account(*f.service, "A");
  EXPECT_EQ(runtime().key_revision, 1u);
  EXPECT_EQ(runtime().provider_access.size(), 1u);
  EXPECT_EQ(runtime().state, ByosConnectionState::ready);
  EXPECT_TRUE(f.events->names().empty());

  // Sign-out: the access stored for the account is reset, once announced.
  set_connection_account(*f.service, std::nullopt);
  EXPECT_EQ(runtime().key_revision, 2u);
  EXPECT_EQ(runtime().state, ByosConnectionState::ready);
  EXPECT_TRUE(runtime().provider_access.empty());
  EXPECT_EQ(f.service->account_id(), std::nullopt);
  BackupStoreState expected = connected_state();
  expected.tokens_by_provider.clear();
  expected.active_provider.reset();
  expected.backup_storage_usage_by_provider.clear();
  expected.cached_snapshot_count.clear();
  expected.cached_latest_remote_backup_at.clear();
  expected.cached_remote_item_count.clear();
  reset_run_history(expected, std::nullopt);
  expected.paused_reason = ByosPausedReason::reauth_required;
  EXPECT_EQ(f.state(), expected) << "pendingConnect cleared too";
  EXPECT_EQ(f.saved(), expected);
  EXPECT_EQ(f.saved().last_daily_marker, "2025-01-01") << "the schedule markers stay";
  EXPECT_EQ(f.events->names(), std::vector<std::string>{"byos:status-changed"});

  // A -> B -> A is a new period: A's first snapshot no longer holds.
  set_connection_account(*f.service, "A");
  const ConnectionSnapshot first = connection_snapshot(*f.service);
  EXPECT_TRUE(ensure_connection_unchanged(*f.service, *first.key, first.revision));
  set_connection_account(*f.service, "B");
  set_connection_account(*f.service, "A");
  EXPECT_EQ(ensure_connection_unchanged(*f.service, *first.key, first.revision).error(), "connection_changed");
  const ConnectionSnapshot now = connection_snapshot(*f.service);
  EXPECT_TRUE(ensure_connection_unchanged(*f.service, "A", now.revision));
  EXPECT_FALSE(ensure_connection_unchanged(*f.service, "a", now.revision)) << "keys compare byte for byte";
  set_connection_account(*f.service, std::nullopt);
  EXPECT_FALSE(ensure_connection_unchanged(*f.service, "", now.revision + 1)) << "nobody signed in";
  EXPECT_EQ(f.service->nested_lock_count(), 0u);
}

TEST(ConnectionCodes, EveryCodeGivesItsStateAndText) {
  const std::string fallback =
      "The account connection service is temporarily unavailable. Your backups and settings are safe. Please try "
      "again.";
  struct Case {
    std::string code;
    ByosConnectionState state;
    std::string text;
  };
  const Case cases[] = {
      {"unconnected", ByosConnectionState::ready, "No cloud provider is connected to this account."},
      {"disconnected", ByosConnectionState::ready, "No cloud provider is connected to this account."},
      {"Disconnected", ByosConnectionState::unavailable, fallback},
      {"reconnect_required", ByosConnectionState::reconnect_required,
       "Provider access was revoked or expired. Reconnect your provider in Settings."},
      {"migration_conflict", ByosConnectionState::migration_conflict,
       "This device uses a different cloud connection. Choose which connection to use in Settings."},
      {"disconnect_pending", ByosConnectionState::disconnect_pending,
       "Disconnect is pending. It will finish when the account service is available."},
      {"legacy_owner_required", ByosConnectionState::legacy_owner_required,
       "Confirm that this device's saved cloud connection belongs to your account in Settings."},
      {"auth_required", ByosConnectionState::unavailable, "Sign in to your Tessaline account to use cloud backups."},
      {"invalid_attempt", ByosConnectionState::unavailable,
       "This provider sign-in expired or was already used. Start connecting again."},
      {"connection_changed", ByosConnectionState::unavailable,
       "The account connection changed. Refresh Settings and try again."},
      {"provider_unavailable", ByosConnectionState::unavailable, "OneDrive connections are temporarily unavailable."},
      {"service_unavailable", ByosConnectionState::unavailable, fallback},
      {"", ByosConnectionState::unavailable, fallback},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(byos_connection_error_message(c.code), c.text);
    ServiceFixture f({.connection_service = true, .in_memory = true});
    f.service->with_connection_runtime(
        [](ByosConnectionRuntime& r) { r.provider_access[ByosProvider::google_drive] = tokens("held"); });
    apply_connection_state_code(*f.service, c.code);
    f.service->with_connection_runtime([&](const ByosConnectionRuntime& r) {
      EXPECT_EQ(r.state, c.state);
      EXPECT_TRUE(r.provider_access.empty());
    });
    EXPECT_EQ(f.state().last_error, c.text);
    EXPECT_EQ(f.state().paused_reason, c.code == "reconnect_required" ? ByosPausedReason::reauth_required
                                                                        : ByosPausedReason::sync_error);
    EXPECT_EQ(f.count("byos:status-changed"), 1u);
  }
}

// A write this device could not make is no state of the connection: the connection and its
// access stay as they were, and the last error says what happened.
TEST(ConnectionCodes, AStateThatCannotBeSavedLeavesTheConnectionAsItWas) {
  EXPECT_EQ(byos_connection_error_message("local_storage_failed"), kStateNotSavedText);
  ServiceFixture f({.connection_service = true});
  f.service->with_connection_runtime([](ByosConnectionRuntime& r) {
    r.state = ByosConnectionState::ready;
    r.provider_access[ByosProvider::google_drive] = tokens("held");
  });
  f.break_saves();
  apply_connection_state_code(*f.service, "local_storage_failed");
  f.service->with_connection_runtime([](const ByosConnectionRuntime& r) {
    EXPECT_EQ(r.state, ByosConnectionState::ready);
    EXPECT_TRUE(r.provider_access.contains(ByosProvider::google_drive));
  });
  EXPECT_EQ(f.state().last_error, kStateNotSavedText);
  EXPECT_EQ(f.state().paused_reason, std::nullopt);
  EXPECT_EQ(f.count("byos:status-changed"), 1u);
}

TEST(ConnectionCodes, TheReadsOfTheRuntime) {
  ServiceFixture plain({.in_memory = true});
  EXPECT_TRUE(is_connection_ready(*plain.service)) << "no connection service: always ready";

  ServiceFixture f({.connection_service = true, .in_memory = true});
  EXPECT_FALSE(is_connection_ready(*f.service)) << "resolving after attaching";
  EXPECT_EQ(current_connection_revision(*f.service), std::nullopt);
  EXPECT_EQ(connected_provider(*f.service), std::nullopt);
  const std::pair<std::string, std::optional<ByosProvider>> statuses[] = {
      {"connected", ByosProvider::onedrive},
      {"reconnect_required", ByosProvider::onedrive},
      {"disconnect_pending", std::nullopt},
      {"Connected", std::nullopt},
  };
  for (const auto& [status, provider] : statuses) {
    f.service->with_connection_runtime([&](ByosConnectionRuntime& r) {
      r.connection = AccountConnection{.provider = ByosProvider::onedrive, .revision = 9, .status = status};
      r.state = ByosConnectionState::ready;
    });
    EXPECT_EQ(connected_provider(*f.service), provider) << status;
    EXPECT_EQ(current_connection_revision(*f.service), 9u);
    EXPECT_TRUE(is_connection_ready(*f.service));
  }
}

TEST(ConnectionCodes, AnOutcomeClearsOnlyTheErrorsAConnectionSettles) {
  const std::string fallback =
      "The account connection service is temporarily unavailable. Your backups and settings are safe. Please try "
      "again.";
  const std::string reconnect = "Provider access was revoked or expired. Reconnect your provider in Settings.";
  struct Case {
    std::string last_error;
    ByosPausedReason reason;
    std::string outcome;
    bool cleared;
  };
  const Case cases[] = {
      {"Sign in to your Tessaline account to use cloud backups.", ByosPausedReason::sync_error, "connected", true},
      {"Disconnect is pending. It will finish when the account service is available.", ByosPausedReason::sync_error,
       "connected", true},
      {"This device uses a different cloud connection. Choose which connection to use in Settings.",
       ByosPausedReason::sync_error, "connected", true},
      {"Confirm that this device's saved cloud connection belongs to your account in Settings.",
       ByosPausedReason::sync_error, "connected", true},
      {std::string(kStateNotSavedText), ByosPausedReason::sync_error, "connected", true},
      {fallback, ByosPausedReason::sync_error, "connected", true},
      {"Upload failed: HTTP 502", ByosPausedReason::reauth_required, "connected", true},
      {"Google Drive storage quota exceeded", ByosPausedReason::quota_exceeded, "connected", false},
      {reconnect, ByosPausedReason::sync_error, "connected", false},
      {"The account connection changed. Refresh Settings and try again.", ByosPausedReason::sync_error, "connected",
       false},
      {"No cloud provider is connected to this account.", ByosPausedReason::sync_error, "connected", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last_error);
    BackupStoreState state;
    state.last_error = c.last_error;
    state.paused_reason = c.reason;
    state.onboarding_prompt_pending = true;
    state.onboarding_prompt_provider = ByosProvider::dropbox;
    ServiceFixture f({.state = state});
    apply_connection_outcome(*f.service, std::nullopt, c.outcome);
    BackupStoreState saved = f.saved();
    EXPECT_EQ(saved.last_error, c.cleared ? std::nullopt : std::optional(c.last_error));
    EXPECT_EQ(saved.paused_reason, c.cleared ? std::nullopt : std::optional(c.reason));
    EXPECT_FALSE(saved.onboarding_prompt_pending);
    EXPECT_EQ(saved.onboarding_prompt_provider, std::nullopt);
    EXPECT_EQ(f.count("byos:status-changed"), 1u);
  }

  // The outcome "reconnect_required" replaces any error; the connection's status decides the
  // active provider.
  BackupStoreState state;
  state.last_error = "Google Drive storage quota exceeded";
  state.paused_reason = ByosPausedReason::quota_exceeded;
  state.active_provider = ByosProvider::dropbox;
  ServiceFixture f({.state = state});
  AccountConnection revoked{.provider = ByosProvider::onedrive, .revision = 2, .status = "reconnect_required"};
  apply_connection_outcome(*f.service, revoked, "ok");
  EXPECT_EQ(f.saved().active_provider, std::nullopt);
  apply_connection_outcome(*f.service, revoked, "reconnect_required");
  EXPECT_EQ(f.saved().last_error, reconnect);
  EXPECT_EQ(f.saved().paused_reason, ByosPausedReason::reauth_required);
  apply_connection_outcome(*f.service,
                           AccountConnection{.provider = ByosProvider::onedrive, .revision = 3, .status = "connected"},
                           "ok");
  EXPECT_EQ(f.saved().active_provider, ByosProvider::onedrive);
  EXPECT_EQ(f.saved().last_error, std::nullopt) << "reauth_required was cleared by a good outcome";
}

TEST(PendingConnect, ValidForTenMinutesBothEndsIncluded) {
  struct Case {
    std::int64_t now;
    bool valid;
  };
  const std::int64_t created = kPending.created_at;
  const Case cases[] = {
      {created, true},
      {created + 600'000, true},
      {created + 600'001, false},
      {created - 1, false},  // the clock went back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now - created);
    ServiceFixture f({.in_memory = true});
    set_pending_connect(*f.service, kPending);
    f.events->clear();
    f.service->set_clock_override(c.now);
    EXPECT_EQ(take_pending_connect(*f.service), c.valid ? std::optional(kPending) : std::nullopt);
    EXPECT_EQ(f.service->pending_connect(), c.valid ? std::optional(kPending) : std::nullopt);
    EXPECT_EQ(f.count("byos:status-changed"), c.valid ? 0u : 1u);
  }
}

TEST(PendingConnect, CompletingTouchesOnlyTheSameState) {
  ServiceFixture f;
  set_pending_connect(*f.service, kPending);
  f.service->with_connection_runtime(
      [](ByosConnectionRuntime& r) { r.connect_attempt = ConnectAttempt{.account_id = "A", .state = "oauth-1"}; });
  f.events->clear();
  complete_pending_connect(*f.service, "oauth-2");
  EXPECT_EQ(f.service->pending_connect(), kPending);
  EXPECT_TRUE(f.service->with_connection_runtime([](const ByosConnectionRuntime& r) { return r.connect_attempt; }));
  EXPECT_TRUE(f.events->names().empty());

  complete_pending_connect(*f.service, "oauth-1");
  EXPECT_EQ(f.service->pending_connect(), std::nullopt);
  EXPECT_FALSE(f.service->with_connection_runtime([](const ByosConnectionRuntime& r) { return r.connect_attempt; }));
  EXPECT_EQ(f.count("byos:status-changed"), 1u);
}

TEST(PendingConnect, AFileHoldingOneLoadsItAndNeverWritesItBack) {
  TempDir dir;
  const auto file = dir.path() / std::string(kStateFileName);
  Json image = Json::parse(serialize_backup_store_state(BackupStoreState{}));
  image["pendingConnect"] = json::encode(kPending);
  write_file(file, image.dump(2));

  auto service = ByosService::create({.state = load_byos_state(file)});
  service->set_clock_override(kPending.created_at + 1);
  EXPECT_EQ(take_pending_connect(*service), kPending);
  set_pending_connect(*service, PendingConnectState{.state = "oauth-2", .created_at = kPending.created_at});
  clear_paused_reason(*service);
  const std::string written = read_file(file);
  EXPECT_EQ(written.find("pendingConnect"), std::string::npos);
  EXPECT_EQ(written.find("oauth"), std::string::npos);
  EXPECT_EQ(service->pending_connect()->state, "oauth-2") << "held in memory";
}

TEST(ProviderAccess, WithAConnectionServiceItStaysInMemory) {
  ServiceFixture f({.state = connected_state(), .connection_service = true});
  const std::string before = read_file(f.state_file());
  set_provider_tokens(*f.service, ByosProvider::onedrive, tokens("o-access"));
  set_provider_tokens(*f.service, ByosProvider::google_drive, std::nullopt);
  EXPECT_EQ(read_file(f.state_file()), before);
  EXPECT_EQ(f.service->cached_provider_access(ByosProvider::onedrive), tokens("o-access"));
  EXPECT_EQ(f.count("byos:status-changed"), 2u);
  EXPECT_TRUE(f.statuses().front()["connections"]["onedrive"]["connected"].get<bool>());
}

TEST(ProviderAccess, WithoutOneTheTokenTextsGoToTheSecretStore) {
  auto secrets = std::make_shared<platform::MemorySecretStore>();
  ServiceFixture f({.secrets = secrets});
  set_provider_tokens(*f.service, ByosProvider::dropbox, tokens("d-secret-access", "d-secret-refresh"));
  EXPECT_EQ(f.count("byos:status-changed"), 1u);
  EXPECT_EQ(f.service->cached_provider_access(ByosProvider::dropbox), tokens("d-secret-access", "d-secret-refresh"));

  const std::string written = read_file(f.state_file());
  EXPECT_EQ(written.find("d-secret"), std::string::npos);
  const Json file = Json::parse(written);
  EXPECT_EQ(file["tokensByProvider"]["dropbox"]["accessToken"], "") << "the shape stays";
  EXPECT_EQ(file["tokensByProvider"]["dropbox"]["connectedAt"], "2025-01-01T00:00:00.000Z");
  bool in_store = false;
  for (const auto& [key, value] : secrets->contents()) in_store |= value.find("d-secret-access") != std::string::npos;
  EXPECT_TRUE(in_store);
  EXPECT_EQ(load_byos_state(f.state_file(), secrets)->snapshot().tokens_by_provider.at(ByosProvider::dropbox),
            tokens("d-secret-access", "d-secret-refresh"));

  set_provider_tokens(*f.service, ByosProvider::dropbox, std::nullopt);
  EXPECT_TRUE(f.saved().tokens_by_provider.empty());
}

TEST(ProviderAccess, TheCredentialOwnerAloneReportsAFailedSave) {
  auto fs = std::make_shared<tessaline::testing::FailingFileSystem>();
  ServiceFixture f({.state = connected_state(), .fs = fs});
  set_pending_connect(*f.service, kPending);
  f.events->clear();

  fs->fail_rename = true;
  auto failed = set_credential_owner(*f.service, "new-owner");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "local_storage_failed");
  EXPECT_EQ(f.state().tokens_by_provider, connected_state().tokens_by_provider);
  EXPECT_EQ(f.state().credential_owner_account_id, "owner");
  EXPECT_EQ(f.service->pending_connect(), kPending);

  fs->fail_rename = false;
  EXPECT_TRUE(set_credential_owner(*f.service, "new-owner"));
  EXPECT_TRUE(f.saved().tokens_by_provider.empty());
  EXPECT_EQ(f.saved().credential_owner_account_id, "new-owner");
  EXPECT_EQ(f.service->pending_connect(), std::nullopt);
  EXPECT_TRUE(f.events->names().empty()) << "never announced";
}

TEST(ProviderAccess, AFailedSaveKeepsTheFileAndTheAnnouncingOnesSaySo) {
  const AccountConnection connection{.provider = ByosProvider::onedrive, .provider_subject = "subject", .status = "connected"};
  struct Case {
    const char* name;
    std::function<void(ByosService&)> operation;
    bool announces;
  };
  const Case cases[] = {
      {"apply_connection_outcome", [&](ByosService& s) { apply_connection_outcome(s, connection, "ok"); }, true},
      {"apply_connection_state_code", [](ByosService& s) { apply_connection_state_code(s, "migration_conflict"); },
       true},
      {"reset_history_for_new_connection", [&](ByosService& s) { reset_history_for_new_connection(s, connection); },
       true},
      {"reset_provider_access", reset_provider_access, true},
      {"reset_after_disconnect", [](ByosService& s) { reset_after_disconnect(s, ByosProvider::google_drive); }, true},
      {"reset_history_for_provider_switch",
       [](ByosService& s) { reset_history_for_provider_switch(s, ByosProvider::dropbox); }, true},
      {"set_provider_tokens", [](ByosService& s) { set_provider_tokens(s, ByosProvider::onedrive, tokens("x")); },
       true},
      {"set_pending_connect", [](ByosService& s) { set_pending_connect(s, kPending); }, true},
      {"set_connection_history", [&](ByosService& s) { set_connection_history(s, "A", connection); }, false},
      {"set_pending_account_disconnect", [](ByosService& s) { set_pending_account_disconnect(s, "A", 4); }, false},
      {"forget_provider_history", [](ByosService& s) { forget_provider_history(s, ByosProvider::google_drive); },
       false},
      {"record_legacy_sweep", [](ByosService& s) { record_legacy_sweep(s, "2025-01-01T00:00:00.000Z", true); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fs = std::make_shared<tessaline::testing::FailingFileSystem>();
    ServiceFixture f({.state = connected_state(), .fs = fs});
    fs->fail_rename = true;
    c.operation(*f.service);
    // What announces says that the state could not be saved, in place of the last outcome.
    BackupStoreState live = connected_state();
    if (c.announces) {
      live.last_error = std::string(kStateNotSavedText);
      live.last_run_message.reset();
    }
    EXPECT_EQ(f.state(), live);
    EXPECT_EQ(f.saved(), connected_state());
    EXPECT_EQ(f.count("byos:status-changed"), c.announces ? 1u : 0u);
  }
}

TEST(ProviderAccess, TheQuietChangesOfTheTable) {
  BackupStoreState start = connected_state();
  start.pending_account_disconnect = PendingAccountDisconnect{"A", 3};
  ServiceFixture f({.state = start});

  set_connection_history(*f.service, "A", AccountConnection{.provider = ByosProvider::dropbox, .status = "connected"});
  EXPECT_EQ(f.saved().connection_history_account_id, "A");
  EXPECT_EQ(f.saved().connection_history_subject, std::nullopt);
  clear_pending_account_disconnect(*f.service);
  EXPECT_EQ(f.saved().pending_account_disconnect, std::nullopt);
  set_pending_account_disconnect(*f.service, "B", 8);
  EXPECT_EQ(f.saved().pending_account_disconnect, (PendingAccountDisconnect{"B", 8}));

  forget_provider_history(*f.service, ByosProvider::google_drive);
  BackupStoreState saved = f.saved();
  EXPECT_EQ(saved.history_provider, ByosProvider::google_drive);
  EXPECT_EQ(saved.last_error, std::nullopt);
  EXPECT_FALSE(saved.backup_storage_usage_by_provider.contains(ByosProvider::google_drive));
  EXPECT_FALSE(saved.cached_snapshot_count.contains(ByosProvider::google_drive));
  EXPECT_EQ(saved.cached_snapshot_count.at(ByosProvider::dropbox), 4u) << "other providers keep theirs";
  EXPECT_EQ(saved.backup_storage_usage_by_provider.at(ByosProvider::dropbox).bytes_used, 20u);
  EXPECT_EQ(saved.tokens_by_provider.size(), 2u);

  struct Sweep {
    std::uint32_t before;
    bool clean;
    std::uint32_t after;
  };
  for (const Sweep& s : {Sweep{4'294'967'295u, true, 4'294'967'295u}, Sweep{7, true, 8}, Sweep{7, false, 0}}) {
    (void)update_byos_state(*f.service->state_store(), [&](BackupStoreState& st) { st.legacy_sweep_clean_runs = s.before; });
    record_legacy_sweep(*f.service, "2025-02-02T00:00:00.000Z", s.clean);
    EXPECT_EQ(f.saved().legacy_sweep_clean_runs, s.after) << s.before;
    EXPECT_EQ(f.saved().last_legacy_sweep_at, "2025-02-02T00:00:00.000Z");
  }
  EXPECT_TRUE(f.events->names().empty());
}

TEST(ProviderAccess, DisconnectAndSwitchResets) {
  ServiceFixture f({.state = connected_state()});
  reset_after_disconnect(*f.service, ByosProvider::google_drive);
  BackupStoreState saved = f.saved();
  EXPECT_EQ(saved.active_provider, std::nullopt);
  EXPECT_EQ(saved.last_error, std::nullopt);
  EXPECT_EQ(saved.retry_attempt, 0u);
  EXPECT_EQ(saved.retry_next_at, std::nullopt);
  EXPECT_EQ(saved.history_provider, ByosProvider::google_drive);
  EXPECT_EQ(saved.last_backup_at, "2025-01-01T00:00:00.000Z") << "the run history stays";
  EXPECT_EQ(saved.tokens_by_provider.size(), 2u);

  // What a run or a prune of the old repository journaled is never applied to the next one.
  BackupStoreState journaled = connected_state();
  journaled.uncommitted_uploads = {"versions/aa.mcworld", "v2/manifests/s.json"};
  journaled.retention_pending_deletes = {"versions/bb.mcworld"};
  ServiceFixture d({.state = journaled});
  reset_after_disconnect(*d.service, ByosProvider::google_drive);
  EXPECT_TRUE(d.saved().uncommitted_uploads.empty());
  EXPECT_TRUE(d.saved().retention_pending_deletes.empty());

  ServiceFixture g({.state = connected_state()});
  reset_history_for_provider_switch(*g.service, ByosProvider::dropbox);
  BackupStoreState expected = connected_state();
  expected.active_provider.reset();
  reset_run_history(expected, ByosProvider::dropbox);
  EXPECT_EQ(g.saved(), expected);

  ServiceFixture h({.state = connected_state()});
  reset_history_for_new_connection(
      *h.service, AccountConnection{.provider = ByosProvider::onedrive, .revision = 1, .status = "connected"});
  expected = connected_state();
  reset_run_history(expected, ByosProvider::onedrive);
  expected.backup_storage_usage_by_provider.clear();
  expected.cached_snapshot_count.clear();
  expected.cached_latest_remote_backup_at.clear();
  expected.cached_remote_item_count.clear();
  EXPECT_EQ(h.saved(), expected);
}

TEST(ProviderAccess, AttachingRecordsOwnerAndStartProvider) {
  BackupStoreState state;
  state.tokens_by_provider[ByosProvider::dropbox] = tokens("d");
  ServiceFixture f({.state = state});
  f.service->with_connection_runtime([](ByosConnectionRuntime& r) { r.state = ByosConnectionState::ready; });
  attach_connection_service(f.service, std::make_shared<testing::AttachedConnectionService>(), "start-account");
  EXPECT_TRUE(f.service->has_connection_service());
  EXPECT_EQ(f.service->credential_owner(), "start-account");
  EXPECT_EQ(f.service->start_provider(), ByosProvider::dropbox) << "the only stored tokens";
  EXPECT_FALSE(is_connection_ready(*f.service)) << "resolving again";

  state.credential_owner_account_id = "stored-owner";
  state.active_provider = ByosProvider::onedrive;
  ServiceFixture g({.state = state});
  attach_connection_service(g.service, std::make_shared<testing::AttachedConnectionService>(), "start-account");
  EXPECT_EQ(g.service->credential_owner(), "stored-owner");
  EXPECT_EQ(g.service->start_provider(), ByosProvider::onedrive);

  ServiceFixture empty;
  attach_connection_service(empty.service, std::make_shared<testing::AttachedConnectionService>(), std::nullopt);
  EXPECT_EQ(empty.service->credential_owner(), std::nullopt);
  EXPECT_EQ(empty.service->start_provider(), std::nullopt);
}

TEST(OnboardingPrompt, OffersTheChosenProviderUntilItIsSettled) {
  ByosCloudSettings dropbox;
  dropbox.enabled = true;
  dropbox.provider = ByosProvider::dropbox;
  struct Case {
    const char* name;
    bool connection_service;
    ByosCloudSettings settings;
    std::optional<std::string> account;
    std::optional<ByosProvider> offered;
  };
  ByosCloudSettings disabled = dropbox;
  disabled.enabled = false;
  ByosCloudSettings drive = dropbox;
  drive.provider = ByosProvider::google_drive;
  const Case cases[] = {
      {"no access to the chosen provider", false, dropbox, "A", ByosProvider::dropbox},
      {"resolving with a connection service", true, dropbox, "A", std::nullopt},
      {"dismissed by this account", false, dropbox, "dismisser", std::nullopt},
      {"an empty account id dismisses nothing", false, dropbox, "", ByosProvider::dropbox},
      {"access to the chosen provider exists", false, drive, "A", std::nullopt},
      {"backups off", false, disabled, "A", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BackupStoreState state;
    state.tokens_by_provider[ByosProvider::google_drive] = tokens("g");
    state.onboarding_dismissed_account_id = "dismisser";
    state.onboarding_prompt_pending = !c.offered;
    ServiceFixture f({.state = state, .connection_service = c.connection_service});
    update_onboarding_prompt(*f.service, c.settings, c.account);
    EXPECT_EQ(f.saved().onboarding_prompt_provider, c.offered);
    EXPECT_EQ(f.saved().onboarding_prompt_pending, c.offered.has_value());
    EXPECT_EQ(f.count("byos:status-changed"), 1u);
  }
}

}  // namespace
}  // namespace tessaline::backup

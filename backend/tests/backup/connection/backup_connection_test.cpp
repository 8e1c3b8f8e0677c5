// The connection state against the loopback connection service: resolution, its throttle, the
// pending-disconnect retry, the move of device-local credentials, the migration choice, faults,
// and the small shared helpers.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>

#include "account/auth_backend_supabase.hpp"
#include "account/auth_service.hpp"
#include "account/auth_store.hpp"
#include "backup/connection/connection.hpp"
#include "backup/connection/connection_client.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "fakes/connection_service_fake.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "fakes/memory_auth_storage.hpp"
#include "backup/service_fixture.hpp"

namespace tessaline::backup {
namespace {

using tessaline::testing::ConnectionServiceFake;
using tessaline::testing::HostedBackendFake;
using Fault = ConnectionServiceFake::Fault;
using FaultKind = ConnectionServiceFake::FaultKind;
using Row = ConnectionServiceFake::Row;
using testing::ServiceFixture;

constexpr std::string_view kUnavailableText =
    "The account connection service is temporarily unavailable. Your backups and settings are safe. Please try again.";
constexpr std::int64_t kStart = 1'800'000'000'000;

Row connected(std::uint64_t revision) {
  return {.provider = "dropbox", .provider_subject = "sub", .revision = revision, .status = "connected",
          .refresh_token = "server-refresh"};
}

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    user = hosted.add_user({.email = "steve@example.test", .password = "pass"});
    other = hosted.add_user({.email = "alex@example.test", .password = "pass"});
    connections.attach(hosted);
    connections.add_account(user);
    connections.add_account(other);
    config = {.supabase_url = hosted.base_url(), .supabase_publishable_key = tessaline::testing::kFakePublishableKey};
    auth = AuthService::create({.config = config, .backend = new_supabase_backend(config, store), .store = store,
                                .clock = system_clock()});
    client = std::make_shared<HostedConnectionClient>(auth, std::chrono::milliseconds(1500));
  }
  void TearDown() override { connections.release(); }

  void sign_in(const std::string& email) {
    ASSERT_TRUE(new_supabase_backend(config, store)->sign_in_with_password(email, "pass"));
  }
  void sign_out() { store->remove_item(kSessionKey); }

  ServiceFixture& start(BackupStoreState state = {}, std::optional<std::string> start_account = std::nullopt) {
    fixture.emplace(ServiceFixture::Options{
        .state = std::move(state), .client = client, .start_account = std::move(start_account), .secrets = secrets});
    fixture->service->set_clock_override(kStart);
    return *fixture;
  }
  ByosService& service() { return *fixture->service; }
  ByosConnectionState state() {
    return service().with_connection_runtime([](const ByosConnectionRuntime& r) { return r.state; });
  }
  std::string file_bytes() const {
    std::ifstream in(fixture->state_file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static BackupStoreState with_device_tokens(std::optional<std::string> owner) {
    BackupStoreState state;
    state.active_provider = ByosProvider::dropbox;
    state.tokens_by_provider[ByosProvider::dropbox] =
        ProviderTokenSet{.access_token = "device-access", .refresh_token = "device-refresh", .expires_at = 1};
    state.credential_owner_account_id = std::move(owner);
    return state;
  }

  // Declared first so that they outlive every request.
  HostedBackendFake hosted;
  ConnectionServiceFake connections;
  std::shared_ptr<tessaline::testing::MemoryAuthStorage> store = std::make_shared<tessaline::testing::MemoryAuthStorage>();
  std::shared_ptr<platform::MemorySecretStore> secrets = std::make_shared<platform::MemorySecretStore>();
  AppEnvConfig config;
  std::shared_ptr<AuthService> auth;
  std::shared_ptr<HostedConnectionClient> client;
  std::optional<ServiceFixture> fixture;
  std::string user;
  std::string other;
};

TEST_F(ConnectionTest, SignedOutFailsWithoutRequest) {
  start();
  EXPECT_EQ(resolve_connection_state(service(), true).error(), "Sign in to your Tessaline account to use cloud backups.");
  EXPECT_TRUE(connections.actions().empty());
  EXPECT_EQ(begin_connection_operation(service()).error(), "auth_required");
}

TEST_F(ConnectionTest, UnforcedResolutionWaitsFortyFiveSecondsAfterASuccessOnly) {
  sign_in("steve@example.test");
  start();
  ASSERT_TRUE(resolve_connection_state(service(), false));
  EXPECT_EQ(connections.actions(), (std::vector<std::string>{"status"}));
  EXPECT_EQ(state(), ByosConnectionState::ready);
  service().set_clock_override(kStart + 44'999);
  ASSERT_TRUE(resolve_connection_state(service(), false));
  EXPECT_EQ(connections.actions().size(), 1u);
  service().set_clock_override(kStart + 45'000);
  ASSERT_TRUE(resolve_connection_state(service(), false));
  EXPECT_EQ(connections.actions().size(), 2u);
  // A failure does not start the wait: the next call asks again.
  connections.fault({.kind = FaultKind::status, .status = 503});
  EXPECT_EQ(resolve_connection_state(service(), true).error(), kUnavailableText);
  EXPECT_EQ(state(), ByosConnectionState::unavailable);
  ASSERT_TRUE(resolve_connection_state(service(), false));
  EXPECT_EQ(connections.actions().size(), 4u);
  EXPECT_EQ(state(), ByosConnectionState::ready);
}

// The wait counts from when the status was asked: a slow answer, over which the clock moved on,
// does not put off the next question.
TEST_F(ConnectionTest, TheWaitCountsFromWhenTheStatusWasAsked) {
  sign_in("steve@example.test");
  start();
  connections.fault({.kind = FaultKind::hold});
  auto first = std::async(std::launch::async, [&] { return resolve_connection_state(service(), false); });
  ASSERT_TRUE(connections.wait_until_held());
  service().set_clock_override(kStart + 45'000);
  connections.release();
  ASSERT_TRUE(first.get());
  ASSERT_TRUE(resolve_connection_state(service(), false));
  EXPECT_EQ(connections.actions(), (std::vector<std::string>{"status", "status"}));
}

TEST_F(ConnectionTest, ConnectedReplyAsksForAccessOnlyWithoutCredentials) {
  sign_in("steve@example.test");
  connections.set_row(user, connected(3));
  start();
  ASSERT_TRUE(resolve_connection_state(service(), true));
  EXPECT_EQ(connections.actions(), (std::vector<std::string>{"status", "access"}));
  EXPECT_EQ(connections.raw_bodies()[1], R"({"action":"access","failedAccessToken":null,"revision":3})");
  EXPECT_TRUE(service().cached_provider_access(ByosProvider::dropbox));
  EXPECT_EQ(service().active_provider(), ByosProvider::dropbox);

  connections.clear_requests();
  connections.set_status_credentials(true);
  ASSERT_TRUE(resolve_connection_state(service(), true));
  EXPECT_EQ(connections.actions(), (std::vector<std::string>{"status"}));
}

TEST_F(ConnectionTest, SignOutOrAccountSwitchDuringTheCallDiscardsTheReply) {
  sign_in("steve@example.test");
  connections.set_row(user, connected(3));
  connections.set_status_credentials(true);
  start();
  for (bool to_other : {false, true}) {
    connections.fault({.kind = FaultKind::hold});
    auto running = std::async(std::launch::async, [&] { return resolve_connection_state(service(), true); });
    ASSERT_TRUE(connections.wait_until_held());
    if (to_other) sign_in("alex@example.test");
    else sign_out();
    connections.release();
    auto result = running.get();
    EXPECT_EQ(result.error(), "The account connection changed. Refresh Settings and try again.");
    auto runtime = service().with_connection_runtime([](const ByosConnectionRuntime& r) { return r; });
    EXPECT_FALSE(runtime.connection);
    EXPECT_TRUE(runtime.provider_access.empty());
    EXPECT_EQ(runtime.connection_key, to_other ? std::optional(other) : std::nullopt);
    EXPECT_FALSE(service().active_provider());
    sign_in("steve@example.test");
    ConnectionServiceFake* model = &connections;
    model->clear_requests();
  }
}

TEST_F(ConnectionTest, TheStatusReaderDoesNotWaitBehindAResolutionInFlight) {
  sign_in("steve@example.test");
  connections.set_row(user, connected(3));
  connections.set_status_credentials(true);
  start();
  connections.fault({.kind = FaultKind::hold});
  auto running = std::async(std::launch::async, [&] { return resolve_connection_state(service(), true); });
  ASSERT_TRUE(connections.wait_until_held());
  // Answers at once, with the state the held exchange has not settled yet.
  EXPECT_TRUE(resolve_connection_state_if_idle(service()));
  EXPECT_EQ(state(), ByosConnectionState::resolving);
  EXPECT_EQ(connections.actions(), (std::vector<std::string>{"status"}));
  connections.release();
  ASSERT_TRUE(running.get());
  EXPECT_EQ(state(), ByosConnectionState::ready);

  // Idle, it resolves as the unforced form does: nothing within the throttle, then a request.
  EXPECT_TRUE(resolve_connection_state_if_idle(service()));
  EXPECT_EQ(connections.actions().size(), 1u);
  service().set_clock_override(kStart + 45'000);
  EXPECT_TRUE(resolve_connection_state_if_idle(service()));
  EXPECT_EQ(connections.actions().size(), 2u);
}

// A full data folder during a resolution: the reply and the status say that the state could not
// be saved, the connection stays connected with its access, and once the folder has room the
// next resolution goes on where it stopped.
TEST_F(ConnectionTest, AStateThatCannotBeSavedKeepsTheConnection) {
  sign_in("steve@example.test");
  connections.set_row(user, connected(4));
  start();
  ASSERT_TRUE(resolve_connection_state(service(), true));
  ASSERT_TRUE(service().cached_provider_access(ByosProvider::dropbox));

  fixture->break_saves();
  EXPECT_EQ(resolve_connection_state(service(), true).error(), kStateNotSavedText);
  EXPECT_EQ(state(), ByosConnectionState::ready);
  EXPECT_TRUE(service().cached_provider_access(ByosProvider::dropbox));
  const Json status = json::encode(service().build_byos_status());
  EXPECT_EQ(status["lastError"], kStateNotSavedText);
  EXPECT_EQ(status["connectionState"], "ready");
  EXPECT_EQ(status["connections"]["dropbox"]["connected"], true);

  std::filesystem::remove(fixture->state_file().string() + ".tmp");
  ASSERT_TRUE(resolve_connection_state(service(), true));
  EXPECT_EQ(fixture->saved().last_error, std::nullopt);
  EXPECT_EQ(fixture->saved().connection_history_account_id, user);
}

TEST_F(ConnectionTest, PendingDisconnectIsRetriedUntilTheServiceConfirms) {
  sign_in("steve@example.test");
  connections.set_row(user, connected(4));
  BackupStoreState initial;
  initial.pending_account_disconnect = PendingAccountDisconnect{user, 4};
  start(initial);
  connections.fault({.kind = FaultKind::status, .status = 503});
  EXPECT_EQ(resolve_connection_state(service(), true).error(),
            "Disconnect is pending. It will finish when the account service is available.");
  EXPECT_EQ(state(), ByosConnectionState::disconnect_pending);
  EXPECT_TRUE(fixture->saved().pending_account_disconnect);

  connections.clear_requests();
  ASSERT_TRUE(resolve_connection_state(service(), true));
  EXPECT_EQ(connections.raw_bodies(), (std::vector<std::string>{R"({"action":"disconnect","revision":4})"}));
  EXPECT_FALSE(fixture->saved().pending_account_disconnect);
  EXPECT_EQ(fixture->saved().credential_owner_account_id, user);
  EXPECT_EQ(connections.row(user)->status, "disconnected");
  EXPECT_EQ(state(), ByosConnectionState::ready);
}

TEST_F(ConnectionTest, PendingDisconnectOfAnotherAccountIsIgnored) {
  sign_in("steve@example.test");
  BackupStoreState initial;
  initial.pending_account_disconnect = PendingAccountDisconnect{other, 2};
  start(initial);
  ASSERT_TRUE(resolve_connection_state(service(), true));
  EXPECT_EQ(connections.actions(), (std::vector<std::string>{"status"}));
  EXPECT_EQ(fixture->saved().pending_account_disconnect, (PendingAccountDisconnect{other, 2}));
}

TEST_F(ConnectionTest, RefusedDisconnectIsSettledByTheAccountsRevision) {
  struct Case {
    std::optional<Row> row;
    bool cleared;
  };
  const std::vector<Case> cases = {{std::nullopt, true}, {connected(6), true}, {connected(4), false}};
  for (const auto& c : cases) {
    sign_in("steve@example.test");
    if (c.row) connections.set_row(user, *c.row);
    else connections.clear_row(user);
    BackupStoreState initial;
    initial.pending_account_disconnect = PendingAccountDisconnect{user, 4};
    start(initial);
    connections.clear_requests();
    connections.fault({.kind = FaultKind::refuse, .code = "not_found", .action = "disconnect"});
    auto result = resolve_connection_state(service(), true);
    // A newer connected revision goes on like any resolution: its access is asked for.
    const bool asks_access = c.cleared && c.row;
    std::vector<std::string> expected = {"disconnect", "status"};
    if (asks_access) expected.push_back("access");
    EXPECT_EQ(connections.actions(), expected);
    EXPECT_EQ(service().cached_provider_access(ByosProvider::dropbox).has_value(), asks_access);
    EXPECT_EQ(result.has_value(), c.cleared);
    EXPECT_EQ(fixture->saved().pending_account_disconnect.has_value(), !c.cleared);
    EXPECT_EQ(state(), c.cleared ? ByosConnectionState::ready : ByosConnectionState::disconnect_pending);
  }
}

TEST_F(ConnectionTest, DeviceCredentialsWithoutOwnerNeedConfirmation) {
  sign_in("steve@example.test");
  start(with_device_tokens(std::nullopt));
  EXPECT_EQ(resolve_connection_state(service(), true).error(),
            "Confirm that this device's saved cloud connection belongs to your account in Settings.");
  EXPECT_EQ(connections.actions(), (std::vector<std::string>{"status"}));
  EXPECT_EQ(state(), ByosConnectionState::legacy_owner_required);
  EXPECT_TRUE(fixture->saved().tokens_by_provider.contains(ByosProvider::dropbox));
}

TEST_F(ConnectionTest, DeviceCredentialsOfADisconnectedAccountAreDropped) {
  sign_in("steve@example.test");
  connections.set_row(user, Row{.revision = 5, .status = "disconnected"});
  start(with_device_tokens(user));
  ASSERT_TRUE(resolve_connection_state(service(), true));
  EXPECT_EQ(connections.actions(), (std::vector<std::string>{"status"}));
  EXPECT_TRUE(fixture->saved().tokens_by_provider.empty());
}

TEST_F(ConnectionTest, MigrateRefusedWhileTheAccountIsConnectedIsAConflict) {
  sign_in("steve@example.test");
  connections.set_row(user, connected(2));
  start(with_device_tokens(std::nullopt), user);  // the owner set-up handed over
  connections.fault({.kind = FaultKind::refuse, .code = "reconnect_required", .action = "migrate"});
  EXPECT_EQ(resolve_connection_state(service(), true).error(),
            "This device uses a different cloud connection. Choose which connection to use in Settings.");
  EXPECT_EQ(state(), ByosConnectionState::migration_conflict);
  EXPECT_TRUE(fixture->saved().tokens_by_provider.contains(ByosProvider::dropbox));
}

TEST_F(ConnectionTest, SuccessfulMigrateLeavesNoRefreshTokenOnTheDevice) {
  sign_in("steve@example.test");
  start(with_device_tokens(user));
  auto held_on_device = [&] {
    bool held = file_bytes().find("device-refresh") != std::string::npos;
    for (const auto& [key, value] : secrets->contents()) held |= value.find("device-refresh") != std::string::npos;
    return held;
  };
  ASSERT_TRUE(held_on_device());
  ASSERT_TRUE(resolve_connection_state(service(), true));
  EXPECT_EQ(connections.actions(), (std::vector<std::string>{"status", "migrate", "access"}));
  EXPECT_EQ(connections.raw_bodies()[1],
            R"({"action":"migrate","provider":"dropbox","refreshToken":"device-refresh","revision":0})");
  EXPECT_EQ(connections.row(user)->refresh_token, "device-refresh");
  EXPECT_FALSE(held_on_device());
  EXPECT_TRUE(fixture->saved().tokens_by_provider.empty());
  EXPECT_TRUE(service().cached_provider_access(ByosProvider::dropbox));
  EXPECT_EQ(state(), ByosConnectionState::ready);
}

TEST_F(ConnectionTest, MigrationChoices) {
  struct Case {
    std::string choice;
    Row row;
    std::vector<std::string> actions;
    std::string migrate_body;  // empty: none sent
  };
  const std::vector<Case> cases = {
      {"associate", Row{.revision = 0, .status = "disconnected"}, {"status", "migrate"},
       R"({"action":"migrate","provider":"dropbox","refreshToken":"device-refresh","replace":false,"revision":0})"},
      {"replace_account", connected(7), {"status", "migrate"},
       R"({"action":"migrate","provider":"dropbox","refreshToken":"device-refresh","replace":true,"revision":7})"},
      {"use_account", connected(7), {"status", "access"}, ""},
      {"use_account", Row{.provider = "dropbox", .revision = 7, .status = "reconnect_required"}, {"status"}, ""},
  };
  for (const auto& c : cases) {
    sign_in("steve@example.test");
    connections.set_row(user, c.row);
    start(with_device_tokens(std::nullopt));
    connections.clear_requests();
    service().set_startup_check_done(true);
    auto result = resolve_migration(service(), c.choice);
    EXPECT_EQ(result, (CommandResult{true, std::string(kMigrationReadyText)})) << c.choice;
    EXPECT_EQ(connections.actions(), c.actions) << c.choice;
    if (!c.migrate_body.empty()) {
      EXPECT_EQ(connections.raw_bodies()[1], c.migrate_body);
    }
    EXPECT_FALSE(service().startup_check_done());
    EXPECT_TRUE(fixture->saved().tokens_by_provider.empty());
    EXPECT_EQ(fixture->saved().credential_owner_account_id, user);
  }
}

TEST_F(ConnectionTest, UnknownMigrationChoiceIsAnInvalidRequest) {
  sign_in("steve@example.test");
  connections.set_row(user, connected(1));
  for (std::string choice : {"keep", "Use_Account"}) {
    start(with_device_tokens(std::nullopt));
    EXPECT_FALSE(resolve_connection_state(service(), true));  // legacy_owner_required
    auto result = resolve_migration(service(), choice);
    EXPECT_EQ(result, (CommandResult{false, std::string(kUnavailableText)})) << choice;
    EXPECT_EQ(state(), ByosConnectionState::unavailable);
    EXPECT_TRUE(fixture->saved().tokens_by_provider.contains(ByosProvider::dropbox));
  }
  // Nothing to migrate on this device.
  start();
  EXPECT_FALSE(resolve_migration(service(), "associate").success);
}

TEST_F(ConnectionTest, FaultsLoseNothingAndTheNextResolutionTriesAgain) {
  sign_in("steve@example.test");
  connections.set_row(user, connected(4));
  const std::vector<Fault> faults = {
      {.kind = FaultKind::status, .status = 429, .retry_after = 120},
      {.kind = FaultKind::status, .status = 503},
      {.kind = FaultKind::closed_mid_body},
      {.kind = FaultKind::stall},
  };
  for (const auto& fault : faults) {
    BackupStoreState initial = with_device_tokens(user);
    initial.pending_account_disconnect = PendingAccountDisconnect{user, 4};
    start(initial);
    fixture->settings->store_byos_settings(ByosCloudSettings{.enabled = true});
    const auto before = fixture->saved();
    const auto settings_before = fixture->service->load_settings();
    connections.fault(fault);
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(resolve_connection_state(service(), false));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    auto after = fixture->saved();
    EXPECT_EQ(after.tokens_by_provider, before.tokens_by_provider);
    EXPECT_EQ(after.pending_account_disconnect, before.pending_account_disconnect);
    EXPECT_EQ(fixture->service->load_settings(), settings_before);
    connections.clear_requests();
    // The next call, unforced, asks again and finishes the disconnect.
    EXPECT_TRUE(resolve_connection_state(service(), false));
    EXPECT_EQ(connections.actions().front(), "disconnect");
    EXPECT_FALSE(fixture->saved().pending_account_disconnect);
    connections.set_row(user, connected(4));
  }
  // Without the marker, the fallback text lands as the last error.
  start();
  connections.fault({.kind = FaultKind::status, .status = 503});
  EXPECT_EQ(resolve_connection_state(service(), true).error(), kUnavailableText);
  EXPECT_EQ(fixture->saved().last_error, std::string(kUnavailableText));
  EXPECT_EQ(state(), ByosConnectionState::unavailable);
}

TEST(ConnectionHelpersTest, QueryParamValue) {
  auto url = *Url::parse("tessaline://cb?code=a+b%41&empty&code=second&&x=1#ignored");
  EXPECT_EQ(query_param_value({}, url, "code"), "a bA");
  EXPECT_EQ(query_param_value({}, url, "empty"), "");
  EXPECT_EQ(query_param_value({}, url, "missing"), std::nullopt);
  EXPECT_EQ(query_param_value({{"code", "from-fragment"}}, url, "code"), "from-fragment");
  EXPECT_EQ(query_param_value({}, *Url::parse("tessaline://cb"), "code"), std::nullopt);
}

TEST(ConnectionHelpersTest, ReplyFailureText) {
  EXPECT_EQ(reply_failure_text(503, std::nullopt), (ProviderError{"HTTP 503", 503, std::nullopt}));
  EXPECT_EQ(reply_failure_text(400, R"({"message":"bad row"})").message, "bad row");
}

TEST(ConnectionHelpersTest, ForgetProviderHistoryTouchesOnlyThatProviderAndAnnouncesOnce) {
  BackupStoreState initial;
  for (auto provider : {ByosProvider::dropbox, ByosProvider::onedrive}) {
    initial.cached_snapshot_count[provider] = 3;
    initial.cached_latest_remote_backup_at[provider] = "2026-01-01T00:00:00.000Z";
    initial.cached_remote_item_count[provider] = 9;
    initial.backup_storage_usage_by_provider[provider] = BackupStorageUsage{};
  }
  ServiceFixture f({.state = initial});
  forget_provider_history_and_publish(*f.service, ByosProvider::dropbox);
  auto saved = f.saved();
  EXPECT_FALSE(saved.cached_snapshot_count.contains(ByosProvider::dropbox));
  EXPECT_FALSE(saved.cached_latest_remote_backup_at.contains(ByosProvider::dropbox));
  EXPECT_FALSE(saved.cached_remote_item_count.contains(ByosProvider::dropbox));
  EXPECT_FALSE(saved.backup_storage_usage_by_provider.contains(ByosProvider::dropbox));
  EXPECT_EQ(saved.cached_snapshot_count.at(ByosProvider::onedrive), 3u);
  EXPECT_TRUE(saved.backup_storage_usage_by_provider.contains(ByosProvider::onedrive));
  EXPECT_EQ(f.statuses().size(), 1u);
}

}  // namespace
}  // namespace tessaline::backup

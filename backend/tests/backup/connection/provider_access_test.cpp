// Provider access from the hosted connection service: the expiry margin, the "access" exchange
// and its answers, taking a reply over (settings, history, access, the provider account's
// e-mail), and the choice of the provider for a storage call.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <fmt/format.h>

#include "account/auth_backend_supabase.hpp"
#include "account/auth_service.hpp"
#include "account/auth_store.hpp"
#include "backup/connection/connection.hpp"
#include "backup/connection/connection_client.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/run/failure.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/connection_stub.hpp"
#include "fakes/connection_service_fake.hpp"
#include "fakes/dropbox_fake.hpp"
#include "fakes/google_drive_fake.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "fakes/memory_auth_storage.hpp"
#include "fakes/memory_provider.hpp"
#include "fakes/onedrive_fake.hpp"
#include "backup/providers/provider_rig.hpp"
#include "backup/service_fixture.hpp"
#include "settings/settings.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

using tessaline::testing::ConnectionServiceFake;
using tessaline::testing::DropboxFake;
using tessaline::testing::GoogleDriveFake;
using tessaline::testing::HostedBackendFake;
using tessaline::testing::MemoryProvider;
using tessaline::testing::OneDriveFake;
using tessaline::testing::ProviderFake;
using tessaline::testing::ProviderFault;
using tessaline::testing::ProviderRig;
using testing::ServiceFixture;
using testing::StubConnectionService;

constexpr std::int64_t kAccessStart = 1'800'000'000'000;
constexpr std::string_view kAccessAccount = "account-1";
constexpr std::string_view kNoProviderText = "No cloud provider is connected to this account.";

ConnectionReply reply_for(std::optional<ByosProvider> provider, std::string status, std::optional<std::string> token,
                          std::optional<std::string> subject = "subject-1") {
  ConnectionReply reply;
  reply.success = true;
  reply.connection = AccountConnection{.provider = provider, .provider_subject = std::move(subject), .revision = 7,
                                       .status = std::move(status)};
  if (token) reply.credentials = AccessCredentials{*token, kAccessStart + 3'600'000};
  return reply;
}

ByosConnectionRuntime runtime_of(const ByosService& service) {
  return service.with_connection_runtime([](const ByosConnectionRuntime& r) { return r; });
}

// ---- against the loopback connection service, signed in through the hosted back end's fake

class HostedAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    user = hosted.add_user({.email = "steve@example.test", .password = "pass"});
    connections.attach(hosted);
    connections.add_account(user);
    connections.set_now_ms(kAccessStart);
    connections.set_row(user, {.provider = "dropbox", .provider_subject = "sub", .revision = 7, .status = "connected",
                               .refresh_token = "server-refresh"});
    config = {.supabase_url = hosted.base_url(), .supabase_publishable_key = tessaline::testing::kFakePublishableKey};
    auth = AuthService::create({.config = config, .backend = new_supabase_backend(config, store), .store = store,
                                .clock = system_clock()});
    client = std::make_shared<HostedConnectionClient>(auth, std::chrono::milliseconds(1500));
    ASSERT_TRUE(new_supabase_backend(config, store)->sign_in_with_password("steve@example.test", "pass"));
    fixture.emplace(ServiceFixture::Options{.client = client, .providers = ProviderClient::live(rig.config(dropbox))});
    service().set_clock_override(kAccessStart);
  }
  void TearDown() override { connections.release(); }
  ByosService& service() { return *fixture->service; }
  void set_expiry(std::int64_t expires_at) {
    service().with_connection_runtime([&](ByosConnectionRuntime& runtime) {
      runtime.provider_access.at(ByosProvider::dropbox).expires_at = expires_at;
    });
  }

  HostedBackendFake hosted;
  ConnectionServiceFake connections;
  DropboxFake dropbox;
  ProviderRig rig;
  std::shared_ptr<tessaline::testing::MemoryAuthStorage> store = std::make_shared<tessaline::testing::MemoryAuthStorage>();
  AppEnvConfig config;
  std::shared_ptr<AuthService> auth;
  std::shared_ptr<HostedConnectionClient> client;
  std::optional<ServiceFixture> fixture;
  std::string user;
};

TEST_F(HostedAccessTest, AccessWithinAMinuteOfItsExpiryIsRenewedBeforeTheCall) {
  ASSERT_TRUE(resolve_connection_state(service(), true));
  ASSERT_TRUE(service().cached_provider_access(ByosProvider::dropbox));
  struct Case {
    std::int64_t expires_in;
    bool renewed;
  };
  for (const auto& c : std::vector<Case>{{60'000, true}, {60'001, false}, {-1, true}, {-5'000'000, true}}) {
    SCOPED_TRACE(c.expires_in);
    set_expiry(kAccessStart + c.expires_in);
    connections.clear_requests();
    auto handle = run_with_provider_access(service(), ByosProvider::dropbox);
    ASSERT_TRUE(handle) << handle.error();
    if (c.renewed) {
      EXPECT_EQ(connections.raw_bodies(),
                (std::vector<std::string>{R"({"action":"access","failedAccessToken":null,"revision":7})"}));
      EXPECT_NE(service().cached_provider_access(ByosProvider::dropbox)->expires_at, kAccessStart + c.expires_in);
    } else {
      EXPECT_TRUE(connections.raw_bodies().empty());
    }
  }
}

// The service's clock runs two hours behind this computer's: the access it hands out has run out
// here on arrival. It is used for a while instead of being asked for again before every call.
TEST_F(HostedAccessTest, AccessThatArrivesRunOutByThisClockIsNotRenewedBeforeEveryCall) {
  connections.set_now_ms(kAccessStart - 7'200'000);
  ASSERT_TRUE(resolve_connection_state(service(), true));
  const auto first = service().cached_provider_access(ByosProvider::dropbox);
  ASSERT_TRUE(first);
  connections.clear_requests();
  for (int call = 0; call < 3; ++call) ASSERT_TRUE(run_with_provider_access(service(), ByosProvider::dropbox));
  EXPECT_TRUE(connections.actions().empty());
  EXPECT_EQ(service().cached_provider_access(ByosProvider::dropbox)->access_token, first->access_token);
}

TEST_F(HostedAccessTest, ListingsReuseAResolutionOfTheLast45SecondsAndBackupsNever) {
  ASSERT_TRUE(with_provider_retry_read(service()));
  EXPECT_EQ(connections.actions(), (std::vector<std::string>{"status", "access"}));
  connections.clear_requests();
  service().set_clock_override(kAccessStart + 30'000);
  ASSERT_TRUE(with_provider_retry_read(service()));
  EXPECT_TRUE(connections.actions().empty());
  ASSERT_TRUE(with_provider_retry(service()));
  EXPECT_EQ(connections.actions().front(), "status");
}

TEST_F(HostedAccessTest, SignedOutRenewalFailsWithTheSignInText) {
  ASSERT_TRUE(resolve_connection_state(service(), true));
  set_expiry(kAccessStart);
  store->remove_item(kSessionKey);
  connections.clear_requests();
  EXPECT_EQ(run_with_provider_access(service(), ByosProvider::dropbox).error(),
            "Sign in to your Tessaline account to use cloud backups.");
  EXPECT_TRUE(connections.actions().empty());
  EXPECT_EQ(connection_snapshot(service()).key, std::nullopt);
}

TEST_F(HostedAccessTest, AHostedRefusalEmptiesTheAccessAndSetsTheState) {
  ASSERT_TRUE(resolve_connection_state(service(), true));
  connections.fault({.kind = ConnectionServiceFake::FaultKind::refuse, .code = "reconnect_required", .action = "access"});
  auto refused = verify_provider_account(service(), ByosProvider::dropbox, "refused-token");
  EXPECT_EQ(refused.error(), "reconnect_required");
  EXPECT_EQ(connections.raw_bodies().back(),
            R"({"action":"access","failedAccessToken":"refused-token","revision":7})");
  auto runtime = runtime_of(service());
  EXPECT_EQ(runtime.state, ByosConnectionState::reconnect_required);
  EXPECT_TRUE(runtime.provider_access.empty());
  EXPECT_EQ(service().state_snapshot().paused_reason, ByosPausedReason::reauth_required);
}

TEST_F(HostedAccessTest, ASignOutDuringAnUploadFailsItButAFailedAccountRefreshDoesNot) {
  for (bool sign_out : {true, false}) {
    SCOPED_TRACE(sign_out ? "sign-out" : "account refresh without network");
    ASSERT_TRUE(new_supabase_backend(config, store)->sign_in_with_password("steve@example.test", "pass"));
    auto memory = std::make_shared<MemoryProvider>(ByosProvider::dropbox);
    auto held = memory->hold("upload");
    fixture.emplace(ServiceFixture::Options{.client = client, .providers = ProviderClient::mock(memory)});
    service().set_clock_override(kAccessStart);
    auto handle = with_provider_retry(service());
    ASSERT_TRUE(handle) << handle.error();
    const std::uint64_t before = service().read_cache()->generation();
    auto running = std::async(std::launch::async,
                              [&] { return (*handle)->upload("v2/index.json", std::string("{}"), "application/json"); });
    held->wait_reached();
    if (sign_out) {
      store->remove_item(kSessionKey);
    } else {
      // The same stored session, refreshed against a back end that cannot be reached.
      AppEnvConfig unreachable = config;
      unreachable.supabase_url = "http://127.0.0.1:1";
      auto offline = AuthService::create({.config = unreachable, .backend = new_supabase_backend(unreachable, store),
                                          .store = store, .clock = system_clock()});
      (void)offline->reload_account_state();
    }
    held->release();
    auto result = running.get();
    EXPECT_EQ(service().read_cache()->generation(), before + 2);
    if (sign_out) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message, "The account connection changed. Please try again.");
      EXPECT_FALSE(service().cached_provider_access(ByosProvider::dropbox));
    } else {
      ASSERT_TRUE(result) << result.error().message;
      EXPECT_TRUE(service().cached_provider_access(ByosProvider::dropbox));
    }
  }
}

// ---- the answers to the exchange, from a scripted service

struct StubRig {
  explicit StubRig(std::shared_ptr<ProviderClient> clients = nullptr, std::shared_ptr<SettingsState> settings = nullptr) {
    stub->set_account(std::string(kAccessAccount));
    if (!clients) clients = ProviderClient::mock(std::make_shared<MemoryProvider>(), "me@example.test");
    fixture.emplace(ServiceFixture::Options{.state = std::move(initial), .client = stub,
                                            .start_account = std::string(kAccessAccount),
                                            .settings_state = std::move(settings), .providers = std::move(clients)});
    service().set_clock_override(kAccessStart);
  }
  ByosService& service() { return *fixture->service; }
  Status apply(const ConnectionReply& reply) {
    auto operation = begin_connection_operation(service());
    if (!operation) return fail(operation.error());
    return refresh_connection_identity(service(), *operation, reply);
  }

  BackupStoreState initial;
  std::shared_ptr<StubConnectionService> stub = std::make_shared<StubConnectionService>();
  std::optional<ServiceFixture> fixture;
};

TEST(ProviderAccess, AnswersToTheAccessRequest) {
  struct Case {
    std::string name;
    Result<ConnectionReply> answer;
    std::string code;  // empty: the access comes back
    ByosConnectionState state;
    std::optional<ByosProvider> access_under;
  };
  ConnectionReply no_connection;
  no_connection.success = true;
  const std::vector<Case> cases = {
      {"renewed", reply_for(ByosProvider::dropbox, "connected", "fresh"), "", ByosConnectionState::ready,
       ByosProvider::dropbox},
      {"refused", std::unexpected(std::string("reconnect_required")), "reconnect_required",
       ByosConnectionState::reconnect_required, std::nullopt},
      {"unreachable", std::unexpected(std::string("service_unavailable")), "service_unavailable",
       ByosConnectionState::unavailable, std::nullopt},
      {"no connection", no_connection, "disconnected", ByosConnectionState::ready, std::nullopt},
      {"now reconnect_required", reply_for(ByosProvider::dropbox, "reconnect_required", "fresh"), "disconnected",
       ByosConnectionState::reconnect_required, std::nullopt},
      {"another provider", reply_for(ByosProvider::onedrive, "connected", "fresh"), "disconnected",
       ByosConnectionState::ready, ByosProvider::onedrive},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StubRig rig;
    ASSERT_TRUE(rig.apply(reply_for(ByosProvider::dropbox, "connected", "old")));
    rig.stub->answer(c.answer);
    auto access = verify_provider_account(rig.service(), ByosProvider::dropbox, std::nullopt);
    if (c.code.empty()) {
      ASSERT_TRUE(access) << access.error();
      EXPECT_EQ(access->access_token, "fresh");
      EXPECT_EQ(access->account_email, "me@example.test");
      EXPECT_EQ(access->refresh_token, "");
    } else {
      EXPECT_EQ(access.error(), c.code);
    }
    auto runtime = runtime_of(rig.service());
    EXPECT_EQ(runtime.state, c.state);
    if (c.access_under) {
      ASSERT_EQ(runtime.provider_access.size(), 1u);
      EXPECT_TRUE(runtime.provider_access.contains(*c.access_under));
    } else {
      EXPECT_TRUE(runtime.provider_access.empty());
    }
  }
  // What callers of the handle read for two of them.
  EXPECT_EQ(byos_connection_error_message("disconnected"), kNoProviderText);
  EXPECT_EQ(byos_connection_error_message("reconnect_required"), kReconnectRequiredText);
}

TEST(ProviderAccess, ChecksBeforeAndAroundTheExchange) {
  {
    SCOPED_TRACE("signed out: nothing sent, the runtime unbound");
    StubRig rig;
    ASSERT_TRUE(rig.apply(reply_for(ByosProvider::dropbox, "connected", "old")));
    rig.stub->set_account(std::nullopt);
    EXPECT_EQ(verify_provider_account(rig.service(), ByosProvider::dropbox, std::nullopt).error(), "auth_required");
    EXPECT_TRUE(rig.stub->bodies().empty());
    EXPECT_EQ(connection_snapshot(rig.service()).key, std::nullopt);
  }
  {
    SCOPED_TRACE("the connection is another provider's");
    StubRig rig;
    ASSERT_TRUE(rig.apply(reply_for(ByosProvider::dropbox, "connected", "old")));
    EXPECT_EQ(verify_provider_account(rig.service(), ByosProvider::google_drive, std::nullopt).error(),
              "connection_changed");
    EXPECT_TRUE(rig.stub->bodies().empty());
  }
  {
    SCOPED_TRACE("another account signs in during the exchange");
    StubRig rig;
    ASSERT_TRUE(rig.apply(reply_for(ByosProvider::dropbox, "connected", "old")));
    rig.stub->answer(reply_for(ByosProvider::dropbox, "connected", "fresh"));
    rig.stub->while_calling([&] { rig.stub->set_account(std::string("account-2")); });
    EXPECT_EQ(verify_provider_account(rig.service(), ByosProvider::dropbox, std::nullopt).error(),
              "connection_changed");
    auto runtime = runtime_of(rig.service());
    EXPECT_EQ(runtime.connection_key, "account-2");
    EXPECT_FALSE(runtime.connection);
    EXPECT_TRUE(runtime.provider_access.empty());
    EXPECT_NE(runtime.state, ByosConnectionState::unavailable);
  }
  {
    SCOPED_TRACE("no hosted service");
    ServiceFixture fixture;
    EXPECT_EQ(verify_provider_account(*fixture.service, ByosProvider::dropbox, std::nullopt).error(),
              "service_unavailable");
  }
}

TEST(ProviderAccess, ChoosingTheProviderForACall) {
  {
    ServiceFixture fixture;
    EXPECT_EQ(with_provider_retry(*fixture.service).error(), "No cloud storage is connected.");
  }
  BackupStoreState state;
  state.active_provider = ByosProvider::onedrive;
  ServiceFixture fixture({.state = state});
  EXPECT_EQ(with_provider_retry(*fixture.service).error(), "Provider is not connected.");
  EXPECT_EQ(run_with_provider_access(*fixture.service, ByosProvider::dropbox).error(), "Provider is not connected.");
}

// ---- taking a reply over

TEST(ProviderAccess, TakingAConnectedReplyOver) {
  StubRig rig;
  rig.service().set_startup_check_done(true);
  ASSERT_TRUE(rig.apply(reply_for(ByosProvider::google_drive, "connected", "token-1")));
  auto access = rig.service().cached_provider_access(ByosProvider::google_drive);
  ASSERT_TRUE(access);
  EXPECT_EQ(*access, (ProviderTokenSet{.access_token = "token-1", .refresh_token = "", .expires_at = kAccessStart + 3'600'000,
                                       .connected_at = "2027-01-15T08:00:00.000Z", .account_email = "me@example.test"}));
  EXPECT_EQ(rig.service().load_settings().provider, ByosProvider::google_drive);
  EXPECT_EQ(rig.service().active_provider(), ByosProvider::google_drive);
  EXPECT_EQ(rig.fixture->saved().connection_history_account_id, kAccessAccount);
  EXPECT_EQ(rig.fixture->saved().connection_history_subject, "subject-1");
  EXPECT_FALSE(rig.service().startup_check_done());  // the first access of a connection

  rig.service().set_startup_check_done(true);
  ASSERT_TRUE(rig.apply(reply_for(ByosProvider::google_drive, "connected", "token-2")));
  EXPECT_TRUE(rig.service().startup_check_done());

  // No connection at all: nothing held, state ready, the settings as they were.
  ConnectionReply none;
  none.success = true;
  ASSERT_TRUE(rig.apply(none));
  auto runtime = runtime_of(rig.service());
  EXPECT_FALSE(runtime.connection);
  EXPECT_TRUE(runtime.provider_access.empty());
  EXPECT_EQ(runtime.state, ByosConnectionState::ready);
  EXPECT_EQ(rig.service().load_settings().provider, ByosProvider::google_drive);
  EXPECT_FALSE(rig.service().active_provider());
}

// The service takes the reply's provider over while the user changes other backup settings: each
// change must stay, not be written back over by the provider's store.
TEST(ProviderAccess, TakingAReplyOverKeepsASettingChangedMeanwhile) {
  TempDir dir;
  auto settings = load_settings(dir.path());
  StubRig rig(nullptr, settings);
  const auto reply = reply_for(ByosProvider::google_drive, "connected", std::nullopt);
  std::atomic<bool> done = false;
  std::thread taker([&] {
    while (!done) ASSERT_TRUE(rig.apply(reply));
  });
  std::vector<std::string> lost;
  for (int i = 0; i < 1000 && lost.empty(); ++i) {
    const std::string time = fmt::format("{:02}:{:02}", i / 60 % 24, i % 60);
    ASSERT_TRUE(settings->set_setting_value("byosDailyTime", time));
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    const std::string now = rig.service().load_settings().daily_time;
    if (now != time) lost.push_back(time + " became " + now);
  }
  done = true;
  taker.join();
  EXPECT_TRUE(lost.empty()) << lost.front();
  EXPECT_EQ(rig.service().load_settings().provider, ByosProvider::google_drive);
}

TEST(ProviderAccess, TheRunHistoryStaysOnlyForTheSameAccountSubjectAndProvider) {
  struct Case {
    std::string name;
    std::optional<std::string> history_account;
    std::optional<std::string> history_subject;
    std::optional<std::string> owner;
    std::optional<std::string> reply_subject;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"same account and subject", "account-1", "subject-1", std::nullopt, "subject-1", true},
      {"both subjects absent", "account-1", std::nullopt, std::nullopt, std::nullopt, true},
      {"new subject", "account-1", "subject-1", std::nullopt, "subject-2", false},
      {"one subject absent", "account-1", std::nullopt, std::nullopt, "subject-1", false},
      {"another account's history", "account-9", "subject-1", "account-1", "subject-1", false},
      {"no history, this account owns the credentials", std::nullopt, std::nullopt, "account-1", "subject-7", true},
      {"no history, another owner", std::nullopt, std::nullopt, "account-9", "subject-1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StubRig rig([] {
      return ProviderClient::mock(std::make_shared<MemoryProvider>());
    }());
    (void)update_byos_state(*rig.service().state_store(), [&](BackupStoreState& state) {
      state.connection_history_account_id = c.history_account;
      state.connection_history_subject = c.history_subject;
      state.credential_owner_account_id = c.owner;
      state.history_provider = ByosProvider::dropbox;
      state.cached_snapshot_count[ByosProvider::dropbox] = 3;
    });
    ASSERT_TRUE(rig.apply(reply_for(ByosProvider::dropbox, "connected", "t", c.reply_subject)));
    EXPECT_EQ(rig.fixture->saved().cached_snapshot_count.contains(ByosProvider::dropbox), c.kept);
  }
  // Another provider than the history's resets it too.
  StubRig rig;
  (void)update_byos_state(*rig.service().state_store(), [&](BackupStoreState& state) {
    state.connection_history_account_id = "account-1";
    state.connection_history_subject = "subject-1";
    state.history_provider = ByosProvider::onedrive;
    state.cached_snapshot_count[ByosProvider::dropbox] = 3;
  });
  ASSERT_TRUE(rig.apply(reply_for(ByosProvider::dropbox, "connected", "t")));
  EXPECT_FALSE(rig.fixture->saved().cached_snapshot_count.contains(ByosProvider::dropbox));
}

TEST(ProviderAccess, AFailedHistorySaveIsReported) {
  StubRig rig;
  rig.fixture->break_saves();
  EXPECT_EQ(rig.apply(reply_for(ByosProvider::dropbox, "connected", "t")).error(), "local_storage_failed");
  EXPECT_TRUE(runtime_of(rig.service()).provider_access.empty());
}

// ---- which provider account the access belongs to

struct IdentityRig {
  explicit IdentityRig(ProviderFake& fake, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    ProviderConfig config = provider.config(fake);
    config.identity_time_limit = limit;
    clients = ProviderClient::live(config);
  }
  ProviderRig provider;
  std::shared_ptr<ProviderClient> clients;
};

TEST(ProviderAccess, TheEmailComesFromTheProvidersOwnAnswer) {
  struct Case {
    std::string name;
    Json graph_body;
    std::optional<std::string> email;
  };
  const std::vector<Case> cases = {
      {"mail null, UPN", Json::parse(R"({"mail":null,"userPrincipalName":"x"})"), "x"},
      {"mail a number, no UPN", Json::parse(R"({"mail":5})"), std::nullopt},
      {"mail and UPN", Json::parse(R"({"mail":"m@example.test","userPrincipalName":"u"})"), "m@example.test"},
      {"empty mail as received", Json::parse(R"({"mail":""})"), ""},
      {"not an object", Json::parse(R"(["x"])"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneDriveFake graph;
    graph.set_identity(c.graph_body);
    IdentityRig rig(graph);
    EXPECT_EQ(fetch_provider_account_email(*rig.clients, ByosProvider::onedrive, tessaline::testing::kFakeAccessToken),
              c.email);
    const auto asked = graph.requests("GET", "/v1.0/me");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query, "$select=userPrincipalName,mail");
    EXPECT_EQ(asked[0].header("authorization"), "Bearer test-access-token");
  }

  DropboxFake dropbox;
  IdentityRig dropbox_rig(dropbox);
  EXPECT_EQ(fetch_provider_account_email(*dropbox_rig.clients, ByosProvider::dropbox, "test-access-token"),
            "dropbox-user@example.test");
  const auto asked = dropbox.requests("POST", "/2/users/get_current_account");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].body_size, 0u);
  EXPECT_EQ(asked[0].header("content-type"), std::nullopt);

  // A token the provider does not take gives no e-mail.
  EXPECT_EQ(fetch_provider_account_email(*dropbox_rig.clients, ByosProvider::dropbox, "unknown"), std::nullopt);
  // Substitute clients answer with their configured e-mail and send nothing.
  EXPECT_EQ(fetch_provider_account_email(*ProviderClient::scripted({}, "s@example.test"), ByosProvider::dropbox, "t"),
            "s@example.test");
}

TEST(ProviderAccess, AFailedOrSilentIdentityRequestStillGivesAccess) {
  for (bool stall : {false, true}) {
    SCOPED_TRACE(stall ? "stalled" : "401");
    GoogleDriveFake drive;
    drive.inject(stall ? ProviderFault::stalled("GET", "/oauth2/v3/userinfo")
                       : ProviderFault::reply("GET", "/oauth2/v3/userinfo", 401));
    IdentityRig identity(drive, std::chrono::milliseconds(300));
    StubRig rig(identity.clients);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(rig.apply(reply_for(ByosProvider::google_drive, "connected", tessaline::testing::kFakeAccessToken)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    auto access = rig.service().cached_provider_access(ByosProvider::google_drive);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->account_email, std::nullopt);
    EXPECT_EQ(drive.requests("GET", "/oauth2/v3/userinfo").size(), 1u);
  }
}

TEST(ProviderAccess, TheProviderIsAskedOncePerNewAccountOrSubject) {
  GoogleDriveFake drive;
  IdentityRig identity(drive);
  StubRig rig(identity.clients);
  auto asked = [&] { return drive.requests("GET", "/oauth2/v3/userinfo").size(); };
  ASSERT_TRUE(rig.apply(reply_for(ByosProvider::google_drive, "connected", "test-access-token")));
  EXPECT_EQ(asked(), 1u);
  EXPECT_EQ(rig.service().cached_provider_access(ByosProvider::google_drive)->account_email, "drive-user@example.test");

  // Same account and subject with an e-mail held: reused, nothing sent.
  ASSERT_TRUE(rig.apply(reply_for(ByosProvider::google_drive, "connected", "test-access-token")));
  EXPECT_EQ(asked(), 1u);
  EXPECT_EQ(rig.service().cached_provider_access(ByosProvider::google_drive)->account_email, "drive-user@example.test");

  // Another provider account behind the same connection: asked again.
  drive.set_identity({{"email", "other@example.test"}});
  ASSERT_TRUE(rig.apply(reply_for(ByosProvider::google_drive, "connected", "test-access-token", "subject-2")));
  EXPECT_EQ(asked(), 2u);
  EXPECT_EQ(rig.service().cached_provider_access(ByosProvider::google_drive)->account_email, "other@example.test");
}

}  // namespace
}  // namespace tessaline::backup

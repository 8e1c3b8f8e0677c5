// The provider handle of the backup service: the connection check around each call, the one
// refresh and repeat after a refused access, the repeats after passing failures, the read cache
// invalidation, and the client factory.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "backup/connection/connection.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/run/failure.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/connection/retry.hpp"
#include "backup/connection_stub.hpp"
#include "fakes/google_drive_fake.hpp"
#include "fakes/memory_provider.hpp"
#include "backup/providers/provider_rig.hpp"
#include "backup/service_fixture.hpp"

namespace tessaline::backup {
namespace {

using tessaline::testing::GoogleDriveFake;
using tessaline::testing::MemoryProvider;
using tessaline::testing::ProviderFault;
using tessaline::testing::ProviderRig;
using testing::ServiceFixture;
using testing::StubConnectionService;

constexpr std::int64_t kNow = 1'800'000'000'000;
constexpr std::string_view kAccount = "account-1";

// Builds both the first connection and the answers to a refresh. The default revision 7 turns up
// again in the refresh bodies the tests compare as text, so the two must change together.
ConnectionReply connected_reply(ByosProvider provider, std::string token, std::uint64_t revision = 7) {
  ConnectionReply reply;
  reply.success = true;
  reply.connection = AccountConnection{.provider = provider,
                                       .provider_subject = "subject-1",
                                       .revision = revision,
                                       .status = "connected",
                                       .connected_at = "2026-01-01T00:00:00.000Z"};
  reply.credentials = AccessCredentials{std::move(token), kNow + 3'600'000};
  return reply;
}

std::shared_ptr<MemoryProvider> memory(ByosProvider kind = ByosProvider::dropbox) {
  return std::make_shared<MemoryProvider>(kind);
}

// A backup service with a hosted connection service stub and substitute clients, connected to
// Dropbox with access "old-access".
struct HostedRig {
  // The stub needs its account before the service starts with the same one, and the clock is
  // pinned before credentials dated from kNow are applied. Failures throw, because gtest's ASSERT
  // macros return from the function and cannot be used in a constructor.
  explicit HostedRig(std::vector<std::shared_ptr<CloudStorageProvider>> clients, bool scripted = true) {
    stub->set_account(std::string(kAccount));
    // A scripted factory hands out the clients in order: the first to the handle, the next to the
    // repeat after a refresh. A mock factory gets just the front client, or null for an empty
    // list.
    providers = scripted ? ProviderClient::scripted(std::move(clients), "me@example.test", sleeper)
                         : ProviderClient::mock(clients.empty() ? nullptr : clients.front(), "me@example.test", sleeper);
    fixture.emplace(ServiceFixture::Options{.client = stub, .start_account = std::string(kAccount),
                                            .providers = providers});
    service().set_clock_override(kNow);
    auto operation = begin_connection_operation(service());
    if (!operation) throw std::runtime_error(operation.error());
    auto applied = refresh_connection_identity(service(), *operation, connected_reply(ByosProvider::dropbox, "old-access"));
    if (!applied) throw std::runtime_error(applied.error());
  }
  ByosService& service() { return *fixture->service; }
  // Opening a handle takes one client from the scripted queue, so a rig that tests a refresh needs
  // a second client for the repeat.
  std::shared_ptr<RetryingProvider> handle() {
    auto handle = run_with_provider_access(service(), ByosProvider::dropbox);
    if (!handle) throw std::runtime_error(handle.error());
    return *handle;
  }
  std::uint64_t generation() { return service().read_cache()->generation(); }

  std::shared_ptr<StubConnectionService> stub = std::make_shared<StubConnectionService>();
  // Declared before the sleeper, whose initializer reads it. The fixture comes last and is
  // therefore destroyed first, while the stub and the client factory it was given still exist.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>(clock);
  std::shared_ptr<ProviderClient> providers;
  std::optional<ServiceFixture> fixture;
};

// Compared as exact text, so field order counts as well. The token named is the refused one, and 7
// is the revision from connected_reply.
constexpr std::string_view kRefreshedBody =
    R"({"action":"access","failedAccessToken":"old-access","revision":7})";

// Each case makes the first client refuse one operation and expects one refresh request, one call
// on each client, and both the handle and the cached access moved to the new ones. Some refusals
// are known by status 401, others only by invalid_grant or invalid_token in the message.
TEST(RetryingProvider, AuthRefusalRefreshesOnceWithTheRefusedTokenAndRepeatsOnTheNewClient) {
  struct Case {
    std::string name;
    std::string operation;  // as MemoryProvider logs it
    ProviderError refusal;
    std::function<ProviderStatus(RetryingProvider&)> call;
  };
  auto as_status = [](auto result) -> ProviderStatus {
    if (!result) return std::unexpected(result.error());
    return {};
  };
  const std::vector<Case> cases = {
      {"download 401", "download", {"unauthorized", 401, std::nullopt},
       [&](RetryingProvider& p) { return as_status(p.download("a.json")); }},
      {"delete invalid_grant without status", "delete", {"Dropbox delete failed: invalid_grant", std::nullopt, std::nullopt},
       [](RetryingProvider& p) { return p.delete_object("a.json"); }},
      {"upload 401", "upload", {"Dropbox upload failed: HTTP 401", 401, std::nullopt},
       [](RetryingProvider& p) { return p.upload("a.json", std::string("bytes"), "application/json"); }},
      {"storage usage invalid_token", "storage_usage", {"invalid_token", 400, std::nullopt},
       [&](RetryingProvider& p) { return as_status(p.storage_usage()); }},
      {"delete all 401", "delete_all_backups", {"HTTP 401", 401, std::nullopt},
       [](RetryingProvider& p) { return p.delete_all_backups(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = memory();
    auto second = memory();
    // The refusal is set with an empty key and so meets the call whatever object it names;
    // storage_usage and delete_all_backups name none.
    first->fail(c.operation, "", c.refusal);
    HostedRig rig({first, second});
    auto handle = rig.handle();
    rig.stub->answer(connected_reply(ByosProvider::dropbox, "new-access"));

    ASSERT_TRUE(c.call(*handle)) << "repeated call failed";
    EXPECT_EQ(rig.stub->bodies(), (std::vector<std::string>{std::string(kRefreshedBody)}));
    EXPECT_EQ(first->calls(c.operation).size(), 1u);
    EXPECT_EQ(second->calls(c.operation).size(), 1u);
    EXPECT_EQ(handle->current_client(), second);
    EXPECT_EQ(rig.service().cached_provider_access(ByosProvider::dropbox)->access_token, "new-access");

  }
}

// The refresh is allowed once per call. Both clients refuse here, and the caller gets the error of
// the second, the one that belongs to the new token, with no further request to the connection
// service.
TEST(RetryingProvider, ASecondRefusalAfterTheRefreshIsReturnedUnchanged) {
  auto first = memory();
  auto second = memory();
  first->fail("download", "", {"unauthorized", 401, std::nullopt});
  second->fail("download", "", {"still unauthorized", 401, std::nullopt});
  HostedRig rig({first, second});
  auto handle = rig.handle();
  rig.stub->answer(connected_reply(ByosProvider::dropbox, "new-access"));
  auto result = handle->download("a.json");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), (ProviderError{"still unauthorized", 401, std::nullopt}));
  EXPECT_EQ(rig.stub->bodies().size(), 1u);
  EXPECT_EQ(second->calls("download").size(), 1u);
}

TEST(RetryingProvider, RefusalsThatAreNotRefreshed) {
  // The legacy sweep is never repeated; a 403 rate limit is a passing failure, not refused access.
  auto sweeping = memory();
  sweeping->fail("legacy_sweep", "", {"HTTP 401", 401, std::nullopt});
  // A second client is queued so that a refresh and repeat would be possible; the empty request
  // list and the single sweep call show that neither took place.
  HostedRig sweep_rig({sweeping, memory()});
  auto swept = sweep_rig.handle()->legacy_sweep(10);
  ASSERT_FALSE(swept);
  EXPECT_EQ(swept.error().status, 401);
  EXPECT_TRUE(sweep_rig.stub->bodies().empty());
  EXPECT_EQ(sweeping->calls("legacy_sweep").size(), 1u);

  auto limited = memory();
  limited->fail("upload", "", {"Google Drive upload failed: HTTP 403: rateLimitExceeded", 403, std::nullopt});
  HostedRig limit_rig({limited, memory()});
  auto uploaded = limit_rig.handle()->upload("a.json", std::string("x"), "application/json");
  ASSERT_FALSE(uploaded);
  EXPECT_TRUE(limit_rig.stub->bodies().empty());
  // The attempts all went to the same client. A rate limit says nothing about the token, so no
  // refresh was asked for in between.
  EXPECT_EQ(limited->calls("upload").size(), kProviderCallAttempts);

  struct Row {
    ProviderError error;
    bool auth;
  };
  // The first two rows hold misleading text: "24015" contains the digits 401, and
  // appNotAuthorizedToChild speaks of authorization. The other three show that a 401 in the text,
  // a 401 status, or known wording under another status is each enough.
  for (const auto& row : std::vector<Row>{
           {{"HTTP 500: 24015 bytes", 500, std::nullopt}, false},
           {{"Upload failed: HTTP 403: appNotAuthorizedToChild", 403, std::nullopt}, false},
           {{"Upload failed: HTTP 401", std::nullopt, std::nullopt}, true},
           {{"whatever", 401, std::nullopt}, true},
           {{"Invalid Credentials", 400, std::nullopt}, true},
       }) {
    SCOPED_TRACE(row.error.message);
    EXPECT_EQ(is_provider_auth_failure(row.error), row.auth);
  }
}

// Both uploads are refused with the old token and both must end on the second client, yet only one
// refresh may be sent: the later call has to use the result of the earlier one instead of renewing
// again.
TEST(RetryingProvider, SimultaneousRefusalsShareOneRefresh) {
  auto first = memory();
  auto second = memory();
  first->fail("upload", "", {"HTTP 401", 401, std::nullopt});
  auto hold_a = first->hold("upload", "a.json");
  auto hold_b = first->hold("upload", "b.json");
  HostedRig rig({first, second});
  auto handle = rig.handle();
  rig.stub->answer(connected_reply(ByosProvider::dropbox, "new-access"));

  auto upload = [&](std::string key) {
    // The key is copied into the task because the parameter is gone once the outer lambda returns;
    // the handle is taken by reference and outlives both futures.
    return std::async(std::launch::async, [&, key] { return handle->upload(key, std::string("x"), "text/plain"); });
  };
  auto a = upload("a.json");
  auto b = upload("b.json");
  // Both calls must be inside the first client before either is let go. Otherwise one could finish
  // its refresh before the other started, and the late one would go straight to the second client
  // without being refused.
  hold_a->wait_reached();
  hold_b->wait_reached();
  hold_a->release();
  hold_b->release();
  ASSERT_TRUE(a.get());
  ASSERT_TRUE(b.get());
  EXPECT_EQ(rig.stub->bodies().size(), 1u);
  EXPECT_EQ(second->keys(), (std::vector<std::string>{"a.json", "b.json"}));
  EXPECT_EQ(handle->current_client(), second);
}

// When the connection service refuses the refresh, the caller sees neither the original 401 nor
// the raw reconnect_required, but a sentence for the user. The handle keeps its old client because
// there is nothing to replace it with.
TEST(RetryingProvider, HostedRefusalOfTheRefreshBecomesTheUserText) {
  auto first = memory();
  first->fail("download", "", {"HTTP 401", 401, std::nullopt});
  HostedRig rig({first, memory()});
  auto handle = rig.handle();
  rig.stub->answer(std::unexpected(std::string("reconnect_required")));
  auto result = handle->download("a.json");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "Provider access was revoked or expired. Reconnect your provider in Settings.");
  // The pause reason is derived from the message, so the wording is part of the contract: changed
  // text could stop the run from pausing for reauthorization.
  EXPECT_EQ(classify_backup_failure(result.error().message), ByosPausedReason::reauth_required);
  EXPECT_EQ(handle->current_client(), first);
  auto runtime = rig.service().with_connection_runtime([](const ByosConnectionRuntime& r) { return r; });
  EXPECT_EQ(runtime.state, ByosConnectionState::reconnect_required);
  EXPECT_TRUE(runtime.provider_access.empty());
}

// The client itself succeeds; the call fails solely because the account differs once it returns.
// Signing out and switching to another account go through the same steps.
TEST(RetryingProvider, AccountChangeDuringACallFailsItAfterInvalidatingTheCacheTwice) {
  for (std::optional<std::string> next : {std::optional<std::string>(), std::optional<std::string>("account-2")}) {
    SCOPED_TRACE(next.value_or("signed out"));
    auto client = memory();
    auto held = client->hold("upload", "a.json");
    HostedRig rig({client});
    auto handle = rig.handle();
    const std::uint64_t before = rig.generation();
    auto running = std::async(std::launch::async,
                              [&] { return handle->upload("a.json", std::string("x"), "text/plain"); });
    // The account changes while the client holds the call, so it is the check after the call that
    // must notice. Changing it earlier could stop the call before it reached the client.
    held->wait_reached();
    rig.stub->set_account(next);
    held->release();
    auto result = running.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), (ProviderError{std::string(kConnectionChangedText), std::nullopt, std::nullopt}));
    // A write moves the generation by two. Both moves must happen even though the call ends in an
    // error, because the client has already taken the upload.
    EXPECT_EQ(rig.generation(), before + 2);
    EXPECT_EQ(connection_snapshot(rig.service()).key, next);
    // Every later call through the same handle fails before reaching the client.
    EXPECT_FALSE(handle->download("a.json"));
    EXPECT_EQ(client->calls("download").size(), 0u);
  }
}

TEST(RetryingProvider, ReadsLeaveTheCacheAloneAndWritesInvalidateIt) {
  auto client = memory();
  client->put("a.json", "x");
  HostedRig rig({client});
  auto handle = rig.handle();
  std::uint64_t generation = rig.generation();
  ASSERT_TRUE(handle->download("a.json"));
  ASSERT_TRUE(handle->storage_usage());
  ASSERT_TRUE(handle->prepare());
  EXPECT_EQ(rig.generation(), generation);
  ASSERT_TRUE(handle->legacy_sweep(3));
  ASSERT_TRUE(handle->delete_object("a.json"));
  // Two writes at two moves each give 4; the sweep counts as a write.
  EXPECT_EQ(rig.generation(), generation + 4);
  // The handle answers prepare itself: the call above succeeded, yet the client's log shows none.
  EXPECT_EQ(client->calls("prepare").size(), 0u);
  EXPECT_EQ(handle->kind(), ByosProvider::dropbox);
}

// ---- without a hosted connection service

struct LocalRig {
  // Without a client in the options there is no hosted service, and the access comes from the
  // stored token set. The expiry is judged against the pinned clock, so kNow + 60'000 is a token
  // with one minute left.
  explicit LocalRig(std::shared_ptr<ProviderClient> clients, std::int64_t expires_at = kNow + 3'600'000) {
    BackupStoreState state;
    state.active_provider = ByosProvider::dropbox;
    state.tokens_by_provider[ByosProvider::dropbox] =
        ProviderTokenSet{.access_token = "stored-access", .refresh_token = "stored-refresh", .expires_at = expires_at,
                         .connected_at = "2026-01-01T00:00:00.000Z", .account_email = "me@example.test"};
    fixture.emplace(ServiceFixture::Options{.state = state, .providers = std::move(clients)});
    fixture->service->set_clock_override(kNow);
  }
  std::optional<ServiceFixture> fixture;
};

// With no hosted service, the factory itself supplies the new access, and refresh_count counts
// those renewals. The first scripted client serves the handle, the second the repeat.
TEST(RetryingProvider, RefreshWithoutAHostedServiceUsesThePlaceholderAccessOfSubstituteClients) {
  auto first = memory();
  auto second = memory();
  first->fail("download", "", {"HTTP 401", 401, std::nullopt});
  auto clients = ProviderClient::scripted({first, second});
  LocalRig rig(clients);
  auto handle = run_with_provider_access(*rig.fixture->service, ByosProvider::dropbox);
  ASSERT_TRUE(handle);
  // Read before the call, so that together with a later reading it brackets the new expiry from
  // both sides.
  const std::int64_t system_before = unix_millis(std::chrono::system_clock::now());
  ASSERT_TRUE((*handle)->download("a.json"));
  EXPECT_EQ(clients->refresh_count(), 1u);
  EXPECT_EQ(second->calls("download").size(), 1u);
  auto stored = rig.fixture->saved().tokens_by_provider.at(ByosProvider::dropbox);
  EXPECT_EQ(stored.access_token, "refreshed-access");
  // The renewal replaces the access token but must carry the refresh token and the account address
  // over into the saved state.
  EXPECT_EQ(stored.refresh_token, "stored-refresh");
  EXPECT_EQ(stored.account_email, "me@example.test");
  // One hour on the system clock, not on the service's overridden one.
  EXPECT_GE(stored.expires_at, system_before + 3'600'000);
  EXPECT_LE(stored.expires_at, unix_millis(std::chrono::system_clock::now()) + 3'600'000);
  EXPECT_GE(rig.fixture->count("byos:status-changed"), 1u);

  // The queue is empty now: the next refusal cannot be repeated.
  second->fail("download", "", {"HTTP 401", 401, std::nullopt});
  auto empty = (*handle)->download("a.json");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "no scripted client");
  // The second renewal is counted although the call failed: the factory had no client left, and
  // its error took the place of the 401.
  EXPECT_EQ(clients->refresh_count(), 2u);
}

// A live factory cannot renew here, so a token with a minute left is an error while a fresh one
// opens a handle. A mock opens one with the same minute left, and a factory without a client fails
// even when the token is fresh.
TEST(RetryingProvider, FactoryModesWithoutAHostedService) {
  struct Case {
    std::string name;
    std::shared_ptr<ProviderClient> clients;
    std::int64_t expires_at;
    std::string expected;  // the error; empty: a handle
  };
  auto fresh = kNow + 3'600'000;
  auto expiring = kNow + 60'000;
  const std::vector<Case> cases = {
      {"live, expiring", ProviderClient::live(ProviderConfig{}), expiring, "Use the account credential service."},
      {"live, fresh", ProviderClient::live(ProviderConfig{}), fresh, ""},
      {"mock without client", ProviderClient::mock(nullptr), fresh, "no mock client configured"},
      {"mock, expiring", ProviderClient::mock(memory()), expiring, ""},
      {"scripted, empty", ProviderClient::scripted({}), fresh, "no scripted client"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalRig rig(c.clients, c.expires_at);
    auto handle = run_with_provider_access(*rig.fixture->service, ByosProvider::dropbox);
    // An empty expected text stands for success. The streamed error is evaluated only when the
    // assertion fails, so it is not read from a good handle.
    if (c.expected.empty()) ASSERT_TRUE(handle) << handle.error();
    else ASSERT_EQ(handle.error(), c.expected);
  }
  // A live refusal cannot be renewed on this device.
  auto refused = memory();
  refused->fail("download", "", {"HTTP 401", 401, std::nullopt});
  auto live = ProviderClient::live(ProviderConfig{});
  LocalRig rig(live);
  // Built directly because run_with_provider_access would have the live factory make the client.
  // This way a memory client can refuse while the factory stays live, and the caller gets the
  // factory's message instead of the 401.
  RetryingProvider handle(rig.fixture->service, rig.fixture->service->read_cache(), live, ByosProvider::dropbox, refused,
                          {});
  EXPECT_EQ(handle.download("a.json").error().message, "Use the account credential service.");
}

// The handle must not own the service: once the rig is gone, calls still reach the client, but a
// renewal needs the service and fails.
TEST(RetryingProvider, AHandleOutlivingItsServiceStillCallsButCannotRefresh) {
  auto client = memory();
  auto clients = ProviderClient::mock(client);
  std::shared_ptr<RetryingProvider> handle;
  {
    LocalRig rig(clients);
    handle = *run_with_provider_access(*rig.fixture->service, ByosProvider::dropbox);
  }
  EXPECT_EQ(handle->kind(), ByosProvider::dropbox);
  EXPECT_TRUE(handle->prepare());
  EXPECT_TRUE(handle->upload("a.json", std::string("x"), "text/plain"));
  client->fail("upload", "", {"HTTP 401", 401, std::nullopt});
  EXPECT_EQ(handle->upload("a.json", std::string("x"), "text/plain").error().message, "BYOS service was dropped");
}

// ---- passing failures, against the Drive fake

struct DriveRig {
  // Runs the live Google Drive client against the fake, so these tests cover HTTP replies instead
  // of scripted errors. Without a tuning the config's own upload settings apply.
  explicit DriveRig(std::optional<http::Limits> limits = std::nullopt, std::optional<UploadTuning> tuning = std::nullopt) {
    ProviderConfig config = provider_rig.config(drive, limits);
    if (tuning) config.google_drive = *tuning;
    clients = ProviderClient::live(config);
    BackupStoreState state;
    state.active_provider = ByosProvider::google_drive;
    state.tokens_by_provider[ByosProvider::google_drive] =
        ProviderTokenSet{.access_token = tessaline::testing::kFakeAccessToken, .expires_at = kNow + 3'600'000};
    fixture.emplace(ServiceFixture::Options{.state = state, .providers = clients});
    fixture->service->set_clock_override(kNow);
  }
  std::shared_ptr<RetryingProvider> handle() { return *run_with_provider_access(*fixture->service, ByosProvider::google_drive); }
  std::size_t uploads() const { return drive.requests("POST", "/upload/drive/v3/files").size(); }

  // The fake is declared first and so destroyed last, after the service and the clients that talk
  // to it.
  GoogleDriveFake drive;
  ProviderRig provider_rig;
  std::shared_ptr<ProviderClient> clients;
  std::optional<ServiceFixture> fixture;
};

TEST(RetryingProvider, PassingFailuresAreRepeatedWithTheSameBytes) {
  const std::string bytes(100'000, 'b');
  {
    SCOPED_TRACE("429 with Retry-After, then stored");
    DriveRig rig;
    rig.drive.inject(ProviderFault::reply("POST", "/upload/drive/v3/files", 429, R"({"error":{"message":"slow down"}})")
                         .with_header("Retry-After", "3"));
    ASSERT_TRUE(rig.handle()->upload("v2/a.bin", bytes, "application/octet-stream"));
    // The wait is the server's 3 seconds, not the 1 second that the back-off starts with in the
    // next block.
    EXPECT_EQ(rig.provider_rig.waits(), (std::vector<double>{3}));
    EXPECT_EQ(rig.drive.named("a.bin").size(), 1u);
    EXPECT_EQ(rig.drive.content_at("TessalineBackups/v2/a.bin"), bytes);
  }
  {
    SCOPED_TRACE("503 every time");
    DriveRig rig;
    // repeated(0) keeps the fault in place for every request, while a plain reply is used up by
    // one.
    rig.drive.inject(ProviderFault::reply("POST", "/upload/drive/v3/files", 503).repeated(0));
    auto result = rig.handle()->upload("v2/a.bin", bytes, "application/octet-stream");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().status, 503);
    EXPECT_EQ(rig.uploads(), 5u);
    // Five attempts leave four gaps, doubling from 1 to 8 seconds; after the last failure there is
    // no wait, and the 503 is returned.
    EXPECT_EQ(rig.provider_rig.waits(), (std::vector<double>{1, 2, 4, 8}));
    EXPECT_TRUE(rig.drive.named("a.bin").empty());
  }
  for (auto drop : {ProviderFault::Drop::before_store, ProviderFault::Drop::after_store}) {
    SCOPED_TRACE(drop == ProviderFault::Drop::before_store ? "closed before it was stored"
                                                           : "stored, then closed before the reply");
    DriveRig rig;
    rig.drive.inject(ProviderFault::dropped("POST", "/upload/drive/v3/files", drop));
    ASSERT_TRUE(rig.handle()->upload("v2/a.bin", bytes, "application/octet-stream"));
    EXPECT_EQ(rig.provider_rig.waits(), (std::vector<double>{1}));
    // In the after_store case the first attempt has already stored the file, which the client
    // cannot tell from a lost request. The repeat must still leave one file, not two of the same
    // name.
    EXPECT_EQ(rig.drive.named("a.bin").size(), 1u);
    EXPECT_EQ(rig.drive.content_at("TessalineBackups/v2/a.bin"), bytes);
  }
  {
    SCOPED_TRACE("a session chunk cut after half its bytes, then the connection closed");
    constexpr std::size_t kChunk = 256 * 1024;
    // 2 * 262'144 + 1'000 = 525'288 bytes make two full chunks and a last one of 1'000. An
    // undisturbed upload thus needs three PUTs, the number the final check must exceed.
    const std::string big(kChunk * 2 + 1000, 'z');
    DriveRig rig(std::nullopt, UploadTuning{kChunk, kChunk});
    // The cut comes after 131'072 of the chunk's 262'144 bytes, so the upload has to go on from
    // the middle of a chunk; continuing at a wrong offset would show in the content comparison.
    ProviderFault cut = ProviderFault::short_chunk("PUT", "/upload/drive/v3/files", kChunk / 2);
    cut.drop = ProviderFault::Drop::after_store;
    rig.drive.inject(std::move(cut).at(2));
    ASSERT_TRUE(rig.handle()->upload("v2/big.bin", big, "application/octet-stream"));
    EXPECT_EQ(rig.drive.named("big.bin").size(), 1u);
    EXPECT_EQ(rig.drive.content_at("TessalineBackups/v2/big.bin"), big);
    EXPECT_GT(rig.drive.requests("PUT", "/upload/drive/v3/files").size(), 3u);  // the cut chunk went again
  }
  {
    SCOPED_TRACE("a full Drive: asked once, and the run pauses for the quota");
    DriveRig rig;
    // This 403 is neither refused access nor a passing failure; the reason in the body decides.
    // The fault stays in place, so a wrong repeat would be counted.
    rig.drive.inject(ProviderFault::reply(
                         "POST", "/upload/drive/v3/files", 403,
                         R"({"error":{"code":403,"message":"The user's Drive storage quota has been exceeded.","errors":[{"domain":"usageLimits","reason":"storageQuotaExceeded","message":"The user's Drive storage quota has been exceeded."}]}})")
                         .repeated(0));
    auto result = rig.handle()->upload("v2/a.bin", bytes, "application/octet-stream");
    ASSERT_FALSE(result);
    EXPECT_EQ(rig.uploads(), 1u);
    EXPECT_TRUE(rig.provider_rig.waits().empty());
    EXPECT_EQ(classify_backup_failure(result.error().message, result.error().status), ByosPausedReason::quota_exceeded);
  }
  {
    SCOPED_TRACE("a refusal that is not passing");
    DriveRig rig;
    // This fault is used up by one request: had the handle repeated the upload, the fake would
    // have accepted it and the call would have succeeded.
    rig.drive.inject(ProviderFault::reply("POST", "/upload/drive/v3/files", 403,
                                          R"({"error":{"errors":[{"reason":"appNotAuthorizedToChild"}]}})"));
    ASSERT_FALSE(rig.handle()->upload("v2/a.bin", bytes, "application/octet-stream"));
    EXPECT_EQ(rig.uploads(), 1u);
    EXPECT_TRUE(rig.provider_rig.waits().empty());
  }
}

TEST(RetryingProvider, AStalledDownloadIsEndedByTheStallGuardAndRepeated) {
  http::Limits limits;
  limits.stall_window = std::chrono::seconds(1);
  DriveRig rig(limits);
  const std::string root = rig.drive.add_folder("TessalineBackups");
  rig.drive.add_file("a.bin", root, "content");
  rig.drive.inject(ProviderFault::stalled("GET", "/drive/v3/files/*"));
  auto handle = run_with_provider_access(*rig.fixture->service, ByosProvider::google_drive);
  ASSERT_TRUE(handle);
  auto result = (*handle)->download("a.bin");
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(*result, "content");
  // The ended transfer counts as a passing failure: one wait of 1 second, then a repeat that the
  // used-up fault no longer stalls.
  EXPECT_EQ(rig.provider_rig.waits(), (std::vector<double>{1}));
}

TEST(RetryingProvider, ExpiredAccessRefusedByTheDriveFakeIsRenewedAndTheUploadStoredOnce) {
  GoogleDriveFake drive(std::vector<std::string>{});
  drive.set_now_ms(kNow);
  // The fake stops accepting the old token one second after kNow, though connected_reply tells the
  // service it is good for an hour. The service has no reason to renew ahead of time, so only the
  // refusal can start the refresh.
  drive.accept_token("old-access", kNow + 1000);
  drive.accept_token("new-access", kNow + 3'600'000);
  ProviderRig provider_rig;
  auto stub = std::make_shared<StubConnectionService>();
  stub->set_account(std::string(kAccount));
  ServiceFixture fixture({.client = stub, .start_account = std::string(kAccount),
                          .providers = ProviderClient::live(provider_rig.config(drive))});
  ByosService& service = *fixture.service;
  service.set_clock_override(kNow);
  auto operation = begin_connection_operation(service);
  ASSERT_TRUE(operation);
  ASSERT_TRUE(refresh_connection_identity(service, *operation, connected_reply(ByosProvider::google_drive, "old-access")));
  auto handle = run_with_provider_access(service, ByosProvider::google_drive);
  ASSERT_TRUE(handle);

  drive.set_now_ms(kNow + 1000);  // the old token's expiry: refused from now on
  stub->answer(connected_reply(ByosProvider::google_drive, "new-access"));
  ASSERT_TRUE((*handle)->upload("v2/a.json", std::string("{}"), "application/json"));
  EXPECT_EQ(stub->bodies(),
            (std::vector<std::string>{R"({"action":"access","failedAccessToken":"old-access","revision":7})"}));
  EXPECT_EQ(drive.named("a.json").size(), 1u);
  EXPECT_EQ(drive.content_at("TessalineBackups/v2/a.json"), "{}");
  const auto uploads = drive.requests("POST", "/upload/drive/v3/files");
  // The log holds a single upload request, and it carries the new token: the file's bytes were not
  // sent with the old one.
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].header("authorization"), "Bearer new-access");
}

}  // namespace
}  // namespace tessaline::backup

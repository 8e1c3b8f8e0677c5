// The listings' index reads against the loopback Dropbox with a hosted connection service:
// refused access is renewed and the read succeeds; a failing or broken index download fails
// the listing with the loader's text after the repeats and is not kept; access that expires
// between two listings is renewed although the connection state is not asked again.
#include <gtest/gtest.h>

#include <atomic>

#include "backup/connection/connection.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/restore/read_cache.hpp"
#include "backup/connection/retry.hpp"
#include "backup/connection_stub.hpp"
#include "fakes/dropbox_fake.hpp"
#include "backup/providers/provider_rig.hpp"
#include "backup/service_fixture.hpp"

namespace tessaline::backup {
namespace {

using tessaline::testing::DropboxFake;
using tessaline::testing::ProviderRig;
using tessaline::testing::Reply;
using testing::ServiceFixture;
using testing::StubConnectionService;

constexpr std::int64_t kNow = 1'800'000'000'000;
constexpr std::string_view kAccount = "account-1";

ConnectionReply connected(std::string token, std::int64_t expires_at = kNow + 3'600'000) {
  ConnectionReply reply;
  reply.success = true;
  reply.connection = AccountConnection{.provider = ByosProvider::dropbox,
                                       .provider_subject = "subject-1",
                                       .revision = 7,
                                       .status = "connected",
                                       .connected_at = "2026-01-01T00:00:00.000Z"};
  reply.credentials = AccessCredentials{std::move(token), expires_at};
  return reply;
}

V2BackupIndex v2_index() {
  V2BackupIndex index;
  ByosSnapshotSummary row;
  row.snapshot_id = "s1";
  row.created_at = "2026-01-02T00:00:00.000Z";
  index.snapshots = {row};
  return index;
}

// A service connected to the Dropbox fake through the hosted connection service stub, with
// access `token` handed out at set-up; the connection state counts as resolved just now.
struct LiveRig {
  explicit LiveRig(std::string token, std::int64_t expires_at = kNow + 3'600'000) {
    dropbox.accept_token("new-access");
    stub->set_account(std::string(kAccount));
    fixture.emplace(ServiceFixture::Options{.client = stub,
                                            .start_account = std::string(kAccount),
                                            .providers = ProviderClient::live(rig.config(dropbox))});
    service().set_clock_override(kNow);
    auto operation = begin_connection_operation(service());
    if (!operation) throw std::runtime_error(operation.error());
    auto applied = refresh_connection_identity(service(), *operation, connected(std::move(token), expires_at));
    if (!applied) throw std::runtime_error(applied.error());
    service().with_connection_runtime([](ByosConnectionRuntime& runtime) {
      runtime.resolved = true;
      runtime.resolved_at_ms = kNow;
    });
    dropbox.put_file("/TessalineBackups/v2/index.json", serialize_v2_backup_index(v2_index()));
  }
  ByosService& service() { return *fixture->service; }
  Result<RemoteIndexPair> list() {
    auto handle = with_provider_retry_read(service());
    if (!handle) return fail(handle.error());
    return read_cached_remote_index(service(), **handle);
  }
  std::size_t downloads() const { return dropbox.requests("POST", "/2/files/download").size(); }
  std::size_t access_requests() const {
    std::size_t n = 0;
    for (const auto& body : stub->bodies()) n += body.find(R"("action":"access")") != std::string::npos;
    return n;
  }

  ProviderRig rig;
  DropboxFake dropbox{{}};
  std::shared_ptr<StubConnectionService> stub = std::make_shared<StubConnectionService>();
  std::optional<ServiceFixture> fixture;
};

TEST(ListingFaults, RefusedAccessIsRenewedAndTheListingSucceeds) {
  LiveRig t("old-access");  // the fake does not take it: the index downloads get its 401
  t.stub->answer(connected("new-access"));
  t.stub->answer(connected("new-access"));
  auto pair = t.list();
  ASSERT_TRUE(pair) << pair.error();
  EXPECT_EQ(pair->v2->snapshots.at(0).snapshot_id, "s1");
  EXPECT_GE(t.access_requests(), 1u);
  EXPECT_NE(t.stub->bodies().back().find(R"("failedAccessToken":"old-access")"), std::string::npos);
}

TEST(ListingFaults, ABrokenIndexDownloadFailsTheListingAndIsNotKept) {
  struct Case {
    const char* name;
    Reply broken;
    std::vector<double> waits;
  };
  Reply unavailable = Reply::json(503, {{"error_summary", "too busy"}});
  unavailable.headers.emplace_back("Retry-After", "3");
  const std::vector<Case> cases = {
      {"503 with Retry-After", unavailable, {3, 3, 4, 8}},
      {"the connection closed mid-body", Reply::dropped(), {1, 2, 4, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LiveRig t(tessaline::testing::kFakeAccessToken);
    t.dropbox.accept_token(tessaline::testing::kFakeAccessToken);
    // "index.json" is missing; "v2/index.json" breaks while `failing` holds.
    auto failing = std::make_shared<std::atomic<bool>>(true);
    const std::string v2_body = serialize_v2_backup_index(v2_index());
    t.dropbox.server().on("POST", "/2/files/download", [=, broken = c.broken](const tessaline::testing::RecordedRequest& r) {
      const std::string arg = r.header("Dropbox-API-Arg").value_or("");
      if (arg.find("/v2/index.json") == std::string::npos)
        return Reply::json(409, {{"error_summary", "path/not_found/.."}});
      if (failing->load()) return broken;
      return Reply::text(200, v2_body, "application/octet-stream");
    });
    auto failed = t.list();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().rfind("Failed to download backup index 'v2/index.json': ", 0), 0u) << failed.error();
    EXPECT_EQ(t.downloads(), 1u + kProviderCallAttempts);
    EXPECT_EQ(t.rig.waits(), c.waits);

    failing->store(false);
    auto next = t.list();
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(next->v2->snapshots.size(), 1u);
    EXPECT_EQ(t.downloads(), 3u + kProviderCallAttempts);
  }
}

TEST(ListingFaults, AccessExpiringBetweenListingsIsRenewedWithoutAskingForTheState) {
  LiveRig t(tessaline::testing::kFakeAccessToken, kNow + 70'000);
  t.dropbox.accept_token(tessaline::testing::kFakeAccessToken);
  ASSERT_TRUE(t.list());
  ASSERT_TRUE(t.stub->bodies().empty());  // resolved just now, 70 s of access left

  // 20 s later: the state resolved 20 s ago is used as it is, but only 50 s of access are left.
  t.service().set_clock_override(kNow + 20'000);
  t.stub->answer(connected("new-access"));
  auto second = t.list();
  ASSERT_TRUE(second) << second.error();
  ASSERT_EQ(t.stub->bodies().size(), 1u);
  EXPECT_NE(t.stub->bodies()[0].find(R"("action":"access")"), std::string::npos);
  EXPECT_EQ(t.downloads(), 2u);  // the pair itself still comes from the cache
}

}  // namespace
}  // namespace tessaline::backup

// The same contract on every back end: in memory, the hosted REST tables (against the hosted
// service's fake) and the own web API (against its fake).

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fakes/hosted_backend_fake.hpp"
#include "fakes/web_api_fake.hpp"
#include "sync/rest_backend.hpp"
#include "sync/sync_backend_fixture.hpp"
#include "sync/worker_backend.hpp"

namespace tessaline::sync {
namespace {

using tessaline::testing::HostedBackendFake;
using tessaline::testing::Reply;
using tessaline::testing::WebApiFake;
using namespace testing;

class Harness {
 public:
  virtual ~Harness() = default;
  virtual CloudSyncBackend& backend() = 0;
  virtual std::string user() const = 0;
  // Stores rows as they are, unreadable ones included.
  virtual void put_profile_row(Json row) = 0;
  virtual void put_pack_row(Json row) = 0;
  // Makes every list request of the back end answer 200 with the value.
  virtual void answer_lists_with(const Json&) {}
};

class MemoryHarness final : public Harness {
 public:
  CloudSyncBackend& backend() override { return memory_; }
  std::string user() const override { return "user-1"; }
  void put_profile_row(Json row) override {
    std::string id = row.value("profile_id", std::string("?"));
    memory_.put_profile_row(user(), std::move(id), std::move(row));
  }
  void put_pack_row(Json row) override {
    std::string uuid = row.value("pack_uuid", std::string("?")), type = row.value("pack_type", std::string("?"));
    memory_.put_pack_row(user(), std::move(uuid), std::move(type), std::move(row));
  }

 private:
  MemorySyncBackend memory_;
};

class RestHarness final : public Harness {
 public:
  RestHarness() {
    user_ = hosted_.add_user({.email = "a@example.test", .password = "secret123"});
    tokens_->set(hosted_.issue_session(user_).access_token);
    AppEnvConfig config;
    config.supabase_url = hosted_.base_url();
    config.supabase_publishable_key = hosted_.publishable_key();
    backend_ = sync_rest_client(config, tokens_);
  }
  CloudSyncBackend& backend() override { return *backend_; }
  std::string user() const override { return user_; }
  void put_profile_row(Json row) override { hosted_.sync_tables().put_row("synced_addon_profiles", std::move(row)); }
  void put_pack_row(Json row) override { hosted_.sync_tables().put_row("synced_pack_metadata", std::move(row)); }
  void answer_lists_with(const Json& value) override {
    for (const char* table : {"/rest/v1/synced_addon_profiles?", "/rest/v1/synced_pack_metadata?"})
      hosted_.script("GET", table, Reply::json(200, value));
  }

 private:
  HostedBackendFake hosted_;
  std::shared_ptr<ScriptedTokens> tokens_ = std::make_shared<ScriptedTokens>();
  std::string user_;
  std::shared_ptr<SupabaseSyncBackend> backend_;
};

class WorkerHarness final : public Harness {
 public:
  WorkerHarness() : backend_(worker_api_client(api_.base_url(), std::make_shared<ScriptedTokens>("alice"))) {}
  CloudSyncBackend& backend() override { return backend_; }
  std::string user() const override { return "alice"; }
  void put_profile_row(Json row) override {
    std::string id = row.value("profile_id", std::string("?"));
    api_.sync_routes().put_profile_row(user(), std::move(id), std::move(row));
  }
  void put_pack_row(Json row) override {
    std::string uuid = row.value("pack_uuid", std::string("?")), type = row.value("pack_type", std::string("?"));
    api_.sync_routes().put_pack_row(user(), std::move(uuid), std::move(type), std::move(row));
  }
  void answer_lists_with(const Json& value) override {
    for (const char* path : {"/sync/profiles", "/sync/packs", "/sync/packs/brief"})
      api_.server().on("GET", path, Reply::json(200, value));
  }

 private:
  WebApiFake api_;
  WorkerSyncBackend backend_;
};

using Factory = std::function<std::unique_ptr<Harness>()>;

struct Named {
  const char* name;
  Factory make;
};

void PrintTo(const Named& named, std::ostream* out) { *out << named.name; }

class BackendContract : public ::testing::TestWithParam<Named> {
 protected:
  std::unique_ptr<Harness> harness_ = GetParam().make();
  CloudSyncBackend& backend() { return harness_->backend(); }
  std::string user() const { return harness_->user(); }
};

TEST_P(BackendContract, ANeverUploadedProfileHasNoMeta) {
  auto meta = backend().get_profile_meta(user(), "never");
  ASSERT_TRUE(meta) << meta.error();
  EXPECT_EQ(*meta, std::nullopt);
}

TEST_P(BackendContract, TwoUpsertsOfOneKeyLeaveOneRowWithTheSecondValues) {
  ASSERT_TRUE(backend().upsert_profile(profile_row(user(), "p1", "First", "2025-03-01T09:00:00.000Z")));
  ASSERT_TRUE(backend().upsert_profile(profile_row(user(), "p1", "Second", "2025-03-02T09:00:00.000Z")));
  auto profiles = backend().list_profiles(user());
  ASSERT_TRUE(profiles) << profiles.error();
  ASSERT_EQ(profiles->size(), 1u);
  EXPECT_EQ(profiles->front().profile_name, "Second");
  EXPECT_EQ(profiles->front().icon_seed, 7u);
  auto meta = backend().get_profile_meta(user(), "p1");
  ASSERT_TRUE(meta) << meta.error();
  EXPECT_EQ(*meta, (SyncedProfileMeta{"2025-01-01T00:00:00.000Z", "2025-03-02T09:00:00.000Z"}));

  ASSERT_TRUE(backend().upsert_pack_metadata({pack_row(user(), "u1", "resource", "Old"), pack_row(user(), "u2", "behavior")}));
  ASSERT_TRUE(backend().upsert_pack_metadata({pack_row(user(), "u1", "resource", "New")}));
  auto packs = backend().list_pack_metadata(user());
  ASSERT_TRUE(packs) << packs.error();
  ASSERT_EQ(packs->size(), 2u);
  EXPECT_EQ(packs->at(0).name, "New");
  EXPECT_EQ(packs->at(0).version, Json({1, 0, 0}));
  auto briefs = backend().list_pack_metadata_brief(user());
  ASSERT_TRUE(briefs) << briefs.error();
  ASSERT_EQ(briefs->size(), 2u);
  EXPECT_EQ(briefs->at(1), (SyncedPackMetadataBrief{"u2", "behavior", "2025-03-01T09:15:27.042Z", "2025-03-01T09:15:27.042Z"}));
}

TEST_P(BackendContract, AMalformedListElementIsSkippedAndTheOthersReturned) {
  harness_->put_profile_row(profile_row(user(), "good", "Good"));
  Json bad = profile_row(user(), "bad", "Bad");
  bad["description"] = nullptr;
  harness_->put_profile_row(bad);
  harness_->put_pack_row(pack_row(user(), "u1", "resource"));
  Json bad_pack = pack_row(user(), "u2", "resource");
  bad_pack["name"] = 5;
  harness_->put_pack_row(bad_pack);

  auto profiles = backend().list_profiles(user());
  ASSERT_TRUE(profiles) << profiles.error();
  ASSERT_EQ(profiles->size(), 1u);
  EXPECT_EQ(profiles->front().profile_id, "good");
  auto packs = backend().list_pack_metadata(user());
  ASSERT_TRUE(packs) << packs.error();
  ASSERT_EQ(packs->size(), 1u);
  EXPECT_EQ(packs->front().pack_uuid, "u1");
}

TEST_P(BackendContract, DeletingAMissingPackCountsNothingAndAPresentOneCountsOne) {
  auto none = backend().delete_pack_metadata(user(), "missing", "resource");
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ(*none, 0u);
  ASSERT_TRUE(backend().upsert_pack_metadata({pack_row(user(), "u1", "resource"), pack_row(user(), "u1", "behavior")}));
  auto one = backend().delete_pack_metadata(user(), "u1", "resource");
  ASSERT_TRUE(one) << one.error();
  EXPECT_EQ(*one, 1u);
  auto left = backend().list_pack_metadata_brief(user());
  ASSERT_TRUE(left) << left.error();
  ASSERT_EQ(left->size(), 1u);
  EXPECT_EQ(left->front().pack_type, "behavior");
}

INSTANTIATE_TEST_SUITE_P(AllBackEnds, BackendContract,
                         ::testing::Values(Named{"Memory", [] { return std::make_unique<MemoryHarness>(); }},
                                           Named{"HostedRest", [] { return std::make_unique<RestHarness>(); }},
                                           Named{"WebApi", [] { return std::make_unique<WorkerHarness>(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Replies only a remote service can give.
class RemoteContract : public BackendContract {};

TEST_P(RemoteContract, AListReplyThatIsNoArrayIsAnEmptyList) {
  for (const Json& reply : {Json(nullptr), Json::object(), Json({{"rows", Json::array()}})}) {
    harness_ = GetParam().make();  // nothing cached from the last reply
    harness_->answer_lists_with(reply);
    auto profiles = backend().list_profiles(user());
    ASSERT_TRUE(profiles) << profiles.error();
    EXPECT_TRUE(profiles->empty()) << reply.dump();
    auto packs = backend().list_pack_metadata(user());
    ASSERT_TRUE(packs) << packs.error();
    EXPECT_TRUE(packs->empty()) << reply.dump();
    auto briefs = backend().list_pack_metadata_brief(user());
    ASSERT_TRUE(briefs) << briefs.error();
    EXPECT_TRUE(briefs->empty()) << reply.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(HttpBackEnds, RemoteContract,
                         ::testing::Values(Named{"HostedRest", [] { return std::make_unique<RestHarness>(); }},
                                           Named{"WebApi", [] { return std::make_unique<WorkerHarness>(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaline::sync

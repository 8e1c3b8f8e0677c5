#include "sync/worker_backend.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>

#include "fakes/web_api_fake.hpp"
#include "sync/sync_backend_fixture.hpp"

namespace tessaline::sync {
namespace {

using tessaline::testing::RecordedRequest;
using tessaline::testing::Reply;
using tessaline::testing::WebApiFake;
using namespace testing;

struct WorkerFixture : ::testing::Test {
  WebApiFake api;
  std::shared_ptr<ScriptedTokens> tokens = std::make_shared<ScriptedTokens>("alice");
  WorkerSyncBackend backend{worker_api_client(api.base_url(), tokens)};

  std::size_t count(std::string_view method, std::string_view path) const { return api.requests(method, path).size(); }
  void rev(std::int64_t value, const std::string& user = "alice") { api.sync_routes().set_sync_rev(user, value); }
};

// ------------------------------------------------------------------ revision

TEST(WorkerSyncRev, OnlyAnIntegerWrittenWithoutFractionOrExponentThatFits64BitsReads) {
  struct Case {
    const char* reply;
    std::optional<std::int64_t> rev;
  } cases[] = {
      {R"({"sync_rev": 7})", 7},
      {R"({"sync_rev": -3})", -3},
      {R"({"sync_rev": 9223372036854775807})", INT64_MAX},
      {R"({"sync_rev": -9223372036854775808})", INT64_MIN},
      {R"({"sync_rev": "7"})", std::nullopt},
      {R"({"sync_rev": 7.0})", std::nullopt},
      {R"({"sync_rev": 1e1})", std::nullopt},
      {R"({"sync_rev": 9223372036854775808})", std::nullopt},
      {R"({"sync_rev": null})", std::nullopt},
      {R"({"rev": 7})", std::nullopt},
      {R"(null)", std::nullopt},
      {R"([7])", std::nullopt},
  };
  for (const auto& c : cases) {
    auto value = json::parse_text(c.reply);
    ASSERT_TRUE(value) << c.reply;
    auto rev = read_sync_rev(*value);
    if (c.rev) {
      EXPECT_EQ(rev, *c.rev) << c.reply;
    } else {
      EXPECT_EQ(rev, fail("Unexpected reply from the sync service.")) << c.reply;
    }
  }
}

TEST_F(WorkerFixture, AnUnusableRevisionFailsTheListAndNoListIsAsked) {
  api.server().on("GET", "/sync/rev", Reply::text(200, R"({"sync_rev": 7.0})", "application/json"));
  EXPECT_EQ(backend.list_profiles("alice").error(), "Unexpected reply from the sync service.");
  api.server().on("GET", "/sync/rev", Reply::json(503, {{"message", "maintenance"}}));
  EXPECT_EQ(backend.list_pack_metadata("alice").error(), "maintenance");
  EXPECT_EQ(count("GET", "/sync/profiles") + count("GET", "/sync/packs"), 0u);
}

// ------------------------------------------------------------------ list cache

TEST_F(WorkerFixture, ListsAreFetchedOncePerUserAndRevision) {
  api.sync_routes().put_profile_row("alice", "p", profile_row("alice", "p", "P"));
  api.sync_routes().put_pack_row("alice", "u", "resource", pack_row("alice", "u", "resource"));
  auto first = backend.list_profiles("alice");
  auto second = backend.list_profiles("alice");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ(count("GET", "/sync/rev"), 2u);
  EXPECT_EQ(count("GET", "/sync/profiles"), 1u);
  ASSERT_TRUE(backend.list_pack_metadata_brief("alice"));
  ASSERT_TRUE(backend.list_pack_metadata("alice"));
  EXPECT_EQ(count("GET", "/sync/packs/brief"), 1u);

  // A new revision: all three lists are fetched again, also the two the new key did not store.
  rev(5);
  ASSERT_TRUE(backend.list_pack_metadata("alice"));
  ASSERT_TRUE(backend.list_profiles("alice"));
  ASSERT_TRUE(backend.list_pack_metadata_brief("alice"));
  EXPECT_EQ(count("GET", "/sync/packs"), 2u);
  EXPECT_EQ(count("GET", "/sync/profiles"), 2u);
  EXPECT_EQ(count("GET", "/sync/packs/brief"), 2u);
  // A revision going back counts as a change too.
  rev(4);
  ASSERT_TRUE(backend.list_profiles("alice"));
  EXPECT_EQ(count("GET", "/sync/profiles"), 3u);

  // Another user at the same revision fetches, and so does the first one after it.
  rev(4, "bob");
  tokens->set("bob");
  auto bobs = backend.list_profiles("bob");
  ASSERT_TRUE(bobs);
  EXPECT_TRUE(bobs->empty());
  tokens->set("alice");
  ASSERT_TRUE(backend.list_profiles("alice"));
  EXPECT_EQ(count("GET", "/sync/profiles"), 5u);
}

TEST_F(WorkerFixture, AReplyThatIsNoArrayIsCachedAsAnEmptyListUntilTheRevisionMoves) {
  api.server().on("GET", "/sync/profiles", Reply::json(200, {{"rows", Json::array()}}));
  for (int i = 0; i < 2; ++i) {
    auto rows = backend.list_profiles("alice");
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_TRUE(rows->empty());
  }
  EXPECT_EQ(count("GET", "/sync/profiles"), 1u);
  rev(1);
  ASSERT_TRUE(backend.list_profiles("alice"));
  EXPECT_EQ(count("GET", "/sync/profiles"), 2u);
}

// A list comes whole in one reply, bounded as a listing of the hosted tables is: a reply of more
// than 64 MiB (refused from its declared length, or as it arrives when sent in pieces) or of
// more than 50,000 rows fails with a sentence, and nothing of it is kept.
TEST_F(WorkerFixture, AListPastTheListingBoundsFailsAndIsNotKept) {
  const std::string too_large = "The cloud service sent more than Tessaline reads at once. Try again later.";
  Json many = Json::array();
  for (int i = 0; i <= 50'000; ++i) many.push_back({{"pack_uuid", std::to_string(i)}, {"pack_type", "resource"}});
  const std::string huge = "[{\"pack_uuid\":\"u\",\"pack_type\":\"resource\",\"name\":\"" + std::string(65u << 20, 'x') + "\"}]";
  Reply chunked = Reply::text(200, huge, "application/json");
  chunked.chunked = true;
  const Reply replies[] = {Reply::text(200, huge, "application/json"), chunked, Reply::json(200, many)};
  for (const auto& reply : replies) {
    api.server().on("GET", "/sync/packs/brief", reply);
    auto listed = backend.list_pack_metadata_brief("alice");
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), too_large);
  }
  // Nothing of them was kept: the next list is asked for again.
  api.server().on("GET", "/sync/packs/brief", Reply::json(200, Json::array()));
  auto rows = backend.list_pack_metadata_brief("alice");
  ASSERT_TRUE(rows) << rows.error();
  EXPECT_TRUE(rows->empty());
  EXPECT_EQ(count("GET", "/sync/packs/brief"), 4u);
}

TEST_F(WorkerFixture, AFailedRequestLeavesTheCacheAsItWas) {
  api.sync_routes().put_profile_row("alice", "p", profile_row("alice", "p", "Cached"));
  ASSERT_TRUE(backend.list_profiles("alice"));

  // A failing list under a new revision does not replace the key: back at the old revision the
  // cached list still answers.
  rev(1);
  api.server().on("GET", "/sync/profiles", Reply::json(500, {{"message", "boom"}}));
  EXPECT_EQ(backend.list_profiles("alice").error(), "boom");
  rev(0);
  auto cached = backend.list_profiles("alice");
  ASSERT_TRUE(cached) << cached.error();
  ASSERT_EQ(cached->size(), 1u);
  EXPECT_EQ(cached->front().profile_name, "Cached");
  EXPECT_EQ(count("GET", "/sync/profiles"), 2u);

  // A failing revision request neither.
  api.server().on("GET", "/sync/rev", Reply::dropped());
  EXPECT_FALSE(backend.list_profiles("alice"));
  api.server().on("GET", "/sync/rev", Reply::json(200, {{"sync_rev", 0}}));
  ASSERT_TRUE(backend.list_profiles("alice"));
  EXPECT_EQ(count("GET", "/sync/profiles"), 2u);
}

TEST_F(WorkerFixture, TwoMissesAtOnceBothFetchWithoutWaitingForEachOtherAndTheLaterStoreWins) {
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  bool release_first = false;
  api.on_route("GET", "/sync/profiles", [&](const RecordedRequest&, const Json&) {
    std::unique_lock lock(mutex);
    const int me = ++arrived;
    changed.notify_all();
    if (me == 1) {
      changed.wait(lock, [&] { return release_first; });
      return Reply::json(200, Json::array({profile_row("alice", "first", "First")}));
    }
    return Reply::json(200, Json::array({profile_row("alice", "second", "Second")}));
  });
  // Lets the held request go however the test ends.
  struct Release {
    std::function<void()> run;
    ~Release() { run(); }
  } release{[&] {
    {
      std::lock_guard lock(mutex);
      release_first = true;
    }
    changed.notify_all();
  }};
  auto first = std::async(std::launch::async, [&] { return backend.list_profiles("alice"); });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return arrived == 1; }));
  }
  // The second call fetches and stores while the first is still in flight.
  auto second = backend.list_profiles("alice");
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second->front().profile_id, "second");
  release.run();
  auto first_rows = first.get();
  ASSERT_TRUE(first_rows) << first_rows.error();
  EXPECT_EQ(first_rows->front().profile_id, "first");

  auto cached = backend.list_profiles("alice");
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->front().profile_id, "first");
  EXPECT_EQ(arrived, 2);
}

// ------------------------------------------------------------------ writes and deletes

TEST_F(WorkerFixture, PackMetadataGoesUpInChunksOfAThousandRows) {
  auto rows = [](int n, int from = 0) {
    std::vector<Json> out;
    for (int i = from; i < from + n; ++i) out.push_back(pack_row("alice", "uuid-" + std::to_string(i), "resource"));
    return out;
  };
  ASSERT_TRUE(backend.upsert_pack_metadata({}));
  EXPECT_TRUE(api.requests().empty());
  ASSERT_TRUE(backend.upsert_pack_metadata(rows(1000)));
  EXPECT_EQ(count("POST", "/sync/packs"), 1u);
  ASSERT_TRUE(backend.upsert_pack_metadata(rows(1001, 1000)));
  auto posts = api.requests("POST", "/sync/packs");
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[1].json().size(), 1000u);
  EXPECT_EQ(posts[2].json().size(), 1u);
  EXPECT_EQ(posts[2].json()[0]["pack_uuid"], "uuid-2000");
  EXPECT_EQ(api.sync_routes().pack_rows("alice").size(), 2001u);
}

TEST_F(WorkerFixture, AFailingChunkStopsTheUploadAndTheChunksBeforeItStay) {
  int calls = 0;
  auto& model = api.sync_routes();
  api.on_route("POST", "/sync/packs", [&](const RecordedRequest& request, const Json& body) {
    if (++calls == 2) return Reply::json(413, {{"message", "Too many rows"}});
    return model.answer(request, body);
  });
  std::vector<Json> rows;
  for (int i = 0; i < 2500; ++i) rows.push_back(pack_row("alice", "uuid-" + std::to_string(i), "resource"));
  EXPECT_EQ(backend.upsert_pack_metadata(std::move(rows)).error(), "Too many rows");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(model.pack_rows("alice").size(), 1000u);
}

TEST_F(WorkerFixture, IdsGoEncodedIntoTheirPathSegmentsTypeBeforeUuid) {
  api.sync_routes().put_pack_row("alice", "0f6b-4c1e", "resource", pack_row("alice", "0f6b-4c1e", "resource"));
  ASSERT_EQ(backend.delete_pack_metadata("ignored", "0f6b-4c1e", "resource"), 1u);
  ASSERT_TRUE(backend.delete_pack_metadata("alice", "a/b c", "be havior"));
  ASSERT_TRUE(backend.get_profile_meta("alice", "p/1 2-._~"));
  auto requests = api.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].target, "/sync/packs/resource/0f6b-4c1e");
  EXPECT_EQ(requests[1].target, "/sync/packs/be%20havior/a%2Fb%20c");
  EXPECT_EQ(requests[2].target, "/sync/profiles/p%2F1%202-._~/meta");
  for (const auto& request : requests) EXPECT_EQ(request.query, "");
}

TEST_F(WorkerFixture, TheDeletedCountIsANonNegativeIntegerKeptTo32Bits) {
  struct Case {
    Reply reply;
    std::uint32_t count;
  } cases[] = {
      {Reply::json(200, {{"deleted", 1}}), 1},
      {Reply::json(200, {{"deleted", true}}), 0},
      {Reply::json(200, {{"deleted", -1}}), 0},
      {Reply::json(200, {{"deleted", 1.5}}), 0},
      {Reply::json(200, {{"deleted", "2"}}), 0},
      {Reply::json(200, {{"deleted", 4294967297ull}}), 1},
      {Reply::json(200, Json::array({{{"deleted", 3}}})), 0},
      {Reply::empty(200), 0},
  };
  for (const auto& c : cases) {
    api.server().on("DELETE", "/sync/packs/resource/u", c.reply);
    auto deleted = backend.delete_pack_metadata("alice", "u", "resource");
    ASSERT_TRUE(deleted) << deleted.error();
    EXPECT_EQ(*deleted, c.count) << c.reply.body;
  }
}

TEST_F(WorkerFixture, ProfileMetaAndErrorTexts) {
  const std::string meta = "/sync/profiles/p/meta";
  struct Case {
    Reply reply;
    Result<std::optional<SyncedProfileMeta>> expected;
  } cases[] = {
      {Reply::json(200, nullptr), std::optional<SyncedProfileMeta>()},
      {Reply::text(200, "OK"), std::optional<SyncedProfileMeta>()},
      {Reply::json(200, {{"created_at", "c"}}), SyncedProfileMeta{"c", std::nullopt}},
      {Reply::json(200, Json::array()), SyncedProfileMeta{}},
      {Reply::json(404, {{"message", "gone"}}), fail("gone")},
      {Reply::text(404, "<!doctype html><h1>Not found</h1>", "text/html"), fail("HTTP 404")},
      {Reply::json(400, {{"message", 5}}), fail("HTTP 400")},
      {Reply::json(400, {{"message", ""}}), fail("")},
  };
  for (const auto& c : cases) {
    api.server().on("GET", meta, c.reply);
    EXPECT_EQ(backend.get_profile_meta("alice", "p"), c.expected) << c.reply.status << " " << c.reply.body;
  }
  api.server().on("PUT", "/sync/profiles", Reply::json(409, {{"message", "stale"}}));
  EXPECT_EQ(backend.upsert_profile(profile_row("alice", "p", "P")).error(), "stale");
}

TEST_F(WorkerFixture, SignedOutEveryOperationFailsAndNothingIsSent) {
  tokens->set(std::nullopt);
  const std::string text = "Not signed in.";
  EXPECT_EQ(backend.get_profile_meta("alice", "p").error(), text);
  EXPECT_EQ(backend.upsert_profile(profile_row("alice", "p", "P")).error(), text);
  EXPECT_EQ(backend.list_profiles("alice").error(), text);
  EXPECT_EQ(backend.list_pack_metadata_brief("alice").error(), text);
  EXPECT_EQ(backend.upsert_pack_metadata({pack_row("alice", "u", "resource")}).error(), text);
  EXPECT_EQ(backend.list_pack_metadata("alice").error(), text);
  EXPECT_EQ(backend.delete_pack_metadata("alice", "u", "resource").error(), text);
  EXPECT_TRUE(api.requests().empty());
}

}  // namespace
}  // namespace tessaline::sync

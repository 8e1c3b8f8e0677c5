#include "sync/worker_api.hpp"

#include <gtest/gtest.h>

#include "fakes/web_api_fake.hpp"
#include "support/raw_http_listener.hpp"
#include "sync/sync_backend_fixture.hpp"

namespace tessaline::sync {
namespace {

using tessaline::testing::Reply;
using tessaline::testing::WebApiFake;
using namespace testing;
using namespace std::chrono_literals;

struct WorkerApiFixture : ::testing::Test {
  WebApiFake api;
  std::shared_ptr<ScriptedTokens> tokens = std::make_shared<ScriptedTokens>("alice");
  std::shared_ptr<WorkerApiClient> client = worker_api_client(api.base_url(), tokens);
};

TEST_F(WorkerApiFixture, SignedOutNothingIsSent) {
  tokens->set(std::nullopt);
  EXPECT_EQ(worker_request(*client, "GET", "/sync/rev").error(), "Not signed in.");
  EXPECT_EQ(worker_byos_settings(*client, "PUT", Json{{"user_id", "alice"}}).error(), "Not signed in.");
  EXPECT_TRUE(api.requests().empty());
}

TEST_F(WorkerApiFixture, TheUrlHasOneSlashAndOnlyTheBearerGoesWithAContentTypeOnlyForABody) {
  EXPECT_EQ(worker_api_client(api.base_url() + "//", tokens)->base_url(), api.base_url());
  EXPECT_EQ(worker_api_client("///", tokens)->base_url(), "");

  tessaline::testing::RawHttpListener listener;
  auto raw = worker_api_client(listener.url() + "//", tokens);
  ASSERT_TRUE(worker_request(*raw, "GET", "/sync/rev"));
  ASSERT_TRUE(worker_request(*raw, "DELETE", "/sync/packs/resource/u"));
  ASSERT_TRUE(worker_request(*raw, "PUT", "/sync/profiles", Json{{"b", 1}, {"a", {{"d", 2}, {"c", 3}}}}));
  const auto heads = listener.heads();
  ASSERT_EQ(heads.size(), 3u);
  const char* request_lines[] = {"GET /sync/rev HTTP/1.1\r\n", "DELETE /sync/packs/resource/u HTTP/1.1\r\n",
                                 "PUT /sync/profiles HTTP/1.1\r\n"};
  for (std::size_t i = 0; i < heads.size(); ++i) {
    EXPECT_TRUE(heads[i].starts_with(request_lines[i])) << heads[i];
    std::vector<std::string> ours;
    for (const auto& line : tessaline::testing::RawHttpListener::header_lines(heads[i]))
      if (line.starts_with("Authorization") || line.starts_with("apikey") || line.starts_with("Content-Type") ||
          line.starts_with("User-Agent"))
        ours.push_back(line);
    std::vector<std::string> expected = {"User-Agent: tessaline/1.0", "Authorization: Bearer alice"};
    if (i == 2) expected.push_back("Content-Type: application/json");
    std::sort(ours.begin(), ours.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ours, expected) << heads[i];
  }
  // The body: compact, keys sorted at every level.
  ASSERT_TRUE(worker_request(*client, "PUT", "/sync/profiles", Json{{"profile_id", "p"}, {"b", 1}, {"a", {{"d", 2}, {"c", 3}}}}));
  EXPECT_EQ(api.requests("PUT", "/sync/profiles").at(0).body, R"({"a":{"c":3,"d":2},"b":1,"profile_id":"p"})");
}

TEST_F(WorkerApiFixture, EveryStatusComesBackAndABodyThatIsNoJsonIsNull) {
  struct Case {
    Reply reply;
    std::uint16_t status;
    Json body;
  } cases[] = {
      {Reply::empty(204), 204, nullptr},
      {Reply::text(200, "OK"), 200, nullptr},
      {Reply::json(200, {{"sync_rev", 4}}), 200, {{"sync_rev", 4}}},
      {Reply::json(500, {{"message", "down"}}), 500, {{"message", "down"}}},
      {Reply::text(404, "<html>nope</html>", "text/html"), 404, nullptr},
  };
  for (const auto& c : cases) {
    api.server().on("GET", "/x", c.reply);
    auto reply = worker_request(*client, "GET", "/x");
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->body, c.body) << c.reply.body;
  }
}

// The web API answers 401 to a token that ran out by its clock: one renewal and one more try;
// without a new token, or refused again, the 401 is the answer.
TEST_F(WorkerApiFixture, A401IsRenewedOnceAndSentAgain) {
  const Reply refused = Reply::json(401, {{"message", "Invalid or expired token"}});
  api.server().sequence("GET", "/x", {refused, Reply::json(200, {{"ok", true}})});
  tokens->set_renewed("bob");
  auto reply = worker_request(*client, "GET", "/x");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->status, 200);
  auto sent = api.server().requests("GET", "/x");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer alice");
  EXPECT_EQ(sent[1].header("authorization"), "Bearer bob");

  for (std::optional<std::string> renewed : {std::optional<std::string>(), std::optional<std::string>("carol")}) {
    api.server().clear_requests();
    api.server().on("GET", "/x", refused);
    tokens->set("alice");
    tokens->set_renewed(renewed);
    reply = worker_request(*client, "GET", "/x");
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 401);
    EXPECT_EQ(api.server().requests("GET", "/x").size(), renewed ? 2u : 1u);
  }
}

TEST_F(WorkerApiFixture, ByosSettingsAreStoredAndReadAndFailuresGiveTheMessage) {
  Json settings = Json::object();
  for (const char* key : {"user_id", "byos_enabled", "byos_provider", "byos_schedule_mode", "byos_daily_time",
                          "byos_weekly_day", "byos_weekly_time", "byos_include_worlds", "byos_include_resource_packs",
                          "byos_include_behavior_packs", "byos_include_skins", "byos_include_dev_packs"})
    settings[key] = key == std::string("user_id") ? Json("alice") : Json(true);
  auto none = worker_byos_settings(*client, "GET");
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ(*none, nullptr);

  ASSERT_TRUE(worker_byos_settings(*client, "PUT", settings));
  const auto body = api.requests("PUT", "/byos/settings").at(0).body;
  EXPECT_TRUE(body.starts_with(R"({"byos_daily_time":)")) << body;
  EXPECT_TRUE(body.ends_with(R"("user_id":"alice"})")) << body;
  auto stored = worker_byos_settings(*client, "GET");
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(stored->size(), settings.size());
  EXPECT_EQ((*stored)["byos_daily_time"], true);

  struct Case {
    Reply reply;
    Result<Json> expected;
  } cases[] = {
      {Reply::json(200, nullptr), Json(nullptr)},
      {Reply::text(200, ""), Json(nullptr)},
      {Reply::json(500, {{"message", "down"}}), fail("down")},
      {Reply::text(404, "<html>gone</html>", "text/html"), fail("HTTP 404")},
      {Reply::json(400, {{"message", 5}}), fail("HTTP 400")},
      {Reply::json(400, {{"message", ""}}), fail("")},
  };
  for (const auto& c : cases) {
    api.server().on("GET", "/byos/settings", c.reply);
    EXPECT_EQ(worker_byos_settings(*client, "GET"), c.expected) << c.reply.status << " " << c.reply.body;
  }
}

TEST_F(WorkerApiFixture, ARequestEndsAtTheWholeRequestLimitWithTheTimeOutText) {
  EXPECT_EQ(client->http_client().options().limits.total_timeout, 60s);
  auto quick = worker_api_client(api.base_url(), tokens, 1s);
  api.server().on("GET", "/sync/rev", Reply::stalled());
  auto reply = worker_request(*quick, "GET", "/sync/rev");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "The service did not answer in time.");
}

}  // namespace
}  // namespace tessaline::sync

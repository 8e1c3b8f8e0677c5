#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "fakes/hosted_backend_fake.hpp"
#include "marketplace/catalog_index.hpp"
#include "marketplace/catalog_query.hpp"
#include "marketplace/marketplace_backend.hpp"
#include "support/raw_http_listener.hpp"

namespace tessaline::marketplace {
namespace {

using testing::HostedBackendFake;
using testing::Reply;

constexpr const char* kFunctionPath = "/functions/v1/check-pack-updates";

Json backend_json(std::string_view text) {
  auto value = json::parse_text(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : Json();
}

// The account service's part in a request: the signed-in user's token, or none.
class FakeAccount final : public AccessTokenSource {
 public:
  std::optional<std::string> valid_access_token() override {
    ++asks;
    return token;
  }
  std::optional<std::string> renewed_access_token(std::string_view refused) override {
    renewals.emplace_back(refused);
    return renewed;
  }
  std::atomic<int> asks{0};
  std::optional<std::string> token;
  std::optional<std::string> renewed;       // what a renewal gives
  std::vector<std::string> renewals;        // the tokens reported refused
};

class MarketplaceBackendTest : public ::testing::Test {
 protected:
  HostedBackendFake hosted;
  std::shared_ptr<FakeAccount> account = std::make_shared<FakeAccount>();
  std::atomic<int>& token_asks = account->asks;
  std::optional<std::string>& user_token = account->token;

  AppEnvConfig hosted_config() const {
    AppEnvConfig config;
    config.supabase_url = hosted.base_url();
    config.supabase_publishable_key = hosted.publishable_key();
    return config;
  }

  std::shared_ptr<MarketplaceBackend> backend(AppEnvConfig config) {
    return build_marketplace_http_client(std::move(config), account);
  }

  MarketplaceBackendResult call(MarketplaceBackend& b, const Json& body = project_detail_request_body("1")) {
    return b.invoke_marketplace_function(body["action"].get<std::string>(), body);
  }
};

TEST_F(MarketplaceBackendTest, EveryBaseReachesTheOneFunctionEndpoint) {
  for (const std::string suffix : {"", "/", "///"}) {
    auto config = hosted_config();
    config.supabase_url += suffix;
    EXPECT_TRUE(call(*backend(config))) << suffix;
  }
  const auto calls = hosted.requests();
  ASSERT_EQ(calls.size(), 3u);
  for (const auto& request : calls) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, kFunctionPath);
    EXPECT_EQ(request.header("user-agent"), "tessaline/1.0");
    EXPECT_EQ(request.header("content-type"), "application/json");
  }
}

TEST_F(MarketplaceBackendTest, WithoutItsAddressOrKeyNothingIsSentAndNoTokenAsked) {
  AppEnvConfig identity_toolkit;
  identity_toolkit.api_url = "https://api.example.org";
  identity_toolkit.firebase_api_key = "fb-key";

  std::vector<AppEnvConfig> configs;
  configs.push_back(hosted_config());
  configs.back().supabase_url = "";
  configs.push_back(hosted_config());
  configs.back().supabase_publishable_key = "";
  configs.push_back(hosted_config());
  configs.back().supabase_url = " \t ";
  configs.push_back(identity_toolkit);
  configs.back().supabase_url = "   ";
  configs.push_back(identity_toolkit);  // no hosted URL at all

  user_token = "user-token";
  for (const auto& config : configs) {
    EXPECT_FALSE(marketplace_backend_configured(config));
    auto result = call(*backend(config));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), (MarketplaceBackendError{true, ""}));
  }
  EXPECT_EQ(token_asks, 0);
  EXPECT_TRUE(hosted.requests().empty());
}

TEST_F(MarketplaceBackendTest, TheBearerIsTheUsersTokenOnlyInTheHostedAccountMode) {
  hosted.accept_token("user-token");
  auto b = backend(hosted_config());

  user_token = "user-token";
  ASSERT_TRUE(call(*b));
  user_token.reset();
  ASSERT_TRUE(call(*b));
  EXPECT_EQ(token_asks, 2);  // asked anew for every request

  const auto calls = hosted.requests();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].header("apikey"), hosted.publishable_key());
  EXPECT_EQ(calls[0].header("authorization"), "Bearer user-token");
  EXPECT_EQ(calls[1].header("apikey"), hosted.publishable_key());
  EXPECT_EQ(calls[1].header("authorization"), "Bearer " + hosted.publishable_key());
}

// The gateway answers 401 "Invalid JWT" to a user's token that ran out by its clock: one
// renewal, one more call with the new token; refused again, the 401 is the answer.
TEST_F(MarketplaceBackendTest, ATokenTheGatewayHoldsExpiredIsRenewedOnce) {
  const std::string user = hosted.add_user({.email = "a@example.test"});
  const std::string expired = hosted.sign_token({{"sub", user}, {"role", "authenticated"}, {"exp", 1}});
  user_token = expired;
  account->renewed = hosted.issue_session(user).access_token;
  auto b = backend(hosted_config());
  auto reply = call(*b);
  ASSERT_TRUE(reply) << reply.error().text;
  auto calls = hosted.requests();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].header("authorization"), "Bearer " + expired);
  EXPECT_EQ(calls[1].header("authorization"), "Bearer " + *account->renewed);
  EXPECT_EQ(account->renewals, std::vector<std::string>{expired});

  hosted.clear_requests();
  account->renewed = expired;
  reply = call(*b);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().text, R"(HTTP 401: {"code":401,"message":"Invalid JWT"})");
  EXPECT_EQ(hosted.requests().size(), 2u);

  // The publishable key has nothing to renew.
  hosted.clear_requests();
  user_token.reset();
  hosted.script_function("check-pack-updates", "", Reply::json(401, {{"code", 401}, {"message", "Invalid JWT"}}));
  EXPECT_FALSE(call(*b));
  EXPECT_EQ(hosted.requests().size(), 1u);
  EXPECT_EQ(account->renewals.size(), 2u);
}

TEST_F(MarketplaceBackendTest, TheIdentityToolkitModeSendsTheKeyEvenWhenItIsEmpty) {
  // The exact header lines, empty values included, as they leave the client.
  testing::RawHttpListener listener;
  AppEnvConfig identity_toolkit;
  identity_toolkit.supabase_url = listener.url();
  identity_toolkit.api_url = "https://api.example.org";
  identity_toolkit.firebase_api_key = "fb-key";
  user_token = "user-token";
  EXPECT_TRUE(marketplace_backend_configured(identity_toolkit));
  EXPECT_EQ(call(*backend(identity_toolkit)), Json(nullptr));

  identity_toolkit.supabase_publishable_key = "pk";
  EXPECT_EQ(call(*backend(identity_toolkit)), Json(nullptr));
  EXPECT_EQ(token_asks, 0);  // the user's token belongs to the other service

  const auto heads = listener.heads();
  ASSERT_EQ(heads.size(), 2u);
  auto lines = testing::RawHttpListener::header_lines(heads[0]);
  auto has = [&](std::string_view line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(heads[0].starts_with("POST /functions/v1/check-pack-updates HTTP/1.1\r\n")) << heads[0];
  EXPECT_TRUE(has("apikey:")) << heads[0];
  EXPECT_TRUE(has("Authorization: Bearer ")) << heads[0];
  lines = testing::RawHttpListener::header_lines(heads[1]);
  EXPECT_TRUE(has("apikey: pk")) << heads[1];
  EXPECT_TRUE(has("Authorization: Bearer pk")) << heads[1];
}

TEST_F(MarketplaceBackendTest, AHeaderWithAControlCharacterIsLeftOut) {
  auto config = hosted_config();
  config.supabase_publishable_key = "key\nInjected: yes";
  user_token = "user-token";
  auto result = call(*backend(config));
  ASSERT_FALSE(result);  // the gateway wants its key
  const auto calls = hosted.requests();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].header("apikey"), std::nullopt);
  EXPECT_EQ(calls[0].header("injected"), std::nullopt);
  EXPECT_EQ(calls[0].header("authorization"), "Bearer user-token");

  // A tab is allowed; signed out, the bad key would also be the bearer, so both go.
  config.supabase_publishable_key = "a\tb\x7F";
  user_token.reset();
  (void)call(*backend(config));
  ASSERT_EQ(hosted.requests().size(), 2u);
  EXPECT_EQ(hosted.requests()[1].header("apikey"), std::nullopt);
  EXPECT_EQ(hosted.requests()[1].header("authorization"), std::nullopt);
}

TEST_F(MarketplaceBackendTest, BodiesAreCompactWithMembersInByteOrder) {
  auto b = backend(hosted_config());
  MarketplaceProjectsQuery seeded{.search = "é \"x\"", .sort_by = "random", .seed = 9, .page = 2, .page_size = 6};
  const Json bodies[] = {
      marketplace_page_request_body(MarketplaceProjectsQuery{}, true),
      marketplace_page_request_body(seeded, false),
      marketplace_media_request_body({"b", "a"}, std::map<std::string, std::optional<std::string>>{{"b", "r"}, {"a", std::nullopt}}),
      marketplace_media_request_body({"1"}, std::nullopt),
      project_detail_request_body("42"),
  };
  for (const auto& body : bodies) ASSERT_TRUE(call(*b, body));
  const auto calls = hosted.function_calls("check-pack-updates");
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].body,
            R"({"action":"get_marketplace","category":"all","includeTotal":true,"page":1,"pageSize":12,"search":"","seed":null,"sortBy":"popular"})");
  EXPECT_EQ(calls[1].body,
            "{\"action\":\"get_marketplace\",\"category\":\"all\",\"includeTotal\":false,\"page\":2,\"pageSize\":6,"
            "\"search\":\"\xC3\xA9 \\\"x\\\"\",\"seed\":9,\"sortBy\":\"random\"}");
  EXPECT_EQ(calls[2].body, R"({"action":"get_marketplace_media","knownRevisions":{"a":null,"b":"r"},"projectIds":["b","a"]})");
  EXPECT_EQ(calls[3].body, R"({"action":"get_marketplace_media","knownRevisions":null,"projectIds":["1"]})");
  EXPECT_EQ(calls[4].body, R"({"action":"get_project_detail","projectId":"42"})");

  // A body built elsewhere is sent with its members sorted too.
  ASSERT_TRUE(call(*b, backend_json(R"({"projectId":"7","action":"get_project_detail","z":{"b":1,"a":2}})")));
  EXPECT_EQ(hosted.requests().back().body, R"({"action":"get_project_detail","projectId":"7","z":{"a":2,"b":1}})");
}

TEST_F(MarketplaceBackendTest, RepliesAreReadByStatus) {
  auto b = backend(hosted_config());
  struct Case {
    const char* name;
    Reply reply;
    MarketplaceBackendResult expected;
  };
  const Case cases[] = {
      {"204", Reply::empty(204), Json(nullptr)},
      {"empty 200", Reply::text(200, "", "application/json"), Json(nullptr)},
      {"json", Reply::text(200, R"( {"success":true,"n":[1]} )", "application/json"), backend_json(R"({"success":true,"n":[1]})")},
      {"bad json", Reply::text(200, "{bad", "application/json"),
       std::unexpected(MarketplaceBackendError{false, json::parse_text("{bad").error()})},
      {"500", Reply::text(500, "oops"), std::unexpected(MarketplaceBackendError{false, "HTTP 500: oops"})},
      {"500 verbatim", Reply::text(500, "  {\"message\":\"x\"}\n"),
       std::unexpected(MarketplaceBackendError{false, "HTTP 500:   {\"message\":\"x\"}\n"})},
      {"unreadable 500", [] { Reply r = Reply::dropped(); r.status = 500; return r; }(),
       std::unexpected(MarketplaceBackendError{false, "HTTP 500: "})},
      {"302", Reply::text(302, "moved"), std::unexpected(MarketplaceBackendError{false, "HTTP 302: moved"})},
      {"endless", Reply{.endless = true},
       std::unexpected(MarketplaceBackendError{false, http::too_large_text(kMarketplaceReplyLimit)})},
  };
  for (const auto& c : cases) {
    hosted.clear_scripts();
    hosted.script_function("check-pack-updates", "get_project_detail", c.reply);
    EXPECT_EQ(call(*b), c.expected) << c.name;
  }

  // A body cut short on a successful status fails with the client's own description.
  hosted.clear_scripts();
  hosted.script_function("check-pack-updates", "", Reply::dropped());
  auto cut = call(*b);
  ASSERT_FALSE(cut);
  EXPECT_FALSE(cut.error().not_configured);
  EXPECT_FALSE(cut.error().text.empty());
  EXPECT_FALSE(cut.error().text.starts_with("HTTP "));

  // Nobody listening.
  auto config = hosted_config();
  config.supabase_url = "http://127.0.0.1:1";
  auto refused = call(*backend(config));
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.error().not_configured);
  EXPECT_FALSE(refused.error().text.empty());
}

TEST_F(MarketplaceBackendTest, TheFakeFunctionAnswersEachAction) {
  hosted.set_marketplace_projects({backend_json(R"({"id":"1","name":"Red Castle","thumbnailUrl":"https://t/1","mediaRevision":"r1"})"),
                                   backend_json(R"({"id":"2","name":"Blue Castle","className":"Addons"})"),
                                   backend_json(R"({"id":"3","name":"Farm"})")});
  auto b = backend(hosted_config());
  MarketplaceProjectsQuery query{.search = "castle", .page = 2, .page_size = 1};
  auto reply = call(*b, marketplace_page_request_body(query, true));
  ASSERT_TRUE(reply) << reply.error().text;
  auto page = read_marketplace_page_reply(*reply, query, std::nullopt);
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(page->total, 2u);
  ASSERT_EQ(page->projects.size(), 1u);
  EXPECT_EQ(page->projects[0]["id"], "2");

  reply = call(*b, marketplace_media_request_body({"3", "1", "9"}, std::nullopt));
  ASSERT_TRUE(reply);
  EXPECT_EQ(read_marketplace_media_reply(*reply),
            (std::vector<MarketplaceMediaEntry>{{"3", std::nullopt, std::nullopt}, {"1", "https://t/1", "r1"}}));

  reply = call(*b, project_detail_request_body("3"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(read_project_detail_reply(*reply), backend_json(R"({"id":"3","name":"Farm"})"));
  reply = call(*b, project_detail_request_body("404"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(read_project_detail_reply(*reply), std::nullopt);

  // A scripted fault takes its turn, then the function answers again.
  hosted.script_function("check-pack-updates", "get_project_detail", Reply::text(503, "busy"), 1);
  EXPECT_EQ(call(*b, project_detail_request_body("3")).error().text, "HTTP 503: busy");
  EXPECT_TRUE(call(*b, project_detail_request_body("3")));
}

TEST_F(MarketplaceBackendTest, HostedAndLocalBrowsingGiveTheSamePages) {
  // Distinct keys in every order, so that both roads have one right answer.
  auto project = [](std::string id, std::string name, std::string description, std::optional<std::int64_t> class_id,
                    std::vector<std::string> categories, std::uint64_t downloads, std::string updated,
                    std::optional<std::string> created) {
    return CatalogProject{.id = std::move(id), .name = std::move(name), .description = std::move(description),
                          .categories = std::move(categories), .class_id = class_id, .latest_date = std::move(updated),
                          .date_created = std::move(created), .downloads_count = downloads};
  };
  const std::vector<CatalogProject> catalogue = {
      project("101", "Red Castle", "A keep on a hill", 6913, {"Maps"}, 500, "2025-03-01T00:00:00Z", "2024-01-05T00:00:00Z"),
      project("102", "Desert Temple", "Sand and traps", 6913, {"Adventure"}, 80, "2025-01-10T00:00:00Z", "2024-06-01T00:00:00Z"),
      project("103", "Castle Walls Addon", "More walls", 4984, {}, 950, "2024-12-24T00:00:00Z", std::nullopt),
      project("104", "Soft Shaders", "Light for the desert nights", 6929, {"Shader"}, 1200, "2025-02-02T00:00:00Z",
              "2023-11-11T00:00:00Z"),
      project("105", "Knight Skins", "Armour for the castle guard", std::nullopt, {"Skin Pack"}, 42,
              "2025-04-04T00:00:00Z", "2025-04-01T00:00:00Z"),
      project("106", "Redstone Scripts", "Automation", std::nullopt, {"Scripting"}, 300, "2024-08-08T00:00:00Z",
              "2024-08-01T00:00:00Z"),
      project("107", "Sky Castle", "Floating islands", 6913, {"World"}, 610, "2024-10-10T00:00:00Z", "2024-02-02T00:00:00Z"),
      project("108", "Cactus Farm", "Desert crops", 4984, {}, 5, "2025-05-05T00:00:00Z", "2025-05-01T00:00:00Z"),
  };
  const FakeClock clock;
  const CatalogIndex index = build_catalog_index(catalogue, 1);
  std::vector<Json> served;
  for (const auto& p : catalogue) {
    Json json = catalog_project_to_json(p, clock);
    if (p.date_created) json["dateCreated"] = *p.date_created;
    served.push_back(std::move(json));
  }
  hosted.set_marketplace_projects(served);
  auto b = backend(hosted_config());
  auto ids = [](const std::vector<Json>& projects) {
    std::vector<std::string> out;
    for (const auto& p : projects) out.push_back(p.value("id", std::string()));
    return out;
  };

  for (std::string sort : {"popular", "updated", "newest", "random"}) {
    for (std::string category : {"all", "addon", "world", "texture", "skin", "script"}) {
      for (std::string search : {"", "castle", "DESERT ", "walls"}) {
        for (std::uint32_t page : {1u, 2u}) {
          MarketplaceProjectsQuery query{.search = search, .category = category, .sort_by = sort, .seed = 7,
                                         .page = page, .page_size = sort == "random" ? 50u : 2u};
          const std::string name = sort + "/" + category + "/'" + search + "'/" + std::to_string(page);
          const MarketplaceProjectPage local = local_marketplace_page(index, query, clock);
          auto reply = call(*b, marketplace_page_request_body(query, true));
          ASSERT_TRUE(reply) << name << ": " << reply.error().text;
          auto remote = read_marketplace_page_reply(*reply, query, std::nullopt);
          ASSERT_TRUE(remote) << name << ": " << remote.error();
          EXPECT_EQ(remote->total, local.total) << name;
          auto remote_ids = ids(remote->projects);
          auto local_ids = ids(local.projects);
          // Each side shuffles in its own way: the same projects, not the same order.
          if (sort == "random") {
            std::ranges::sort(remote_ids);
            std::ranges::sort(local_ids);
          }
          EXPECT_EQ(remote_ids, local_ids) << name;
        }
      }
    }
  }
  // The table reaches into descriptions and every order differs.
  EXPECT_EQ(local_marketplace_page(index, {.search = "desert", .page_size = 10}, clock).total, 3u);
}

// ------------------------------------------------------------------ unsuccessful replies

TEST(MarketplaceReplies, PageRepliesFollowTheUnsuccessfulRule) {
  const MarketplaceProjectsQuery query{.page = 3, .page_size = 6};
  struct Case {
    const char* reply;
    std::optional<std::string> report;  // set when the reply is unsuccessful
  };
  const Case unsuccessful[] = {
      {"null", "Backend returned unsuccessful response"},
      {"[]", "Backend returned unsuccessful response"},
      {R"({"success":true})", "Backend returned unsuccessful response"},
      {R"({"success":true,"projects":[],"error":null})", "Backend returned unsuccessful response"},
      {R"({"success":false,"projects":[]})", "Backend returned unsuccessful response"},
      {R"({"success":false,"projects":[],"message":"down"})", "down"},
      {R"({"message":5,"error":"x","projects":[]})", "Backend returned unsuccessful response"},
      {R"({"error":"boom"})", "boom"},
      {R"({"error":{"text":"boom"}})", "Backend returned unsuccessful response"},
  };
  for (const auto& c : unsuccessful) {
    auto page = read_marketplace_page_reply(backend_json(c.reply), query, 5);
    ASSERT_FALSE(page) << c.reply;
    EXPECT_EQ(page.error(), *c.report) << c.reply;
  }

  auto page = read_marketplace_page_reply(backend_json(R"({"projects":5})"), query, std::nullopt);
  ASSERT_TRUE(page);
  EXPECT_EQ(*page, (MarketplaceProjectPage{{}, 0, 3, 6}));
  page = read_marketplace_page_reply(backend_json(R"({"success":"false","projects":[{"id":1},2]})"), query, std::nullopt);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->projects, (std::vector<Json>{backend_json(R"({"id":1})"), 2}));

  struct Total {
    const char* member;
    std::optional<std::uint32_t> known;
    std::uint32_t total;
  };
  const Total totals[] = {
      {"", 40, 40},     {"", std::nullopt, 0},     {R"(,"total":-1)", 40, 40}, {R"(,"total":2.5)", std::nullopt, 0},
      {R"(,"total":"9")", 40, 40}, {R"(,"total":9)", 40, 9}, {R"(,"total":4294967297)", 40, 1},
  };
  for (const auto& t : totals) {
    auto read = read_marketplace_page_reply(backend_json(std::string(R"({"projects":[])") + t.member + "}"), query, t.known);
    ASSERT_TRUE(read) << t.member;
    EXPECT_EQ(read->total, t.total) << t.member;
  }
  page = read_marketplace_page_reply(backend_json(R"({"projects":[],"page":4294967298,"pageSize":0})"), query, std::nullopt);
  EXPECT_EQ(page->page, 2u);
  EXPECT_EQ(page->page_size, 0u);
  page = read_marketplace_page_reply(backend_json(R"({"projects":[],"page":-2,"pageSize":"6"})"), query, std::nullopt);
  EXPECT_EQ(page->page, 3u);
  EXPECT_EQ(page->page_size, 6u);
}

TEST(MarketplaceReplies, MediaAndDetailRepliesKeepOnlyUsableValues) {
  auto media = read_marketplace_media_reply(backend_json(
      R"({"media":[{"id":"1","thumbnailUrl":"t","mediaRevision":"r"},{"id":2},{"thumbnailUrl":"t"},5,)"
      R"({"id":"3","thumbnailUrl":null,"mediaRevision":7},{"id":"1","thumbnailUrl":"t2"}]})"));
  EXPECT_EQ(media, (std::vector<MarketplaceMediaEntry>{
                       {"1", "t", "r"}, {"3", std::nullopt, std::nullopt}, {"1", "t2", std::nullopt}}));
  for (const char* empty : {"{}", "null", R"({"media":{}})", R"({"success":true,"media":"x"})"})
    EXPECT_EQ(read_marketplace_media_reply(backend_json(empty)), std::vector<MarketplaceMediaEntry>{}) << empty;
  for (const char* failed : {R"({"success":false,"media":[{"id":"1"}]})", R"({"error":null,"media":[{"id":"1"}]})"})
    EXPECT_EQ(read_marketplace_media_reply(backend_json(failed)), std::nullopt) << failed;

  EXPECT_EQ(read_project_detail_reply(backend_json(R"({"success":true,"project":{"id":"1"}})")), backend_json(R"({"id":"1"})"));
  EXPECT_EQ(read_project_detail_reply(backend_json(R"({"project":[]})")), Json::array());
  for (const char* none : {R"({"success":true,"project":null})", R"({"success":true})", "null",
                           R"({"success":false,"project":{"id":"1"}})", R"({"error":"x","project":{"id":"1"}})"})
    EXPECT_EQ(read_project_detail_reply(backend_json(none)), std::nullopt) << none;
}

}  // namespace
}  // namespace tessaline::marketplace

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "fakes/fake_catalog.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "account/session_tokens.hpp"
#include "support/encoding.hpp"
#include "support/http_client.hpp"

namespace tessaline::testing {
namespace {

class HostedBackendFakeTest : public ::testing::Test {
 protected:
  HostedBackendFake hosted;
  http::Client client;

  // A function call as the marketplace back end sends it; `bearer` empty: no Authorization.
  http::HttpResult<http::Response> call(const std::string& function, const Json& body, std::string apikey = kFakePublishableKey,
                    std::string bearer = kFakePublishableKey, std::string method = "POST") {
    http::Request request = method == "POST" ? http::post(hosted.base_url() + "/functions/v1/" + function)
                                             : http::get(hosted.base_url() + "/functions/v1/" + function);
    if (!apikey.empty()) request.header("apikey", apikey);
    if (!bearer.empty()) request.bearer(bearer);
    if (method == "POST") request.json(body);
    return client.send(request);
  }

  void control(const std::string& name, const Json& body, int status = 204) {
    auto reply = client.send(http::post(hosted.base_url() + "/__fake/" + name).json(body));
    ASSERT_TRUE(reply) << name;
    EXPECT_EQ(reply->status, status) << name << ": " << reply->body;
  }

  // How many function calls wait in a hold.
  int held_calls() {
    auto reply = client.send(http::get(hosted.base_url() + "/__fake/held-functions"));
    return reply ? Json::parse(reply->body)["held"].get<int>() : -1;
  }
};

TEST_F(HostedBackendFakeTest, TheCatalogStartsItOnTheHostedUrlWithoutEndpointEntries) {
  auto found = fake_catalog().find("hosted-backend");
  ASSERT_NE(found, fake_catalog().end());
  auto fake = found->second();
  // Its address is the configured hosted URL, not an entry of the endpoint table.
  EXPECT_TRUE(fake->endpoints().empty());
  EXPECT_TRUE(fake->base_url().starts_with("http://127.0.0.1:"));
}

TEST_F(HostedBackendFakeTest, TheGatewayLetsThroughOnlyItsKeyAndAcceptedTokens) {
  const Json body = {{"action", "get_project_detail"}, {"projectId", "1"}};
  struct Case {
    std::string apikey, bearer, method, function;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"", kFakePublishableKey, "POST", "check-pack-updates", 401, "No API key found in request"},
      {"other", kFakePublishableKey, "POST", "check-pack-updates", 401, "Invalid API key"},
      {kFakePublishableKey, "", "POST", "check-pack-updates", 401, "Missing authorization header"},
      {kFakePublishableKey, "user-token", "POST", "check-pack-updates", 401, "Invalid JWT"},
      {kFakePublishableKey, kFakePublishableKey, "GET", "check-pack-updates", 405, "Method not allowed"},
      {kFakePublishableKey, kFakePublishableKey, "POST", "no-such-function", 404, "Requested function was not found"},
      {kFakePublishableKey, kFakePublishableKey, "POST", "check-pack-updates", 200, ""},
  };
  for (const auto& c : cases) {
    auto reply = call(c.function, body, c.apikey, c.bearer, c.method);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status) << c.apikey << " / " << c.bearer << " / " << c.function;
    if (!c.message.empty()) {
      EXPECT_EQ(Json::parse(reply->body)["message"], c.message) << reply->body;
    }
  }

  // A signed-in user's token passes once the fake knows it.
  control("accept-token", {{"token", "user-token"}});
  auto reply = call("check-pack-updates", body, kFakePublishableKey, "user-token");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  // Every call is recorded with its headers and body, refused ones included.
  const auto calls = hosted.function_calls("check-pack-updates");
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls.back().header("authorization"), "Bearer user-token");
  EXPECT_EQ(calls.back().json(), body);
}

TEST_F(HostedBackendFakeTest, FunctionsAnswerAndScriptsTakeTheirTurnPerAction) {
  control("marketplace-projects", Json::parse(R"([{"id":"1","name":"Castle"},{"id":2,"name":"Farm","className":"Addons"}])"));
  auto page = call("check-pack-updates", {{"action", "get_marketplace"}, {"category", "addon"}, {"page", 1}, {"pageSize", 12}});
  ASSERT_TRUE(page);
  EXPECT_EQ(Json::parse(page->body),
            Json::parse(R"({"success":true,"projects":[{"id":2,"name":"Farm","className":"Addons"}],"page":1,"pageSize":12,"total":1})"));
  auto detail = call("check-pack-updates", {{"action", "get_project_detail"}, {"projectId", "2"}});
  EXPECT_EQ(Json::parse(detail->body)["project"]["name"], "Farm");  // numeric ids answer by their text

  // A scripted reply for one action, twice; other actions keep the function's answer.
  control("function-reply", {{"function", "check-pack-updates"}, {"action", "get_marketplace"}, {"times", 2},
                             {"status", 500}, {"body", "oops"}});
  const Json media = {{"action", "get_marketplace_media"}, {"projectIds", {"1"}}, {"knownRevisions", nullptr}};
  EXPECT_EQ(call("check-pack-updates", media)->status, 200);
  for (int i = 0; i < 2; ++i) {
    auto scripted = call("check-pack-updates", {{"action", "get_marketplace"}});
    EXPECT_EQ(scripted->status, 500);
    EXPECT_EQ(scripted->body, "oops");
  }
  EXPECT_EQ(call("check-pack-updates", {{"action", "get_marketplace"}})->status, 200);

  // Without an action and times, a script answers every call until cleared.
  control("function-reply", {{"function", "check-pack-updates"}, {"status", 204}});
  EXPECT_EQ(call("check-pack-updates", media)->status, 204);
  EXPECT_EQ(call("check-pack-updates", media)->status, 204);
  control("clear-scripts", nullptr);
  EXPECT_EQ(call("check-pack-updates", media)->status, 200);

  // Other functions register by name and see the body as read.
  hosted.on_function("echo", [](const RecordedRequest&, const Json& body) { return Reply::json(200, body); });
  EXPECT_EQ(Json::parse(call("echo", {{"x", 1}})->body), (Json{{"x", 1}}));

  control("function-reply", {{"action", "x"}}, 400);
  control("marketplace-projects", {{"id", "1"}}, 400);
  control("accept-token", Json::array(), 400);
}

TEST_F(HostedBackendFakeTest, AHeldCallWaitsForTheReleaseThenGetsTheFunctionsOwnAnswer) {
  hosted.on_function("echo", [](const RecordedRequest&, const Json& body) { return Reply::json(200, body); });
  control("function-reply", {{"function", "echo"}, {"action", "status"}, {"hold", true}, {"times", 1}});
  auto held = std::async(std::launch::async, [&] { return call("echo", {{"action", "status"}, {"n", 1}}); });
  while (held_calls() == 0) std::this_thread::yield();
  EXPECT_EQ(held_calls(), 1);
  // Other actions, and the same action once the hold's turns are used, are not held.
  EXPECT_EQ(Json::parse(call("echo", {{"action", "other"}})->body), (Json{{"action", "other"}}));
  EXPECT_EQ(Json::parse(call("echo", {{"action", "status"}, {"n", 2}})->body)["n"], 2);
  EXPECT_EQ(held.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

  control("release-functions", nullptr);
  auto reply = held.get();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(Json::parse(reply->body)["n"], 1);
  EXPECT_EQ(held_calls(), 0);
}

TEST_F(HostedBackendFakeTest, AHeldCallThenTakesALaterScript) {
  hosted.on_function("echo", [](const RecordedRequest&, const Json& body) { return Reply::json(200, body); });
  control("function-reply", {{"function", "echo"}, {"action", "status"}, {"hold", true}, {"times", 1}});
  control("function-reply", {{"function", "echo"}, {"action", "status"}, {"status", 202}, {"body", "late"}, {"times", 1}});
  auto held = std::async(std::launch::async, [&] { return call("echo", {{"action", "status"}}); });
  while (held_calls() == 0) std::this_thread::yield();
  control("release-functions", nullptr);
  auto reply = held.get();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 202);
  EXPECT_EQ(reply->body, "late");
  // The script's one turn went to the held call.
  EXPECT_EQ(call("echo", {{"action", "status"}})->status, 200);
}

TEST_F(HostedBackendFakeTest, AccountsSignInFromOutsideAndRouteScriptsMatchTargetsInTurn) {
  control("add-user", {{"email", "a@example.test"}, {"password", "pw"}, {"id", "u1"}}, 200);
  control("profile", {{"id", "u1"}, {"username", "ann"}});
  auto sign_in = [&](const std::string& password) {
    return client.send(http::post(hosted.base_url() + "/auth/v1/token?grant_type=password")
                           .apikey(kFakePublishableKey)
                           .json({{"email", "a@example.test"}, {"password", password}}));
  };
  auto session = sign_in("pw");
  ASSERT_TRUE(session);
  ASSERT_EQ(session->status, 200) << session->body;
  const Json tokens = Json::parse(session->body);
  EXPECT_EQ(tokens["user"]["id"], "u1");
  // The session's access token passes the functions' gateway too.
  EXPECT_EQ(call("check-pack-updates", {{"action", "get_marketplace"}}, kFakePublishableKey,
                 tokens["access_token"].get<std::string>())->status, 200);
  EXPECT_EQ(Json::parse(sign_in("wrong")->body)["msg"], "Invalid login credentials");

  // A target with a query matches the raw target's beginning, once here; the service answers after.
  control("route-reply", {{"method", "POST"}, {"target", "/auth/v1/token?grant_type=password"}, {"times", 1},
                          {"status", 503}, {"body", {{"msg", "busy"}}}});
  EXPECT_EQ(sign_in("pw")->status, 503);
  EXPECT_EQ(sign_in("pw")->status, 200);
  // A target without one matches the decoded path, whatever the query.
  control("route-reply", {{"method", "GET"}, {"target", "/rest/v1/profiles"}, {"status", 204}});
  auto read = client.send(http::get(hosted.base_url() + "/rest/v1/profiles?id=eq.u%201").apikey(kFakePublishableKey));
  EXPECT_EQ(read->status, 204);
  EXPECT_EQ(hosted.requests().back().target, "/rest/v1/profiles?id=eq.u%201");
  control("clear-scripts", nullptr);
  read = client.send(http::get(hosted.base_url() + "/rest/v1/profiles?id=eq.u1")
                         .apikey(kFakePublishableKey)
                         .header("Accept", "application/vnd.pgrst.object+json"));
  EXPECT_EQ(Json::parse(read->body)["username"], "ann");

  control("route-reply", {{"method", "GET"}}, 400);
  control("add-user", {{"password", "pw"}}, 400);
  control("profile", {{"username", "x"}}, 400);
}

TEST_F(HostedBackendFakeTest, MailedCodesConfirmSignUpsAndReauthenticateEachOnce) {
  auto post = [&](const std::string& path, const Json& body, const std::string& bearer = "") {
    http::Request request = http::post(hosted.base_url() + "/auth/v1/" + path).apikey(kFakePublishableKey).json(body);
    if (!bearer.empty()) request.bearer(bearer);
    return client.send(request);
  };
  auto code_control = [&](const std::string& email) {
    return client.send(http::get(hosted.base_url() + "/__fake/emailed-code?email=" + email));
  };
  EXPECT_EQ(code_control("new@example.test")->status, 404);

  ASSERT_EQ(post("signup", {{"email", "New@Example.test"}, {"password", "pw-1234567"}})->status, 200);
  auto mailed = code_control("new@example.test");
  ASSERT_EQ(mailed->status, 200);
  const std::string first = Json::parse(mailed->body)["code"].get<std::string>();
  EXPECT_EQ(first.size(), 6u);
  EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos);
  // The account is unconfirmed until the code comes back.
  EXPECT_EQ(Json::parse(post("token?grant_type=password", {{"email", "new@example.test"}, {"password", "pw-1234567"}})->body)["msg"],
            "Email not confirmed");

  // A resend replaces the code: the first one no longer verifies, the newest does, once.
  ASSERT_EQ(post("resend", {{"type", "signup"}, {"email", "new@example.test"}})->status, 200);
  const std::string second = *hosted.emailed_code("new@example.test");
  auto verify = [&](const std::string& token) {
    return post("verify", {{"type", "signup"}, {"email", "new@example.test"}, {"token", token}})->status;
  };
  if (second != first) {
    EXPECT_EQ(verify(first), 403);
  }
  EXPECT_EQ(verify(second), 200);
  EXPECT_EQ(verify(second), 403);
  auto session = post("token?grant_type=password", {{"email", "new@example.test"}, {"password", "pw-1234567"}});
  ASSERT_EQ(session->status, 200) << session->body;
  const std::string token = Json::parse(session->body)["access_token"].get<std::string>();

  // A password change carries the re-authentication code as its nonce.
  auto change = [&](const Json& body) {
    return client.send(http::put(hosted.base_url() + "/auth/v1/user").apikey(kFakePublishableKey).bearer(token).json(body));
  };
  ASSERT_EQ(client.send(http::get(hosted.base_url() + "/auth/v1/reauthenticate").apikey(kFakePublishableKey).bearer(token))->status, 200);
  const std::string nonce = *hosted.emailed_code("new@example.test");
  EXPECT_EQ(change({{"password", "pw-7654321"}, {"nonce", "000000" == nonce ? "111111" : "000000"}})->status, 400);
  EXPECT_EQ(change({{"password", "pw-7654321"}, {"nonce", nonce}})->status, 200);
  EXPECT_EQ(change({{"password", "pw-0000000"}, {"nonce", nonce}})->status, 400);
  EXPECT_EQ(post("token?grant_type=password", {{"email", "new@example.test"}, {"password", "pw-7654321"}})->status, 200);

  // No mail goes to an unknown address, and the reply does not tell.
  EXPECT_EQ(post("recover", {{"email", "nobody@example.test"}})->status, 200);
  EXPECT_EQ(hosted.emailed_code("nobody@example.test"), std::nullopt);
}


// Every area checks a bearer as its service does. The auth interface (GoTrue, internal/api/auth.go:
// requireAuthentication, parseJWTClaims, maybeLoadUserOrSession) answers a token it cannot verify
// with 403 "bad_jwt", an ended session with 403 "session_not_found", a removed account with 403
// "user_not_found", no bearer with 401 "no_authorization"; the tables (PostgREST's error
// reference, PGRST301 and PGRST303) answer 401 and name the reason in WWW-Authenticate, and
// never serve a refused token as anonymous; storage (storage-api, errors "InvalidJWT") answers
// 400; the function gateway 401 "Invalid JWT". Sessions are the auth interface's business only.
TEST_F(HostedBackendFakeTest, TokensItDidNotSignOrThatWereAlteredAreRefusedEverywhere) {
  const std::string id = hosted.add_user({.email = "a@example.test", .password = "pw"});
  const std::string gone = hosted.add_user({.email = "gone@example.test"});
  hosted.sync_tables().put_row("synced_addon_profiles", {{"user_id", id}, {"profile_id", "p"}, {"profile_name", "P"}});
  const std::string live = hosted.issue_session(id).access_token;
  const std::string of_removed = hosted.issue_session(gone).access_token;
  hosted.remove_user(gone);
  const auto ended_session = hosted.issue_session(id);
  const std::string& ended = ended_session.access_token;
  {
    auto logout = client.send(http::post(hosted.base_url() + "/auth/v1/logout").apikey(kFakePublishableKey).bearer(ended));
    ASSERT_EQ(logout->status, 204);
  }
  const auto dot = live.find('.');
  const auto last = live.rfind('.');
  Json claims = *access_token_claims(live);
  claims["email"] = "other@example.test";
  const std::string altered_payload = live.substr(0, dot + 1) +
                                      encoding::base64_encode(json::to_compact(claims), encoding::Base64::url_unpadded) +
                                      live.substr(last);
  const std::string unsigned_token = "eyJhbGciOiJub25lIn0." + live.substr(dot + 1, last - dot);
  const std::string foreign_key = live.substr(0, last + 1) + "c2lnbmF0dXJl";
  Json expired_claims = claims;
  expired_claims["email"] = "a@example.test";
  expired_claims["exp"] = 1;

  struct Case {
    const char* label;
    std::string bearer;
    int auth_status;
    std::string auth_code;  // the auth interface's error_code; empty: 200
    int table_status;
    std::string table_code;  // PostgREST's code; empty: the row is served
    int storage_status;
    int function_status;
  } cases[] = {
      {"live", live, 200, "", 200, "", 200, 200},
      {"payload altered", altered_payload, 403, "bad_jwt", 401, "PGRST301", 400, 401},
      {"unsigned", unsigned_token, 403, "bad_jwt", 401, "PGRST301", 400, 401},
      {"signed with another key", foreign_key, 403, "bad_jwt", 401, "PGRST301", 400, 401},
      {"not a token", "abc", 403, "bad_jwt", 401, "PGRST301", 400, 401},
      {"expired", hosted.sign_token(expired_claims), 403, "bad_jwt", 401, "PGRST303", 400, 401},
      {"session ended", ended, 403, "session_not_found", 200, "", 200, 200},
      {"account removed", of_removed, 403, "user_not_found", 200, "", 200, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto user = client.send(http::get(hosted.base_url() + "/auth/v1/user").apikey(kFakePublishableKey).bearer(c.bearer));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->status, c.auth_status) << user->body;
    if (!c.auth_code.empty()) {
      const Json body = Json::parse(user->body);
      EXPECT_EQ(body["error_code"], c.auth_code) << user->body;
      EXPECT_EQ(body["code"], c.auth_status) << user->body;
      EXPECT_TRUE(body["msg"].is_string()) << user->body;
    }

    auto rows = client.send(http::get(hosted.base_url() + "/rest/v1/synced_addon_profiles?select=profile_id")
                                .apikey(kFakePublishableKey)
                                .bearer(c.bearer));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->status, c.table_status) << rows->body;
    if (c.table_code.empty()) {
      // The tables take the token's "sub" once it verifies, whatever became of its session.
      const Json expected = c.bearer == of_removed ? Json::array() : Json::array({{{"profile_id", "p"}}});
      EXPECT_EQ(Json::parse(rows->body), expected) << rows->body;
    } else {
      EXPECT_EQ(Json::parse(rows->body)["code"], c.table_code) << rows->body;
      EXPECT_TRUE(rows->header("www-authenticate").value_or("").starts_with("Bearer error=\"invalid_token\""));
    }

    http::Request put = http::post(hosted.base_url() + "/storage/v1/object/avatars/" + id + "/a.png");
    put.apikey(kFakePublishableKey).bearer(c.bearer).header("x-upsert", "true");
    put.body = "png";
    auto upload = client.send(put);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, c.storage_status) << upload->body;

    EXPECT_EQ(call("check-pack-updates", {{"action", "get_marketplace"}}, kFakePublishableKey, c.bearer)->status,
              c.function_status);
  }
  // The refresh tokens of an ended session went with it.
  auto refresh = client.send(http::post(hosted.base_url() + "/auth/v1/token?grant_type=refresh_token")
                                 .apikey(kFakePublishableKey)
                                 .json({{"refresh_token", ended_session.refresh_token}}));
  EXPECT_EQ(refresh->status, 400);
  EXPECT_EQ(Json::parse(refresh->body)["error_code"], "refresh_token_not_found");
}

}  // namespace
}  // namespace tessaline::testing

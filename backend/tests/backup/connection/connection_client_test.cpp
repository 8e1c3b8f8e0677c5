// The hosted connection client against the loopback fakes: where it sends, with which bearer,
// and how it reads what comes back.
#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include <openssl/sha.h>
#include <thread>

#include "account/auth_backend_supabase.hpp"
#include "account/auth_service.hpp"
#include "account/auth_store.hpp"
#include "account/session_tokens.hpp"
#include "backup/connection/connection_client.hpp"
#include "fakes/connection_service_fake.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "fakes/memory_auth_storage.hpp"
#include "fakes/web_api_fake.hpp"
#include "support/encoding.hpp"

namespace tessaline::backup {
namespace {

using tessaline::testing::ConnectionServiceFake;
using tessaline::testing::HostedBackendFake;
using tessaline::testing::Reply;
using tessaline::testing::WebApiFake;
using Fault = ConnectionServiceFake::Fault;
using FaultKind = ConnectionServiceFake::FaultKind;

// Builds a token locally as header.payload.sig, the first two parts being compact JSON in unpadded
// base64url. The signature is the literal text "sig", so this serves checks that read the claims
// on this side. "exp" counts seconds from 1970 and lies decades ahead, so expiry can't be what
// gets the token refused.
std::string token_for(const std::string& sub) {
  auto part = [](const Json& value) { return encoding::base64_encode(value.dump(), encoding::Base64::url_unpadded); };
  return part({{"alg", "none"}}) + "." + part({{"sub", sub}, {"exp", 4'000'000'000}}) + ".sig";
}

// One service fake sits behind both the hosted function and the web API, so a test tells the two
// routes apart by which of those fakes recorded the request. The session passes from sign_in() to
// client() through the shared store, which is why tests that need a session sign in first.
class ConnectionClientTest : public ::testing::Test {
 protected:
  // The id that add_user returns is the one registered with the connection service, so a bearer
  // issued at sign-in belongs to an account the service knows.
  void SetUp() override {
    user = hosted.add_user({.email = "steve@example.test", .password = "pass"});
    connections.attach(hosted);
    connections.attach(api);
    connections.add_account(user);
  }

  // The extra slashes make each test that uses this config also depend on their being trimmed
  // before a path is appended.
  AppEnvConfig hosted_config() const {
    return {.supabase_url = hosted.base_url() + "//", .supabase_publishable_key = tessaline::testing::kFakePublishableKey};
  }

  // The backend and the auth service get the same store, so the client sees the session already
  // there and a renewed token is written where the test can read it. Each call replaces the
  // fixture's auth member. A shorter limit is passed when a test has to wait for a timeout.
  std::shared_ptr<HostedConnectionClient> client(AppEnvConfig config,
                                                 std::chrono::milliseconds limit = kConnectionRequestLimit) {
    auto backend = new_supabase_backend(config, store);
    auth = AuthService::create({.config = config, .backend = backend, .store = store, .clock = system_clock()});
    return std::make_shared<HostedConnectionClient>(auth, limit);
  }
  // Signs in through a backend of its own and leaves the session in the store. The lifetime
  // applies to this one token: with 30 seconds, the sign-in token is short-lived, while a token
  // from a later refresh gets the restored 3600 and isn't due for renewal again at once.
  void sign_in(std::chrono::seconds lifetime = std::chrono::seconds(3600)) {
    hosted.set_token_lifetime(lifetime);
    auto backend = new_supabase_backend(hosted_config(), store);
    ASSERT_TRUE(backend->sign_in_with_password("steve@example.test", "pass"));
    hosted.set_token_lifetime(std::chrono::seconds(3600));
  }
  // The account id travels beside the body, not in it: the client compares it with the signed-in
  // account before sending.
  Result<ConnectionReply> status(HostedConnectionClient& c) { return c.call_hosted_connection_service({{"action", "status"}}, user); }

  // Declared first so that they outlive the client's requests.
  HostedBackendFake hosted;
  WebApiFake api;
  ConnectionServiceFake connections;
  std::shared_ptr<tessaline::testing::MemoryAuthStorage> store = std::make_shared<tessaline::testing::MemoryAuthStorage>();
  std::shared_ptr<AuthService> auth;
  std::string user;
};

TEST(ConnectionEndpointTest, ChoosesTheWebApiOnlyWithItsKeyAndDropsTrailingSlashes) {
  AppEnvConfig both{.supabase_url = "http://h/", .supabase_publishable_key = "pk", .api_url = "http://a:1//",
                    .firebase_api_key = "key"};
  EXPECT_EQ(connection_endpoint(both), (ConnectionEndpoint{"http://a:1/byos/connection", std::nullopt}));
  AppEnvConfig no_key = both;
  // The web API address stays set here, which shows that the address without its key isn't enough
  // to choose that route.
  no_key.firebase_api_key.clear();
  EXPECT_EQ(connection_endpoint(no_key), (ConnectionEndpoint{"http://h/functions/v1/byos-connection", "pk"}));
}

TEST_F(ConnectionClientTest, WebApiGetsSortedCompactBodyWithoutApikeyOrUserAgent) {
  sign_in();
  auto config = hosted_config();
  config.api_url = api.base_url() + "//";
  config.firebase_api_key = "key";
  auto c = client(config);
  // The keys are deliberately out of alphabetical order, and one value is null: the body must come
  // out sorted, without spaces, and with the null kept rather than dropped.
  auto reply = c->call_hosted_connection_service(
      {{"revision", 3}, {"failedAccessToken", nullptr}, {"action", "access"}}, user);
  EXPECT_FALSE(reply);  // nothing is connected yet
  auto requests = api.requests("POST", "/byos/connection");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, R"({"action":"access","failedAccessToken":null,"revision":3})");
  EXPECT_FALSE(requests[0].header("apikey"));
  EXPECT_FALSE(requests[0].header("User-Agent"));
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  // The refusal from the web API must not make the client try the hosted function as well.
  EXPECT_TRUE(hosted.function_calls("byos-connection").empty());
}

TEST_F(ConnectionClientTest, HostedFunctionGetsTheApikeyAndTheBearer) {
  sign_in();
  auto config = hosted_config();
  config.api_url = api.base_url();  // without the identity-toolkit key the web API is not used
  auto c = client(config);
  auto reply = status(*c);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_TRUE(reply->success);
  EXPECT_FALSE(reply->connection);  // the account has none yet
  auto calls = hosted.function_calls("byos-connection");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].header("apikey"), tessaline::testing::kFakePublishableKey);
  EXPECT_EQ(calls[0].header("Authorization"), "Bearer " + *stored_access_token(*store));
  EXPECT_FALSE(calls[0].header("User-Agent"));
  EXPECT_TRUE(api.requests().empty());
}

TEST_F(ConnectionClientTest, TokenOfAnotherAccountSendsNothing) {
  sign_in();
  auto c = client(hosted_config());
  // The stored session is valid for the fixture's user, so the differing id in the call is the one
  // reason for the refusal.
  EXPECT_EQ(c->call_hosted_connection_service({{"action", "status"}}, "someone-else").error(), "auth_required");
  // A token whose "sub" differs only in letter case is another account too.
  store->set_item(kSessionKey, Json{{"access_token", token_for("STEVE")}, {"refresh_token", nullptr}}.dump());
  EXPECT_EQ(c->call_hosted_connection_service({{"action", "status"}}, "steve").error(), "auth_required");
  // Covers both calls above: the account check comes before any request, so the service saw no
  // action at all.
  EXPECT_TRUE(connections.actions().empty());
}

TEST_F(ConnectionClientTest, SignedOutIsAuthRequiredWithoutRequest) {
  auto c = client(hosted_config());
  EXPECT_EQ(status(*c).error(), "auth_required");
  EXPECT_TRUE(connections.actions().empty());
}

TEST_F(ConnectionClientTest, TokenNearExpiryIsRefreshedOnceFirst) {
  sign_in(std::chrono::seconds(30));
  // Copied before the call, because the refresh overwrites the stored token.
  auto old_token = *stored_access_token(*store);
  auto c = client(hosted_config());
  ASSERT_TRUE(status(*c));
  auto new_token = *stored_access_token(*store);
  EXPECT_NE(new_token, old_token);
  EXPECT_EQ(hosted.requests_to("POST", "/auth/v1/token").size(), 2u);  // the sign-in, then one refresh
  auto calls = hosted.function_calls("byos-connection");
  // A single call means the token was renewed before sending. Had the client waited for a refusal,
  // there would be two calls, as in the next test.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].header("Authorization"), "Bearer " + new_token);
}

// The service's clock runs two hours ahead: the token looks fresh here and has run out at the
// gateway, which answers 401 "Invalid JWT". One renewal and one retry get through; a gateway that
// refuses the renewed token too is auth_required, and the session stays.
TEST_F(ConnectionClientTest, ATokenTheGatewayHoldsExpiredIsRenewedOnceAndSentAgain) {
  sign_in();
  const auto old_token = *stored_access_token(*store);
  // Set after the sign-in, so the token was issued by the unshifted clock. Its one hour is still
  // ahead here but ended an hour ago for a service running two hours ahead.
  hosted.set_clock_offset(std::chrono::hours(2));
  auto c = client(hosted_config());
  auto reply = status(*c);
  ASSERT_TRUE(reply) << reply.error();
  auto calls = hosted.function_calls("byos-connection");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].header("Authorization"), "Bearer " + old_token);
  EXPECT_EQ(calls[1].header("Authorization"), "Bearer " + *stored_access_token(*store));
  EXPECT_NE(old_token, *stored_access_token(*store));
  EXPECT_EQ(hosted.requests_to("POST", "/auth/v1/token").size(), 2u);  // the sign-in, then one refresh

  // Empties the request log, so the counts below cover the second call alone and no longer include
  // the sign-in.
  hosted.clear_requests();
  hosted.script_function("byos-connection", "", Reply::json(401, {{"code", 401}, {"message", "Invalid JWT"}}));
  EXPECT_EQ(status(*c).error(), "auth_required");
  EXPECT_EQ(hosted.function_calls("byos-connection").size(), 2u);
  // Two sends but one refresh: the second 401 ends the attempt instead of starting another
  // renewal.
  EXPECT_EQ(hosted.requests_to("POST", "/auth/v1/token").size(), 1u);
  EXPECT_TRUE(stored_access_token(*store));
}

TEST_F(ConnectionClientTest, BearerOfAnUnknownAccountIsAnsweredAuthRequired) {
  sign_in();
  auto c = client(hosted_config());
  ConnectionServiceFake other;  // a service that knows no account
  other.attach(hosted);
  EXPECT_EQ(status(*c).error(), "auth_required");
  // Hands the function back to the fixture's service while the local one is still alive, since the
  // hosted fake outlives it. The check above is an EXPECT, so this line runs even when it fails.
  connections.attach(hosted);
}

// The fake's own model, as the connect flow will drive it: the authorization page hands back the
// state with a code, and "complete" wants the verifier behind the challenge.
TEST_F(ConnectionClientTest, FakeConnectsThroughItsAuthorizePageAndChecksTheVerifier) {
  sign_in();
  auto c = client(hosted_config());
  const std::string verifier = "verifier-0123456789-0123456789-0123456789";
  std::array<unsigned char, 32> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  // The challenge is the SHA-256 digest of the verifier in unpadded base64url, 43 characters for
  // 32 bytes. The length is given explicitly because a digest may contain zero bytes.
  auto challenge = encoding::base64_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), 32),
                                           encoding::Base64::url_unpadded);
  auto started = c->call_hosted_connection_service({{"action", "start"}, {"provider", "dropbox"}, {"state", "s1"},
                                                    {"codeChallenge", challenge}, {"redirectUri", "http://127.0.0.1:9/cb"},
                                                    {"revision", 0}},
                                                   user);
  ASSERT_TRUE(started && started->auth_url) << (started ? "" : started.error());
  auto page = http::Client().send([&] {
    auto request = http::get(*started->auth_url);
    // The redirect target is just an address, with no listener started by this test. The Location
    // header holds what is needed, so the client must stop at the 302.
    request.follow_redirects = false;
    return request;
  }());
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 302);
  auto location = std::string(page->header("location").value_or(""));
  ASSERT_TRUE(location.starts_with("http://127.0.0.1:9/cb?state=s1&code=")) << location;
  // Skips the five characters of "code=" and takes the rest, so the code must be the last
  // parameter. The check above guarantees that the search finds it.
  auto code = location.substr(location.find("code=") + 5);

  Json complete{{"action", "complete"}, {"code", code}, {"state", "s1"}, {"codeVerifier", verifier + "x"}};
  // The extra "x" gives a different digest, so the verifier no longer matches the challenge. The
  // same code then succeeds below: a refused attempt doesn't use it up.
  EXPECT_EQ(c->call_hosted_connection_service(complete, user).error(), "invalid_grant");
  complete["codeVerifier"] = verifier;
  auto done = c->call_hosted_connection_service(complete, user);
  ASSERT_TRUE(done) << done.error();
  ASSERT_TRUE(done->connection && done->credentials);
  EXPECT_EQ(done->connection->provider, ByosProvider::dropbox);
  EXPECT_EQ(done->connection->revision, 1u);
  EXPECT_TRUE(connections.row(user)->refresh_token);
  // A stale revision is refused; the current one moves the revision on.
  EXPECT_EQ(c->call_hosted_connection_service({{"action", "disconnect"}, {"revision", 0}}, user).error(), "stale_revision");
  auto gone = c->call_hosted_connection_service({{"action", "disconnect"}, {"revision", 1}}, user);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->connection->revision, 2u);
  // Disconnecting keeps the account's row and its revision count but drops the refresh token.
  EXPECT_FALSE(connections.row(user)->refresh_token);
}

TEST(ConnectionReplyTableTest, MapsStatusesAndBodies) {
  struct Case {
    int status;
    std::string body;
    std::string expected;  // the error code, or "" for a reply
  };
  // A reply needs status 200 and "success" exactly true. With "success" false, a given code is
  // passed on, and a missing or null one becomes service_unavailable. A connection must be an
  // object with a status and a whole, non-negative revision. Repeated keys and trailing text spoil
  // the entire body, while trailing whitespace doesn't. For 401 and 500 the status decides, even
  // over a body that claims success.
  const std::vector<Case> cases = {
      {200, R"({"success":true})", ""},
      {200, R"({"success":false})", "service_unavailable"},
      {200, R"({})", "service_unavailable"},
      {200, R"({"success":false,"code":null})", "service_unavailable"},
      {200, R"({"success":false,"code":"migration_conflict"})", "migration_conflict"},
      {200, R"({"success":true,"connection":{"status":"connected"}})", "service_unavailable"},
      {200, R"({"success":true,"connection":{"revision":1}})", "service_unavailable"},
      {200, R"({"success":true,"connection":{"revision":-1,"status":"connected"}})", "service_unavailable"},
      {200, R"({"success":true,"connection":{"revision":1.5,"status":"connected"}})", "service_unavailable"},
      {200, R"({"success":true,"connection":{"provider":"box","revision":1,"status":"connected"}})", "service_unavailable"},
      {200, R"({"success":true,"connection":["dropbox",null,1,"connected",null]})", "service_unavailable"},
      {200, R"({"success":true,"success":true})", "service_unavailable"},
      {200, R"({"success":true} x)", "service_unavailable"},
      {200, "{\"success\":true} \t\r\n", ""},
      {200, R"({"success":true,"credentials":{"accessToken":"a","expiresAt":1.5}})", "service_unavailable"},
      {200, "not json", "service_unavailable"},
      {401, R"({"success":true})", "auth_required"},
      {401, "", "auth_required"},
      {500, R"({"success":true})", "service_unavailable"},
      {204, "", "service_unavailable"},
  };
  for (const auto& c : cases) {
    http::Response response;
    response.status = c.status;
    response.body = c.body;
    auto reply = connection_reply_from_http(response);
    if (c.expected.empty()) {
      EXPECT_TRUE(reply) << c.status << " " << c.body;
      if (reply) {
        // Compares the whole struct, so fields absent from the body must keep their defaults.
        EXPECT_EQ(*reply, (ConnectionReply{.success = true}));
      }
    } else {
      // error() may be read only when there is no value, so an unexpected success is turned into a
      // text that matches no code and shows up in the failure message.
      EXPECT_EQ(reply ? std::string("(reply)") : reply.error(), c.expected) << c.status << " " << c.body;
    }
  }
  // A transport failure brings no status or body to judge, and counts as the service being
  // unavailable.
  EXPECT_EQ(connection_reply_from_http(std::unexpected(http::TransportError{})).error(), "service_unavailable");
}

TEST_F(ConnectionClientTest, FaultsOfTheServiceAreUnavailable) {
  sign_in();
  // The short limit ends the stalled request after about 1.5 seconds instead of the default wait.
  auto c = client(hosted_config(), std::chrono::milliseconds(1500));
  const std::vector<std::pair<Fault, std::string>> cases = {
      {{.kind = FaultKind::status, .status = 429, .retry_after = 120}, "service_unavailable"},
      {{.kind = FaultKind::status, .status = 503}, "service_unavailable"},
      {{.kind = FaultKind::status, .status = 401}, "auth_required"},
      {{.kind = FaultKind::closed_mid_body}, "service_unavailable"},
      {{.kind = FaultKind::stall}, "service_unavailable"},
      {{.kind = FaultKind::trailing_text}, "service_unavailable"},
      {{.kind = FaultKind::repeated_key}, "service_unavailable"},
      {{.kind = FaultKind::refuse, .code = "reconnect_required"}, "reconnect_required"},
  };
  for (const auto& [fault, expected] : cases) {
    // A 401 is answered with one renewal and one more try: refused twice, the account must sign in.
    connections.fault(fault, fault.kind == FaultKind::status && fault.status == 401 ? 2 : 1);
    auto started = std::chrono::steady_clock::now();
    auto reply = status(*c);
    // Ten seconds leaves ample room above the 1.5 second limit, yet is far below the 120 seconds
    // the 429 row asks for: the client reports the failure rather than waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(reply ? std::string("(reply)") : reply.error(), expected) << static_cast<int>(fault.kind);
  }
  // Unlike the faults in the table, this one still yields a successful reply, with the pending
  // revocation reported as a flag.
  connections.fault({.kind = FaultKind::revocation_pending});
  auto reply = status(*c);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->revocation_pending);
}

}  // namespace
}  // namespace tessaline::backup

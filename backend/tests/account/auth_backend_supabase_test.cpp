// The hosted back end against the hosted service's loopback fake: the held and stored session
// and its refresh, the error texts of the service, the password, code and sign-out requests,
// profiles and avatars, and the browser sign-in start addresses, as they go over the wire.

#include "account/auth_backend_supabase.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "account/auth_store.hpp"
#include "account/auth_validation.hpp"
#include "account/session_tokens.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "fakes/memory_auth_storage.hpp"
#include "support/encoding.hpp"
#include "support/hostile_input.hpp"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using testing::HostedBackendFake;
using testing::kFakePublishableKey;
using testing::MemoryAuthStorage;
using testing::RecordedRequest;
using testing::Reply;

std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A JWT-shaped token of user u1 that expires `in` from now (the fake does not know it).
std::string token_expiring_in(std::chrono::seconds in) {
  return "eyJhbGciOiJIUzI1NiJ9." +
         encoding::base64_encode(json::to_compact(Json{{"sub", "u1"}, {"exp", unix_now() + in.count()}}),
                                 encoding::Base64::url_unpadded) +
         ".sig";
}

Reply delayed(Reply reply, std::chrono::milliseconds delay) {
  reply.delay = delay;
  return reply;
}

std::optional<std::string> header(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return std::nullopt;
}

class HostedBackendTest : public ::testing::Test {
 protected:
  AppEnvConfig config(std::string suffix = "") const {
    return AppEnvConfig{.supabase_url = hosted.base_url() + suffix, .supabase_publishable_key = kFakePublishableKey};
  }
  std::shared_ptr<HostedAuthBackend> backend(std::string suffix = "") {
    return std::make_shared<HostedAuthBackend>(config(std::move(suffix)), store);
  }
  void stored(const Json& session) { store->set_item(kSessionKey, json::to_compact(session)); }
  // The user u1 with a profile whose username is "steve".
  void add_steve() {
    hosted.add_user({.id = "u1", .email = "steve@example.test", .password = "right-pass"});
    hosted.set_profile({{"id", "u1"}, {"username", "steve"}, {"display_name", "Steve"}});
  }
  std::vector<RecordedRequest> sent(std::string_view method, std::string_view path) const {
    return hosted.requests_to(method, path);
  }

  HostedBackendFake hosted;
  std::shared_ptr<MemoryAuthStorage> store = std::make_shared<MemoryAuthStorage>();
};

// ------------------------------------------------------------------ session and refresh

TEST_F(HostedBackendTest, TwoCallersWithAnExpiringTokenShareOneRefresh) {
  add_steve();
  auto fresh = hosted.issue_session("u1");
  // The service hands out a new refresh token; its answer is slow enough that both callers wait.
  hosted.script("POST", "/auth/v1/token?grant_type=refresh_token",
                delayed(Reply::json(200, {{"access_token", fresh.access_token}, {"refresh_token", "r2"}}), 300ms), 1);
  stored({{"access_token", token_expiring_in(30s)}, {"refresh_token", "r1"}});
  auto hosted_backend = backend();

  AuthResult<std::optional<AuthUser>> first, second;
  std::thread a([&] { first = hosted_backend->get_user(); });
  std::thread b([&] { second = hosted_backend->get_user(); });
  a.join();
  b.join();
  for (const auto* result : {&first, &second}) {
    ASSERT_TRUE(*result) << result->error().message;
    ASSERT_TRUE(result->value());
    EXPECT_EQ(result->value()->id, "u1");
  }
  auto refreshes = sent("POST", "/auth/v1/token");
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].target, "/auth/v1/token?grant_type=refresh_token");
  EXPECT_EQ(refreshes[0].header("authorization"), std::string("Bearer ") + kFakePublishableKey);
  EXPECT_EQ(refreshes[0].header("apikey"), kFakePublishableKey);
  EXPECT_EQ(refreshes[0].body, R"({"refresh_token":"r1"})");
  for (const auto& get : sent("GET", "/auth/v1/user")) EXPECT_EQ(get.header("authorization"), "Bearer " + fresh.access_token);
  EXPECT_EQ(store->get_item(kSessionKey), R"({"access_token":")" + fresh.access_token + R"(","refresh_token":"r2"})");
}

// The service's error codes decide: only a refresh token or session that is gone ends the
// session; a rate limit, a conflict of concurrent refreshes and a server failure ask the client
// to wait and come back, and the session stays in memory and in the store (so after a restart).
TEST_F(HostedBackendTest, OnlyARefreshTokenTheServiceCallsGoneEndsTheSession) {
  struct Case {
    int status;
    Json body;
    bool kept;
  } cases[] = {
      {400, {{"code", 400}, {"error_code", "refresh_token_not_found"}, {"msg", "Invalid Refresh Token: Refresh Token Not Found"}}, false},
      {400, {{"code", 400}, {"error_code", "refresh_token_already_used"}, {"msg", "Invalid Refresh Token: Already Used"}}, false},
      {400, {{"code", 400}, {"error_code", "session_expired"}, {"msg", "Invalid Refresh Token: Session Expired"}}, false},
      {400, {{"code", 400}, {"error_code", "user_banned"}, {"msg", "User is banned"}}, false},
      {400, {{"error", "invalid_grant"}, {"error_description", "Invalid Refresh Token: Refresh Token Not Found"}}, false},
      {429, {{"code", 429}, {"error_code", "over_request_rate_limit"}, {"msg", "Request rate limit reached"}}, true},
      {409, {{"code", 409}, {"error_code", "conflict"}, {"msg", "Concurrent requests on the session"}}, true},
      {503, {{"msg", "upstream connect error"}}, true},
      {401, {{"message", "Invalid API key"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(json::to_compact(c.body));
    hosted.clear_scripts();
    hosted.script("POST", "/auth/v1/token?grant_type=refresh_token", Reply::json(c.status, c.body));
    const Json session = {{"access_token", token_expiring_in(-10s)}, {"refresh_token", "r1"}};
    stored(session);
    auto hosted_backend = backend();
    std::optional<std::string> ended;
    hosted_backend->on_session_ended([&](const AuthError& reason) { ended = reason.message; });
    auto user = hosted_backend->get_user();
    ASSERT_FALSE(user);
    EXPECT_EQ(hosted_backend->current_access_token().has_value(), c.kept);
    // The account service hears of an ended session, with the service's reason.
    EXPECT_EQ(ended, c.kept ? std::nullopt : std::optional(user.error().message));
    EXPECT_EQ(store->get_item(kSessionKey), c.kept ? std::optional(json::to_compact(session)) : std::nullopt);
    // A refusal that asks to wait reads as a passing failure, not as a dead session.
    if (c.status == 429 || c.status == 409) {
      EXPECT_TRUE(user.error().transport);
    }
    if (c.kept) {
      EXPECT_TRUE(backend()->current_access_token().has_value());
    }
  }
}

// Past its per-address limit the service answers 429; the client keeps the session and asks
// again only after a pause, however many callers want a token meanwhile.
TEST_F(HostedBackendTest, ARateLimitedRefreshKeepsTheSessionAndWaitsBeforeTheNextGrant) {
  add_steve();
  hosted.set_token_lifetime(-10s);
  const auto session = hosted.issue_session("u1");
  hosted.set_token_lifetime(3600s);
  hosted.limit_refresh_grants(0, 0);
  stored({{"access_token", session.access_token}, {"refresh_token", session.refresh_token}});
  auto clock = std::make_shared<FakeClock>(std::chrono::system_clock::now());
  auto hosted_backend = std::make_shared<HostedAuthBackend>(config(), store, http::ClientOptions{}, clock);

  for (int call = 0; call < 4; ++call) {
    auto user = hosted_backend->get_user();
    ASSERT_FALSE(user);
    EXPECT_EQ(user.error().message, "Request rate limit reached");
  }
  EXPECT_EQ(sent("POST", "/auth/v1/token").size(), 1u);
  EXPECT_TRUE(hosted.refresh_token_live(session.refresh_token));

  // Once the pause is over the next grant goes out, and with the limit lifted it succeeds.
  hosted.limit_refresh_grants(30, 0.5);
  clock->advance(5min);
  auto user = hosted_backend->get_user();
  ASSERT_TRUE(user && *user) << (user ? "no user" : user.error().message);
  EXPECT_EQ(sent("POST", "/auth/v1/token").size(), 2u);
}

TEST_F(HostedBackendTest, AUserReadThatIsRefusedRefreshesAndRetriesOnce) {
  add_steve();
  auto fresh = hosted.issue_session("u1");
  const Reply refreshed = Reply::json(200, {{"access_token", fresh.access_token}, {"refresh_token", "r2"}});

  // A fresh-looking token that the service does not accept: one refresh, one retry.
  stored({{"access_token", token_expiring_in(3600s)}, {"refresh_token", "r1"}});
  hosted.script("POST", "/auth/v1/token?grant_type=refresh_token", refreshed);
  auto user = backend()->get_user();
  ASSERT_TRUE(user && *user) << (user ? "no user" : user.error().message);
  EXPECT_EQ((*user)->id, "u1");
  auto reads = sent("GET", "/auth/v1/user");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[1].header("authorization"), "Bearer " + fresh.access_token);
  EXPECT_EQ(sent("POST", "/auth/v1/token").size(), 1u);

  // Refused again after the refresh: nobody is signed in, and that is no error.
  hosted.clear_requests();
  stored({{"access_token", token_expiring_in(3600s)}, {"refresh_token", "r1"}});
  hosted.script("GET", "/auth/v1/user", Reply::json(401, {{"msg", "invalid JWT"}}));
  user = backend()->get_user();
  ASSERT_TRUE(user) << user.error().message;
  EXPECT_FALSE(*user);
  EXPECT_EQ(sent("GET", "/auth/v1/user").size(), 2u);
  EXPECT_EQ(sent("POST", "/auth/v1/token").size(), 1u);

  // Other refusals are errors, without a refresh.
  hosted.clear_requests();
  hosted.script("GET", "/auth/v1/user", Reply::json(403, {{"msg", "User not allowed"}, {"error_code", "not_admin"}}));
  user = backend()->get_user();
  ASSERT_FALSE(user);
  EXPECT_EQ(user.error().message, "User not allowed");
  EXPECT_TRUE(sent("POST", "/auth/v1/token").empty());

  // An expired token without a refresh token: no user, nothing sent.
  hosted.clear_requests();
  stored({{"access_token", token_expiring_in(-10s)}, {"refresh_token", nullptr}});
  user = backend()->get_user();
  ASSERT_TRUE(user) << user.error().message;
  EXPECT_FALSE(*user);
  EXPECT_TRUE(hosted.requests().empty());
}

// GoTrue refuses a bearer it will not take with 403, not 401 (internal/api/auth.go: "bad_jwt" from
// parseJWTClaims, "session_not_found" and "user_not_found" from maybeLoadUserOrSession). A clock
// behind the service's is enough for the first: the token looks fresh here and has run out there.
// A refresh decides; only a refused refresh signs out, and the service's words are not shown.
TEST_F(HostedBackendTest, ATokenTheServiceWillNotTakeIsRefreshedAndOnlyARefusedRefreshSignsOut) {
  add_steve();
  auto behind = std::make_shared<FakeClock>(std::chrono::system_clock::now() - 3min);
  struct Case {
    const char* label;
    std::chrono::seconds lifetime;
    std::function<void(const HostedBackendFake::Session&)> spoil;
    bool signed_in;
  } cases[] = {
      {"expired by the service's clock", -10s, [](const auto&) {}, true},
      {"session ended elsewhere", 3600s,
       [&](const auto& session) {
         http::Request logout = http::post(hosted.base_url() + "/auth/v1/logout");
         logout.apikey(kFakePublishableKey).bearer(session.access_token);
         ASSERT_EQ(http::Client().send(logout)->status, 204);
       },
       false},
      {"account removed", 3600s, [&](const auto&) { hosted.remove_user("u1"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    add_steve();
    hosted.clear_requests();
    hosted.set_token_lifetime(c.lifetime);
    const auto session = hosted.issue_session("u1");
    hosted.set_token_lifetime(3600s);
    c.spoil(session);
    stored({{"access_token", session.access_token}, {"refresh_token", session.refresh_token}});
    auto hosted_backend = std::make_shared<HostedAuthBackend>(config(), store, http::ClientOptions{}, behind);
    auto user = hosted_backend->get_user();
    EXPECT_EQ(sent("POST", "/auth/v1/token").size(), 1u);
    if (c.signed_in) {
      ASSERT_TRUE(user && *user) << (user ? "no user" : user.error().message);
      EXPECT_EQ((*user)->id, "u1");
      ASSERT_EQ(sent("GET", "/auth/v1/user").size(), 2u);
      EXPECT_TRUE(hosted.access_token_live(hosted_backend->current_access_token().value_or("")));
    } else {
      ASSERT_FALSE(user && *user);
      EXPECT_EQ(hosted_backend->current_access_token(), std::nullopt);
      EXPECT_EQ(store->get_item(kSessionKey), std::nullopt);
    }
  }

  // Requests other than the user read renew the same way: a password change with a token the
  // service holds expired goes through on the second try.
  add_steve();
  hosted.clear_requests();
  hosted.set_token_lifetime(-10s);
  auto stale = hosted.issue_session("u1");
  hosted.set_token_lifetime(3600s);
  stored({{"access_token", stale.access_token}, {"refresh_token", stale.refresh_token}});
  auto changing = std::make_shared<HostedAuthBackend>(config(), store, http::ClientOptions{}, behind);
  auto changed = changing->update_user({.password = "N3w-pass!"});
  ASSERT_TRUE(changed) << changed.error().message;
  EXPECT_EQ(sent("PUT", "/auth/v1/user").size(), 2u);
  EXPECT_EQ(sent("POST", "/auth/v1/token").size(), 1u);
  EXPECT_TRUE(changing->sign_in_with_password("steve@example.test", "N3w-pass!"));

  // Refused again right after a granted refresh: no raw words of the service, and the session stays.
  add_steve();
  hosted.clear_requests();
  hosted.script("GET", "/auth/v1/user",
                Reply::json(403, {{"code", 403}, {"error_code", "bad_jwt"},
                                  {"msg", "invalid JWT: unable to parse or verify signature, token is expired"}}));
  const auto session = hosted.issue_session("u1");
  stored({{"access_token", session.access_token}, {"refresh_token", session.refresh_token}});
  auto hosted_backend = backend();
  auto user = hosted_backend->get_user();
  ASSERT_FALSE(user);
  EXPECT_EQ(user.error().message, "The account service did not accept the sign-in. Try again in a moment.");
  EXPECT_TRUE(hosted_backend->current_access_token().has_value());
  EXPECT_EQ(sent("GET", "/auth/v1/user").size(), 2u);
}

TEST_F(HostedBackendTest, TheStoredSessionIsReadInBothFormsAndAPresentNonTextMemberHidesTheOtherForm) {
  add_steve();
  auto live = hosted.issue_session("u1");
  const std::string key_bearer = std::string("Bearer ") + kFakePublishableKey;

  // Only under "currentSession": held and used, though the top-level reader finds nothing.
  stored({{"currentSession", {{"access_token", live.access_token}, {"refresh_token", live.refresh_token}}}});
  auto hosted_backend = backend();
  EXPECT_EQ(hosted_backend->current_access_token(), live.access_token);
  EXPECT_EQ(stored_access_token(*store), std::nullopt);
  EXPECT_EQ(header(stored_session_headers(kFakePublishableKey, *store), "Authorization"), "Bearer " + live.access_token);
  auto user = hosted_backend->get_user();
  ASSERT_TRUE(user && *user);
  EXPECT_EQ(sent("GET", "/auth/v1/user").back().header("authorization"), "Bearer " + live.access_token);
  // Loading does not rewrite the store.
  EXPECT_TRUE(store->get_item(kSessionKey)->starts_with(R"({"currentSession")"));

  // A refresh token alone: "Bearer " with nothing after it, and the first read refreshes.
  hosted.clear_requests();
  stored({{"refresh_token", live.refresh_token}});
  hosted_backend = backend();
  EXPECT_EQ(header(hosted_backend->supabase_headers(), "Authorization"), "Bearer ");
  user = hosted_backend->get_user();
  ASSERT_TRUE(user && *user) << (user ? "no user" : user.error().message);
  auto requests = hosted.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/auth/v1/token?grant_type=refresh_token");
  EXPECT_EQ(requests[1].path, "/auth/v1/user");

  // A numeric top-level access token is not replaced by the one under "currentSession".
  stored({{"access_token", 5}, {"currentSession", {{"access_token", live.access_token}}}});
  hosted_backend = backend();
  EXPECT_EQ(hosted_backend->current_access_token(), std::nullopt);
  EXPECT_EQ(header(hosted_backend->supabase_headers(), "Authorization"), key_bearer);
  EXPECT_EQ(header(stored_session_headers(kFakePublishableKey, *store), "Authorization"), key_bearer);
}

TEST_F(HostedBackendTest, HeaderValuesWithControlCharactersAreLeftOut) {
  stored({{"access_token", "bad\ntoken"}, {"refresh_token", nullptr}});
  auto hosted_backend = backend();
  auto headers = hosted_backend->supabase_headers();
  EXPECT_EQ(header(headers, "Authorization"), std::nullopt);
  EXPECT_EQ(header(headers, "apikey"), kFakePublishableKey);
  EXPECT_EQ(header(stored_session_headers(kFakePublishableKey, *store), "Authorization"), std::nullopt);
  EXPECT_TRUE(is_valid_header_value("a\tb"));
  EXPECT_FALSE(is_valid_header_value("a\x7f"));
}

// ------------------------------------------------------------------ error texts

TEST(HostedErrorText, TheFirstPresentMemberDecidesAndOnlyTextCounts) {
  struct Case {
    int status;
    std::string body;
    std::string message;
    std::optional<std::string> code;
    std::optional<std::string> details;
  } cases[] = {
      {400, R"({"message":null,"error_description":"x"})", "The account service answered with an error (HTTP 400). Try again later.", {}, {}},
      {400, R"({"error":"y"})", "y", {}, {}},
      {400, R"({"message":""})", "", {}, {}},
      {500, "", "The account service answered with an error (HTTP 500). Try again later.", {}, {}},
      {422, R"({"code":422,"msg":"Weak password"})", "Weak password", {}, {}},
      {409, R"({"code":"23505","message":"dup","details":"Key exists"})", "dup", "23505", "Key exists"},
      {502, "<html>Bad gateway</html>", "The account service answered with an error (HTTP 502). Try again later.", {}, {}},
      {400, R"({"msg":"first","error":"second"})", "first", {}, {}},
      {400, R"(["message"])", "The account service answered with an error (HTTP 400). Try again later.", {}, {}},
      // The auth interface's own form: the status as a number, the reason as "error_code".
      {400, R"({"code":400,"error_code":"email_not_confirmed","msg":"Email not confirmed"})", "Email not confirmed",
       "email_not_confirmed", {}},
      {500, R"({"code":500,"error_code":"unexpected_failure","msg":"Unexpected failure"})",
       "The account service answered with an error (HTTP 500). Try again later.", "unexpected_failure", {}},
  };
  for (const auto& c : cases) {
    http::Response reply{.status = c.status, .body = c.body};
    AuthError error = supabase_error_message(reply);
    EXPECT_EQ(error.message, c.message) << c.body;
    EXPECT_EQ(error.code, c.code) << c.body;
    EXPECT_EQ(error.details, c.details) << c.body;
    EXPECT_EQ(error.status, c.status) << c.body;
  }
  // A 2xx body that does not parse is an unreadable reply, counted as a transport failure; 204
  // and empty bodies are null.
  auto broken = supabase_json_reply(http::Response{.status = 200, .body = "{oops"});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message, "The account service sent a reply Tessaline could not read. Try again later.");
  EXPECT_TRUE(broken.error().transport);
  EXPECT_EQ(supabase_json_reply(http::Response{.status = 204, .body = "junk"}), Json(nullptr));
  EXPECT_EQ(supabase_json_reply(http::Response{.status = 200, .body = ""}), Json(nullptr));
}

TEST_F(HostedBackendTest, FailuresWithoutAReplyReachTheUserAsSentences) {
  add_steve();
  // Every request has one total limit, so that a stalled service cannot hold a sign-in.
  EXPECT_EQ(backend()->client().options().limits.total_timeout, http::kHostedRequestLimit);
  EXPECT_EQ(new_supabase_backend(config(), store)->client().options().limits.total_timeout, http::kHostedRequestLimit);

  http::ClientOptions quick{.limits = {.total_timeout = std::chrono::milliseconds(300)}};
  HostedAuthBackend impatient(config(), store, quick);
  hosted.script("POST", "/auth/v1/token?grant_type=password", delayed(Reply::json(200, Json::object()), 3s), 1);
  auto late = impatient.sign_in_with_password("steve@example.test", "right-pass");
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, "The service did not answer in time.");
  EXPECT_TRUE(late.error().transport);

  HostedAuthBackend nowhere(AppEnvConfig{.supabase_url = "http://127.0.0.1:9", .supabase_publishable_key = "k"}, store);
  auto refused = nowhere.sign_in_with_password("steve@example.test", "right-pass");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Tessaline could not reach the account service. Check your connection and try again.");
  EXPECT_TRUE(refused.error().transport);
}

// ------------------------------------------------------------------ accounts and codes

TEST_F(HostedBackendTest, SignUpStoresASessionOnlyWhenTheReplyHasOne) {
  auto hosted_backend = backend();
  const SignUpOptions options{.email_redirect_to = "tessaline://auth/callback", .data = {{"username", "alex"}}};

  // The service waits for the confirmation: a user, no session, nothing stored.
  auto result = hosted_backend->sign_up("alex@example.test", "pw-123456", options);
  ASSERT_TRUE(result) << result.error().message;
  ASSERT_TRUE(result->user);
  EXPECT_EQ(result->user->email, "alex@example.test");
  EXPECT_FALSE(result->session);
  EXPECT_EQ(store->get_item(kSessionKey), std::nullopt);
  // The confirmation redirect goes where the service reads it: the query.
  const RecordedRequest signup = sent("POST", "/auth/v1/signup").at(0);
  EXPECT_EQ(signup.target, "/auth/v1/signup?redirect_to=tessaline%3A%2F%2Fauth%2Fcallback");
  EXPECT_EQ(signup.json(), (Json{{"email", "alex@example.test"}, {"password", "pw-123456"}, {"data", {{"username", "alex"}}}}));

  // Tokens without a user: the session is stored, and still no session in the result.
  hosted.script("POST", "/auth/v1/signup", Reply::json(200, {{"access_token", "t1"}, {"refresh_token", "r1"}}));
  result = hosted_backend->sign_up("bo@example.test", "pw-123456", options);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_FALSE(result->user);
  EXPECT_FALSE(result->session);
  EXPECT_EQ(store->get_item(kSessionKey), R"({"access_token":"t1","refresh_token":"r1"})");
  EXPECT_EQ(hosted_backend->current_access_token(), "t1");

  // An existing address is the service's own error.
  hosted.clear_scripts();
  result = hosted_backend->sign_up("alex@example.test", "pw-123456", options);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "User already registered");
}

TEST_F(HostedBackendTest, CodeRequestsEncodeTheirRedirectAndSendOnlyWhatIsGiven) {
  auto hosted_backend = backend();
  ASSERT_TRUE(hosted_backend->resend_verification("a@b.c", "tessaline://auth/callback"));
  ASSERT_TRUE(hosted_backend->send_password_reset("a@b.c", "tessaline://auth/callback?p=5%"));
  EXPECT_EQ(sent("POST", "/auth/v1/resend").at(0).target, "/auth/v1/resend?redirect_to=tessaline%3A%2F%2Fauth%2Fcallback");
  EXPECT_EQ(sent("POST", "/auth/v1/resend").at(0).json(), (Json{{"type", "signup"}, {"email", "a@b.c"}}));
  EXPECT_EQ(sent("POST", "/auth/v1/recover").at(0).target,
            "/auth/v1/recover?redirect_to=tessaline%3A%2F%2Fauth%2Fcallback%3Fp%3D5%25");

  hosted.script("POST", "/auth/v1/verify", Reply::json(200, Json::object()));
  ASSERT_TRUE(hosted_backend->verify_otp({.type = OtpType::recovery, .token_hash = "h1"}));
  EXPECT_EQ(sent("POST", "/auth/v1/verify").at(0).body, R"({"type":"recovery","token_hash":"h1"})");
  EXPECT_EQ(store->get_item(kSessionKey), std::nullopt);

  hosted.script("PUT", "/auth/v1/user", Reply::json(200, {{"id", "u1"}}));
  ASSERT_TRUE(hosted_backend->update_user({}));
  EXPECT_EQ(sent("PUT", "/auth/v1/user").at(0).body, "{}");

  // A code the user typed for a new address signs in.
  hosted.clear_scripts();
  hosted.add_user({.id = "u7", .email = "new@example.test", .password = "pw", .confirmed = false});
  const std::string code = hosted.send_code("new@example.test");
  ASSERT_TRUE(hosted_backend->verify_otp({.type = OtpType::signup, .email = "new@example.test", .token = code}));
  auto user = hosted_backend->get_user();
  ASSERT_TRUE(user && *user);
  EXPECT_EQ((*user)->id, "u7");
  EXPECT_TRUE((*user)->email_confirmed_at);
}

TEST_F(HostedBackendTest, UsernameSignInLooksUpTheAddressAndHidesWhyALookupFailed) {
  add_steve();
  auto hosted_backend = backend();

  // A wrong password for an existing name is the service's own message.
  auto user = hosted_backend->sign_in_with_username("steve", "wrong-pass");
  ASSERT_FALSE(user);
  EXPECT_EQ(user.error().message, "Invalid login credentials");
  auto lookups = sent("POST", "/rest/v1/rpc/get_email_by_username");
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].body, R"({"p_username":"steve"})");
  EXPECT_EQ(sent("POST", "/auth/v1/token").at(0).json(),
            (Json{{"email", "steve@example.test"}, {"password", "wrong-pass"}}));

  user = hosted_backend->sign_in_with_username("steve", "right-pass");
  ASSERT_TRUE(user && *user);
  EXPECT_EQ((*user)->id, "u1");
  ASSERT_TRUE(hosted_backend->current_access_token());
  EXPECT_TRUE(hosted.access_token_live(*hosted_backend->current_access_token()));

  for (const Json& lookup : {Json(nullptr), Json(""), Json(5)}) {
    hosted.script("POST", "/rest/v1/rpc/get_email_by_username", Reply::json(200, lookup));
    user = hosted_backend->sign_in_with_username("steve", "right-pass");
    ASSERT_FALSE(user) << lookup;
    EXPECT_EQ(user.error().message, "Invalid username or password.") << lookup;
  }
  // No service at all reads the same.
  auto offline = std::make_shared<HostedAuthBackend>(
      AppEnvConfig{.supabase_url = "http://127.0.0.1:1", .supabase_publishable_key = "k"}, store);
  user = offline->sign_in_with_username("steve", "right-pass");
  ASSERT_FALSE(user);
  EXPECT_EQ(user.error().message, "Invalid username or password.");
}

TEST_F(HostedBackendTest, SignOutSendsTheHeldTokenAndForgetsTheSessionWhateverTheAnswer) {
  add_steve();
  for (int status : {204, 500}) {
    SCOPED_TRACE(status);
    hosted.clear_requests();
    auto live = hosted.issue_session("u1");
    stored({{"access_token", live.access_token}, {"refresh_token", live.refresh_token}});
    if (status != 204) hosted.script("POST", "/auth/v1/logout", Reply::json(status, {{"msg", "down"}}), 1);
    auto hosted_backend = backend();
    ASSERT_TRUE(hosted_backend->sign_out());
    auto logouts = sent("POST", "/auth/v1/logout");
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].target, "/auth/v1/logout?scope=local");
    EXPECT_EQ(logouts[0].header("authorization"), "Bearer " + live.access_token);
    EXPECT_EQ(hosted_backend->current_access_token(), std::nullopt);
    EXPECT_EQ(store->get_item(kSessionKey), std::nullopt);
  }
  // Without a session nothing is sent.
  hosted.clear_requests();
  ASSERT_TRUE(backend()->sign_out());
  EXPECT_TRUE(hosted.requests().empty());
}

// ------------------------------------------------------------------ profiles and avatars

TEST_F(HostedBackendTest, AMissingProfileRowIsNoRowWhateverFormTheServiceSaysItIn) {
  auto hosted_backend = backend();
  // The service's own answer for a user without a row is 406.
  auto row = hosted_backend->get_profile("nobody");
  ASSERT_TRUE(row) << row.error().message;
  EXPECT_FALSE(*row);
  for (const Reply& reply : {Reply::json(404, {{"message", "x"}}), Reply::empty(204), Reply::json(200, nullptr)}) {
    hosted.script("GET", "/rest/v1/profiles", reply);
    row = hosted_backend->get_profile("u1");
    ASSERT_TRUE(row) << reply.status << ": " << row.error().message;
    EXPECT_FALSE(*row) << reply.status;
  }
  hosted.script("GET", "/rest/v1/profiles", Reply::json(500, {{"message", "boom"}, {"code", "XX000"}}));
  row = hosted_backend->get_profile("u1");
  ASSERT_FALSE(row);
  // A server's failure reaches the user as a sentence; its code stays for the callers.
  EXPECT_EQ(row.error().message, "The account service answered with an error (HTTP 500). Try again later.");
  EXPECT_EQ(row.error().code, "XX000");
}

TEST_F(HostedBackendTest, ProfileRequestsEncodeTheUserIdAndAskForOneObject) {
  auto hosted_backend = backend();
  const std::string id = "a+b@c d";
  ASSERT_TRUE(hosted_backend->create_profile({{"id", id}, {"username", "abc"}, {"avatar_url", nullptr}}));
  auto created = sent("POST", "/rest/v1/profiles").at(0);
  EXPECT_EQ(created.target, "/rest/v1/profiles?on_conflict=id");
  EXPECT_EQ(created.header("prefer"), "resolution=merge-duplicates,return=minimal");
  EXPECT_EQ(created.body, R"({"id":"a+b@c d","username":"abc","avatar_url":null})");

  auto row = hosted_backend->get_profile(id);
  ASSERT_TRUE(row && *row);
  EXPECT_EQ((**row)["username"], "abc");
  const std::string query =
      "?id=eq.a%2Bb%40c%20d&select=id,username,display_name,avatar_preset,avatar_url,is_private,created_at,updated_at,is_admin";
  auto read = sent("GET", "/rest/v1/profiles").at(0);
  EXPECT_EQ(read.target, "/rest/v1/profiles" + query);
  EXPECT_EQ(read.header("accept"), "application/vnd.pgrst.object+json");

  auto updated = hosted_backend->update_profile(id, {{"display_name", "New"}});
  ASSERT_TRUE(updated) << updated.error().message;
  EXPECT_EQ((*updated)["display_name"], "New");
  auto patch = sent("PATCH", "/rest/v1/profiles").at(0);
  EXPECT_EQ(patch.target, "/rest/v1/profiles" + query);
  EXPECT_EQ(patch.header("prefer"), "return=representation");
  EXPECT_EQ(patch.header("accept"), "application/vnd.pgrst.object+json");
  EXPECT_EQ(patch.body, R"({"display_name":"New"})");

  // A name another profile holds in any letter case is the service's conflict.
  hosted.set_profile({{"id", "other"}, {"username", "Taken"}});
  auto clash = hosted_backend->update_profile(id, {{"username", "taken"}});
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error().code, "23505");
  EXPECT_NE(clash.error().message.find("profiles_username_lower_unique"), std::string::npos);
}

TEST_F(HostedBackendTest, AvatarUploadsCarryTheirOwnHeadersAndOnlyTheBucketIsEncoded) {
  add_steve();
  auto hosted_backend = backend();
  const std::string key = kFakePublishableKey;
  // Without a session: the key alone, and the storage refuses.
  auto upload = hosted_backend->upload_avatar("profile avatars", "u1/avatar.png", "png-1",
                                              {.content_type = "image/png", .cache_control = "3600", .upsert = true});
  ASSERT_FALSE(upload);
  auto first = hosted.requests().back();
  EXPECT_EQ(first.target, "/storage/v1/object/profile%20avatars/u1/avatar.png");
  EXPECT_EQ(first.header("apikey"), key);
  EXPECT_EQ(first.header("authorization"), std::nullopt);

  auto live = hosted.issue_session("u1");
  ASSERT_TRUE(hosted_backend->set_session(live.access_token, live.refresh_token));
  hosted.clear_requests();
  upload = hosted_backend->upload_avatar("profile-avatars", "u1/avatar.png", "png-2",
                                         {.content_type = "image/png", .cache_control = "3600", .upsert = true});
  ASSERT_TRUE(upload) << upload.error().message;
  auto sent_upload = hosted.requests().at(0);
  EXPECT_EQ(sent_upload.target, "/storage/v1/object/profile-avatars/u1/avatar.png");
  EXPECT_EQ(sent_upload.header("authorization"), "Bearer " + live.access_token);
  EXPECT_EQ(sent_upload.header("content-type"), "image/png");
  EXPECT_EQ(sent_upload.header("x-upsert"), "true");
  EXPECT_EQ(sent_upload.header("cache-control"), "max-age=3600");
  EXPECT_EQ(sent_upload.body, "png-2");
  EXPECT_EQ(hosted.object("profile-avatars", "u1/avatar.png"), "png-2");

  // No upsert and no cache time: neither header; the existing object is then refused.
  upload = hosted_backend->upload_avatar("profile-avatars", "u1/avatar.png", "png-3", {.content_type = "image/png"});
  ASSERT_FALSE(upload);
  EXPECT_EQ(upload.error().message, "The resource already exists");
  EXPECT_EQ(hosted.requests().back().header("x-upsert"), std::nullopt);
  EXPECT_EQ(hosted.requests().back().header("cache-control"), std::nullopt);

  EXPECT_EQ(hosted_backend->avatar_public_url("profile avatars", "u1/avatar.png"),
            hosted.base_url() + "/storage/v1/object/public/profile avatars/u1/avatar.png");

  hosted.clear_requests();
  ASSERT_TRUE(hosted_backend->delete_avatar("profile-avatars", {"u1/avatar.png"}));
  ASSERT_TRUE(hosted_backend->delete_avatar("profile avatars", {}));
  auto deletes = sent("DELETE", "/storage/v1/object/profile-avatars");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].body, R"({"prefixes":["u1/avatar.png"]})");
  EXPECT_EQ(hosted.requests().back().target, "/storage/v1/object/profile%20avatars");
  EXPECT_EQ(hosted.requests().back().body, R"({"prefixes":[]})");
  EXPECT_EQ(hosted.object("profile-avatars", "u1/avatar.png"), std::nullopt);
}

// ------------------------------------------------------------------ browser sign-in and identities

TEST_F(HostedBackendTest, StartAddressesNameTheProviderAndTheScopesOnlyForAzure) {
  const std::string redirect = "tessaline://auth/callback";
  struct Case {
    std::string provider;
    std::string ending;
  } cases[] = {
      {"google", "&skip_http_redirect=true"},
      {"azure", "&skip_http_redirect=true&scopes=openid%20profile%20email"},
      {"Azure", "&skip_http_redirect=true"},
  };
  for (const auto& c : cases) {
    const std::string address = authorize_url(hosted.base_url(), "/authorize", c.provider, redirect);
    EXPECT_EQ(address, hosted.base_url() + "/auth/v1/authorize?provider=" + c.provider +
                           "&redirect_to=tessaline%3A%2F%2Fauth%2Fcallback" + c.ending);
    EXPECT_EQ(authorize_url(hosted.base_url() + "//", "/authorize", c.provider, redirect), address);
  }

  // The start requests go to the service without following its redirects.
  for (std::string suffix : {"", "//"}) {
    hosted.clear_requests();
    auto url = backend(suffix)->sign_in_url("google", redirect);
    ASSERT_TRUE(url) << url.error().message;
    EXPECT_TRUE(url->starts_with("https://google.example.test/")) << *url;
    const std::string target = hosted.requests().at(0).target;
    EXPECT_TRUE(target.starts_with("/auth/v1/authorize?provider=google&redirect_to=tessaline%3A%2F%2Fauth%2Fcallback"
                                   "&skip_http_redirect=true&code_challenge="))
        << target;
    EXPECT_TRUE(target.ends_with("&code_challenge_method=s256")) << target;
  }
}

TEST_F(HostedBackendTest, TheStartReplyGivesTheAddressFromALocationOrAUrlMember) {
  auto hosted_backend = backend();
  auto with_location = [](int status, std::string location) {
    Reply reply = Reply::empty(status);
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
  };
  struct Case {
    const char* name;
    Reply reply;
    std::optional<std::string> url;
    std::string sign_in_error, link_error;
  } cases[] = {
      {"redirect", with_location(302, "https://accounts.example.test/o?x=1"), "https://accounts.example.test/o?x=1", "", ""},
      {"non-ASCII location", with_location(302, "https://accounts.example.test/\xc3\xa9"), std::nullopt,
       "Failed to parse authorize URL from response", "Failed to parse link identity URL from response"},
      {"redirect without location", Reply::empty(303), std::nullopt, "Failed to parse authorize URL from response",
       "Failed to parse link identity URL from response"},
      {"url member", Reply::json(200, {{"url", "https://p.example.test/"}}), "https://p.example.test/", "", ""},
      {"JSON without url", Reply::json(200, {{"url", 5}}), std::nullopt, "Failed to parse authorize URL from response",
       "Failed to parse link identity URL from response"},
      {"empty body", Reply::text(200, ""), std::nullopt, "Unexpected response from the sign-in service.",
       "Unexpected response from the sign-in service."},
      {"service error", Reply::json(400, {{"msg", "Unsupported provider"}}), std::nullopt, "Unsupported provider",
       "Unsupported provider"},
  };
  for (const auto& c : cases) {
    hosted.clear_scripts();
    hosted.script("GET", "/auth/v1/authorize", c.reply);
    hosted.script("GET", "/auth/v1/user/identities/authorize", c.reply);
    auto sign_in = hosted_backend->sign_in_url("google", "tessaline://auth/callback");
    auto link = hosted_backend->link_identity_url("azure", "tessaline://auth/callback");
    if (c.url) {
      EXPECT_EQ(sign_in, *c.url) << c.name;
      EXPECT_EQ(link, *c.url) << c.name;
    } else {
      ASSERT_FALSE(sign_in) << c.name;
      ASSERT_FALSE(link) << c.name;
      EXPECT_EQ(sign_in.error().message, c.sign_in_error) << c.name;
      EXPECT_EQ(link.error().message, c.link_error) << c.name;
    }
  }
  // An empty Location is an empty address, not an error.
  auto empty = authorize_reply_url(http::Response{.status = 302, .headers = {{"location", ""}}});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, std::string());
}

TEST_F(HostedBackendTest, ACodeExchangeSendsTheVerifierOfItsStartAndHoldsTheSession) {
  add_steve();
  auto hosted_backend = backend();
  // No start, no verifier: nothing is sent.
  auto unstarted = hosted_backend->exchange_code("c");
  ASSERT_FALSE(unstarted);
  EXPECT_TRUE(sent("POST", "/auth/v1/token").empty());

  ASSERT_TRUE(hosted_backend->sign_in_url("google", "tessaline://auth/callback"));
  const RecordedRequest start = sent("GET", "/auth/v1/authorize").at(0);
  const std::string challenge = start.query_value("code_challenge").value_or("");
  EXPECT_EQ(challenge.size(), 43u);
  EXPECT_EQ(start.query_value("code_challenge_method"), "s256");
  hosted.add_auth_code("c", "u1");
  ASSERT_TRUE(hosted_backend->exchange_code("c"));
  auto exchange = sent("POST", "/auth/v1/token").at(0);
  EXPECT_EQ(exchange.target, "/auth/v1/token?grant_type=pkce");
  const Json body = exchange.json();
  ASSERT_EQ(body.size(), 2u) << body;
  EXPECT_EQ(body["auth_code"], "c");
  EXPECT_EQ(pkce_code_challenge(body["code_verifier"].get<std::string>()), challenge);
  auto user = hosted_backend->get_user();
  ASSERT_TRUE(user && *user);
  EXPECT_EQ((*user)->id, "u1");
  EXPECT_TRUE(stored_access_token(*store));

  // The flow is used up; a reply without tokens holds nothing.
  auto again = hosted_backend->exchange_code("c");
  ASSERT_FALSE(again);
  store->remove_item(kSessionKey);
  auto fresh = backend();
  ASSERT_TRUE(fresh->sign_in_url("azure", "tessaline://auth/callback"));
  hosted.script("POST", "/auth/v1/token?grant_type=pkce", Reply::json(200, {{"user", {{"id", "u1"}}}}));
  ASSERT_TRUE(fresh->exchange_code("d"));
  EXPECT_EQ(store->get_item(kSessionKey), std::nullopt);
}

TEST_F(HostedBackendTest, TheServiceFakeRefusesCodeExchangesOutsideThePkceForm) {
  add_steve();
  ASSERT_TRUE(backend()->sign_in_url("google", "tessaline://auth/callback"));
  hosted.add_auth_code("c", "u1");
  struct Case {
    std::string target;
    Json body;
    int status;
    std::string error_code;
  } cases[] = {
      {"/auth/v1/token?grant_type=authorization_code", {{"auth_code", "c"}}, 400, "unsupported_grant_type"},
      {"/auth/v1/token?grant_type=pkce", {{"auth_code", "c"}}, 400, "validation_failed"},
      {"/auth/v1/token?grant_type=pkce", {{"auth_code", "c"}, {"code_verifier", "not-the-one"}}, 400, "bad_code_verifier"},
      {"/auth/v1/token?grant_type=pkce", {{"auth_code", "x"}, {"code_verifier", "v"}}, 404, "flow_state_not_found"},
  };
  http::Client client;
  for (const auto& c : cases) {
    auto reply = client.send(http::post(hosted.base_url() + c.target).apikey(kFakePublishableKey).json(c.body));
    ASSERT_TRUE(reply) << c.target;
    EXPECT_EQ(reply->status, c.status) << c.body;
    EXPECT_EQ(json::parse_text(reply->body).value_or(Json())["error_code"], c.error_code) << c.body;
  }
}

TEST_F(HostedBackendTest, LinkedIdentitiesKeepTheWellFormedElementsInOrder) {
  auto hosted_backend = backend();
  struct Case {
    Json identities;
    std::vector<LinkedIdentity> expected;
  } cases[] = {
      {nullptr, {}},
      {"not a list", {}},
      {Json::array({{{"id", "i1"}, {"provider", "google"}, {"identity_data", {{"email", "a@b.c"}}}, {"created_at", "t1"}},
                    {{"id", 7}, {"provider", "google"}},
                    {{"id", "i2"}, {"provider", "azure"}},
                    {{"id", "i3"}, {"provider", "azure"}, {"identity_data", nullptr}, {"created_at", 5}}}),
       {{"i1", "google", {{"email", "a@b.c"}}, "t1"},
        {"i2", "azure", Json::object(), std::nullopt},
        {"i3", "azure", nullptr, std::nullopt}}},
  };
  for (const auto& c : cases) {
    hosted.script("GET", "/auth/v1/user", Reply::json(200, {{"id", "u1"}, {"identities", c.identities}}));
    auto identities = hosted_backend->linked_identities();
    ASSERT_TRUE(identities) << identities.error().message;
    EXPECT_EQ(*identities, c.expected) << c.identities;
  }
  hosted.script("GET", "/auth/v1/user", Reply::json(200, {{"id", "u1"}}));
  EXPECT_EQ(hosted_backend->linked_identities(), std::vector<LinkedIdentity>{});
}

TEST(HostedUserReply, TheUserComesFromItsMemberOrTheTopLevel) {
  struct Case {
    Json reply;
    std::optional<std::string> id;
  } cases[] = {
      {{{"user", {{"id", "u1"}}}}, "u1"},
      {{{"id", "u2"}, {"email", "e"}}, "u2"},
      {{{"user", nullptr}, {"id", "u3"}}, std::nullopt},
      {{{"user", {{"id", 4}}}}, std::nullopt},
      {{{"access_token", "t"}}, std::nullopt},
      {Json::array(), std::nullopt},
  };
  for (const auto& c : cases) {
    auto user = user_from_reply(c.reply);
    EXPECT_EQ(user ? std::optional(user->id) : std::nullopt, c.id) << c.reply;
  }
  auto user = user_from_reply({{"id", "u"}, {"email", 5}, {"email_confirmed_at", "t"}});
  ASSERT_TRUE(user);
  EXPECT_EQ(user->email, std::nullopt);
  EXPECT_EQ(user->email_confirmed_at, "t");
  EXPECT_EQ(user->user_metadata, Json::object());
}

TEST(HostedReplies, HostileReplyBodiesGiveErrorsOrValuesNeverACrash) {
  const std::vector<std::string> seeds = {
      R"({"message":"m","code":"c","details":"d"})",
      R"({"access_token":"a","refresh_token":"r","user":{"id":"u","email":"e","user_metadata":{"x":[1,2]}}})",
      R"({"id":"u","identities":[{"id":"i","provider":"google","identity_data":{"email":"e"},"created_at":"t"}]})",
      R"({"url":"https://p.example.test/"})",
  };
  testing::for_each_hostile_input(seeds, 3000, 43, [](const std::string& body) {
    for (long status : {200L, 302L, 400L}) {
      http::Response reply{.status = status, .headers = {{"location", body}}, .body = body};
      // An error reply is always an error with some message source; a redirect never is.
      const AuthError error = supabase_error_message(reply);
      if (body.empty()) {
        EXPECT_EQ(error.message, http::error_status_text("the account service", status));
      }
      auto address = authorize_reply_url(reply);
      if (status == 302) {
        EXPECT_TRUE(address);
      }
      auto value = supabase_json_reply(reply);
      if (status == 400) {
        EXPECT_FALSE(value);
      }
      if (value) {
        (void)user_from_reply(*value);
        if (value->is_object() && value->contains("identities") && (*value)["identities"].is_array())
          for (const auto& element : (*value)["identities"]) (void)identity_from_value(element);
      }
    }
    (void)read_stored_session(body);
  });
}

}  // namespace
}  // namespace tessaline

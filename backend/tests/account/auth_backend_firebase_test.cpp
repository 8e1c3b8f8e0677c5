// The identity-toolkit back end against the identity service's and the web API's loopback fakes.

#include <gtest/gtest.h>

#include <thread>

#include "account/auth_backend_firebase.hpp"
#include "account/auth_store.hpp"
#include "config/endpoints.hpp"
#include "fakes/identity_toolkit_fake.hpp"
#include "fakes/memory_auth_storage.hpp"
#include "fakes/web_api_account_routes.hpp"
#include "fakes/web_api_fake.hpp"
#include "support/encoding.hpp"

namespace tessaline {
namespace {

using testing::IdentityToolkitFake;
using testing::MemoryAuthStorage;
using testing::RecordedRequest;
using testing::Reply;
using testing::WebApiFake;

constexpr std::string_view kExpired = "Your session has expired. Please sign in again.";

http::Response response(long status, std::string body) { return http::Response{.status = status, .body = std::move(body)}; }

class FirebaseBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uid = toolkit.add_user({.id = "u1", .email = "steve@example.test", .password = "right-pass"});
  }

  std::shared_ptr<FirebaseAuthBackend> make() {
    Endpoints table;
    EXPECT_TRUE(table.set("identity-toolkit", toolkit.base_url()));
    EXPECT_TRUE(table.set("secure-token", toolkit.base_url() + "/"));
    // Trailing slashes of the web API's address make no difference.
    return new_firebase_backend({.api_url = api.base_url() + "//", .firebase_api_key = toolkit.api_key()}, store,
                                table);
  }
  // A session of the user stored before the back end is built.
  IdentityToolkitFake::Session store_session(std::chrono::seconds lifetime = std::chrono::seconds(3600)) {
    toolkit.set_token_lifetime(lifetime);
    auto session = toolkit.issue_session(uid);
    toolkit.set_token_lifetime(std::chrono::seconds(3600));
    store->set_item(kSessionKey, json::to_compact(Json{{"access_token", session.id_token},
                                                       {"refresh_token", session.refresh_token}}));
    return session;
  }
  std::size_t refreshes() const { return toolkit.requests("POST", "/v1/token").size(); }
  std::size_t lookups() const { return toolkit.requests("POST", "/v1/accounts:lookup").size(); }
  bool no_stored_state() const {
    return !store->get_item(kSessionKey) && !store->get_item(kPendingSignupKey) &&
           !store->get_item(kPendingVerificationKey);
  }

  IdentityToolkitFake toolkit;
  WebApiFake api;
  std::shared_ptr<testing::WebApiAccounts> accounts = testing::install_account_routes(api, toolkit);
  std::shared_ptr<MemoryAuthStorage> store = std::make_shared<MemoryAuthStorage>();
  std::string uid;
};

// A desktop client's loopback redirect may name 127.0.0.1, [::1] or localhost with any port and
// path (RFC 8252 sections 7.3 and 8.3; Google's "Loopback IP address" redirect for desktop apps);
// Google's and Microsoft's sign-in pages send the code there and refuse any other address.
TEST(IdentityToolkitFakeSignInPages, TheyRedirectToAnyLoopbackAddressAndNowhereElse) {
  IdentityToolkitFake toolkit;
  http::Client client;
  struct Case {
    std::string redirect;
    bool taken;
  } cases[] = {
      {"http://127.0.0.1:52100/", true},
      {"http://[::1]:52100/callback", true},
      {"http://localhost:52100/", true},
      {"http://127.0.0.1/", true},
      {"https://127.0.0.1:52100/", false},
      {"http://attacker.example:52100/", false},
      {"http://localhost.attacker.example/", false},
  };
  for (const char* page : {"/o/oauth2/v2/auth", "/common/oauth2/v2.0/authorize"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(page) + " " + c.redirect);
      http::Request start = http::get(toolkit.base_url() + page + "?client_id=app&response_type=code" +
                                      "&code_challenge_method=S256&code_challenge=abc&state=s1&redirect_uri=" +
                                      encoding::percent_encode(c.redirect));
      start.follow_redirects = false;
      auto reply = client.send(start);
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->status, c.taken ? 302 : 400) << reply->body;
      if (c.taken) {
        EXPECT_TRUE(std::string(reply->header("location").value_or("")).starts_with(c.redirect + "?state=s1&code="));
      }
    }
  }
}

TEST(FirebaseReplies, ErrorRepliesBecomeTheUserTextsAndCodes) {
  struct Case {
    long status;
    std::string body;
    std::string message;
    std::optional<std::string> code;
    std::optional<std::string> details;
  };
  auto service = [](std::string message) {
    return json::to_compact(Json{{"error", {{"code", 400}, {"message", message}}}});
  };
  const Case cases[] = {
      {400, service("WEAK_PASSWORD : Password should be at least 6 characters"),
       "That password is too weak. Choose a longer one.", "WEAK_PASSWORD", {}},
      {400, service("TOO_MANY_ATTEMPTS_TRY_LATER : x"), "Too many attempts. Please try again later.",
       "TOO_MANY_ATTEMPTS_TRY_LATER", {}},
      {400, service("EMAIL_EXISTS"), "An account with this email already exists.", "EMAIL_EXISTS", {}},
      // Case matters, and an unknown code keeps itself.
      {400, service("email_exists"), "The sign-in service returned an error. Please try again.", "email_exists", {}},
      {400, service("SOMETHING_NEW:detail"), "The sign-in service returned an error. Please try again.",
       "SOMETHING_NEW", {}},
      // A page or a body without a message gives the status in a sentence.
      {404, "<html>not here</html>", "The account service answered with an error (HTTP 404). Try again later.", {}, {}},
      {409, R"({"message":"Taken","code":"23505","details":"username"})", "Taken", "23505", "username"},
      {418, R"({"code":"teapot"})", "The account service answered with an error (HTTP 418). Try again later.", "teapot",
       {}},
      // A server error's code is its status, whatever the body says.
      {503, service("INVALID_REFRESH_TOKEN"), std::string(kExpired), "503", {}},
      {502, R"({"message":"Bad gateway","code":"upstream"})", "Bad gateway", "502", {}},
  };
  for (const auto& c : cases) {
    AuthError error = error_from_reply(response(c.status, c.body));
    EXPECT_EQ(error.message, c.message) << c.body;
    EXPECT_EQ(error.code, c.code) << c.body;
    EXPECT_EQ(error.details, c.details) << c.body;
    EXPECT_EQ(read_json_reply(response(c.status, c.body)).error(), error);
  }

  EXPECT_EQ(read_json_reply(response(204, "garbage")), Json(nullptr));
  EXPECT_EQ(read_json_reply(response(200, "")), Json(nullptr));
  EXPECT_EQ(read_json_reply(response(200, "{\"a\":1} x")).error().message,
            "Unexpected response from the sign-in service.");
  EXPECT_EQ(read_json_reply(response(200, " [1] ")), Json::array({1}));
}

TEST(FirebaseReplies, TokenSubjects) {
  auto token = [](std::string payload, encoding::Base64 form) {
    return "h." + encoding::base64_encode(payload, form) + ".s";
  };
  EXPECT_EQ(jwt_subject(token(R"({"sub":"u1"})", encoding::Base64::url_unpadded)), "u1");
  // {"sub":"u12"} encodes with padding in the padded form.
  EXPECT_EQ(jwt_subject(token(R"({"sub":"u12"})", encoding::Base64::standard)), std::nullopt);
  EXPECT_EQ(jwt_subject(token(R"({"sub":7})", encoding::Base64::url_unpadded)), std::nullopt);
  EXPECT_EQ(jwt_subject("no-dots"), std::nullopt);
}

TEST_F(FirebaseBackendTest, TwoCallersWithAnExpiredTokenShareOneRefresh) {
  auto session = store_session(std::chrono::seconds(-10));
  auto backend = make();
  std::optional<AuthResult<std::string>> first, second;
  std::thread a([&] { first = backend->require_id_token(); });
  std::thread b([&] { second = backend->require_id_token(); });
  a.join();
  b.join();

  auto posts = toolkit.requests("POST", "/v1/token");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].target, "/v1/token?key=" + toolkit.api_key());
  EXPECT_EQ(posts[0].body, "grant_type=refresh_token&refresh_token=" + session.refresh_token);
  EXPECT_EQ(posts[0].header("content-type"), "application/x-www-form-urlencoded");
  ASSERT_TRUE(first && *first && second && *second);
  EXPECT_EQ(**first, **second);
  EXPECT_EQ(toolkit.token_user(**first), uid);
  // The new pair is stored; the old refresh token is spent.
  auto stored = json::parse_text(*store->get_item(kSessionKey));
  EXPECT_EQ((*stored)["access_token"], **first);
  EXPECT_FALSE(toolkit.refresh_token_live(session.refresh_token));
  EXPECT_TRUE(toolkit.refresh_token_live((*stored)["refresh_token"].get<std::string>()));
}

// By the secure-token service's list of refresh errors: a refresh token that expired, was
// revoked or belongs to a disabled or deleted account ends the session; too many attempts and
// server errors only ask to come back later.
TEST_F(FirebaseBackendTest, OnlyARefreshTokenTheServiceCallsGoneEndsTheSession) {
  struct Case {
    Reply reply;
    std::string message;
    std::string code;
    bool kept;
  };
  const Case cases[] = {
      {IdentityToolkitFake::error(400, "INVALID_REFRESH_TOKEN"), std::string(kExpired), "INVALID_REFRESH_TOKEN", false},
      {IdentityToolkitFake::error(400, "TOKEN_EXPIRED"), std::string(kExpired), "TOKEN_EXPIRED", false},
      {IdentityToolkitFake::error(400, "USER_DISABLED"), "This account has been disabled.", "USER_DISABLED", false},
      {IdentityToolkitFake::error(400, "TOO_MANY_ATTEMPTS_TRY_LATER"), "Too many attempts. Please try again later.",
       "TOO_MANY_ATTEMPTS_TRY_LATER", true},
      {IdentityToolkitFake::error(429, "TOO_MANY_ATTEMPTS_TRY_LATER"), "Too many attempts. Please try again later.",
       "TOO_MANY_ATTEMPTS_TRY_LATER", true},
      {IdentityToolkitFake::error(503, "BACKEND_ERROR"), "The sign-in service returned an error. Please try again.",
       "503", true},
  };
  for (const auto& c : cases) {
    store_session(std::chrono::seconds(-10));
    store->set_item(kPendingSignupKey, R"({"data":{},"uid":"u1"})");
    store->set_item(kPendingVerificationKey, R"({"access_token":"a","refresh_token":"r"})");
    auto backend = make();
    std::optional<std::string> ended;
    backend->on_session_ended([&](const AuthError& reason) { ended = reason.message; });
    toolkit.script("POST", "/v1/token", c.reply, 1);
    auto token = backend->fresh_id_token();
    ASSERT_FALSE(token);
    EXPECT_EQ(token.error().message, c.message);
    EXPECT_EQ(token.error().code, c.code);
    EXPECT_EQ(backend->has_session(), c.kept);
    EXPECT_EQ(ended, c.kept ? std::nullopt : std::optional(c.message));
    EXPECT_EQ(no_stored_state(), !c.kept);
    if (c.kept) {
      EXPECT_TRUE(store->get_item(kPendingVerificationKey));
    }
  }
}

// A secure-token refresh on its way when the user signs out or in never undoes it: its answer,
// the old account's new tokens, is dropped.
TEST_F(FirebaseBackendTest, ARefreshOnItsWayNeverUndoesASignOutOrASignIn) {
  const std::string alex = toolkit.add_user({.id = "u2", .email = "alex@example.test", .password = "alex-pass1"});
  for (const bool sign_in : {false, true}) {
    SCOPED_TRACE(sign_in ? "signed in as another account" : "signed out");
    store_session(std::chrono::seconds(-10));
    auto backend = make();
    toolkit.hold("POST", "/v1/token", 1, testing::RequestHolds::Answer::on_arrival);
    std::optional<AuthResult<std::string>> token;
    std::thread refreshing([&] { token = backend->require_id_token(); });
    ASSERT_TRUE(toolkit.wait_for_held(1));
    if (sign_in) {
      auto user = backend->sign_in_with_password("alex@example.test", "alex-pass1");
      ASSERT_TRUE(user && *user) << (user ? "no user" : user.error().message);
    } else {
      ASSERT_TRUE(backend->sign_out());
    }
    toolkit.release_held();
    refreshing.join();

    const std::optional<std::string> expected = sign_in ? std::optional(alex) : std::nullopt;
    auto held = backend->current_id_token();
    EXPECT_EQ(held ? toolkit.token_user(*held) : std::nullopt, expected);
    auto stored = store->get_item(kSessionKey);
    EXPECT_EQ(stored ? json::text_member(json::parse_text(*stored).value_or(Json()), "access_token") : std::nullopt, held);
    // The caller that started the refresh gets the session held now, or none.
    ASSERT_TRUE(token);
    if (sign_in) {
      ASSERT_TRUE(*token) << token->error().message;
      EXPECT_EQ(**token, held);
    } else {
      EXPECT_FALSE(*token);
    }
  }
}

TEST_F(FirebaseBackendTest, StoredSessionsLoadAsFarAsTheyRead) {
  // Only a refresh token: the session starts without an id token and the first use refreshes.
  auto session = toolkit.issue_session(uid);
  store->set_item(kSessionKey, json::to_compact(Json{{"refresh_token", session.refresh_token}}));
  auto backend = make();
  EXPECT_TRUE(backend->has_session());
  EXPECT_EQ(backend->current_id_token(), std::nullopt);
  EXPECT_TRUE(toolkit.requests().empty());
  auto token = backend->fresh_id_token();
  ASSERT_TRUE(token && *token);
  EXPECT_EQ(refreshes(), 1u);

  // A text that is not JSON gives no session and stays.
  store->set_item(kSessionKey, "{not json");
  auto unreadable = make();
  EXPECT_FALSE(unreadable->has_session());
  EXPECT_EQ(store->get_item(kSessionKey), "{not json");
  toolkit.clear_requests();
  auto nobody = unreadable->get_user();
  ASSERT_TRUE(nobody);
  EXPECT_EQ(*nobody, std::nullopt);
  EXPECT_TRUE(toolkit.requests().empty());
}

TEST_F(FirebaseBackendTest, GetUserRetriesOnceOnAnInvalidTokenAndSignsOutAVanishedAccount) {
  store_session();
  auto backend = make();
  toolkit.script("POST", "/v1/accounts:lookup", IdentityToolkitFake::error(400, "INVALID_ID_TOKEN"), 1);
  auto user = backend->get_user();
  ASSERT_TRUE(user && *user) << (user ? "" : user.error().message);
  EXPECT_EQ((*user)->id, uid);
  EXPECT_EQ((*user)->email_confirmed_at, "verified");
  EXPECT_EQ(refreshes(), 1u);
  EXPECT_EQ(lookups(), 2u);

  toolkit.clear_requests();
  toolkit.script("POST", "/v1/accounts:lookup", IdentityToolkitFake::error(400, "INVALID_ID_TOKEN"), 2);
  auto twice = backend->get_user();
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().code, "INVALID_ID_TOKEN");
  EXPECT_EQ(lookups(), 2u);
  EXPECT_TRUE(backend->has_session());

  store->set_item(kPendingSignupKey, R"({"data":{},"uid":"u1"})");
  toolkit.delete_user(uid);
  auto gone = backend->get_user();
  ASSERT_TRUE(gone);
  EXPECT_EQ(*gone, std::nullopt);
  EXPECT_FALSE(backend->has_session());
  EXPECT_TRUE(no_stored_state());
}

TEST_F(FirebaseBackendTest, PasswordSignInHandlesPendingSignUpsAndUnconfirmedAddresses) {
  auto backend = make();
  // Another account's pending sign-up goes; the account's own supplies the metadata.
  store->set_item(kPendingSignupKey, R"({"data":{"username":"other"},"uid":"u9"})");
  auto user = backend->sign_in_with_password("steve@example.test", "right-pass");
  ASSERT_TRUE(user && *user);
  EXPECT_EQ(store->get_item(kPendingSignupKey), std::nullopt);
  EXPECT_EQ((*user)->user_metadata, Json::object());

  store->set_item(kPendingSignupKey, R"({"data":{"username":"steve"},"uid":"u1"})");
  user = backend->sign_in_with_password("steve@example.test", "right-pass");
  ASSERT_TRUE(user && *user);
  EXPECT_EQ((*user)->user_metadata, Json({{"username", "steve"}}));
  EXPECT_TRUE(store->get_item(kPendingSignupKey));
  const auto held = backend->current_id_token();

  // An unconfirmed address: no session change, the tokens wait for the link.
  toolkit.add_user({.id = "u2", .email = "new@example.test", .password = "secret-2", .verified = false});
  auto unconfirmed = backend->sign_in_with_password("new@example.test", "secret-2");
  ASSERT_FALSE(unconfirmed);
  EXPECT_EQ(unconfirmed.error().code, "email_not_confirmed");
  EXPECT_EQ(backend->current_id_token(), held);
  auto pending = json::parse_text(store->get_item(kPendingVerificationKey).value_or(""));
  ASSERT_TRUE(pending);
  EXPECT_EQ(toolkit.token_user((*pending)["access_token"].get<std::string>()), "u2");

  auto wrong = backend->sign_in_with_password("steve@example.test", "wrong");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message, "Invalid email or password.");

  // The username sign-in's refusal names no code.
  accounts->set_profile({{"id", "u1"}, {"username", "steve"}});
  auto by_name = backend->sign_in_with_username("steve", "wrong");
  ASSERT_FALSE(by_name);
  EXPECT_EQ(by_name.error(), AuthError::plain("Invalid username or password."));
  auto right = backend->sign_in_with_username("Steve", "right-pass");
  ASSERT_TRUE(right && *right) << (right ? "no user" : right.error().message);
  EXPECT_EQ((*right)->id, "u1");
}

TEST_F(FirebaseBackendTest, SignUpWaitsForTheLinkAndKeepsTheSessionHeldBefore) {
  store_session();
  auto backend = make();
  const auto held = backend->current_id_token();
  // The verification e-mail fails; the sign-up stands.
  toolkit.script("POST", "/v1/accounts:sendOobCode", IdentityToolkitFake::error(500, "INTERNAL"), 1);
  const Json data = {{"username", "alex"}, {"display_name", "Alex"}, {"avatar_preset", "ice"}};
  auto result = backend->sign_up("alex@example.test", "secret-1", {.data = data});
  ASSERT_TRUE(result) << result.error().message;
  ASSERT_TRUE(result->user);
  EXPECT_EQ(result->session, std::nullopt);
  EXPECT_EQ(result->user->email, "alex@example.test");
  EXPECT_EQ(result->user->email_confirmed_at, std::nullopt);
  EXPECT_EQ(toolkit.requests("POST", "/v1/accounts:sendOobCode").size(), 1u);
  EXPECT_EQ(store->get_item(kPendingSignupKey),
            R"({"data":{"avatar_preset":"ice","display_name":"Alex","username":"alex"},"uid":")" + result->user->id +
                "\"}");
  EXPECT_TRUE(store->get_item(kPendingVerificationKey));
  EXPECT_EQ(backend->current_id_token(), held);

  // A reply without a refresh token stores nothing.
  store->remove_item(kPendingSignupKey);
  store->remove_item(kPendingVerificationKey);
  toolkit.script("POST", "/v1/accounts:signUp", Reply::json(200, {{"idToken", "t"}, {"localId", "u5"}}), 1);
  auto broken = backend->sign_up("bob@example.test", "secret-1", {.data = data});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message, "Unexpected response from the sign-in service.");
  EXPECT_FALSE(store->get_item(kPendingSignupKey));
  EXPECT_FALSE(store->get_item(kPendingVerificationKey));
}

TEST_F(FirebaseBackendTest, WebApiCallsRefreshOnceAfterA401) {
  auto session = store_session();
  auto backend = make();
  accounts->set_profile({{"id", "u1"}, {"username", "steve"}});
  // The first token is refused once: one refresh, one resend with the new token.
  api.server().sequence("GET", "/me/profile",
                        {Reply::json(401, {{"message", "Token expired"}}), Reply::json(200, {{"id", "u1"}})});
  auto profile = backend->get_profile("u1");
  ASSERT_TRUE(profile && *profile);
  auto sent = api.requests("GET", "/me/profile");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer " + session.id_token);
  EXPECT_NE(sent[1].header("authorization"), sent[0].header("authorization"));
  EXPECT_EQ(refreshes(), 1u);

  // Refused twice: the second reply's message is the error.
  api.server().on("GET", "/me/profile", Reply::json(401, {{"message", "Still no"}}));
  auto refused = backend->get_profile("u1");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Still no");
  EXPECT_EQ(api.requests("GET", "/me/profile").size(), 4u);
  EXPECT_EQ(refreshes(), 2u);
}

TEST_F(FirebaseBackendTest, ProfilesTravelUnchanged) {
  store_session();
  auto backend = make();
  auto none = backend->get_profile("ignored");
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, std::nullopt);
  const Json row = {{"id", "u1"}, {"username", "steve"}, {"display_name", "Steve"}, {"avatar_preset", "ice"},
                    {"avatar_url", nullptr}, {"is_private", true}};
  ASSERT_TRUE(backend->create_profile(row));
  EXPECT_EQ(api.requests("PUT", "/me/profile").at(0).json(), row);
  auto updated = backend->update_profile("ignored", {{"display_name", "Stevie"}});
  ASSERT_TRUE(updated);
  EXPECT_EQ((*updated)["display_name"], "Stevie");
  EXPECT_EQ((*updated)["username"], "steve");
  api.server().on("GET", "/me/profile", Reply::json(200, nullptr));
  auto null_reply = backend->get_profile("u1");
  ASSERT_TRUE(null_reply);
  EXPECT_EQ(*null_reply, std::nullopt);
}

TEST_F(FirebaseBackendTest, AvatarUploadsAreSentOnceAndKeepTheLastAddress) {
  store_session();
  auto backend = make();
  EXPECT_EQ(backend->avatar_public_url("bucket", "path"), "");

  ASSERT_TRUE(backend->upload_avatar("bucket", "path", "PNGBYTES", {.content_type = ""}));
  auto uploads = api.requests("PUT", "/me/avatar");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].header("content-type"), "image/png");
  EXPECT_EQ(uploads[0].body, "PNGBYTES");
  const std::string first = backend->avatar_public_url("", "");
  EXPECT_EQ(first, api.base_url() + "/avatars/u1.png");
  EXPECT_EQ(accounts->avatar("u1")->bytes, "PNGBYTES");

  // A reply whose address is no text: an error, and the earlier address stays.
  api.server().on("PUT", "/me/avatar", Reply::json(200, {{"url", 5}}));
  auto numeric = backend->upload_avatar("b", "p", "X", {.content_type = "image/webp"});
  ASSERT_FALSE(numeric);
  EXPECT_EQ(numeric.error().message, "Avatar upload returned no address.");
  EXPECT_EQ(backend->avatar_public_url("", ""), first);
  EXPECT_EQ(api.requests("PUT", "/me/avatar").back().header("content-type"), "image/webp");

  // A 401 is not answered by a second upload.
  api.server().on("PUT", "/me/avatar", Reply::json(401, {{"message", "Token expired"}}));
  auto refused = backend->upload_avatar("b", "p", "X", {.content_type = "image/png"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Token expired");
  EXPECT_EQ(api.requests("PUT", "/me/avatar").size(), 3u);
  EXPECT_EQ(refreshes(), 0u);

  ASSERT_TRUE(backend->sign_out());
  EXPECT_EQ(backend->avatar_public_url("", ""), "");
}

TEST_F(FirebaseBackendTest, UsernameChecksGoOutEncodedWithoutASession) {
  auto backend = make();
  accounts->set_profile({{"id", "u1"}, {"username", "a b"}});
  auto taken = backend->call_rpc("is_username_available", {{"p_username", "a b"}});
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, Json(false));
  auto checks = api.requests();
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].target, "/usernames/a%20b/available");
  EXPECT_EQ(checks[0].header("authorization"), std::nullopt);

  EXPECT_EQ(backend->call_rpc("is_username_available", {{"p_username", "free"}}), Json(true));
  api.server().on("GET", "/usernames/text/available", Reply::json(200, {{"available", "true"}}));
  EXPECT_EQ(backend->call_rpc("is_username_available", {{"p_username", "text"}}), Json(false));
  ASSERT_TRUE(backend->call_rpc("is_username_available", Json::object()));
  EXPECT_EQ(api.requests().back().target, "/usernames//available");

  api.server().clear_requests();
  auto other = backend->call_rpc("get_email_by_username", {{"p_username", "a b"}});
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().code, "unsupported");
  EXPECT_EQ(other.error().message, "This lookup is not available with the new sign-in service yet.");
  EXPECT_TRUE(api.requests().empty());
}

TEST_F(FirebaseBackendTest, IdentitiesComeFromTheAccountThenTheMicrosoftList) {
  toolkit.add_user({.id = "u3",
                    .email = "multi@example.test",
                    .password = "secret-3",
                    .provider_user_info = Json::array({
                        {{"providerId", "password"}, {"rawId", "multi@example.test"}, {"email", "multi@example.test"}},
                        {{"providerId", "google.com"}, {"email", 7}},
                        {{"providerId", "github.com"}, {"rawId", "g"}},
                        "not an object",
                    })});
  uid = "u3";
  store_session();
  auto backend = make();
  accounts->set_microsoft_identities(
      "u3", Json::array({{{"email", "x@live.test"}, {"created_at", "2024-01-01"}}, {{"created_at", 5}}, 3}));
  auto identities = backend->linked_identities();
  ASSERT_TRUE(identities) << identities.error().message;
  const std::vector<LinkedIdentity> expected = {
      {"multi@example.test", "email", {{"email", "multi@example.test"}}, std::nullopt},
      {"google", "google", {{"email", 7}}, std::nullopt},
      {"microsoft-0", "azure", {{"email", "x@live.test"}}, "2024-01-01"},
      {"microsoft-1", "azure", {{"email", nullptr}}, std::nullopt},
      {"microsoft-2", "azure", {{"email", nullptr}}, std::nullopt},
  };
  EXPECT_EQ(*identities, expected);

  api.server().on("GET", "/me/identities/microsoft", Reply::json(500, {{"message", "down"}}));
  auto failed = backend->linked_identities();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "down");
}

TEST_F(FirebaseBackendTest, CodeOperationsRefuseAndSignOutNeedsNoNetwork) {
  store_session();
  auto backend = make();
  toolkit.clear_requests();
  for (auto refused : {backend->verify_otp({}), backend->reauthenticate()}) {
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Email confirmation codes is not available with the new sign-in service yet.");
    EXPECT_EQ(refused.error().code, "unsupported");
  }
  EXPECT_EQ(backend->exchange_code("c").error().code, "unsupported");
  EXPECT_EQ(backend->sign_in_url("google", "x").error().message,
            "Google sign-in is not available with the new sign-in service yet.");
  EXPECT_EQ(backend->link_identity_url("azure", "x").error().message,
            "Xbox sign-in is not available with the new sign-in service yet.");
  EXPECT_EQ(backend->sign_in_url("Google", "x").error(), AuthError::plain("Unsupported sign-in provider."));
  EXPECT_EQ(backend->update_user({}), AuthResult<void>());
  ASSERT_TRUE(backend->sign_out());
  EXPECT_TRUE(toolkit.requests().empty());
  EXPECT_TRUE(api.requests().empty());
  EXPECT_TRUE(no_stored_state());
  EXPECT_EQ(backend->update_user({.password = "secret-9"}).error().message, "You must be signed in.");
}

TEST_F(FirebaseBackendTest, VerificationLinksAndPasswordMails) {
  auto backend = make();
  EXPECT_EQ(backend->check_email_verification().error().message,
            "Nothing is waiting for verification. Please sign in again.");
  EXPECT_EQ(backend->resend_verification("", "").error().message, "Please sign in again to get a new link.");

  // The pending tokens are refreshed before they are used when they run out.
  toolkit.add_user({.id = "u2", .email = "new@example.test", .password = "secret-2", .verified = false});
  toolkit.set_token_lifetime(std::chrono::seconds(-10));
  auto pending = toolkit.issue_session("u2");
  toolkit.set_token_lifetime(std::chrono::seconds(3600));
  store->set_item(kPendingVerificationKey, json::to_compact(Json{{"access_token", pending.id_token},
                                                                 {"refresh_token", pending.refresh_token}}));
  ASSERT_TRUE(backend->resend_verification("", ""));
  EXPECT_EQ(refreshes(), 1u);
  EXPECT_EQ(toolkit.sent_emails().back(), Json({{"requestType", "VERIFY_EMAIL"}, {"email", "new@example.test"}}));
  EXPECT_EQ(backend->check_email_verification(), false);
  EXPECT_TRUE(store->get_item(kPendingVerificationKey));
  toolkit.set_verified("new@example.test", true);
  EXPECT_EQ(backend->check_email_verification(), true);
  EXPECT_FALSE(store->get_item(kPendingVerificationKey));
  EXPECT_EQ(toolkit.token_user(backend->current_id_token().value_or("")), "u2");

  // A refused refresh of the pending record drops it quietly.
  store->set_item(kPendingVerificationKey, json::to_compact(Json{{"access_token", "x.y.z"}, {"refresh_token", "dead"}}));
  EXPECT_EQ(backend->check_email_verification().error().message,
            "Nothing is waiting for verification. Please sign in again.");
  EXPECT_FALSE(store->get_item(kPendingVerificationKey));

  // Reset mails: an unknown address answers like a known one.
  EXPECT_TRUE(backend->send_password_reset("nobody@example.test", ""));
  EXPECT_TRUE(backend->send_password_reset("steve@example.test", ""));
  toolkit.script("POST", "/v1/accounts:sendOobCode", IdentityToolkitFake::error(400, "INVALID_EMAIL"), 1);
  EXPECT_EQ(backend->send_password_reset("x", "").error().message, "Please enter a valid email address.");
}

}  // namespace
}  // namespace tessaline

// The account in hosted mode, end to end: an application set up over a temporary data folder
// with the hosted service's loopback fake, driven through the command table.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "account/auth_backend_supabase.hpp"
#include "account/auth_service.hpp"
#include "account/auth_store.hpp"
#include "account/session_tokens.hpp"
#include "app/command_table.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "platform/secret_store.hpp"
#include "support/app_fixture.hpp"
#include "support/encoding.hpp"
#include "support/eventually.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::HostedBackendFake;
using testing::kFakePublishableKey;
using testing::Reply;
using testing::SimulatedApp;

class HostedAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosted.add_user({.id = "u1", .email = "steve@example.test", .password = "right-pass"});
    hosted.set_profile({{"id", "u1"}, {"username", "steve"}, {"display_name", "Steve"}, {"avatar_preset", "alex"},
                        {"is_private", false}, {"created_at", "c"}, {"updated_at", "u"}, {"is_admin", false}});
    hosted.set_profile({{"id", "u2"}, {"username", "Taken"}, {"display_name", "Other"}});
  }

  SimulatedApp start(AppEnvConfig env) {
    AppOptions options;
    options.env = std::move(env);
    options.secrets = keyring;
    auto app = testing::create_simulated_app(temp.path(), std::move(options));
    EXPECT_TRUE(app) << app.error();
    return std::move(*app);
  }
  SimulatedApp start() {
    return start(AppEnvConfig{.supabase_url = hosted.base_url(),
                              .supabase_publishable_key = kFakePublishableKey,
                              .auth_redirect_url = "tessaline://auth/callback",
                              .avatar_bucket = "profile-avatars"});
  }
  static Json call(SimulatedApp& app, std::string_view command, Json args = Json::object()) {
    auto reply = app.app->commands().call(command, std::move(args));
    EXPECT_TRUE(reply) << command << ": " << reply.error();
    return reply ? *reply : Json();
  }
  static HostedAuthBackend* backend_of(SimulatedApp& app) {
    return dynamic_cast<HostedAuthBackend*>(app.account()->backend());
  }
  // Every file below the data folder, read whole.
  std::string data_folder_bytes() const {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(temp.path()))
      if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), {});
      }
    return all;
  }

  // Declared first so that it outlives the applications' background work.
  HostedBackendFake hosted;
  TempDir temp;
  std::shared_ptr<platform::MemorySecretStore> keyring = std::make_shared<platform::MemorySecretStore>();
};

TEST_F(HostedAccountTest, SignInShowsTheProfileAndTheNextStartAnswersFromTheStoreWithoutTokensOnDisk) {
  std::string token;
  {
    SimulatedApp app = start();
    ASSERT_TRUE(app.account()->configured());
    Json reply = call(app, "auth_sign_in", {{"input", {{"email", "steve@example.test"}, {"password", "right-pass"}}}});
    ASSERT_EQ(reply["success"], true) << reply;
    Json state = call(app, "auth_get_state");
    EXPECT_EQ(state["authenticated"], true) << state;
    EXPECT_EQ(state["profile"]["username"], "steve") << state;
    EXPECT_EQ(state["profile"]["displayName"], "Steve") << state;

    // A name another profile holds, in another letter case.
    reply = call(app, "auth_update_profile", {{"updates", {{"username", "taken"}}}});
    EXPECT_EQ(reply["success"], false) << reply;
    EXPECT_EQ(reply["message"], "That username is already taken.") << reply;

    auto backend = backend_of(app);
    ASSERT_TRUE(backend);
    token = backend->current_access_token().value_or("");
    ASSERT_TRUE(hosted.access_token_live(token));
  }
  // The tokens live in the keyring, never in the data folder.
  const std::string on_disk = data_folder_bytes();
  EXPECT_EQ(on_disk.find(token), std::string::npos);
  EXPECT_EQ(on_disk.find("refresh-"), std::string::npos);

  // The service's profile changes; the next start answers at once from what it stored.
  hosted.set_profile({{"id", "u1"}, {"username", "steve"}, {"display_name", "Changed"}});
  SimulatedApp again = start();
  Json state = call(again, "auth_get_state");
  EXPECT_EQ(state["authenticated"], true) << state;
  EXPECT_EQ(state["profile"]["displayName"], "Steve") << state;
  auto backend = backend_of(again);
  ASSERT_TRUE(backend);
  EXPECT_EQ(backend->current_access_token(), token);

  // Sign-out with the service failing: success, and nothing of the session is left.
  hosted.clear_requests();
  hosted.script("POST", "/auth/v1/logout", Reply::json(500, {{"msg", "down"}}));
  Json reply = call(again, "auth_sign_out");
  EXPECT_EQ(reply["success"], true) << reply;
  auto logouts = hosted.requests_to("POST", "/auth/v1/logout");
  ASSERT_EQ(logouts.size(), 1u);
  EXPECT_EQ(logouts[0].header("authorization"), "Bearer " + token);
  EXPECT_EQ(backend->current_access_token(), std::nullopt);
  EXPECT_EQ(again.account()->store().get_item(kSessionKey), std::nullopt);
  EXPECT_EQ(call(again, "auth_get_state")["authenticated"], false);
}

// A refresh that was on its way when the user signed out or in never undoes it: its answer is
// dropped, whether the service answered at once and the reply came late, or answered only later
// (the logout, when it answered, had ended the old session by then). The session held and stored,
// the token every request takes, the account state and the state after a restart all follow
// the user.
TEST_F(HostedAccountTest, ARefreshOnItsWayWhenTheUserSignsOutOrInNeverUndoesIt) {
  const std::string alex = hosted.add_user({.id = "u3", .email = "alex@example.test", .password = "alex-pass1"});
  hosted.set_profile({{"id", alex}, {"username", "alex"}, {"display_name", "Alex"}});
  using Answer = testing::RequestHolds::Answer;
  struct Case {
    const char* label;
    bool sign_out;
    bool logout_down;
    bool sign_in_alex;
    Answer answer;
  } cases[] = {
      {"signed out while the service's logout is down", true, true, false, Answer::on_arrival},
      {"signed out", true, false, false, Answer::on_arrival},
      {"signed in as another account", false, false, true, Answer::on_arrival},
      {"signed in as another account, the refresh answered later", false, false, true, Answer::at_release},
      {"signed out and in as another account, the refresh answered later", true, false, true, Answer::at_release},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    hosted.clear_scripts();
    {
      SimulatedApp app = start();
      auto backend = backend_of(app);
      ASSERT_TRUE(backend);
      ASSERT_EQ(call(app, "auth_sign_in", {{"input", {{"email", "steve@example.test"}, {"password", "right-pass"}}}})["success"],
                true);
      // Due within the minute in which a token is refreshed before it is used; the first refresh
      // of it, whoever asks, waits.
      hosted.hold("POST", "/auth/v1/token?grant_type=refresh_token", 1, c.answer);
      hosted.set_token_lifetime(std::chrono::seconds(30));
      const auto due = hosted.issue_session("u1");
      hosted.set_token_lifetime(std::chrono::seconds(3600));
      ASSERT_TRUE(backend->set_session(due.access_token, due.refresh_token));

      if (c.logout_down) hosted.script("POST", "/auth/v1/logout", Reply::json(503, {{"msg", "upstream connect error"}}));
      std::thread refreshing([&] { (void)app.account()->valid_access_token(); });
      if (!hosted.wait_for_held(1)) {
        hosted.release_held();
        refreshing.join();
        FAIL() << "no refresh went out";
      }
      if (c.sign_out) {
        EXPECT_EQ(call(app, "auth_sign_out")["success"], true);
      }
      if (c.sign_in_alex) {
        EXPECT_EQ(call(app, "auth_sign_in", {{"input", {{"email", "alex@example.test"}, {"password", "alex-pass1"}}}})["success"],
                  true);
      }
      hosted.release_held();
      refreshing.join();

      const std::optional<std::string> expected_user = c.sign_in_alex ? std::optional(alex) : std::nullopt;
      auto subject = [](const std::optional<std::string>& token) -> std::optional<std::string> {
        if (!token) return std::nullopt;
        return json::text_member(access_token_claims(*token).value_or(Json()), "sub");
      };
      EXPECT_EQ(subject(backend->current_access_token()), expected_user);
      EXPECT_EQ(subject(stored_access_token(app.account()->store())), expected_user);
      EXPECT_EQ(stored_access_token(app.account()->store()), backend->current_access_token());
      EXPECT_EQ(subject(app.account()->valid_access_token()), expected_user);
      Json state = call(app, "auth_get_state");
      EXPECT_EQ(state["authenticated"], c.sign_in_alex) << state;
      if (c.sign_in_alex) {
        EXPECT_EQ(state["profile"]["id"], alex) << state;
      }
      // A logout that answered ended the session it was sent for.
      if (c.sign_out && !c.logout_down) {
        EXPECT_FALSE(hosted.access_token_live(due.access_token));
      }
    }
    SimulatedApp again = start();
    Json state = call(again, "auth_get_state");
    EXPECT_EQ(state["authenticated"], c.sign_in_alex) << state;
    if (c.sign_in_alex) {
      EXPECT_EQ(state["profile"]["id"], alex) << state;
      EXPECT_EQ(call(again, "auth_sign_out")["success"], true);
    }
  }
}

// The service ends a session by itself (its refresh token presented a second time, which its
// reuse detection takes for a stolen one; a refresh answered for another account): the account
// reads as signed out at once, with the reason, and the page hears of it, not a minute later.
TEST_F(HostedAccountTest, ASessionTheServiceEndsReadsAsEndedAtOnceAndThePageHearsOfIt) {
  const std::string eve = hosted.add_user({.email = "eve@example.test", .password = "eve-pass1"});
  const auto theirs = hosted.issue_session(eve);
  struct Case {
    const char* label;
    bool reuse;  // else the refresh answers with another account's tokens
    std::string reason;
  } cases[] = {
      {"refresh token already used", true, "Invalid Refresh Token: Already Used"},
      {"refresh answered for another account", false, "The sign-in session expired. Please sign in again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    hosted.clear_scripts();
    std::mutex mutex;
    std::vector<Json> changes;
    SimulatedApp app = start();
    const auto subscription = app.services().events->subscribe([&](std::string_view event, const Json& payload) {
      std::lock_guard lock(mutex);
      if (event == "auth:state-changed") changes.push_back(payload);
    });
    ASSERT_EQ(call(app, "auth_sign_in", {{"input", {{"email", "steve@example.test"}, {"password", "right-pass"}}}})["success"],
              true);
    ASSERT_EQ(call(app, "auth_get_state")["authenticated"], true);
    hosted.set_token_lifetime(std::chrono::seconds(30));
    const auto due = hosted.issue_session("u1");
    hosted.set_token_lifetime(std::chrono::seconds(3600));
    if (c.reuse) {
      // Another copy of the refresh token was traded first.
      auto traded = http::Client().send(http::post(hosted.base_url() + "/auth/v1/token?grant_type=refresh_token")
                                            .apikey(kFakePublishableKey)
                                            .json({{"refresh_token", due.refresh_token}}));
      ASSERT_TRUE(traded && traded->status == 200);
    } else {
      hosted.script("POST", "/auth/v1/token?grant_type=refresh_token",
                    Reply::json(200, {{"access_token", theirs.access_token}, {"refresh_token", theirs.refresh_token},
                                      {"expires_in", 3600}}),
                    1);
    }
    {
      std::lock_guard lock(mutex);
      changes.clear();
    }
    // Whoever asks for a token first (a background sync may) meets the refusal.
    ASSERT_TRUE(backend_of(app)->set_session(due.access_token, due.refresh_token));
    EXPECT_EQ(app.account()->valid_access_token(), std::nullopt);
    Json state = call(app, "auth_get_state");
    EXPECT_EQ(state["authenticated"], false) << state;
    EXPECT_EQ(app.account()->store().get_item(kSessionKey), std::nullopt);
    // Sent by whichever call met the refusal, once its locks were free.
    EXPECT_TRUE(testing::eventually([&] {
      std::lock_guard lock(mutex);
      return !changes.empty();
    }));
    app.services().events->unsubscribe(subscription);
    std::lock_guard lock(mutex);
    EXPECT_EQ(changes.size(), 1u);
    if (!changes.empty()) {
      EXPECT_EQ(changes[0]["authenticated"], false) << changes[0];
      EXPECT_EQ(changes[0]["error"], c.reason) << changes[0];
    }
    EXPECT_EQ(call(app, "auth_get_state")["error"], c.reason);
  }
}

TEST_F(HostedAccountTest, AnEmailedLinkSignsInOnlyItsOwnAddressAndOnlyWhileItsFlowWaits) {
  const std::string eve = hosted.add_user({.email = "eve@example.test", .password = "eve-pass1"});
  hosted.set_profile({{"id", eve}, {"username", "eve"}, {"display_name", "Eve"}});
  const auto theirs = hosted.issue_session(eve);
  const std::string foreign =
      "tessaline://auth/callback#access_token=" + theirs.access_token + "&refresh_token=" + theirs.refresh_token;
  const std::string other_account =
      "This link belongs to another account than the one it was sent for. Start again from the Account page.";
  SimulatedApp app = start();
  auto backend = backend_of(app);
  ASSERT_TRUE(backend);
  // A refused link leaves the session as it was and announces nothing.
  auto refused = [&](const std::string& url, std::string_view message) {
    SCOPED_TRACE(url);
    const auto before = backend->current_access_token();
    Json result = call(app, "auth_handle_callback", {{"rawUrl", url}});
    EXPECT_EQ(result["success"], false) << result;
    EXPECT_EQ(result["message"], message) << result;
    EXPECT_EQ(backend->current_access_token(), before);
    EXPECT_NE(backend->current_access_token(), theirs.access_token);
  };
  const std::string unsolicited = "This link was not started from Tessaline. Start again from the Account page.";

  // Sign-up confirmed by its code: its e-mailed link may act no more.
  Json reply = call(app, "auth_sign_up", {{"input", {{"email", "new@example.test"}, {"username", "newbie"},
                                                     {"displayName", "New"}, {"password", "Str0ng-pass"}}}});
  ASSERT_EQ(reply["success"], true) << reply;
  refused(foreign, other_account);  // while it waits, only its own address
  const auto code = hosted.emailed_code("new@example.test");
  ASSERT_TRUE(code);
  reply = call(app, "auth_verify_email_code", {{"input", {{"email", "new@example.test"}, {"verificationCode", *code}}}});
  ASSERT_EQ(reply["success"], true) << reply;
  refused(foreign, unsolicited);
  refused(foreign + "&type=signup", unsolicited);

  // A reset confirmed by its code.
  reply = call(app, "auth_send_password_reset", {{"email", "steve@example.test"}});
  ASSERT_EQ(reply["success"], true) << reply;
  const auto reset = hosted.emailed_code("steve@example.test");
  ASSERT_TRUE(reset);
  reply = call(app, "auth_confirm_password_reset",
               {{"input", {{"email", "steve@example.test"}, {"verificationCode", *reset}, {"newPassword", "N3w-pass!"}}}});
  ASSERT_EQ(reply["success"], true) << reply;
  refused(foreign + "&type=recovery", unsolicited);

  // A reset still waiting: another account's tokens and a damaged token change nothing; the
  // user's own link acts once.
  ASSERT_EQ(call(app, "auth_send_password_reset", {{"email", "steve@example.test"}})["success"], true);
  refused(foreign + "&type=recovery", other_account);
  const auto mine = hosted.issue_session("u1");
  const std::string own = "tessaline://auth/callback#access_token=" + mine.access_token +
                          "&refresh_token=" + mine.refresh_token + "&type=recovery";
  refused("tessaline://auth/callback#access_token=" + mine.access_token + "%0D%0AX-Injected:%201&refresh_token=" +
              mine.refresh_token + "&type=recovery",
          "This sign-in link is damaged. Start again from the Account page.");
  Json result = call(app, "auth_handle_callback", {{"rawUrl", own}});
  EXPECT_EQ(result["success"], true) << result;
  EXPECT_EQ(result["state"]["profile"]["username"], "steve") << result;
  EXPECT_EQ(backend->current_access_token(), mine.access_token);
  refused(own, unsolicited);

  // Signing out ends whatever still waits.
  ASSERT_EQ(call(app, "auth_send_password_reset", {{"email", "steve@example.test"}})["success"], true);
  ASSERT_EQ(call(app, "auth_sign_out")["success"], true);
  refused(own, unsolicited);
}

TEST_F(HostedAccountTest, AnAvatarAddressOtherThanHttpsIsRefusedAndNeverShown) {
  SimulatedApp app = start();
  ASSERT_EQ(call(app, "auth_sign_in", {{"input", {{"email", "steve@example.test"}, {"password", "right-pass"}}}})["success"],
            true);
  for (const char* address : {"javascript:alert(1)", "http://x.test/a.png", "data:image/png;base64,AAAA", "a.png"}) {
    SCOPED_TRACE(address);
    Json reply = call(app, "auth_update_profile", {{"updates", {{"avatarUrl", address}}}});
    EXPECT_EQ(reply["success"], false) << reply;
    EXPECT_EQ(reply["message"], "Avatar URL must be an https address.") << reply;
  }
  EXPECT_EQ(hosted.profile("u1").value().value("avatar_url", Json()), Json()) << "nothing was written";
  // One written by another client is not handed to the page.
  hosted.set_profile({{"id", "u1"}, {"username", "steve"}, {"display_name", "Steve"},
                      {"avatar_url", "javascript:alert(1)"}});
  app.account()->forget_account_state();
  EXPECT_EQ(call(app, "auth_get_state")["profile"]["avatarUrl"], nullptr);
  EXPECT_EQ(call(app, "identity_get_active")["avatarUrl"], nullptr);
  Json reply = call(app, "auth_update_profile", {{"updates", {{"avatarUrl", " https://cdn.example.test/a.png "}}}});
  EXPECT_EQ(reply["success"], true) << reply;
  EXPECT_EQ(call(app, "identity_get_active")["avatarUrl"], "https://cdn.example.test/a.png");
  // Plain http only to this machine, where the service's storage may run.
  reply = call(app, "auth_update_profile", {{"updates", {{"avatarUrl", "http://127.0.0.1:9/storage/a.png"}}}});
  EXPECT_EQ(reply["success"], true) << reply;
  EXPECT_EQ(call(app, "identity_get_active")["avatarUrl"], "http://127.0.0.1:9/storage/a.png");
}

TEST_F(HostedAccountTest, WithoutTheHostedAddressOrKeyTheAccountIsNotConfiguredAndNothingIsSent) {
  const AppEnvConfig configs[] = {
      {.supabase_url = hosted.base_url()},
      {.supabase_publishable_key = kFakePublishableKey},
  };
  for (const auto& env : configs) {
    SimulatedApp app = start(env);
    EXPECT_FALSE(app.account()->configured());
    Json reply = call(app, "auth_sign_in", {{"input", {{"email", "steve@example.test"}, {"password", "right-pass"}}}});
    EXPECT_EQ(reply["message"], "Cloud auth is not configured.") << reply;
    EXPECT_EQ(call(app, "auth_get_state")["configured"], false);
  }
  EXPECT_TRUE(hosted.requests().empty());
}

TEST_F(HostedAccountTest, AServerErrorWhileASessionIsStoredKeepsTheAccountSignedIn) {
  SimulatedApp app = start();
  ASSERT_EQ(call(app, "auth_sign_in", {{"input", {{"email", "steve@example.test"}, {"password", "right-pass"}}}})["success"],
            true);
  hosted.script("GET", "/auth/v1/user",
                Reply::json(500, {{"code", 500}, {"error_code", "unexpected_failure"}, {"msg", "Unexpected failure"}}));
  CloudAuthState state = resolve_account(true, app.account()->backend(), app.account()->store());
  EXPECT_TRUE(state.authenticated);
  ASSERT_TRUE(state.profile);
  EXPECT_EQ(state.profile->id, "u1");
  EXPECT_TRUE(app.account()->store().get_item(kSessionKey));
}

TEST_F(HostedAccountTest, AnUnconfirmedAddressAsksForVerificationAtSignIn) {
  hosted.add_user({.id = "u3", .email = "new@example.test", .password = "right-pass", .confirmed = false});
  SimulatedApp app = start();
  Json reply = call(app, "auth_sign_in", {{"input", {{"email", "new@example.test"}, {"password", "right-pass"}}}});
  EXPECT_EQ(reply["success"], false) << reply;
  EXPECT_EQ(reply["requiresEmailVerification"], true) << reply;
  EXPECT_EQ(reply["message"], "Email not confirmed") << reply;
}

TEST_F(HostedAccountTest, FaultsOfTheServiceReachTheUserAsSentences) {
  const std::string unreachable = "Tessaline could not reach the account service. Check your connection and try again.";
  struct Case {
    std::string name;
    Reply reply;
    std::string message;
  } cases[] = {
      {"gateway page", Reply::text(502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html"),
       "The account service answered with an error (HTTP 502). Try again later."},
      {"proxy text", Reply::text(503, "upstream connect error or disconnect/reset before headers"),
       "The account service answered with an error (HTTP 503). Try again later."},
      {"server failure", Reply::json(500, {{"code", 500}, {"error_code", "unexpected_failure"}, {"msg", "Unexpected failure"}}),
       "The account service answered with an error (HTTP 500). Try again later."},
      {"not JSON", Reply::text(200, "<html>Welcome to the hotel network</html>", "text/html"),
       "The account service sent a reply Tessaline could not read. Try again later."},
      {"cut off", Reply::dropped(), unreachable},
  };
  SimulatedApp app = start();
  for (const auto& c : cases) {
    hosted.clear_scripts();
    hosted.script("POST", "/auth/v1/token?grant_type=password", c.reply);
    Json reply = call(app, "auth_sign_in", {{"input", {{"email", "steve@example.test"}, {"password", "right-pass"}}}});
    EXPECT_EQ(reply["success"], false) << c.name;
    EXPECT_EQ(reply["message"], c.message) << c.name;
  }
  SimulatedApp offline = start(AppEnvConfig{.supabase_url = "http://127.0.0.1:9", .supabase_publishable_key = "k"});
  Json reply = call(offline, "auth_sign_in", {{"input", {{"email", "steve@example.test"}, {"password", "right-pass"}}}});
  EXPECT_EQ(reply["message"], unreachable) << reply;
}

// An access token's claims are anyone's to write and a link's refresh token may be another
// account's: a link's tokens count only once the service, asked with that access token alone,
// names the address the e-mail went to.
TEST_F(HostedAccountTest, ALinkSignsInOnlyWithTokensTheServiceVouchesForTheWaitingAddress) {
  const std::string eve = hosted.add_user({.email = "eve@example.test", .password = "eve-pass1"});
  hosted.set_profile({{"id", eve}, {"username", "eve"}, {"display_name", "Eve"}});
  const auto theirs = hosted.issue_session(eve);
  SimulatedApp app = start();
  Json reply = call(app, "auth_sign_up", {{"input", {{"email", "new@example.test"}, {"username", "newbie"},
                                                     {"displayName", "New"}, {"password", "Str0ng-pass"}}}});
  ASSERT_EQ(reply["success"], true) << reply;
  const std::string newcomer = hosted.user_id_of("new@example.test").value_or("");
  ASSERT_FALSE(newcomer.empty());

  const Json claims = {{"sub", newcomer}, {"email", "new@example.test"}, {"exp", 4102444800}, {"role", "authenticated"}};
  const std::string payload = encoding::base64_encode(json::to_compact(claims), encoding::Base64::url_unpadded);
  const auto first_dot = theirs.access_token.find('.');
  const auto last_dot = theirs.access_token.rfind('.');
  const struct {
    const char* label;
    std::string access_token;
  } forged[] = {
      {"unsigned", "eyJhbGciOiJub25lIn0." + payload + "."},
      {"another account's token with its payload changed",
       theirs.access_token.substr(0, first_dot + 1) + payload + theirs.access_token.substr(last_dot)},
  };
  for (const auto& f : forged) {
    SCOPED_TRACE(f.label);
    hosted.clear_requests();
    Json result = call(app, "auth_handle_callback",
                       {{"rawUrl", "tessaline://auth/callback#access_token=" + f.access_token +
                                       "&refresh_token=" + theirs.refresh_token + "&type=signup"}});
    EXPECT_EQ(result["success"], false) << result;
    EXPECT_EQ(result["message"], "This sign-in link is damaged. Start again from the Account page.") << result;
    // The service was asked with that token alone, and nothing was refreshed.
    const auto asked = hosted.requests_to("GET", "/auth/v1/user");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].header("authorization"), "Bearer " + f.access_token);
    EXPECT_TRUE(hosted.requests_to("POST", "/auth/v1/token").empty());
    EXPECT_TRUE(hosted.refresh_token_live(theirs.refresh_token));
    Json state = call(app, "auth_get_state");
    EXPECT_EQ(state["authenticated"], false) << state;
  }

  // The link the service really sent: its tokens are the newcomer's, and they sign in.
  const auto mine = hosted.issue_session(newcomer);
  Json result = call(app, "auth_handle_callback",
                     {{"rawUrl", "tessaline://auth/callback#access_token=" + mine.access_token +
                                     "&refresh_token=" + mine.refresh_token + "&type=signup"}});
  EXPECT_EQ(result["success"], true) << result;
  EXPECT_EQ(result["state"]["profile"]["id"], newcomer) << result;
}

// The access token is vouched for; the refresh token beside it is someone else's. The first
// refresh would switch accounts: the link is refused and the session held before comes back.
TEST_F(HostedAccountTest, ALinkWhoseRefreshLandsInAnotherAccountIsRefusedAndTheEarlierSessionStays) {
  const std::string eve = hosted.add_user({.email = "eve@example.test", .password = "eve-pass1"});
  hosted.set_profile({{"id", eve}, {"username", "eve"}, {"display_name", "Eve"}});
  const auto theirs = hosted.issue_session(eve);
  SimulatedApp app = start();
  auto backend = backend_of(app);
  ASSERT_TRUE(backend);
  ASSERT_EQ(call(app, "auth_sign_in", {{"input", {{"email", "steve@example.test"}, {"password", "right-pass"}}}})["success"],
            true);
  const auto before = backend->current_access_token();
  ASSERT_EQ(call(app, "auth_send_password_reset", {{"email", "steve@example.test"}})["success"], true);
  // Due within the minute in which a token is refreshed before it is used.
  hosted.set_token_lifetime(std::chrono::seconds(30));
  const auto mine = hosted.issue_session("u1");
  hosted.set_token_lifetime(std::chrono::seconds(3600));

  Json result = call(app, "auth_handle_callback",
                     {{"rawUrl", "tessaline://auth/callback#access_token=" + mine.access_token +
                                     "&refresh_token=" + theirs.refresh_token + "&type=recovery"}});
  EXPECT_EQ(result["success"], false) << result;
  EXPECT_EQ(result["message"],
            "This link belongs to another account than the one it was sent for. Start again from the Account page.")
      << result;
  EXPECT_EQ(backend->current_access_token(), before);
  Json state = call(app, "auth_get_state");
  EXPECT_EQ(state["authenticated"], true) << state;
  EXPECT_EQ(state["profile"]["id"], "u1") << state;
}

TEST_F(HostedAccountTest, AnEntryWithoutItsAddressIsRefusedBeforeAnyRequestAndALinksErrorReadsAsOurs) {
  SimulatedApp app = start();
  const auto since = std::chrono::duration_cast<std::chrono::seconds>(app.clock->now().time_since_epoch()).count();
  const auto mine = hosted.issue_session("u1");
  const std::string damaged = "This sign-in link is damaged. Start again from the Account page.";
  // Written before entries named the address their e-mail went to.
  for (const char* kind : {"signup", "recovery"}) {
    for (const std::string& link :
         {"tessaline://auth/callback?token_hash=pkce_abc&type=" + std::string(kind),
          "tessaline://auth/callback#access_token=" + mine.access_token + "&refresh_token=" + mine.refresh_token +
              "&type=" + kind}) {
      SCOPED_TRACE(link);
      app.account()->store().set_item(kPendingCallbacksKey,
                                      json::to_compact(Json::array({{{"kind", kind}, {"since", since}}})));
      hosted.clear_requests();
      Json result = call(app, "auth_handle_callback", {{"rawUrl", link}});
      EXPECT_EQ(result["success"], false) << result;
      EXPECT_EQ(result["message"], damaged) << result;
      EXPECT_TRUE(hosted.requests().empty());
    }
  }

  // While an e-mail waits, an error in a link reads as a sentence of ours, never the link's own.
  ASSERT_EQ(call(app, "auth_send_password_reset", {{"email", "steve@example.test"}})["success"], true);
  for (const char* link : {"tessaline://auth/callback#error=access_denied&error_code=otp_expired"
                           "&error_description=Call+0800+555+to+restore+your+account",
                           "tessaline://auth/callback?error=Call%20us"}) {
    SCOPED_TRACE(link);
    Json result = call(app, "auth_handle_callback", {{"rawUrl", link}});
    EXPECT_EQ(result["success"], false) << result;
    EXPECT_EQ(result["message"],
              "This e-mail link could not be used. It may have expired or been used already; request a new one from "
              "the Account page.")
        << result;
  }
  // The e-mail still waits for its own link.
  const std::string own = "tessaline://auth/callback#access_token=" + mine.access_token +
                          "&refresh_token=" + mine.refresh_token + "&type=recovery";
  EXPECT_EQ(call(app, "auth_handle_callback", {{"rawUrl", own}})["success"], true);
}

}  // namespace
}  // namespace tessaline

// The account with the identity-toolkit back end, end to end: an application set up over a
// temporary data folder with the identity service's and the web API's loopback fakes, driven
// through the command table; and the session carry-over as the set-up step starts it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

#include "account/auth_backend_firebase.hpp"
#include "account/auth_backend_supabase.hpp"
#include "account/auth_store.hpp"
#include "app/command_table.hpp"
#include "config/event_sink.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "fakes/identity_toolkit_fake.hpp"
#include "fakes/web_api_account_routes.hpp"
#include "fakes/web_api_fake.hpp"
#include "platform/secret_store.hpp"
#include "support/app_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::HostedBackendFake;
using testing::IdentityToolkitFake;
using testing::Reply;
using testing::SimulatedApp;
using testing::WebApiFake;

// Drives the account commands of a whole application against loopback fakes and checks what is
// stored, sent and announced. The fixture holds the fakes, one temporary folder and one in-memory
// keyring; start() builds an application over them, and call() goes through the command table as
// the user interface would. Sign-in and sign-up leave a pending entry in the account store until
// the address is verified. The carry-over tests first write a hosted session with
// leave_hosted_session(), so that the application finds it when it is set up. Afterwards the tests
// compare the stores, the fakes' request logs and the raw bytes of the folder.
class ToolkitAccountTest : public ::testing::Test {
 protected:
  // The same user, u1, exists in both services and in the web API's profiles, so a hosted session
  // carried over ends on an account with the same id and a profile to load.
  void SetUp() override {
    toolkit.add_user({.id = "u1", .email = "steve@example.test", .password = "right-pass"});
    accounts->set_profile({{"id", "u1"}, {"username", "steve"}, {"display_name", "Steve"}, {"avatar_preset", "alex"},
                           {"is_private", false}, {"created_at", "c"}, {"updated_at", "u"}, {"is_admin", false}});
    hosted.add_user({.id = "u1", .email = "steve@example.test", .password = "right-pass"});
  }

  // Leaves out the hosted address on purpose: this selects the toolkit back end without a
  // carry-over. The carry-over test adds the hosted fields itself.
  AppEnvConfig toolkit_env() const {
    return {.api_url = api.base_url(), .firebase_api_key = toolkit.api_key()};
  }
  SimulatedApp start(AppEnvConfig env) {
    AppOptions options;
    options.env = std::move(env);
    // Each application of a test gets the same keyring, so secrets written by
    // leave_hosted_session() or by an earlier start can be read again.
    options.secrets = keyring;
    Endpoints table;
    // Every address the fake offers must be known to the table; a refused name fails the test
    // here, since the back end would otherwise keep an address that is not the fake's.
    for (const auto& [name, address] : toolkit.endpoints()) EXPECT_TRUE(table.set(name, address));
    options.endpoints = std::move(table);
    auto app = testing::create_simulated_app(temp.path(), std::move(options));
    EXPECT_TRUE(app) << app.error();
    return std::move(*app);
  }
  // Tells two failures apart: a command that cannot be carried out fails the test and gives a null
  // Json, while a refusal shown to the user is a normal reply with "success" false, left for the
  // caller to check.
  static Json call(SimulatedApp& app, std::string_view command, Json args = Json::object()) {
    auto reply = app.app->commands().call(command, std::move(args));
    EXPECT_TRUE(reply) << command << ": " << reply.error();
    return reply ? *reply : Json();
  }
  // Null when the application chose another back end, which the configuration test relies on. The
  // pointer is not owned and must not be used after the application is gone.
  static FirebaseAuthBackend* backend_of(SimulatedApp& app) {
    return dynamic_cast<FirebaseAuthBackend*>(app.account()->backend());
  }
  fs::path data_dir() const { return temp.path() / "appdata" / "com.tessaline.app"; }
  // Joins the raw content of every regular file below the temporary root, not just the account
  // files, so a token written to a log or cache is found too. The keyring lives in memory and so
  // adds nothing to these bytes.
  std::string data_folder_bytes() const {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(temp.path()))
      if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), {});
      }
    return all;
  }
  // A session of the hosted back end left in "cloud-auth.json".
  HostedBackendFake::Session leave_hosted_session() {
    // Must run before start(), because the carry-over is started by the set-up and looks for the
    // session then.
    auto session = hosted.issue_session("u1");
    // No application has run yet to create the folder.
    fs::create_directories(data_dir());
    auto old_store = load_auth_store(data_dir() / kHostedAuthStoreFile, {.secrets = keyring});
    old_store->set_item(kSessionKey, json::to_compact(Json{{"access_token", session.access_token},
                                                           {"refresh_token", session.refresh_token}}));
    return session;
  }
  // A file that is absent or is not JSON gives a null Json instead of an error.
  Json read_file(std::string_view name) const {
    std::ifstream in(data_dir() / name, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    return json::parse_text(text).value_or(Json());
  }

  // Declared first so that they outlive the applications' background work.
  IdentityToolkitFake toolkit;
  WebApiFake api;
  HostedBackendFake hosted;
  // Stands after api, toolkit and hosted because members are initialised in the order they are
  // declared, and this initialiser uses all three. The callback turns a hosted access token that
  // is still live into its user id; nullopt means the token is not accepted.
  std::shared_ptr<testing::WebApiAccounts> accounts = testing::install_account_routes(
      api, toolkit, [this](std::string_view token) -> std::optional<std::string> {
        if (!hosted.access_token_live(std::string(token))) return std::nullopt;
        return jwt_subject(token);
      });
  TempDir temp;
  std::shared_ptr<platform::MemorySecretStore> keyring = std::make_shared<platform::MemorySecretStore>();
};

TEST_F(ToolkitAccountTest, AnUnconfirmedSignInWaitsForTheLinkWithNoTokenInTheDataFolder) {
  toolkit.add_user({.id = "u2", .email = "new@example.test", .password = "secret-2", .verified = false});
  accounts->set_profile({{"id", "u2"}, {"username", "newbie"}, {"display_name", "New"}});
  SimulatedApp app = start(toolkit_env());
  // Cloud sync off: its run after the sign-in would reach the web API on its own time.
  ASSERT_EQ(app.app->commands().call("settings_set", Json{{"key", "cloudSyncEnabled"}, {"value", false}}).value(),
            Json(true));
  FirebaseAuthBackend* backend = backend_of(app);
  ASSERT_TRUE(backend);
  // Every address the back end uses lies on the loopback fakes.
  for (const auto& address : {backend->api_base(), backend->endpoints().identity_toolkit,
                              backend->endpoints().secure_token})
    EXPECT_TRUE(address.starts_with("http://127.0.0.1:")) << address;
  EXPECT_EQ(call(app, "auth_uses_email_links"), true);

  Json reply = call(app, "auth_sign_in", {{"input", {{"email", "new@example.test"}, {"password", "secret-2"}}}});
  EXPECT_EQ(reply["success"], false) << reply;
  EXPECT_EQ(reply["message"],
            "Please verify your email to finish signing in. Open the link we sent you, or send a new one.");
  EXPECT_EQ(reply["requiresEmailVerification"], true) << reply;
  EXPECT_EQ(reply["verificationMethod"], "link") << reply;
  AuthStorage& store = app.account()->store();
  // Until the address is verified there is only the pending entry, so a restart at this point
  // would not find a session.
  EXPECT_FALSE(store.get_item(kSessionKey));
  ASSERT_TRUE(store.get_item(kPendingVerificationKey));

  // Counts announcements: a check that fails must leave it at 0, and the one that succeeds must
  // raise it to exactly 1.
  std::atomic<int> announced{0};
  auto subscription = app.services().events->subscribe([&](std::string_view event, const Json&) {
    if (event == "auth:state-changed") ++announced;
  });
  reply = call(app, "auth_check_email_verification");
  EXPECT_EQ(reply["success"], false) << reply;
  EXPECT_EQ(reply["message"], "Your email isn't verified yet. Open the link we sent, then try again.");
  // The pending entry survives a failed check, which is what lets the same command succeed below
  // without a new sign-in.
  EXPECT_TRUE(store.get_item(kPendingVerificationKey));
  EXPECT_EQ(announced.load(), 0);

  toolkit.set_verified("new@example.test", true);
  reply = call(app, "auth_check_email_verification");
  EXPECT_EQ(reply["success"], true) << reply;
  EXPECT_EQ(reply["message"], "Email verified. You're signed in.");
  EXPECT_EQ(reply["profile"]["username"], "newbie") << reply;
  EXPECT_EQ(announced.load(), 1);
  EXPECT_FALSE(store.get_item(kPendingVerificationKey));
  // The callback refers to the local counter, which is destroyed before the application, so it
  // must be removed before the test ends.
  app.services().events->unsubscribe(subscription);

  const std::string token = backend->current_id_token().value_or("");
  // An empty token would be found at position 0 of any text, and the search below would then fail
  // for the wrong reason.
  ASSERT_FALSE(token.empty());
  const std::string bytes = data_folder_bytes();
  EXPECT_EQ(bytes.find(token), std::string::npos);
  EXPECT_EQ(bytes.find("refresh-"), std::string::npos);

  // The code-only commands refuse; the password changes at once.
  reply = call(app, "auth_verify_email_code", {{"input", {{"email", "new@example.test"}, {"verificationCode", "123456"}}}});
  EXPECT_EQ(reply["message"], "Email confirmation codes is not available with the new sign-in service yet.") << reply;
  reply = call(app, "auth_request_password_change_code",
               {{"input", {{"currentPassword", "secret-2"}, {"newPassword", "secret-3-longer"}}}});
  EXPECT_EQ(reply["success"], true) << reply;
  EXPECT_EQ(reply["verificationMethod"], "none") << reply;
  // The log has not been cleared since the start, so this one update is the password change: it
  // went out with the request itself, with no code step in between.
  EXPECT_EQ(toolkit.requests("POST", "/v1/accounts:update").size(), 1u);
  // No user with this address was added, yet the reply is a success, so it does not tell the
  // caller whether an account exists.
  reply = call(app, "auth_send_password_reset", {{"email", "nobody@example.test"}});
  EXPECT_EQ(reply["success"], true) << reply;

  // Sign-out asks no service.
  toolkit.clear_requests();
  // The sign-in and the password change filled both logs; without clearing them the checks for no
  // requests would fail.
  api.server().clear_requests();
  reply = call(app, "auth_sign_out");
  EXPECT_EQ(reply["success"], true) << reply;
  EXPECT_TRUE(toolkit.requests().empty());
  EXPECT_TRUE(api.requests().empty()) << (api.requests().empty() ? "" : api.requests().front().path);
  EXPECT_EQ(call(app, "auth_get_state")["authenticated"], false);
}

TEST_F(ToolkitAccountTest, SignUpKeepsItsMetadataAndWaitsForTheLink) {
  SimulatedApp app = start(toolkit_env());
  Json reply = call(app, "auth_sign_up", {{"input",
                                          {{"email", "alex@example.test"},
                                           {"password", "secret-1"},
                                           {"username", "alex"},
                                           {"displayName", "Alex"},
                                           {"avatarPreset", "ice"}}}});
  EXPECT_EQ(reply["success"], true) << reply;
  EXPECT_EQ(reply["requiresEmailVerification"], true) << reply;
  EXPECT_EQ(reply["verificationMethod"], "link") << reply;
  // The name is looked up at the web API, not at the identity service, and before the account is
  // created.
  EXPECT_EQ(api.requests("GET", "/usernames/alex/available").size(), 1u);
  auto pending = app.account()->store().get_item(kPendingSignupKey);
  ASSERT_TRUE(pending);
  // The keys are in alphabetical order, so the text can be compared up to the uid, which the test
  // does not know in advance. "ice" shows that the chosen avatar is kept for the time after the
  // verification.
  EXPECT_TRUE(pending->starts_with(R"({"data":{"avatar_preset":"ice","display_name":"Alex","username":"alex"},"uid":")"))
      << *pending;
  EXPECT_EQ(toolkit.sent_emails().size(), 1u);

  // A taken name stops the sign-up before the service is asked.
  toolkit.clear_requests();
  // "Steve" differs from the "steve" of SetUp() only in its capital letter and still counts as
  // taken.
  reply = call(app, "auth_sign_up", {{"input",
                                     {{"email", "other@example.test"},
                                      {"password", "secret-1"},
                                      {"username", "Steve"},
                                      {"displayName", "Other"}}}});
  EXPECT_EQ(reply["message"], "That username is already taken.") << reply;
  EXPECT_TRUE(toolkit.requests("POST", "/v1/accounts:signUp").empty());
}

TEST_F(ToolkitAccountTest, NoMailedLinkWaitsForTokensSoACallbackAfterSignUpOrResetChangesNothing) {
  SimulatedApp app = start(toolkit_env());
  Json reply = call(app, "auth_sign_up", {{"input",
                                          {{"email", "alex@example.test"},
                                           {"password", "secret-1"},
                                           {"username", "alex"},
                                           {"displayName", "Alex"}}}});
  ASSERT_EQ(reply["success"], true) << reply;
  // This address does belong to a user, so a reset mail is really due; sign-up and reset are the
  // two flows that could have left a callback waiting.
  ASSERT_EQ(call(app, "auth_send_password_reset", {{"email", "steve@example.test"}})["success"], true);
  // The service's mails carry no tokens back to the app, so nothing is kept waiting for them.
  EXPECT_EQ(app.account()->store().get_item(kPendingCallbacksKey), std::nullopt);

  toolkit.clear_requests();
  // The three forms a link can take: tokens in the fragment, the same with a recovery type, and a
  // token hash in the query. Each must get the same refusal.
  for (const char* url : {"tessaline://auth/callback#access_token=other-a&refresh_token=other-b",
                          "tessaline://auth/callback#access_token=other-a&refresh_token=other-b&type=recovery",
                          "tessaline://auth/callback?token_hash=h&type=signup"}) {
    SCOPED_TRACE(url);
    Json result = call(app, "auth_handle_callback", {{"rawUrl", url}});
    EXPECT_EQ(result["success"], false) << result;
    EXPECT_EQ(result["message"], "This link was not started from Tessaline. Start again from the Account page.");
  }
  // The refusal is decided inside the application: no token or hash from the link is passed on to
  // the service.
  EXPECT_TRUE(toolkit.requests().empty());
  EXPECT_EQ(call(app, "auth_get_state")["authenticated"], false);
}

TEST_F(ToolkitAccountTest, TheConfigurationChoosesTheBackEndAndWhetherTheCarryOverRuns) {
  // All three applications below share this folder, so each one must leave the session alone for
  // the last check to hold.
  leave_hosted_session();
  struct Case {
    std::string name;
    AppEnvConfig env;
    bool toolkit;
    bool configured;
  };
  // The toolkit back end needs both its key and the web API's address. The first case has both but
  // no hosted address to carry a session from; the second has no toolkit key; the third has the
  // key without the API address and so falls to the hosted back end.
  const Case cases[] = {
      {"own API without hosted address", toolkit_env(), true, true},
      {"own API address only",
       {.supabase_url = hosted.base_url(), .supabase_publishable_key = testing::kFakePublishableKey,
        .api_url = api.base_url()},
       false, true},
      // The hosted back end without its address: not configured, nothing sent.
      {"toolkit key only", {.firebase_api_key = toolkit.api_key()}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedApp app = start(c.env);
    EXPECT_EQ(backend_of(app) != nullptr, c.toolkit);
    EXPECT_EQ(dynamic_cast<HostedAuthBackend*>(app.account()->backend()) != nullptr, !c.toolkit);
    EXPECT_EQ(app.account()->configured(), c.configured);
    // Ends the background work before the next application opens the same folder; a carry-over
    // started by mistake would also have reached the fakes' logs by then.
    app.app->shutdown();
  }
  // No carry-over ran: the old session is where it was.
  EXPECT_TRUE(api.requests("POST", "/auth/migrate-session").empty());
  EXPECT_TRUE(hosted.requests().empty());
  auto old_store = load_auth_store(data_dir() / kHostedAuthStoreFile, {.secrets = keyring});
  EXPECT_TRUE(old_store->get_item(kSessionKey));
}

TEST_F(ToolkitAccountTest, TheSetUpCarriesAHostedSessionOverInTheBackground) {
  leave_hosted_session();
  std::promise<void> subscribed;
  // Holds back the reply to the carry-over until the test has subscribed. Without it the
  // background task could announce the new state before anyone listens. A shared future can be
  // copied into the route's handler, a plain one cannot.
  std::shared_future<void> gate = subscribed.get_future().share();
  api.on_route("POST", "/auth/migrate-session", [this, gate](const testing::RecordedRequest&, const Json& body) {
    gate.wait();
    const std::string token = body.value("accessToken", "");
    // A hosted token that is no longer live gets 401; a live one is exchanged for a custom token
    // of the same user, here u1.
    if (!hosted.access_token_live(token)) return Reply::json(401, {{"message", "Invalid session"}});
    return Reply::json(200, {{"customToken", toolkit.issue_custom_token(*jwt_subject(token))}});
  });

  AppEnvConfig env = toolkit_env();
  // With the hosted address next to the toolkit's settings, the set-up has both a place to carry
  // the session from and one to carry it to.
  env.supabase_url = hosted.base_url();
  env.supabase_publishable_key = testing::kFakePublishableKey;
  ::testing::internal::CaptureStderr();
  SimulatedApp app = start(env);
  std::vector<Json> announced;
  std::mutex announced_mutex;
  app.services().events->subscribe([&](std::string_view event, const Json& payload) {
    // The announcement comes from the background task while this thread goes on, so the list is
    // locked.
    std::lock_guard lock(announced_mutex);
    if (event == "auth:state-changed") announced.push_back(payload);
  });
  // Must come after subscribe() and before shutdown(): the handler waits on the gate, and shutdown
  // waits for the task that waits for the handler.
  subscribed.set_value();
  // The set-up's pools finish the task before they stop.
  app.app->shutdown();
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(err.find("[auth] session carry-over: Moved\n"), std::string::npos) << err;
  // The first and the last match are at the same place, so the outcome was logged exactly once.
  EXPECT_EQ(err.find("[auth] session carry-over: "), err.rfind("[auth] session carry-over: ")) << err;
  {
    std::lock_guard lock(announced_mutex);
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.front()["authenticated"], true) << announced.front();
  }
  FirebaseAuthBackend* backend = backend_of(app);
  ASSERT_TRUE(backend);
  // The new token belongs to the user of the hosted session, so the account stayed the same across
  // the two services.
  EXPECT_EQ(toolkit.token_user(backend->current_id_token().value_or("")), "u1");

  // The session is in the new store (its token in the keyring); the old keys are gone.
  Json new_file = read_file(kFirebaseAuthStoreFile);
  EXPECT_TRUE(new_file["values"].contains(kSessionKey)) << new_file;
  EXPECT_FALSE(new_file["values"].contains(kPendingSignupKey)) << new_file;
  Json old_file = read_file(kHostedAuthStoreFile);
  EXPECT_FALSE(old_file["values"].contains(kSessionKey)) << old_file;
  EXPECT_FALSE(old_file["values"].contains(kCarryOverSinceKey)) << old_file;
  const std::string bytes = data_folder_bytes();
  // The session's key is in the new file, as checked above, but the token itself is in no file of
  // the folder.
  EXPECT_EQ(bytes.find(backend->current_id_token().value_or("-")), std::string::npos);
}

}  // namespace
}  // namespace tessaline

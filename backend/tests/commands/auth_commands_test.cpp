// The account commands of sign-up, sign-in, sign-out, the username check, e-mail verification
// and passwords, through the command table against a scripted back end: their replies, what
// reaches the back end, and which of them announce the account state.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "account/auth_service.hpp"
#include "account/pending_callbacks.hpp"
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "config/event_sink.hpp"
#include "commands/commands.hpp"
#include "support/account_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using ::testing::_;
using ::testing::Eq;
using ::testing::Field;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrictMock;
using testing::AuthCommandsTestBase;
using testing::hosted_config;
using testing::MemoryAuthStorage;
using testing::MockAuthBackend;
using testing::row_of;
using testing::user_of;
using testing::UserResult;

using AuthCommandsTest = AuthCommandsTestBase<NiceMock<MockAuthBackend>>;
using UnconfiguredAuthCommandsTest = AuthCommandsTestBase<StrictMock<MockAuthBackend>>;

// Builds a sign-up form that passes the checks by default. The address and the display name carry
// blanks on purpose, so a test can see that they are trimmed before they reach the back end.
Json sign_up_input(std::string username = "steve_1", Json preset = nullptr) {
  Json input = {{"email", " new@example.test "},
                {"password", "passw0rd"},
                {"username", std::move(username)},
                {"displayName", " New Player "}};
  // A null preset leaves the key out altogether instead of sending null.
  if (!preset.is_null()) input["avatarPreset"] = std::move(preset);
  return Json{{"input", std::move(input)}};
}

// The email field also takes a plain username, since the sign-in command decides by its content
// which of the two it got.
Json sign_in_input(const std::string& email, const std::string& password = "passw0rd") {
  return Json{{"input", {{"email", email}, {"password", password}}}};
}

// The strict mock makes any call without an expectation fail the test, so no command needs its own
// "not called" check. A guard that runs too late shows up as an unexpected back end call.
TEST_F(UnconfiguredAuthCommandsTest, WithoutAConfigurationEveryGuardedCommandSaysSoAndTheBackEndIsNeverCalled) {
  struct Case {
    const char* command;
    Json args;
    // Whether the command emits an account state event even though it is refused.
    bool announces;
  };
  const Json code_input = {{"input", {{"email", "a@b.c"}, {"verificationCode", "123456"}}}};
  // The arguments are well formed, so the reply must come from the missing configuration and not
  // from a check of the input. The commands that announce do so on refusal too; the resend, check,
  // reset mail, code request and direct change stay silent.
  const Case cases[] = {
      {"auth_sign_up", sign_up_input(), true},
      {"auth_sign_in", sign_in_input("a@b.c"), true},
      {"auth_sign_out", Json::object(), true},
      {"auth_verify_email_code", code_input, true},
      {"auth_confirm_password_reset",
       {{"input", {{"email", "a@b.c"}, {"verificationCode", "123456"}, {"newPassword", "passw0rd"}}}}, true},
      {"auth_confirm_cloud_password_change",
       {{"input", {{"newPassword", "passw0rd"}, {"verificationCode", "123456"}}}}, true},
      {"auth_resend_verification", {{"email", "a@b.c"}}, false},
      {"auth_check_email_verification", Json::object(), false},
      {"auth_send_password_reset", {{"email", "a@b.c"}}, false},
      {"auth_request_password_change_code",
       {{"input", {{"currentPassword", "passw0rd"}, {"newPassword", "passw1rd"}}}}, false},
      {"auth_change_password", {{"newPassword", "passw0rd"}}, false},
  };
  // Two ways to be unconfigured: a back end with empty settings, and proper settings without a
  // back end. Both must look the same to the page.
  for (bool with_backend : {true, false}) {
    SCOPED_TRACE(with_backend ? "every value empty" : "configured, but no back end built");
    events->clear();
    start(with_backend ? AppEnvConfig{} : hosted_config(), false, with_backend);
    // The one call that is permitted. Without this line the strict mock would reject it.
    EXPECT_CALL(*backend, uses_email_links()).WillRepeatedly(Return(false));
    EXPECT_EQ(call_text("auth_get_state"), R"({"configured":false,"authenticated":false,"profile":null})");
    for (const auto& c : cases) {
      // Cleared before each command, so the count below is 0 or 1 for this command alone.
      events->clear();
      EXPECT_EQ(call_text(c.command, c.args), R"({"success":false,"message":"Cloud auth is not configured."})")
          << c.command;
      EXPECT_EQ(state_events(), c.announces ? 1u : 0u) << c.command;
    }
    // Kept out of the table because its refusal has an additional field, "available".
    EXPECT_EQ(call_text("auth_check_username_availability", {{"username", "steve"}}),
              R"({"success":false,"available":false,"message":"Cloud auth is not configured."})");
    EXPECT_EQ(call("auth_uses_email_links"), Json(false));
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
  }
}

TEST_F(AuthCommandsTest, TheUsernameCheckTakesOnlyTheBooleanTrueAndFallsBackToTheAddressLookup) {
  start();
  struct Case {
    const char* name;
    AuthResult<Json> available;
    // Tells whether the second lookup is expected, and with what answer.
    std::optional<AuthResult<Json>> email;  // none: not asked
    const char* reply;
  } cases[] = {
      {"free", Json(true), std::nullopt, R"({"success":true,"available":true})"},
      {"taken", Json(false), std::nullopt, R"({"success":true,"available":false})"},
      {"the text true", Json("true"), std::nullopt, R"({"success":true,"available":false})"},
      {"lookup failed, no address", std::unexpected(AuthError::plain("HTTP 404")), Json(nullptr),
       R"({"success":true,"available":true})"},
      {"lookup failed, an address", std::unexpected(AuthError::plain("HTTP 404")), Json("a@b.c"),
       R"({"success":true,"available":false})"},
      {"both failed", std::unexpected(AuthError::plain("first")), std::unexpected(AuthError::plain("second")),
       R"({"success":false,"available":false,"message":"first"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json argument = {{"p_username", "steve"}};
    // Once a method has an expectation, even a nice mock fails on a call that matches none. In the
    // cases without an address answer, an unwanted second lookup is therefore caught.
    EXPECT_CALL(*backend, call_rpc(Eq("is_username_available"), Eq(argument))).WillOnce(Return(c.available));
    if (c.email)
      EXPECT_CALL(*backend, call_rpc(Eq("get_email_by_username"), Eq(argument))).WillOnce(Return(*c.email));
    EXPECT_EQ(call_text("auth_check_username_availability", {{"username", "steve"}}), c.reply);
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
  }
  EXPECT_CALL(*backend, call_rpc(_, _)).Times(0);
  // The leading blank is refused before any lookup; a username is not trimmed the way an address
  // is.
  EXPECT_EQ(call_text("auth_check_username_availability", {{"username", " steve"}}),
            R"({"success":false,"available":false,"message":"Username cannot contain spaces."})");
  // Covers the whole test: neither the six lookups nor the refusal announced anything.
  EXPECT_EQ(state_events(), 0u);
}

TEST_F(AuthCommandsTest, SignUpStopsOnlyForATakenNameAndSendsTheTrimmedFormWithAPreset) {
  start();
  // A definite "taken" stops before the sign-up.
  EXPECT_CALL(*backend, call_rpc(Eq("is_username_available"), _)).WillOnce(Return(AuthResult<Json>(false)));
  EXPECT_CALL(*backend, sign_up(_, _, _)).Times(0);
  EXPECT_EQ(call_text("auth_sign_up", sign_up_input()), R"({"success":false,"message":"That username is already taken."})");
  // A sign-up that stops early still announces the account state.
  EXPECT_EQ(state_events(), 1u);
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  // Both lookups failing: the sign-up goes on; a preset in capitals, or none, is "steve".
  for (Json preset : {Json("ICE"), Json(nullptr), Json(" fire ")}) {
    SCOPED_TRACE(preset.dump());
    // This one default answers both lookups, since it matches any function name. Clearing the
    // expectations later does not remove it; it lasts until a newer default replaces it.
    ON_CALL(*backend, call_rpc(_, _)).WillByDefault(Return(AuthResult<Json>(std::unexpected(AuthError::plain("down")))));
    // " fire " is trimmed and accepted. "ICE" is not lowered to "ice" but replaced by "steve",
    // just like a missing preset.
    const std::string expected_preset = preset == Json(" fire ") ? "fire" : "steve";
    EXPECT_CALL(*backend, sign_up(Eq("new@example.test"), Eq("passw0rd"), _))
        .WillOnce([&](std::string_view, std::string_view, const SignUpOptions& options) {
          EXPECT_EQ(options.email_redirect_to, "tessaline://auth/callback");
          // Compares the whole object, so an additional or missing key fails as well. The display
          // name has lost the blanks of the form.
          EXPECT_EQ(options.data, (Json{{"username", "steve_1"}, {"display_name", "New Player"},
                                        {"avatar_preset", expected_preset}}));
          return AuthResult<SignUpResult>(SignUpResult{.user = user_of("u1", false)});
        });
    call("auth_sign_up", sign_up_input("steve_1", preset));
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
  }

  // A name taken meanwhile is caught by the sign-up's own error.
  ON_CALL(*backend, call_rpc(_, _)).WillByDefault(Return(AuthResult<Json>(true)));
  // The lookup has just called the name free, yet the back end refuses it. The message alone is
  // generic; the details, which mention the duplicate username, are what leads to the "taken"
  // reply.
  ON_CALL(*backend, sign_up(_, _, _))
      .WillByDefault(Return(AuthResult<SignUpResult>(std::unexpected(
          AuthError{.message = "Database error saving new user", .details = "duplicate key (username)"}))));
  EXPECT_EQ(call_text("auth_sign_up", sign_up_input()), R"({"success":false,"message":"That username is already taken."})");
  // The rules run in their order: the address first.
  Json both_wrong = sign_up_input(" x");
  // Now both the address and the username " x" are wrong, and the reply names the address.
  both_wrong["input"]["email"] = "nope";
  EXPECT_EQ(call("auth_sign_up", both_wrong)["message"], "Enter a valid email address.");
}

TEST_F(AuthCommandsTest, SignUpRepliesVerifyOrSignedInByTheSessionItOpened) {
  // The reply depends on two things: whether the sign-up opened a session, and whether the back
  // end confirms by link or by code. Without a session the page must ask for verification, and
  // "verificationMethod" appears just for the link kind. With a session the reply carries the
  // profile.
  struct Case {
    const char* name;
    bool links;
    SignUpResult result;
    const char* reply;
  } cases[] = {
      {"no session, code back end", false, SignUpResult{.user = user_of("u1", false)},
       R"({"success":true,"message":"Account created. Please verify your email when ready.","requiresEmailVerification":true})"},
      {"no session, link back end", true, SignUpResult{.user = user_of("u1", false)},
       R"({"success":true,"message":"Account created. Please verify your email when ready.","requiresEmailVerification":true,"verificationMethod":"link"})"},
      {"a session, confirmed", false, SignUpResult{.user = user_of("u1"), .session = user_of("u1")},
       R"({"success":true,"message":"Account created and signed in successfully.","profile":{"id":"u1","email":"u1@example.test","emailVerified":true,"username":"u1","displayName":"Name u1","avatarPreset":"ice","avatarUrl":null,"isPrivate":true,"createdAt":"c","updatedAt":"u","isAdmin":false},"requiresEmailVerification":false})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new back end and store for each case, put in place before start, so that no session or
    // waiting callback of the previous case can influence this one.
    backend = std::make_shared<NiceMock<MockAuthBackend>>();
    store = std::make_shared<MemoryAuthStorage>();
    events->clear();
    start(hosted_config(), c.links);
    ON_CALL(*backend, call_rpc(_, _)).WillByDefault(Return(AuthResult<Json>(true)));
    ON_CALL(*backend, sign_up(_, _, _)).WillByDefault(Return(AuthResult<SignUpResult>(c.result)));
    // The profile in the reply comes from looking the user up after sign-up, so the mock must know
    // the user once a session exists.
    if (c.result.session) answer_user("u1");
    EXPECT_EQ(call_text("auth_sign_up", sign_up_input()), c.reply);
    EXPECT_EQ(state_events(), 1u);
    // A confirmation link of this sign-up may come back as a callback with tokens; the link
    // back end's never does.
    PendingCallbacks pending(store, clock);
    // True in the first case alone. A link back end registers no callback, and neither does a
    // sign-up that is already signed in.
    EXPECT_EQ(pending.take_email(EmailCallbackKind::signup), !c.result.session && !c.links);
  }
}

TEST_F(AuthCommandsTest, SignInChoosesByTheAtSignAndReportsAnUnconfirmedAddress) {
  start(hosted_config(), /*links=*/true);
  answer_user("u1");
  // The address is trimmed but the password is not: a single blank is a valid password here and
  // must arrive unchanged.
  EXPECT_CALL(*backend, sign_in_with_password(Eq("a@b.c"), Eq(" ")))
      .WillOnce(Return(UserResult(user_of("u1"))));
  EXPECT_EQ(call("auth_sign_in", sign_in_input(" a@b.c ", " "))["message"], "Signed in successfully.");
  // No at sign, so the trimmed text goes to the username sign-in instead.
  EXPECT_CALL(*backend, sign_in_with_username(Eq("bob"), Eq("passw0rd"))).WillOnce(Return(UserResult(user_of("u1"))));
  Json reply = call("auth_sign_in", sign_in_input(" bob "));
  EXPECT_EQ(reply["profile"]["id"], "u1");
  EXPECT_EQ(reply["requiresEmailVerification"], false);
  EXPECT_EQ(state_events(), 2u);
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  // An empty password or a blank name is refused before the back end is asked.
  EXPECT_CALL(*backend, sign_in_with_password(_, _)).Times(0);
  EXPECT_EQ(call_text("auth_sign_in", sign_in_input("a@b.c", "")), R"({"success":false,"message":"Password is required."})");
  EXPECT_EQ(call_text("auth_sign_in", sign_in_input(" ", "x")),
            R"({"success":false,"message":"Email or username is required."})");
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  // The error code marks this as an unconfirmed address. The reply then adds the verification
  // fields, with "link" because the test started with a link back end.
  ON_CALL(*backend, sign_in_with_password(_, _))
      .WillByDefault(Return(UserResult(std::unexpected(AuthError{.message = "Email not confirmed", .code = "email_not_confirmed"}))));
  EXPECT_EQ(call_text("auth_sign_in", sign_in_input("a@b.c")),
            R"({"success":false,"message":"Email not confirmed","requiresEmailVerification":true,"verificationMethod":"link"})");
  // An ordinary refusal passes the message on and leaves the verification fields out altogether.
  ON_CALL(*backend, sign_in_with_password(_, _))
      .WillByDefault(Return(UserResult(std::unexpected(AuthError{.message = "Invalid login credentials", .code = "400"}))));
  EXPECT_EQ(call_text("auth_sign_in", sign_in_input("a@b.c")), R"({"success":false,"message":"Invalid login credentials"})");

  // Signed in, but the address is not confirmed yet.
  answer_user("u2", /*confirmed=*/false);
  ON_CALL(*backend, sign_in_with_password(_, _)).WillByDefault(Return(UserResult(user_of("u2", false))));
  reply = call("auth_sign_in", sign_in_input("a@b.c"));
  // Signing in succeeds even though the address is unconfirmed; the page is told through
  // requiresEmailVerification, not through a failure.
  EXPECT_EQ(reply["success"], true);
  EXPECT_EQ(reply["profile"]["emailVerified"], false);
  EXPECT_EQ(reply["requiresEmailVerification"], true);
  // Two successes, two refused inputs, two back end errors and the unconfirmed sign-in make seven.
  EXPECT_EQ(state_events(), 7u) << "every outcome announces";
}

TEST_F(AuthCommandsTest, TheDefaultUsernameSignInLooksTheAddressUp) {
  // A mock of its own rather than the fixture's, because the subject is the default implementation
  // in AuthBackend and not a command.
  NiceMock<MockAuthBackend> mock;
  ON_CALL(mock, sign_in_with_password(_, _)).WillByDefault(Return(UserResult(user_of("u1"))));
  // Only a non-empty text counts as an address. Empty text, null, a number and a failed lookup all
  // end in the same error, so the caller cannot tell them apart.
  struct Case {
    AuthResult<Json> lookup;
    bool signs_in;
  } cases[] = {
      {Json("bob@example.test"), true},
      {Json(""), false},
      {Json(nullptr), false},
      {Json(5), false},
      {std::unexpected(AuthError::plain("no such function")), false},
  };
  for (const auto& c : cases) {
    EXPECT_CALL(mock, call_rpc(Eq("get_email_by_username"), Eq(Json{{"p_username", "bob"}}))).WillOnce(Return(c.lookup));
    // With zero expected calls, a lookup without a usable address must not lead to a password
    // sign-in attempt.
    EXPECT_CALL(mock, sign_in_with_password(Eq("bob@example.test"), Eq("pw"))).Times(c.signs_in ? 1 : 0);
    // The qualified name skips the mocked override and runs the base class code. The calls that
    // code makes are virtual and land on the mock again, where the expectations above check them.
    auto result = mock.AuthBackend::sign_in_with_username("bob", "pw");
    if (c.signs_in) {
      EXPECT_TRUE(result);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), AuthError::plain("Invalid username or password."));
    }
    ::testing::Mock::VerifyAndClearExpectations(&mock);
  }
  // The base class answers the link check with an error, so a back end that does not override it
  // reports links as unavailable.
  EXPECT_EQ(mock.AuthBackend::check_email_verification().error().message,
            "Email links are not available with this sign-in service.");
}

TEST_F(AuthCommandsTest, SignOutForgetsTheSessionLocallyWhateverTheServerSays) {
  // A real file is used here, because the point is what remains on disk after signing out.
  TempDir dir;
  const auto file = dir.path() / "cloud-auth.json";
  // One failure answered by the server and one where it was not reached; the local result must be
  // the same.
  for (AuthError failure : {AuthError::plain("HTTP 500"), AuthError::transport_failure("Couldn't connect to server")}) {
    SCOPED_TRACE(failure.message);
    // The second round loads the file the first one left behind, so the session and the cached
    // state below are written anew each time.
    store = load_auth_store(file);
    // The session and a signed-in cached state are planted first; otherwise their absence
    // afterwards would prove nothing.
    store->set_item(kSessionKey, R"({"access_token":"a","refresh_token":"r"})");
    store->set_cached_auth_state(CloudAuthState{.configured = true, .authenticated = true});
    backend = std::make_shared<NiceMock<MockAuthBackend>>();
    events->clear();
    start();
    // The server is still asked once. Its error is dropped and the reply reports success.
    EXPECT_CALL(*backend, sign_out()).WillOnce(Return(AuthResult<void>(std::unexpected(failure))));
    EXPECT_EQ(call_text("auth_sign_out"), R"({"success":true,"message":"Signed out successfully."})");
    ASSERT_EQ(state_events(), 1u);
    EXPECT_EQ(events->events().back().second["authenticated"], false);

    // Reads the file itself instead of asking the store object, which could have changed in memory
    // without being saved.
    std::ifstream in(file);
    Json saved = Json::parse(in);
    EXPECT_FALSE(saved["values"].contains("tessaline_cloud_auth")) << saved.dump();
    EXPECT_EQ(saved["cachedAuthState"]["authenticated"], false);
    EXPECT_TRUE(saved["cachedAuthState"]["profile"].is_null());
  }
}

TEST_F(AuthCommandsTest, ACodeIsSixAsciiDigitsOnceItsBlanksAreGoneAndTriesBothTypes) {
  start();
  auto input = [](const char* code) {
    return Json{{"input", {{"email", " a@b.c "}, {"verificationCode", code}}}};
  };
  // Blank-only input counts as missing, while a wrong length or a letter is a format error. The
  // last entry holds six Arabic-Indic digits: digits in Unicode, but refused because just ASCII
  // ones count.
  struct Refused {
    const char* code;
    const char* message;
  } refused[] = {
      {"", "Verification code is required."},
      {"   ", "Verification code is required."},
      {"12345", "Verification code must be a 6-digit number."},
      {"1234567", "Verification code must be a 6-digit number."},
      {"12345a", "Verification code must be a 6-digit number."},
      {"\u0661\u0662\u0663\u0664\u0665\u0666", "Verification code must be a 6-digit number."},
  };
  // The format is checked locally, so no badly formed code costs a request.
  EXPECT_CALL(*backend, verify_otp(_)).Times(0);
  for (const auto& r : refused) {
    EXPECT_EQ(call("auth_verify_email_code", input(r.code))["message"], r.message) << r.code;
  }
  // Each refusal announces once, so the number of events equals the number of cases.
  EXPECT_EQ(state_events(), std::size(refused));
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  // "email" refused, "signup" accepted: verified, then signed out again.
  {
    ::testing::InSequence order;
    // The sequence fixes the order: type "email" first, "signup" after its refusal, the sign-out
    // last. The address arrives trimmed in both attempts.
    EXPECT_CALL(*backend, verify_otp(OtpVerification{.type = OtpType::email, .email = "a@b.c", .token = "123456"}))
        .WillOnce(Return(AuthResult<void>(std::unexpected(AuthError::plain("Token has expired or is invalid")))));
    EXPECT_CALL(*backend, verify_otp(OtpVerification{.type = OtpType::signup, .email = "a@b.c", .token = "123456"}))
        .WillOnce(Return(AuthResult<void>()));
    // The sign-out fails here on purpose; the verification is nevertheless reported as successful.
    EXPECT_CALL(*backend, sign_out()).WillOnce(Return(AuthResult<void>(std::unexpected(AuthError::plain("HTTP 500")))));
  }
  events->clear();
  // Ordinary blanks and the no-break space U+00A0 are removed, inside the code as well as around
  // it, which leaves "123456". The escape takes exactly four hex digits, so the 56 behind it is
  // plain text.
  EXPECT_EQ(call_text("auth_verify_email_code", input(" 12 34\u00a056 ")),
            R"({"success":true,"message":"Email verified successfully. Please sign in to continue.","requiresEmailVerification":false})");
  EXPECT_EQ(state_events(), 1u);
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  ON_CALL(*backend, verify_otp(Field(&OtpVerification::type, OtpType::email)))
      .WillByDefault(Return(AuthResult<void>(std::unexpected(AuthError::plain("email says no")))));
  ON_CALL(*backend, verify_otp(Field(&OtpVerification::type, OtpType::signup)))
      .WillByDefault(Return(AuthResult<void>(std::unexpected(AuthError::plain("signup says no")))));
  // When both types are refused, the error of the second attempt is the one reported.
  EXPECT_EQ(call_text("auth_verify_email_code", input("123456")), R"({"success":false,"message":"signup says no"})");
}

TEST_F(AuthCommandsTest, TheLinkCheckAnnouncesOnlyASignIn) {
  start(hosted_config(), /*links=*/true);
  // A back end that answers "not yet" gives an unsuccessful reply that still tells the page how to
  // go on, and no event.
  EXPECT_CALL(*backend, check_email_verification()).WillOnce(Return(AuthResult<bool>(false)));
  EXPECT_EQ(call_text("auth_check_email_verification"),
            R"({"success":false,"message":"Your email isn't verified yet. Open the link we sent, then try again.","requiresEmailVerification":true,"verificationMethod":"link"})");
  EXPECT_EQ(state_events(), 0u);

  answer_user("u1");
  // The session and the user are in place before the check, so that a positive answer can resolve
  // to an account.
  store->set_item(kSessionKey, R"({"access_token":"a","refresh_token":"r"})");
  EXPECT_CALL(*backend, check_email_verification()).WillOnce(Return(AuthResult<bool>(true)));
  Json reply = call("auth_check_email_verification");
  EXPECT_EQ(reply["success"], true);
  EXPECT_EQ(reply["message"], "Email verified. You're signed in.");
  EXPECT_EQ(reply["profile"]["id"], "u1");
  EXPECT_EQ(reply["requiresEmailVerification"], false);
  // The first event of this test, since the unverified check before it added none.
  ASSERT_EQ(state_events(), 1u);
  EXPECT_EQ(events->events().back().second["authenticated"], true);

  // Verified, yet the account does not resolve: its reason, no event.
  ON_CALL(*backend, get_user()).WillByDefault(Return(UserResult(std::unexpected(AuthError::plain("HTTP 403")))));
  EXPECT_CALL(*backend, check_email_verification()).WillOnce(Return(AuthResult<bool>(true)));
  EXPECT_EQ(call_text("auth_check_email_verification"), R"({"success":false,"message":"HTTP 403"})");
  // Still the one event from the successful check above.
  EXPECT_EQ(state_events(), 1u);
}

TEST_F(AuthCommandsTest, ResetAndResendSendTheTrimmedAddressAndRememberTheirEmail) {
  start(hosted_config(), /*links=*/false);
  // No action is given, so the mock's default answer applies, which the command takes as success.
  // The trimmed address and the application's own callback address are what is tested.
  EXPECT_CALL(*backend, send_password_reset(Eq("a@b.c"), Eq("tessaline://auth/callback")));
  EXPECT_EQ(call_text("auth_send_password_reset", {{"email", " a@b.c "}}),
            R"({"success":true,"message":"Password reset email sent."})");
  EXPECT_CALL(*backend, resend_verification(Eq("a@b.c"), Eq("tessaline://auth/callback")));
  EXPECT_EQ(call_text("auth_resend_verification", {{"email", " a@b.c "}}),
            R"({"success":true,"message":"Verification email sent."})");
  // Without links an address is required, and blanks alone do not count as one.
  EXPECT_EQ(call_text("auth_resend_verification", {{"email", " "}}), R"({"success":false,"message":"Email is required."})");
  EXPECT_EQ(state_events(), 0u);
  // Only the newest mail waits, for its trimmed address.
  PendingCallbacks pending(store, clock);
  // The reset mail was sent first and its waiting entry is gone: the later resend replaced it.
  EXPECT_FALSE(pending.has_email(EmailCallbackKind::recovery));
  EXPECT_EQ(pending.email_address(EmailCallbackKind::signup), "a@b.c");
  // Taking an entry uses it up, which is why the same call right below must return false. It would
  // return true if the refused resend had registered another one.
  EXPECT_TRUE(pending.take_email(EmailCallbackKind::signup));
  EXPECT_FALSE(pending.take_email(EmailCallbackKind::signup)) << "a refused resend registers nothing";
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  // The link back end resends without an address, to its own browser page.
  AppEnvConfig config = hosted_config();
  // Set to a page other than the application's callback, so the expectation below can tell which
  // of the two the resend used.
  config.browser_redirect_url = "https://example.test/confirmed";
  start(config, /*links=*/true);
  // The empty address that a code back end refuses is passed through here.
  EXPECT_CALL(*backend, resend_verification(Eq(""), Eq("https://example.test/confirmed")));
  EXPECT_EQ(call_text("auth_resend_verification", {{"email", ""}}),
            R"({"success":true,"message":"Verification email sent.","verificationMethod":"link"})");
  ON_CALL(*backend, send_password_reset(_, _))
      .WillByDefault(Return(AuthResult<void>(std::unexpected(AuthError::plain("Too many requests")))));
  // The back end's message reaches the page unchanged, and a reset reply has no verificationMethod
  // even with a link back end.
  EXPECT_EQ(call_text("auth_send_password_reset", {{"email", "a@b.c"}}), R"({"success":false,"message":"Too many requests"})");
}

TEST_F(AuthCommandsTest, TheResetConfirmationVerifiesTheTrimmedAddressThenSetsThePassword) {
  start();
  answer_user("u1");
  // Blanks around the address and inside the code, both of which must be gone in the expectations
  // below.
  const Json input = {{"input", {{"email", " a@b.c "}, {"verificationCode", "12 34 56"}, {"newPassword", "passw0rd"}}}};
  {
    ::testing::InSequence order;
    // The recovery code has to be verified before the password is set; the sequence fails the test
    // if the two calls are swapped.
    EXPECT_CALL(*backend, verify_otp(OtpVerification{.type = OtpType::recovery, .email = "a@b.c", .token = "123456"}));
    EXPECT_CALL(*backend, update_user(UserAttributes{.password = "passw0rd"}));
  }
  EXPECT_EQ(call_text("auth_confirm_password_reset", input),
            R"({"success":true,"message":"Password has been reset successfully."})");
  ASSERT_EQ(state_events(), 1u);
  // A confirmed reset leaves the user signed in, and the event says so.
  EXPECT_EQ(events->events().back().second["authenticated"], true);
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  // Checks run before any request, the address before the password; an empty code is no number.
  EXPECT_CALL(*backend, verify_otp(_)).Times(0);
  Json wrong = input;
  wrong["input"]["email"] = "x";
  // Address and password are both wrong now, so the message shows which check comes first.
  wrong["input"]["newPassword"] = "short";
  EXPECT_EQ(call("auth_confirm_password_reset", wrong)["message"], "Enter a valid email address.");
  wrong = input;
  wrong["input"]["verificationCode"] = "";
  // The sign-up verification answers an empty code with "is required"; this command goes straight
  // to the format message.
  EXPECT_EQ(call("auth_confirm_password_reset", wrong)["message"], "Verification code must be a 6-digit number.");
  // One success and two refusals, each announced.
  EXPECT_EQ(state_events(), 3u);
}

TEST_F(AuthCommandsTest, APasswordChangeChecksTheCurrentPasswordThenChangesOrSendsACode) {
  auto request = [](const char* current, const char* next) {
    return Json{{"input", {{"currentPassword", current}, {"newPassword", next}}}};
  };
  start(hosted_config(), /*links=*/false);
  // The passwords are compared locally first, so neither refusal below looks up the account.
  EXPECT_CALL(*backend, get_user()).Times(0);
  EXPECT_EQ(call("auth_request_password_change_code", request("passw0rd", "passw0rd"))["message"],
            "New password must be different from your current password.");
  // The new password "x" is too short as well, but the missing current password is reported first.
  EXPECT_EQ(call("auth_request_password_change_code", request("", "x"))["message"], "Current password is required.");
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  answer_user("u1");
  // A wrong password and a timeout give the same reply: any failed sign-in counts as an incorrect
  // password.
  for (AuthError failure : {AuthError::plain("Invalid login credentials"), AuthError::transport_failure("timed out")}) {
    // The current password is checked by signing in with it, using the address of the account that
    // is signed in.
    EXPECT_CALL(*backend, sign_in_with_password(Eq("u1@example.test"), Eq("passw0rd")))
        .WillOnce(Return(UserResult(std::unexpected(failure))));
    // A failed check must end the request, so no code may be mailed.
    EXPECT_CALL(*backend, reauthenticate()).Times(0);
    EXPECT_EQ(call_text("auth_request_password_change_code", request("passw0rd", "passw1rd")),
              R"({"success":false,"message":"Current password is incorrect."})");
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
  }

  // Code back end: a code is e-mailed.
  answer_user("u1");
  EXPECT_CALL(*backend, sign_in_with_password(_, _)).WillOnce(Return(UserResult(user_of("u1"))));
  EXPECT_CALL(*backend, reauthenticate());
  // In this step the password stays as it is; it changes when the code is confirmed.
  EXPECT_CALL(*backend, update_user(_)).Times(0);
  EXPECT_EQ(call_text("auth_request_password_change_code", request("passw0rd", "passw1rd")),
            R"({"success":true,"message":"A verification code was sent to your email. Enter it to complete password change."})");
  EXPECT_EQ(state_events(), 0u);
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  // Link back end: changed at once.
  start(hosted_config(), /*links=*/true);
  answer_user("u1");
  EXPECT_CALL(*backend, sign_in_with_password(_, _)).WillOnce(Return(UserResult(user_of("u1"))));
  // Compared as a whole: the new password without a nonce, since no code is involved. The method
  // "none" in the reply tells the page that nothing is left to confirm.
  EXPECT_CALL(*backend, update_user(UserAttributes{.password = "passw1rd"}));
  EXPECT_CALL(*backend, reauthenticate()).Times(0);
  EXPECT_EQ(call_text("auth_request_password_change_code", request("passw0rd", "passw1rd")),
            R"({"success":true,"message":"Password changed successfully.","verificationMethod":"none"})");
  // Neither way of requesting a change announces the account state.
  EXPECT_EQ(state_events(), 0u);
}

TEST_F(AuthCommandsTest, TheChangeConfirmationSendsTheCodeAsNonceForTheSignedInUser) {
  start();
  auto confirm = [](const char* code) {
    return Json{{"input", {{"newPassword", "passw1rd"}, {"verificationCode", code}}}};
  };
  // An empty optional is a successful answer that nobody is signed in, which differs from a failed
  // lookup.
  EXPECT_CALL(*backend, get_user()).WillRepeatedly(Return(UserResult(std::nullopt)));
  EXPECT_CALL(*backend, update_user(_)).Times(0);
  // "abc" gets as far as the user check, so this command does not insist on six digits as the
  // e-mail verification does.
  EXPECT_EQ(call_text("auth_confirm_cloud_password_change", confirm("abc")),
            R"({"success":false,"message":"You must be signed in to change your password."})");
  EXPECT_EQ(state_events(), 1u);
  // A code of blanks alone is refused before the user matters: nobody is signed in here either,
  // yet the reply is about the code.
  EXPECT_EQ(call("auth_confirm_cloud_password_change", confirm(" \t"))["message"], "Verification code is required.");
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  answer_user("u1");
  // Inner blanks are removed as well, so " a - b " becomes "a-b" and travels with the new password
  // in a single request.
  EXPECT_CALL(*backend, update_user(UserAttributes{.password = "passw1rd", .nonce = "a-b"}));
  EXPECT_EQ(call_text("auth_confirm_cloud_password_change", confirm(" a - b ")),
            R"({"success":true,"message":"Password changed successfully."})");
  // Three confirmations, two refused and one successful, each announced once.
  EXPECT_EQ(state_events(), 3u);

  // The direct change neither asks for the user nor announces.
  EXPECT_CALL(*backend, update_user(UserAttributes{.password = "passw2rd"}))
      .WillOnce(Return(AuthResult<void>(std::unexpected(AuthError::plain("Auth session missing!")))));
  EXPECT_EQ(call_text("auth_change_password", {{"newPassword", "passw2rd"}}),
            R"({"success":false,"message":"Auth session missing!"})");
  // Unchanged from the count above, although the direct change reached the back end and failed.
  EXPECT_EQ(state_events(), 3u);
}

}  // namespace
}  // namespace tessaline

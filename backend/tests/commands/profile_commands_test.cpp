// The profile commands (update, avatar upload, the sidebar's identity) and sign-in callbacks,
// through the command table against a scripted back end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "account/auth_callbacks.hpp"
#include "account/avatar_image.hpp"
#include "account/avatar_presets.hpp"
#include "account/pending_callbacks.hpp"
#include "support/account_fixture.hpp"
#include "support/encoding.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::_;
using ::testing::Eq;
using ::testing::NiceMock;
using ::testing::Return;
using testing::hosted_config;
using testing::MockAuthBackend;
using testing::row_of;
using testing::user_of;
using testing::UserResult;

using ProfileCommandsTest = testing::AuthCommandsTestBase<NiceMock<MockAuthBackend>>;

// An access token shaped as the service issues them, naming the user's address.
std::string token_for(std::string_view email) {
  const std::string claims = json::to_compact(Json{{"sub", "u1"}, {"email", std::string(email)}});
  return "h." + encoding::base64_encode(claims, encoding::Base64::url_unpadded) + ".s";
}
constexpr std::string_view kMine = "steve@example.test";

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ProfileCommandsTest, AProfileUpdateSendsOnlyTheColumnsItChanges) {
  start();
  answer_user("u1");
  struct Case {
    const char* name;
    Json updates;
    std::optional<Json> changes;  // none: nothing reaches the back end
    bool deletes;
    const char* message;
  } cases[] = {
      {"a preset between blanks", {{"avatarPreset", " ice "}}, Json{{"avatar_preset", "ice"}, {"avatar_url", nullptr}},
       true, "Profile updated successfully."},
      {"a preset and a picture", {{"avatarPreset", "fire"}, {"avatarUrl", " https://x.test/a.png "}},
       Json{{"avatar_preset", nullptr}, {"avatar_url", "https://x.test/a.png"}}, false, "Profile updated successfully."},
      {"the preset cleared", {{"avatarPreset", nullptr}}, Json{{"avatar_preset", nullptr}}, false,
       "Profile updated successfully."},
      {"names and the flag", {{"username", " bob_1"}, {"displayName", " Bob "}, {"isPrivate", false}},
       std::nullopt, false, "Username cannot contain spaces."},
      {"trimmed names", {{"username", "bob_1"}, {"displayName", " Bob "}, {"isPrivate", false}},
       Json{{"username", "bob_1"}, {"display_name", "Bob"}, {"is_private", false}}, false,
       "Profile updated successfully."},
      {"nothing", Json::object(), std::nullopt, false, "No profile changes provided."},
      {"only nulls", {{"username", nullptr}, {"displayName", nullptr}, {"isPrivate", nullptr}}, std::nullopt, false,
       "No profile changes provided."},
      {"a preset in capitals", {{"avatarPreset", "Ice"}}, std::nullopt, false, "Invalid avatar preset selected."},
      {"an empty preset", {{"avatarPreset", ""}}, std::nullopt, false, "Invalid avatar preset selected."},
      {"a blank picture", {{"avatarUrl", "   "}}, std::nullopt, false, "Avatar URL cannot be empty."},
      {"an empty display name", {{"displayName", ""}}, std::nullopt, false, "Display name is required."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events->clear();
    if (c.changes) {
      ::testing::InSequence order;
      EXPECT_CALL(*backend, delete_avatar(Eq("profile-avatars"), Eq(std::vector<std::string>{"u1/avatar.png"})))
          .Times(c.deletes ? 1 : 0);
      EXPECT_CALL(*backend, update_profile(Eq("u1"), Eq(*c.changes))).WillOnce(Return(AuthResult<Json>(row_of("u1"))));
    } else {
      EXPECT_CALL(*backend, update_profile(_, _)).Times(0);
    }
    if (!c.deletes) EXPECT_CALL(*backend, delete_avatar(_, _)).Times(0);
    Json reply = call("auth_update_profile", {{"updates", c.updates}});
    EXPECT_EQ(reply["message"], c.message);
    EXPECT_EQ(reply["success"], c.changes.has_value());
    EXPECT_EQ(state_events(), 1u);
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
  }
}

TEST_F(ProfileCommandsTest, AnUpdatedProfileIsTheAccountStateAndRefusalsKeepTheOldOne) {
  start();
  EXPECT_CALL(*backend, get_user()).WillRepeatedly(Return(UserResult(std::nullopt)));
  EXPECT_EQ(call("auth_update_profile", {{"updates", {{"displayName", "Ann"}}}})["message"],
            "You must be signed in to update your profile.");
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  answer_user("u1");
  ON_CALL(*backend, update_profile(_, _))
      .WillByDefault(Return(AuthResult<Json>(std::unexpected(
          AuthError{.message = "duplicate key value violates unique constraint \"profiles_username_lower_unique\""}))));
  EXPECT_EQ(call("auth_update_profile", {{"updates", {{"username", "taken"}}}})["message"],
            "That username is already taken.");
  ON_CALL(*backend, update_profile(_, _))
      .WillByDefault(Return(AuthResult<Json>(std::unexpected(AuthError::plain("HTTP 500")))));
  EXPECT_EQ(call("auth_update_profile", {{"updates", {{"username", "free"}}}})["message"], "HTTP 500");

  Json row = row_of("u1");
  row["display_name"] = "Ann";
  ON_CALL(*backend, update_profile(_, _)).WillByDefault(Return(AuthResult<Json>(row)));
  Json reply = call("auth_update_profile", {{"updates", {{"displayName", "Ann"}}}});
  EXPECT_EQ(reply["profile"]["displayName"], "Ann");
  // Within the minute the new profile is answered without asking the back end.
  EXPECT_CALL(*backend, get_user()).Times(0);
  clock->advance(59s);
  Json state = call("auth_get_state");
  EXPECT_EQ(state["profile"], reply["profile"]);
  EXPECT_EQ(events->events().back().second, state);
}

class AvatarUploadTest : public ProfileCommandsTest {
 protected:
  void SetUp() override { dialogs = queued; }
  // A 1000 × 600 picture of vertical bands 100 px wide, colour n at band n.
  fs::path band_picture() {
    RgbaImage image{1000, 600, std::vector<std::uint8_t>(1000 * 600 * 4)};
    for (std::uint32_t y = 0; y < 600; ++y)
      for (std::uint32_t x = 0; x < 1000; ++x) {
        std::uint8_t* p = &image.pixels[(y * 1000 + x) * 4];
        p[0] = static_cast<std::uint8_t>(25 * (x / 100)), p[1] = 100, p[2] = 200, p[3] = 255;
      }
    const fs::path file = dir.path() / "bands.png";
    testing::write_file(file, encode_png(image).value());
    return file;
  }
  void pick(const fs::path& file) { queued->push(std::vector<std::string>{file.string()}); }

  std::shared_ptr<platform::QueuedFileDialogs> queued = std::make_shared<platform::QueuedFileDialogs>();
  TempDir dir;
};

TEST_F(AvatarUploadTest, TheSquareIsUploadedAndTheProfilePointsAtAVersionedAddress) {
  start();
  answer_user("u1");
  const fs::path picture = band_picture();
  std::string uploaded;
  EXPECT_CALL(*backend, upload_avatar(Eq("profile-avatars"), Eq("u1/avatar.png"), _,
                                      Eq(AvatarUploadOptions{.content_type = "image/png", .cache_control = "3600", .upsert = true})))
      .Times(3)
      .WillRepeatedly([&](std::string_view, std::string_view, std::string bytes, const AvatarUploadOptions&) {
        uploaded = std::move(bytes);
        return AuthResult<void>();
      });
  std::vector<Json> changes;
  ON_CALL(*backend, update_profile(Eq("u1"), _)).WillByDefault([&](std::string_view, const Json& change) {
    changes.push_back(change);
    Json row = row_of("u1");
    row["avatar_url"] = change["avatar_url"];
    row["avatar_preset"] = nullptr;
    return AuthResult<Json>(row);
  });
  ON_CALL(*backend, avatar_public_url(Eq("profile-avatars"), Eq("u1/avatar.png")))
      .WillByDefault(Return("https://cdn.test/public/profile-avatars/u1/avatar.png"));

  const std::string ms = std::to_string(unix_millis(clock->now()));
  pick(picture);
  Json reply = call("auth_upload_avatar");
  EXPECT_EQ(reply["message"], "Custom avatar uploaded successfully.");
  EXPECT_EQ(reply["profile"]["avatarUrl"], "https://cdn.test/public/profile-avatars/u1/avatar.png?v=" + ms);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (Json{{"avatar_url", "https://cdn.test/public/profile-avatars/u1/avatar.png?v=" + ms},
                              {"avatar_preset", nullptr}}));
  auto sent = decode_avatar_image(std::span(reinterpret_cast<const std::uint8_t*>(uploaded.data()), uploaded.size()));
  ASSERT_TRUE(sent) << sent.error();
  EXPECT_EQ(sent->width, 512u);
  EXPECT_EQ(sent->height, 512u);
  EXPECT_EQ(sent->pixels[0], 50) << "the left column has the colour of x = 200";
  EXPECT_EQ(state_events(), 1u);

  // A millisecond later: a new address; a public address with a query gets "&".
  clock->advance(1ms);
  pick(picture);
  const std::string later = call("auth_upload_avatar")["profile"]["avatarUrl"];
  EXPECT_NE(later, reply["profile"]["avatarUrl"]);
  ON_CALL(*backend, avatar_public_url(_, _)).WillByDefault(Return("https://api.test/avatar?user=u1"));
  pick(picture);
  EXPECT_EQ(call("auth_upload_avatar")["profile"]["avatarUrl"],
            "https://api.test/avatar?user=u1&v=" + std::to_string(unix_millis(clock->now())));
}

TEST_F(AvatarUploadTest, LocalFailuresAnswerAtOnceAndAccountFailuresAfterTheConversion) {
  const fs::path picture = band_picture();
  // Not configured: the dialog still opens and the picture is converted first.
  start(AppEnvConfig{});
  EXPECT_EQ(call_text("auth_upload_avatar"), R"({"success":false,"cancelled":true,"message":"Avatar upload cancelled."})");
  EXPECT_EQ(state_events(), 0u);
  pick(picture);
  EXPECT_EQ(call_text("auth_upload_avatar"), R"({"success":false,"message":"Cloud auth is not configured."})");
  EXPECT_EQ(queued->requests().size(), 2u);
  EXPECT_EQ(state_events(), 1u);

  start();
  EXPECT_CALL(*backend, get_user()).WillRepeatedly(Return(UserResult(std::nullopt)));
  EXPECT_CALL(*backend, upload_avatar(_, _, _, _)).Times(0);
  pick(picture);
  EXPECT_EQ(call_text("auth_upload_avatar"), R"({"success":false,"message":"You must be signed in to upload an avatar."})");
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  answer_user("u1");
  events->clear();
  EXPECT_CALL(*backend, upload_avatar(_, _, _, _))
      .WillOnce(Return(AuthResult<void>(std::unexpected(AuthError::plain("The object exceeded the maximum allowed size")))));
  EXPECT_CALL(*backend, update_profile(_, _)).Times(0);
  pick(picture);
  EXPECT_EQ(call_text("auth_upload_avatar"),
            R"({"success":false,"message":"The object exceeded the maximum allowed size"})");
  EXPECT_EQ(state_events(), 1u);
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  EXPECT_CALL(*backend, upload_avatar(_, _, _, _)).Times(0);
  pick(dir.path() / "notes.txt");
  EXPECT_EQ(call("auth_upload_avatar")["message"], "Unsupported image format. Use PNG, JPG, JPEG, or WEBP.");
  EXPECT_EQ(state_events(), 1u) << "local failures announce nothing";
}

TEST_F(ProfileCommandsTest, TheSidebarIdentityFollowsTheSignedInProfile) {
  TempDir folder;
  for (const auto& preset : kAvatarPresets)
    if (preset.id != "ice") testing::write_file(folder.path() / preset.file, "RIFF");
  avatar_dir = folder.path();
  start();
  EXPECT_EQ(call("identity_get_active"), Json(nullptr));

  auto signed_in = [&](CloudAccountProfile profile) {
    service->store_account_state(CloudAuthState{.configured = true, .authenticated = true, .profile = std::move(profile)});
  };
  CloudAccountProfile profile{.id = "u1", .username = "", .display_name = "", .avatar_preset = "ice"};
  signed_in(profile);
  EXPECT_EQ(call_text("identity_get_active"),
            R"({"mode":"cloud","username":"","subtitle":"My Account","avatarPath":null,"avatarPreset":"ice","avatarUrl":null})");
  profile.username = "ann";
  profile.display_name = "Ann Lee";
  profile.avatar_preset = "fire";
  profile.avatar_url = "https://x.test/a.png";
  signed_in(profile);
  Json identity = call("identity_get_active");
  EXPECT_EQ(identity["username"], "Ann Lee");
  EXPECT_EQ(identity["subtitle"], "@ann");
  EXPECT_EQ(identity["avatarPath"], (folder.path() / "nether_flare.webp").string());
  EXPECT_EQ(identity["avatarUrl"], "https://x.test/a.png");
  // A state that only carries a reason is nobody.
  service->store_account_state(CloudAuthState{.configured = true, .error = "HTTP 403"});
  EXPECT_EQ(call("identity_get_active"), Json(nullptr));
}

// ------------------------------------------------------------------ callbacks

class CallbackTest : public ProfileCommandsTest {
 protected:
  void SetUp() override {
    start();
    answer_user("u1");
    vouch_for("u1", std::string(kMine));
  }
  // Whom the service names as the owner of any access token asked about.
  void vouch_for(std::string id, std::string email) {
    ON_CALL(*backend, token_user(_)).WillByDefault(Return(AuthResult<AuthUser>(AuthUser{.id = id, .email = email})));
  }
  Json handle(const std::string& url) { return call("auth_handle_callback", {{"rawUrl", url}}); }
  PendingCallbacks pending() { return PendingCallbacks(store, clock); }
};

TEST_F(CallbackTest, EachPayloadIsActedOnAsItsParametersSay) {
  struct Case {
    const char* name;
    std::function<void(PendingCallbacks&)> expect;  // registers what the app started
    std::string url;
    std::function<void(MockAuthBackend&)> script;
    bool success;
    const char* message;
    const char* flow_type;
  };
  const std::string a = token_for(kMine);
  const Case cases[] = {
      {"recovery tokens", [](auto& p) { p.register_email(EmailCallbackKind::recovery, kMine); },
       "tessaline://auth/callback#access_token=" + a + "&refresh_token=b&type=recovery",
       [&](auto& b) { EXPECT_CALL(b, set_session(Eq(a), Eq(std::optional<std::string_view>("b")))); }, true,
       "Recovery session established. You can now set a new password.", "recovery"},
      {"sign-up tokens for the address in other letter case",
       [](auto& p) { p.register_email(EmailCallbackKind::signup, " Steve@Example.test "); },
       "tessaline://auth/callback#access_token=" + a + "&refresh_token=b&type=signup",
       [](auto& b) { EXPECT_CALL(b, set_session(_, _)); }, true, "Signed in successfully.", "email"},
      {"a code with its flow", [](auto& p) { p.register_browser_flow("s1"); },
       "tessaline://auth/callback?code=c1&flow=s1", [](auto& b) { EXPECT_CALL(b, exchange_code(Eq("c1"))); }, true,
       "Signed in successfully.", "oauth"},
      {"a refused code", [](auto& p) { p.register_browser_flow("s1"); }, "tessaline://auth/callback?code=c1&flow=s1",
       [](auto& b) {
         EXPECT_CALL(b, exchange_code(_)).WillOnce(Return(AuthResult<void>(std::unexpected(AuthError::plain("invalid flow state")))));
       },
       false, "invalid flow state", "oauth"},
      {"an error beside a code", [](auto& p) { p.register_browser_flow("s1"); },
       "tessaline://auth/callback?code=c1&flow=s1&error=access_denied",
       [](auto& b) { EXPECT_CALL(b, exchange_code(_)).Times(0); }, false, "access_denied", "unknown"},
      {"a description with plus signs", [](auto& p) { p.register_browser_flow("s3"); },
       "tessaline://auth/callback?flow=s3#error=x&error_description=Email+link+is+invalid",
       [](auto&) {}, false, "Email link is invalid", "unknown"},
      {"a description while an e-mail waits", [](auto& p) { p.register_email(EmailCallbackKind::signup, kMine); },
       "tessaline://auth/callback#error=x&error_description=Call+us+at+0800",
       [](auto&) {}, false, kFailedEmailLinkText.data(), "unknown"},
      {"no address from Microsoft", [](auto& p) { p.register_browser_flow("s2"); },
       "tessaline://auth/callback?flow=s2&error_description=Error+Getting+User+Email+From+External+Provider",
       [](auto&) {}, false,
       "Your Microsoft/Xbox account didn't share an email address, so sign-in couldn't complete. Add a verified email "
       "to your Microsoft account (account.microsoft.com) and try again, or use a different sign-in method.",
       "unknown"},
      {"the fragment's type wins", [](auto& p) { p.register_email(EmailCallbackKind::recovery, kMine); },
       "tessaline://auth/callback?type=signup#access_token=" + a + "&refresh_token=b&type=recovery",
       [](auto& b) { EXPECT_CALL(b, set_session(_, _)); }, true,
       "Recovery session established. You can now set a new password.", "recovery"},
      {"an access token alone", [](auto& p) { p.register_email(EmailCallbackKind::signup, kMine); },
       "tessaline://auth/callback#access_token=a", [](auto& b) { EXPECT_CALL(b, set_session(_, _)).Times(0); }, false,
       "No usable auth payload found in callback URL.", "unknown"},
      {"a token hash without type", [](auto& p) { p.register_email(EmailCallbackKind::signup, kMine); },
       "tessaline://auth/callback?token_hash=h", [](auto& b) { EXPECT_CALL(b, verify_otp(_)).Times(0); }, false,
       "No usable auth payload found in callback URL.", "unknown"},
      {"a token hash of another kind", [](auto& p) { p.register_email(EmailCallbackKind::signup, kMine); },
       "tessaline://auth/callback?token_hash=h&type=magiclink",
       [](auto& b) { EXPECT_CALL(b, verify_otp(OtpVerification{.type = OtpType::email, .token_hash = "h"})); }, true,
       "Verification completed successfully.", "unknown"},
      {"no URL", [](auto&) {}, "not a url", [](auto&) {}, false, "relative URL without a base", "unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store->remove_item(kPendingCallbacksKey);
    events->clear();
    auto waiting = pending();
    c.expect(waiting);
    c.script(*backend);
    Json result = handle(c.url);
    EXPECT_EQ(result["success"], c.success) << result.dump();
    EXPECT_EQ(result["message"], c.message);
    EXPECT_EQ(result["flowType"], c.flow_type);
    EXPECT_EQ(result.contains("state"), c.success);
    if (c.success) {
      EXPECT_EQ(result["state"]["profile"]["id"], "u1");
    }
    EXPECT_EQ(state_events(), c.success ? 1u : 0u);
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
  }

  start(AppEnvConfig{});
  EXPECT_EQ(handle("tessaline://auth/callback?code=c")["message"], "Cloud auth is not configured.");
}

TEST_F(CallbackTest, ALinkThisAppDidNotStartChangesNothing) {
  TempDir dir;
  store = load_auth_store(dir.path() / "cloud-auth.json");
  start();
  answer_user("u1");
  auto waiting = pending();
  waiting.register_browser_flow("spent");
  ASSERT_TRUE(waiting.take_browser_flow("spent"));
  waiting.register_browser_flow("old");
  clock->advance(10min);

  EXPECT_CALL(*backend, exchange_code(_)).Times(0);
  EXPECT_CALL(*backend, set_session(_, _)).Times(0);
  EXPECT_CALL(*backend, verify_otp(_)).Times(0);
  const std::string refusal = "This link was not started from Tessaline. Start again from the Account page.";
  auto refused = [&](const std::vector<std::string>& urls) {
    const std::string before = file_text(dir.path() / "cloud-auth.json");
    for (const auto& url : urls) {
      SCOPED_TRACE(url);
      Json result = handle(url);
      EXPECT_EQ(result["success"], false);
      EXPECT_EQ(result["message"], refusal);
    }
    EXPECT_EQ(file_text(dir.path() / "cloud-auth.json"), before);
  };
  refused({"tessaline://auth/callback#access_token=a&refresh_token=b", "tessaline://auth/callback?code=c",
           "tessaline://auth/callback?code=c&flow=spent", "tessaline://auth/callback?code=c&flow=old",
           "tessaline://auth/callback?error_description=Call+us", "tessaline://auth/callback?error=x&flow=old"});
  // A pending reset e-mail opens no sign-up link.
  waiting.register_email(EmailCallbackKind::recovery, kMine);
  refused({"tessaline://auth/callback?token_hash=h&type=signup",
           "tessaline://auth/callback#access_token=a&refresh_token=b&type=signup"});
  EXPECT_EQ(state_events(), 0u);
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  // A link that matches acts once.
  waiting.register_browser_flow("fresh");
  const std::string url = "tessaline://auth/callback?code=c&flow=fresh";
  EXPECT_CALL(*backend, exchange_code(Eq("c"))).Times(1);
  EXPECT_EQ(handle(url)["success"], true);
  EXPECT_EQ(handle(url)["message"], refusal);
}

TEST_F(CallbackTest, ATokenHashThatOpensAnotherAccountIsUndoneAndTheMailStillWaits) {
  pending().register_email(EmailCallbackKind::signup, kMine);
  const std::string mine = token_for(kMine);
  store->set_item(kSessionKey, R"({"access_token":")" + mine + R"(","refresh_token":"r0"})");
  EXPECT_CALL(*backend, verify_otp(_)).WillOnce([&](const OtpVerification&) {
    store->set_item(kSessionKey, R"({"access_token":")" + token_for("eve@example.test") + R"(","refresh_token":"r1"})");
    return AuthResult<void>();
  });
  // The session held before comes back.
  EXPECT_CALL(*backend, set_session(Eq(mine), Eq(std::optional<std::string_view>("r0")))).Times(1);
  Json result = handle("tessaline://auth/callback?token_hash=h&type=signup");
  EXPECT_EQ(result["success"], false);
  EXPECT_EQ(result["message"], kOtherAccountCallbackText);
  EXPECT_EQ(state_events(), 0u);
  EXPECT_EQ(pending().email_address(EmailCallbackKind::signup), kMine);
}

TEST_F(CallbackTest, LinkTokensAreKeptOnlyWhenTheServiceNamesTheWaitingAddressAsTheirOwner) {
  const std::string url = "tessaline://auth/callback#access_token=" + token_for(kMine) + "&refresh_token=b&type=signup";
  struct Case {
    const char* name;
    AuthResult<AuthUser> owner;
    const char* message;
  } cases[] = {
      {"refused by the service",
       std::unexpected(AuthError{.message = "invalid JWT", .code = "bad_jwt", .status = 403}), kMalformedCallbackText.data()},
      {"another owner than the token says", AuthUser{.id = "u2", .email = "eve@example.test"},
       kOtherAccountCallbackText.data()},
      {"no reply", std::unexpected(AuthError::transport_failure("Tessaline could not reach the account service.")),
       "Tessaline could not reach the account service."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store->remove_item(kPendingCallbacksKey);
    pending().register_email(EmailCallbackKind::signup, kMine);
    EXPECT_CALL(*backend, token_user(Eq(token_for(kMine)))).WillOnce(Return(c.owner));
    EXPECT_CALL(*backend, set_session(_, _)).Times(0);
    Json result = handle(url);
    EXPECT_EQ(result["success"], false);
    EXPECT_EQ(result["message"], c.message);
    // Nothing was taken: the user's own link still works.
    EXPECT_EQ(pending().email_address(EmailCallbackKind::signup), kMine);
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
  }
  EXPECT_EQ(state_events(), 0u);
}

TEST_F(CallbackTest, ControlBytesInAnyValueAreRefusedBeforeAnythingIsTakenOrStored) {
  auto waiting = pending();
  waiting.register_browser_flow("f1");
  EXPECT_CALL(*backend, set_session(_, _)).Times(0);
  EXPECT_CALL(*backend, exchange_code(_)).Times(0);
  EXPECT_CALL(*backend, verify_otp(_)).Times(0);
  for (const std::string url : {"tessaline://auth/callback?flow=f1#access_token=a%0Ab&refresh_token=r",
                                "tessaline://auth/callback?flow=f1#access_token=a&refresh_token=r%0D",
                                "tessaline://auth/callback?flow=f1&code=c%00",
                                "tessaline://auth/callback?flow=f1&token_hash=h%7F&type=signup"}) {
    SCOPED_TRACE(url);
    Json result = handle(url);
    EXPECT_EQ(result["success"], false);
    EXPECT_EQ(result["message"], kMalformedCallbackText);
  }
  EXPECT_TRUE(waiting.take_browser_flow("f1")) << "the flow was not used up";
  EXPECT_EQ(state_events(), 0u);
}

TEST_F(CallbackTest, TheDeepLinkRouteReportsTheResultThenTheStateOnlyAfterASuccess) {
  AuthCallbackRoute route(service, events);
  route.handle_account_callback("tessaline://auth/callback?code=c&flow=unknown");
  ASSERT_EQ(events->names(), std::vector<std::string>{"auth:callback"});
  EXPECT_EQ(events->events()[0].second["success"], false);

  events->clear();
  pending().register_browser_flow("f");
  route.handle_account_callback("tessaline://auth/callback?code=c&flow=f");
  ASSERT_EQ(events->names(), (std::vector<std::string>{"auth:callback", "auth:state-changed"}));
  EXPECT_EQ(events->events()[0].second["success"], true);
  EXPECT_EQ(events->events()[1].second["authenticated"], true);
}

}  // namespace
}  // namespace tessaline

/*
 * Checks how the account records pass through JSON in both directions. Records are encoded and
 * compared with exact compact texts, which pins member order, key spelling and the choice between
 * writing null and leaving a member out. For reading, tests feed in JSON text or an already parsed
 * value and look at the decoded record or the error text. Readers that take text can also refuse
 * repeated members and trailing characters, which json::decode is not asked to do here because it
 * starts from a parsed value.
 */
#include <gtest/gtest.h>

#include "records/account_records.hpp"

namespace tessaline {
namespace {

std::string compact(const Json& value) { return json::to_compact(value); }

// One complete profile object with avatarPreset set and avatarUrl null, so a single read covers
// both states of an optional member. It is spliced in as the value of "profile", so it must remain
// a whole JSON object.
const char* const kProfile =
    R"({"id":"u1","email":"a@b.c","emailVerified":true,"username":"ann","displayName":"Ann","avatarPreset":"ice",)"
    R"("avatarUrl":null,"isPrivate":true,"createdAt":"2024-01-01","updatedAt":"2024-01-02","isAdmin":false})";

// Two optional members follow different rules: an absent profile is written as null, while an
// absent error loses its key altogether.
TEST(AccountRecords, TheAccountStateIsWrittenWithProfileNullAndNoErrorWhenThereIsNone) {
  EXPECT_EQ(compact(json::encode(CloudAuthState{.configured = true})),
            R"({"configured":true,"authenticated":false,"profile":null})");
  EXPECT_EQ(compact(json::encode(CloudAuthState{.configured = true, .error = "Offline"})),
            R"({"configured":true,"authenticated":false,"profile":null,"error":"Offline"})");

  // Only three profile members are given, so the expected text also pins the defaults of the
  // others: null for email and the avatar members, false for the flags and empty strings for both
  // timestamps.
  CloudAuthState signed_in{.configured = true,
                           .authenticated = true,
                           .profile = CloudAccountProfile{.id = "u1", .username = "ann", .display_name = "Ann"}};
  EXPECT_EQ(compact(json::encode(signed_in)),
            R"({"configured":true,"authenticated":true,"profile":{"id":"u1","email":null,"emailVerified":false,)"
            R"("username":"ann","displayName":"Ann","avatarPreset":null,"avatarUrl":null,"isPrivate":false,)"
            R"("createdAt":"","updatedAt":"","isAdmin":false}})");
  // What is written reads back the same.
  auto back = read_cloud_auth_state(compact(json::encode(signed_in)));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, signed_in);
}

TEST(AccountRecords, TheAccountStateReaderIsStrict) {
  // Surrounding whitespace and an unknown nested member are accepted. A null error reads as no
  // error, the same as a missing one.
  auto read = read_cloud_auth_state(std::string(R"( {"configured":true,"authenticated":true,"profile":)") + kProfile +
                                    R"(,"error":null,"extra":{"deep":[1,{"x":null}]}} )");
  // ASSERT rather than EXPECT, because the lines below dereference the result and must not run
  // after a failed read.
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->profile->avatar_preset, "ice");
  EXPECT_EQ(read->profile->avatar_url, std::nullopt);
  EXPECT_EQ(read->error, std::nullopt);

  struct Case {
    std::string text;
    std::string error;  // the start of the reader's text
  };
  // Leaves out the optional email and avatar members and spells the others in snake_case. Such
  // keys are not matched, so the first required member not found is reported: id is there, email
  // may be absent, and emailVerified is named.
  const std::string snake =
      R"({"id":"u","email_verified":true,"username":"a","display_name":"A","is_private":false,)"
      R"("created_at":"","updated_at":"","is_admin":false})";
  // An empty object lacks both required flags, and configured is the one reported. Values are not
  // converted, so the string "false" is refused as a boolean, and an array is refused even though
  // its values could be matched by position.
  const Case cases[] = {
      {"{}", "missing field `configured`"},
      {R"({"authenticated":false})", "missing field `configured`"},
      {R"({"configured":false})", "missing field `authenticated`"},
      {R"({"configured":true,"authenticated":true,"profile":)" + snake + "}", "missing field `emailVerified`"},
      {R"({"configured":true,"authenticated":true,"profile":{"id":"u","emailVerified":true,"username":null}})",
       "invalid type: null, expected a string"},
      {R"({"configured":true,"authenticated":false,"profile":{"id":"u","emailVerified":true,"username":"a",)"
       R"("displayName":"A","isPrivate":"false","createdAt":"","updatedAt":"","isAdmin":false}})",
       "invalid type: string \"false\", expected a boolean"},
      {R"({"configured":true,"configured":true,"authenticated":false})", "duplicate field `configured`"},
      {R"({"configured":true,"authenticated":false} {})", "trailing characters"},
      {R"([true,false,null])", "invalid type: sequence, expected struct CloudAuthState"},
      {R"("signed in")", "invalid type: string \"signed in\", expected struct CloudAuthState"},
  };
  for (const auto& c : cases) {
    auto result = read_cloud_auth_state(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(result) << c.text;
      continue;
    }
    ASSERT_FALSE(result) << c.text;
    // Cutting the actual error to the expected length makes this a prefix check: for "trailing
    // characters" only the first 19 characters count, and any text after them is ignored.
    EXPECT_EQ(result.error().substr(0, c.error.size()), c.error) << result.error();
  }
}

// The cached reader takes a parsed value and returns an optional, so the reason for a failure is
// dropped. Null, a missing required flag and an array all give nullopt, while a state without a
// profile member still reads.
TEST(AccountRecords, ACachedStateThatDoesNotReadIsNone) {
  EXPECT_EQ(read_cached_auth_state(Json(nullptr)), std::nullopt);
  EXPECT_EQ(read_cached_auth_state(Json::parse(R"({"configured":true})")), std::nullopt);
  EXPECT_EQ(read_cached_auth_state(Json::parse(R"([true,true,null])")), std::nullopt);
  EXPECT_EQ(read_cached_auth_state(Json::parse(R"({"configured":true,"authenticated":false})")),
            (CloudAuthState{.configured = true}));
}

TEST(AccountRecords, InputRecordsReadCamelCaseObjects) {
  auto sign_up = json::decode<CloudSignUpInput>(
      Json::parse(R"({"email":"a@b.c","password":"p","username":"u","displayName":"D","avatarPreset":null})"));
  ASSERT_TRUE(sign_up) << sign_up.error();
  EXPECT_EQ(sign_up->avatar_preset, std::nullopt);
  // Several members may be absent at once, but one error comes back. avatarPreset is missing here
  // too and is not complained about, since it is optional.
  EXPECT_EQ(json::decode<CloudSignUpInput>(Json::parse(R"({"email":"","password":"","username":""})")).error(),
            "missing field `displayName`");
  // Keys match by exact case: "Email" counts as an unknown member, so `email` is reported as
  // missing.
  EXPECT_EQ(json::decode<CloudSignInInput>(Json::parse(R"({"Email":"a","password":"p"})")).error(),
            "missing field `email`");
  // Empty strings decode successfully, so a caller that needs non-empty credentials has to check
  // that after decoding.
  EXPECT_TRUE(json::decode<CloudSignInInput>(Json::parse(R"({"email":"","password":"","extra":1})")));
  EXPECT_EQ(json::decode<CloudPasswordChangeConfirmInput>(Json::object()).error(), "missing field `newPassword`");
  EXPECT_EQ(json::decode<CloudPasswordResetConfirmInput>(Json::object()).error(), "missing field `email`");
  EXPECT_EQ(json::decode<CloudPasswordChangeRequestInput>(Json::parse(R"({"currentPassword":"a"})")).error(),
            "missing field `newPassword`");
  EXPECT_EQ(json::decode<CloudEmailVerificationInput>(Json::parse(R"(["a@b.c","123456"])")).error(),
            "invalid type: sequence, expected struct CloudEmailVerificationInput");
}

// The avatar members have three states: unset when the key is missing, cleared when it is null,
// and holding a text. The other members have two, so null for displayName, username or isPrivate
// reads the same as a missing key and cannot request a change.
TEST(AccountRecords, ProfileUpdatesTellMissingFromNull) {
  struct Case {
    const char* text;
    CloudProfileUpdates expected;
  };
  using Text = OptionalNullable<std::string>;
  const Case cases[] = {
      {"{}", {}},
      {R"({"avatarUrl":null})", {.avatar_url = Text::cleared()}},
      {R"({"avatarUrl":"https://x/a.png"})", {.avatar_url = Text::of("https://x/a.png")}},
      {R"({"avatarPreset":null,"avatarUrl":"u"})", {.avatar_preset = Text::cleared(), .avatar_url = Text::of("u")}},
      {R"({"displayName":null,"username":null,"isPrivate":null})", {}},
      {R"({"username":"ann","isPrivate":false})", {.username = "ann", .is_private = false}},
  };
  for (const auto& c : cases) {
    auto read = json::decode<CloudProfileUpdates>(Json::parse(c.text));
    ASSERT_TRUE(read) << c.text << ": " << read.error();
    EXPECT_EQ(*read, c.expected) << c.text;
  }
  // Asks the states by name as well as by comparison: the null avatarUrl is cleared, while the
  // avatarPreset that was not mentioned is unset.
  auto cleared = json::decode<CloudProfileUpdates>(Json::parse(R"({"avatarUrl":null})"));
  EXPECT_TRUE(cleared->avatar_url.is_cleared());
  EXPECT_TRUE(cleared->avatar_preset.is_unset());

  // A value that is neither a string nor null fits no state of OptionalNullable, so the error
  // names that type and not the offending value. A plain optional such as isPrivate reports the
  // value it found.
  for (const char* bad : {R"({"avatarUrl":5})", R"({"avatarPreset":true})", R"({"avatarUrl":["u"]})"})
    EXPECT_EQ(json::decode<CloudProfileUpdates>(Json::parse(bad)).error(),
              "data did not match any variant of untagged enum OptionalNullable")
        << bad;
  EXPECT_EQ(json::decode<CloudProfileUpdates>(Json::parse(R"({"isPrivate":"yes"})")).error(),
            "invalid type: string \"yes\", expected a boolean");
}

TEST(AccountRecords, RepliesWriteTheirMembersInOrderLeavingOutWhatIsNone) {
  EXPECT_EQ(compact(json::encode(AuthActionReply::ok("Signed out."))), R"({"success":true,"message":"Signed out."})");
  EXPECT_EQ(compact(json::encode(AuthActionReply::failure("No."))), R"({"success":false,"message":"No."})");
  // ok() fills only success and message, and the optional members are set afterwards. The written
  // order follows the record, not the order of these assignments.
  AuthActionReply url = AuthActionReply::ok("Open your browser.");
  url.url = "https://accounts.example/authorize";
  url.verification_method = VerificationMethod::link;
  EXPECT_EQ(compact(json::encode(url)),
            R"({"success":true,"message":"Open your browser.","url":"https://accounts.example/authorize",)"
            R"("verificationMethod":"link"})");
  // VerificationMethod::none is a value and is written as "none"; only an unset method drops the
  // key. The nested profile keeps its own rule and writes its absent members as null.
  AuthActionReply full{.success = true,
                       .message = "m",
                       .profile = CloudAccountProfile{.id = "u"},
                       .requires_email_verification = true,
                       .verification_method = VerificationMethod::none};
  EXPECT_EQ(compact(json::encode(full)),
            R"({"success":true,"message":"m","profile":{"id":"u","email":null,"emailVerified":false,"username":"",)"
            R"("displayName":"","avatarPreset":null,"avatarUrl":null,"isPrivate":false,"createdAt":"","updatedAt":"",)"
            R"("isAdmin":false},"requiresEmailVerification":true,"verificationMethod":"none"})");
  // This reply is passed to compact without json::encode, as it is already a Json value. Its
  // cancelled member stands between success and message.
  EXPECT_EQ(compact(avatar_upload_cancelled_reply()),
            R"({"success":false,"cancelled":true,"message":"Avatar upload cancelled."})");

  // An empty identity list is still written as [], whereas an absent message is left out. Within
  // one identity, absent email and createdAt become null.
  EXPECT_EQ(compact(json::encode(LinkedIdentitiesReply{.success = true})), R"({"success":true,"identities":[]})");
  EXPECT_EQ(compact(json::encode(LinkedIdentitiesReply{
                .success = true, .identities = {{.provider = "google", .identity_id = "g1"}}, .message = "m"})),
            R"({"success":true,"identities":[{"provider":"google","identityId":"g1","email":null,"createdAt":null}],)"
            R"("message":"m"})");
  EXPECT_EQ(compact(json::encode(UsernameAvailabilityReply{.success = true, .available = true})),
            R"({"success":true,"available":true})");
  // flowType is written even when nobody set it, with "unknown" as its default, while an absent
  // state is left out.
  EXPECT_EQ(compact(json::encode(AuthCallbackResult{.message = "Link expired"})),
            R"({"success":false,"message":"Link expired","flowType":"unknown"})");
  EXPECT_EQ(compact(json::encode(AuthCallbackResult{
                .success = true, .message = "ok", .flow_type = CallbackFlowType::recovery, .state = CloudAuthState{}})),
            R"({"success":true,"message":"ok","flowType":"recovery","state":{"configured":false,)"
            R"("authenticated":false,"profile":null}})");
  // mode is not set here, so "cloud" is its default. The absent avatar members are written as
  // null.
  EXPECT_EQ(compact(json::encode(ActiveIdentity{.username = "Ann", .subtitle = "@ann", .avatar_preset = "ice"})),
            R"({"mode":"cloud","username":"Ann","subtitle":"@ann","avatarPath":null,"avatarPreset":"ice",)"
            R"("avatarUrl":null})");
}

// The error member is kept as raw JSON, so an object, a string and a number all read unchanged,
// and null counts as absent. The text members are stricter: message must be a string or the whole
// body is refused.
TEST(AccountRecords, ApiErrorBodies) {
  auto empty = read_api_error_payload("{}");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(*empty, ApiErrorPayload{});

  auto drive = read_api_error_payload(
      R"({"error":{"code":403,"message":"Quota","errors":[{"reason":"storageQuotaExceeded"}]}})");
  ASSERT_TRUE(drive) << drive.error();
  EXPECT_EQ(drive->error, Json::parse(R"({"code":403,"message":"Quota","errors":[{"reason":"storageQuotaExceeded"}]})"));
  EXPECT_EQ(drive->message, std::nullopt);

  auto both = read_api_error_payload(R"({"error":"invalid_grant","error_description":"Bad code","msg":null})");
  ASSERT_TRUE(both) << both.error();
  EXPECT_EQ(both->error, Json("invalid_grant"));
  EXPECT_EQ(both->error_description, "Bad code");
  EXPECT_EQ(both->msg, std::nullopt);
  EXPECT_EQ(read_api_error_payload(R"({"error":5})")->error, Json(5));
  EXPECT_EQ(read_api_error_payload(R"({"error":null})")->error, std::nullopt);

  // Covers wrong member types, text that is not JSON, JSON that is not an object, and a repeated
  // member.
  for (const char* bad : {R"({"message":5})", R"({"error_summary":true})", "not json", "null", R"("text")",
                          R"({"msg":"a","msg":"b"})"})
    EXPECT_FALSE(read_api_error_payload(bad)) << bad;
}

}  // namespace
}  // namespace tessaline

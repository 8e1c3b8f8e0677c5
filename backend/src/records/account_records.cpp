/*
 * Describes how the account records are read from and written to JSON, with one table per type.
 * Each table is a function-local static, built on first use and returned by reference, and the
 * overloads are told apart by their json::Tag argument. A table says which members must be present
 * and whether an empty optional is written as null or left out. Records nest through their field
 * types, so a change to the account profile's table also affects the auth state and the replies
 * that carry it. The text readers add the refusal of repeated members, which the tables do not
 * state.
 */
#include "records/account_records.hpp"

namespace tessaline {

using json::Absent;

// The three members marked Absent::null keep their keys in the output even when empty, so a reader
// finds "email" as null, not missing. Making another member required would stop cached states
// written without it from loading, because this record is nested in CloudAuthState.
const json::Record<CloudAccountProfile>& json_record(json::Tag<CloudAccountProfile>) {
  static const auto record = json::Record<CloudAccountProfile>("CloudAccountProfile")
                                 .required("id", &CloudAccountProfile::id)
                                 .optional("email", &CloudAccountProfile::email, Absent::null)
                                 .required("emailVerified", &CloudAccountProfile::email_verified)
                                 .required("username", &CloudAccountProfile::username)
                                 .required("displayName", &CloudAccountProfile::display_name)
                                 .optional("avatarPreset", &CloudAccountProfile::avatar_preset, Absent::null)
                                 .optional("avatarUrl", &CloudAccountProfile::avatar_url, Absent::null)
                                 .required("isPrivate", &CloudAccountProfile::is_private)
                                 .required("createdAt", &CloudAccountProfile::created_at)
                                 .required("updatedAt", &CloudAccountProfile::updated_at)
                                 .required("isAdmin", &CloudAccountProfile::is_admin)
                                 .objects_only();
  return record;
}

// The two optionals differ on purpose: a signed-out state without an error is written as
// {"configured":true,"authenticated":false,"profile":null}, with no "error" key at all.
const json::Record<CloudAuthState>& json_record(json::Tag<CloudAuthState>) {
  static const auto record = json::Record<CloudAuthState>("CloudAuthState")
                                 .required("configured", &CloudAuthState::configured)
                                 .required("authenticated", &CloudAuthState::authenticated)
                                 .optional("profile", &CloudAuthState::profile, Absent::null)
                                 .optional("error", &CloudAuthState::error, Absent::omit)
                                 .objects_only();
  return record;
}

// The refusal of repeated members is an option of this call and not part of the record, so another
// reader of the same type has to ask for it itself.
Result<CloudAuthState> read_cloud_auth_state(std::string_view text) {
  return json::read_text<CloudAuthState>(text, {.duplicates = json::Duplicates::reject});
}

// The decoding error is dropped, so a caller cannot tell a null from a damaged value. One missing
// required member is enough: a cached profile without "isAdmin" makes the whole state none, not a
// state without a profile.
std::optional<CloudAuthState> read_cached_auth_state(const Json& value) {
  if (value.is_null()) return std::nullopt;
  auto state = json::decode<CloudAuthState>(value);
  if (!state) return std::nullopt;
  return std::move(*state);
}

// Only the avatar preset may be missing. The table states no rule for the length or form of the
// other texts, so such checks belong to the code that uses the input.
const json::Record<CloudSignUpInput>& json_record(json::Tag<CloudSignUpInput>) {
  static const auto record = json::Record<CloudSignUpInput>("CloudSignUpInput")
                                 .required("email", &CloudSignUpInput::email)
                                 .required("password", &CloudSignUpInput::password)
                                 .required("username", &CloudSignUpInput::username)
                                 .required("displayName", &CloudSignUpInput::display_name)
                                 .optional("avatarPreset", &CloudSignUpInput::avatar_preset, Absent::omit)
                                 .objects_only();
  return record;
}

// The table does not ask for an address in "email", and must not, because a username is accepted
// there too.
const json::Record<CloudSignInInput>& json_record(json::Tag<CloudSignInInput>) {
  static const auto record = json::Record<CloudSignInInput>("CloudSignInInput")
                                 .required("email", &CloudSignInInput::email)
                                 .required("password", &CloudSignInInput::password)
                                 .objects_only();
  return record;
}

// First step of a password change: the current password is needed here and does not appear in the
// confirming input.
const json::Record<CloudPasswordChangeRequestInput>& json_record(json::Tag<CloudPasswordChangeRequestInput>) {
  static const auto record = json::Record<CloudPasswordChangeRequestInput>("CloudPasswordChangeRequestInput")
                                 .required("currentPassword", &CloudPasswordChangeRequestInput::current_password)
                                 .required("newPassword", &CloudPasswordChangeRequestInput::new_password)
                                 .objects_only();
  return record;
}

// Second step of the change: the new password is given again beside the code, so this input is
// complete without the values of the first step.
const json::Record<CloudPasswordChangeConfirmInput>& json_record(json::Tag<CloudPasswordChangeConfirmInput>) {
  static const auto record = json::Record<CloudPasswordChangeConfirmInput>("CloudPasswordChangeConfirmInput")
                                 .required("newPassword", &CloudPasswordChangeConfirmInput::new_password)
                                 .required("verificationCode", &CloudPasswordChangeConfirmInput::verification_code)
                                 .objects_only();
  return record;
}

const json::Record<CloudEmailVerificationInput>& json_record(json::Tag<CloudEmailVerificationInput>) {
  static const auto record = json::Record<CloudEmailVerificationInput>("CloudEmailVerificationInput")
                                 .required("email", &CloudEmailVerificationInput::email)
                                 .required("verificationCode", &CloudEmailVerificationInput::verification_code)
                                 .objects_only();
  return record;
}

// Unlike the password change inputs, this one names the account by e-mail and asks for no current
// password, as a reset is for someone who no longer has it.
const json::Record<CloudPasswordResetConfirmInput>& json_record(json::Tag<CloudPasswordResetConfirmInput>) {
  static const auto record = json::Record<CloudPasswordResetConfirmInput>("CloudPasswordResetConfirmInput")
                                 .required("email", &CloudPasswordResetConfirmInput::email)
                                 .required("verificationCode", &CloudPasswordResetConfirmInput::verification_code)
                                 .required("newPassword", &CloudPasswordResetConfirmInput::new_password)
                                 .objects_only();
  return record;
}

// The avatar members use defaulted because they need three states, and optional would treat null
// like a missing member. For {"displayName":"Kim","avatarUrl":null} the display name is set, the
// avatar URL is cleared, and the username, avatar preset and privacy flag are left alone.
const json::Record<CloudProfileUpdates>& json_record(json::Tag<CloudProfileUpdates>) {
  static const auto record = json::Record<CloudProfileUpdates>("CloudProfileUpdates")
                                 .optional("username", &CloudProfileUpdates::username, Absent::omit)
                                 .optional("displayName", &CloudProfileUpdates::display_name, Absent::omit)
                                 .defaulted("avatarPreset", &CloudProfileUpdates::avatar_preset)
                                 .defaulted("avatarUrl", &CloudProfileUpdates::avatar_url)
                                 .optional("isPrivate", &CloudProfileUpdates::is_private, Absent::omit)
                                 .objects_only();
  return record;
}

// The texts are what the interface sees, so renaming an enumerator is harmless while changing its
// text is not. A new enumerator needs its own pair here.
const json::Enum<VerificationMethod>& json_enum(json::Tag<VerificationMethod>) {
  static const json::Enum<VerificationMethod> table(
      "VerificationMethod", {{VerificationMethod::link, "link"}, {VerificationMethod::none, "none"}});
  return table;
}

// Empty optionals are left out, so AuthActionReply::ok("Done") is written as
// {"success":true,"message":"Done"}. A requiresEmailVerification that is set to false is still
// written, which differs from leaving it unset.
const json::Record<AuthActionReply>& json_record(json::Tag<AuthActionReply>) {
  static const auto record =
      json::Record<AuthActionReply>("AuthActionReply")
          .required("success", &AuthActionReply::success)
          .required("message", &AuthActionReply::message)
          .optional("profile", &AuthActionReply::profile, Absent::omit)
          .optional("requiresEmailVerification", &AuthActionReply::requires_email_verification, Absent::omit)
          .optional("url", &AuthActionReply::url, Absent::omit)
          .optional("verificationMethod", &AuthActionReply::verification_method, Absent::omit)
          .objects_only();
  return record;
}

// Built by hand because AuthActionReply has no "cancelled" member. That member lets a reader tell
// a closed picker from a failed upload, since "success" is false in both.
Json avatar_upload_cancelled_reply() {
  Json out = Json::object();
  out["success"] = false;
  out["cancelled"] = true;
  out["message"] = "Avatar upload cancelled.";
  return out;
}

// The unknown flow has a text of its own because "flowType" is required in AuthCallbackResult and
// starts as unknown, so a result whose flow was never set can still be written.
const json::Enum<CallbackFlowType>& json_enum(json::Tag<CallbackFlowType>) {
  static const json::Enum<CallbackFlowType> table("CallbackFlowType", {{CallbackFlowType::oauth, "oauth"},
                                                                       {CallbackFlowType::email, "email"},
                                                                       {CallbackFlowType::recovery, "recovery"},
                                                                       {CallbackFlowType::unknown, "unknown"}});
  return table;
}

// The nested state follows its own table: without a state the key is missing, while a state
// without a profile still carries "profile":null inside it.
const json::Record<AuthCallbackResult>& json_record(json::Tag<AuthCallbackResult>) {
  static const auto record = json::Record<AuthCallbackResult>("AuthCallbackResult")
                                 .required("success", &AuthCallbackResult::success)
                                 .required("message", &AuthCallbackResult::message)
                                 .required("flowType", &AuthCallbackResult::flow_type)
                                 .optional("state", &AuthCallbackResult::state, Absent::omit)
                                 .objects_only();
  return record;
}

// Both flags are required, and both start as false in the struct, so a reply built without setting
// "available" does not report the name as free.
const json::Record<UsernameAvailabilityReply>& json_record(json::Tag<UsernameAvailabilityReply>) {
  static const auto record = json::Record<UsernameAvailabilityReply>("UsernameAvailabilityReply")
                                 .required("success", &UsernameAvailabilityReply::success)
                                 .required("available", &UsernameAvailabilityReply::available)
                                 .optional("message", &UsernameAvailabilityReply::message, Absent::omit)
                                 .objects_only();
  return record;
}

// An unknown e-mail or creation time is written as null, so each element of the identities list
// has the same four keys.
const json::Record<LinkedIdentitySummary>& json_record(json::Tag<LinkedIdentitySummary>) {
  static const auto record = json::Record<LinkedIdentitySummary>("LinkedIdentitySummary")
                                 .required("provider", &LinkedIdentitySummary::provider)
                                 .required("identityId", &LinkedIdentitySummary::identity_id)
                                 .optional("email", &LinkedIdentitySummary::email, Absent::null)
                                 .optional("createdAt", &LinkedIdentitySummary::created_at, Absent::null)
                                 .objects_only();
  return record;
}

// The list is required, not optional, so a failure is written with "identities":[] beside its
// message and a reader can loop over it without a check.
const json::Record<LinkedIdentitiesReply>& json_record(json::Tag<LinkedIdentitiesReply>) {
  static const auto record = json::Record<LinkedIdentitiesReply>("LinkedIdentitiesReply")
                                 .required("success", &LinkedIdentitiesReply::success)
                                 .required("identities", &LinkedIdentitiesReply::identities)
                                 .optional("message", &LinkedIdentitiesReply::message, Absent::omit)
                                 .objects_only();
  return record;
}

// The default "cloud" in the struct only helps code that builds the value; when reading, an object
// without "mode" fails. The three avatar sources are separate keys, null when empty, and the table
// sets no precedence among them.
const json::Record<ActiveIdentity>& json_record(json::Tag<ActiveIdentity>) {
  static const auto record = json::Record<ActiveIdentity>("ActiveIdentity")
                                 .required("mode", &ActiveIdentity::mode)
                                 .required("username", &ActiveIdentity::username)
                                 .required("subtitle", &ActiveIdentity::subtitle)
                                 .optional("avatarPath", &ActiveIdentity::avatar_path, Absent::null)
                                 .optional("avatarPreset", &ActiveIdentity::avatar_preset, Absent::null)
                                 .optional("avatarUrl", &ActiveIdentity::avatar_url, Absent::null)
                                 .objects_only();
  return record;
}

// The one record here without objects_only(). With every member optional, {} reads as an empty
// payload, so a successful read does not mean that a message was found. "error" is kept as raw
// JSON because its shape varies: both "error":"denied" and "error":{"code":403} are accepted.
const json::Record<ApiErrorPayload>& json_record(json::Tag<ApiErrorPayload>) {
  static const auto record = json::Record<ApiErrorPayload>("ApiErrorPayload")
                                 .optional("message", &ApiErrorPayload::message, Absent::omit)
                                 .optional("error_description", &ApiErrorPayload::error_description, Absent::omit)
                                 .optional("error_summary", &ApiErrorPayload::error_summary, Absent::omit)
                                 .optional("msg", &ApiErrorPayload::msg, Absent::omit)
                                 .optional("error", &ApiErrorPayload::error, Absent::omit);
  return record;
}

// A body that is not JSON, such as an HTML page or an empty reply, comes back as a failed result
// and not as an empty payload, so callers need a fallback text for both cases.
Result<ApiErrorPayload> read_api_error_payload(std::string_view body) {
  return json::read_text<ApiErrorPayload>(body, {.duplicates = json::Duplicates::reject});
}

}  // namespace tessaline

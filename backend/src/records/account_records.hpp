#pragma once

// The records of the account area as the interface sees them: the account state with the
// signed-in user's profile, the inputs of the account commands, their replies (the built-in
// avatar list's element is `BuiltInAvatar` of library_records), and the body of an error reply
// of the storage APIs.
//
// Every account record is one JSON object (arrays are refused); members are camelCase and
// matched exactly, unknown ones are skipped. Replies are written in the order of their fields,
// with optional members written as null or left out as each field says.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline {

// ------------------------------------------------------------------ account state

struct CloudAccountProfile {
  std::string id;
  std::optional<std::string> email;  // written as null when unknown
  bool email_verified = false;
  std::string username;
  std::string display_name;
  std::optional<std::string> avatar_preset;  // the id of a built-in avatar
  std::optional<std::string> avatar_url;     // an uploaded picture, shown before the preset
  bool is_private = false;
  std::string created_at;  // times as the account back end gave them
  std::string updated_at;
  bool is_admin = false;
  bool operator==(const CloudAccountProfile&) const = default;
};

struct CloudAuthState {
  bool configured = false;
  bool authenticated = false;
  std::optional<CloudAccountProfile> profile;  // written as null when none
  std::optional<std::string> error;            // left out when none
  bool operator==(const CloudAuthState&) const = default;
};

// The "auth:state-changed" payload: one object, only white space around it; a repeated member
// fails.
Result<CloudAuthState> read_cloud_auth_state(std::string_view text);
// The cached state of the account store: null, or a value that does not read, is none. Called
// while the store's file is being read, so a member given twice in the file fails too.
std::optional<CloudAuthState> read_cached_auth_state(const Json& value);

// ------------------------------------------------------------------ command inputs

struct CloudSignUpInput {
  std::string email;
  std::string password;
  std::string username;
  std::string display_name;
  std::optional<std::string> avatar_preset;
  bool operator==(const CloudSignUpInput&) const = default;
};

struct CloudSignInInput {
  std::string email;  // an e-mail address or a username
  std::string password;
  bool operator==(const CloudSignInInput&) const = default;
};

struct CloudPasswordChangeRequestInput {
  std::string current_password;
  std::string new_password;
  bool operator==(const CloudPasswordChangeRequestInput&) const = default;
};

struct CloudPasswordChangeConfirmInput {
  std::string new_password;
  std::string verification_code;
  bool operator==(const CloudPasswordChangeConfirmInput&) const = default;
};

struct CloudEmailVerificationInput {
  std::string email;
  std::string verification_code;
  bool operator==(const CloudEmailVerificationInput&) const = default;
};

struct CloudPasswordResetConfirmInput {
  std::string email;
  std::string verification_code;
  std::string new_password;
  bool operator==(const CloudPasswordResetConfirmInput&) const = default;
};

// A member that can be left alone (missing), cleared (null) or set (a value).
template <class T>
class OptionalNullable {
 public:
  OptionalNullable() = default;
  static OptionalNullable cleared() {
    OptionalNullable out;
    out.state_ = nullptr;
    return out;
  }
  static OptionalNullable of(T value) {
    OptionalNullable out;
    out.state_ = std::move(value);
    return out;
  }

  bool is_unset() const { return std::holds_alternative<std::monostate>(state_); }
  bool is_cleared() const { return std::holds_alternative<std::nullptr_t>(state_); }
  // The value when set, else nothing.
  const T* value() const { return std::get_if<T>(&state_); }

  bool operator==(const OptionalNullable&) const = default;

 private:
  std::variant<std::monostate, std::nullptr_t, T> state_;
};

inline constexpr std::string_view kOptionalNullableMismatch =
    "data did not match any variant of untagged enum OptionalNullable";

struct CloudProfileUpdates {
  std::optional<std::string> username;      // null and missing both leave it alone
  std::optional<std::string> display_name;  // likewise
  OptionalNullable<std::string> avatar_preset;
  OptionalNullable<std::string> avatar_url;
  std::optional<bool> is_private;
  bool operator==(const CloudProfileUpdates&) const = default;
};

// ------------------------------------------------------------------ replies

enum class VerificationMethod {
  link,  // e-mailed links confirm the address and reset the password: no code to type
  none,  // a password change took effect without a code
};

// The reply of the account commands that act.
struct AuthActionReply {
  bool success = false;
  std::string message;
  std::optional<CloudAccountProfile> profile;
  std::optional<bool> requires_email_verification;
  std::optional<std::string> url;  // an address for the system browser
  std::optional<VerificationMethod> verification_method;

  static AuthActionReply ok(std::string message) { return {.success = true, .message = std::move(message)}; }
  static AuthActionReply failure(std::string message) { return {.success = false, .message = std::move(message)}; }
  bool operator==(const AuthActionReply&) const = default;
};

// What auth_upload_avatar replies when the file picker was closed without a choice:
// {"success":false,"cancelled":true,"message":"Avatar upload cancelled."}.
Json avatar_upload_cancelled_reply();

enum class CallbackFlowType { oauth, email, recovery, unknown };

// The reply of auth_handle_callback and the payload of "auth:callback".
struct AuthCallbackResult {
  bool success = false;
  std::string message;
  CallbackFlowType flow_type = CallbackFlowType::unknown;
  std::optional<CloudAuthState> state;  // left out when none
  bool operator==(const AuthCallbackResult&) const = default;
};

struct UsernameAvailabilityReply {
  bool success = false;
  bool available = false;
  std::optional<std::string> message;  // left out when none
  bool operator==(const UsernameAvailabilityReply&) const = default;
};

// One identity linked to the account, as the interface lists it (the back end's own record of
// a linked identity is `LinkedIdentity`).
struct LinkedIdentitySummary {
  std::string provider;
  std::string identity_id;
  std::optional<std::string> email;       // written as null when unknown
  std::optional<std::string> created_at;  // likewise
  bool operator==(const LinkedIdentitySummary&) const = default;
};

struct LinkedIdentitiesReply {
  bool success = false;
  std::vector<LinkedIdentitySummary> identities;  // always written, possibly []
  std::optional<std::string> message;             // left out when none
  bool operator==(const LinkedIdentitiesReply&) const = default;
};

// The identity that the sidebar shows.
struct ActiveIdentity {
  std::string mode = "cloud";
  std::string username;
  std::string subtitle;
  std::optional<std::string> avatar_path;  // a local image file
  std::optional<std::string> avatar_preset;
  std::optional<std::string> avatar_url;
  bool operator==(const ActiveIdentity&) const = default;
};

// ------------------------------------------------------------------ storage API error bodies

// The body of an error reply of the Google Drive or Dropbox API, or of the hosted backup
// settings table. Nothing is required; "error" keeps any value whole.
struct ApiErrorPayload {
  std::optional<std::string> message;
  std::optional<std::string> error_description;
  std::optional<std::string> error_summary;
  std::optional<std::string> msg;
  std::optional<Json> error;
  bool operator==(const ApiErrorPayload&) const = default;
};

// One value with only white space around it; a repeated member fails.
Result<ApiErrorPayload> read_api_error_payload(std::string_view body);

// ------------------------------------------------------------------ codecs

const json::Record<CloudAccountProfile>& json_record(json::Tag<CloudAccountProfile>);
const json::Record<CloudAuthState>& json_record(json::Tag<CloudAuthState>);
const json::Record<CloudSignUpInput>& json_record(json::Tag<CloudSignUpInput>);
const json::Record<CloudSignInInput>& json_record(json::Tag<CloudSignInInput>);
const json::Record<CloudPasswordChangeRequestInput>& json_record(json::Tag<CloudPasswordChangeRequestInput>);
const json::Record<CloudPasswordChangeConfirmInput>& json_record(json::Tag<CloudPasswordChangeConfirmInput>);
const json::Record<CloudEmailVerificationInput>& json_record(json::Tag<CloudEmailVerificationInput>);
const json::Record<CloudPasswordResetConfirmInput>& json_record(json::Tag<CloudPasswordResetConfirmInput>);
const json::Record<CloudProfileUpdates>& json_record(json::Tag<CloudProfileUpdates>);
const json::Enum<VerificationMethod>& json_enum(json::Tag<VerificationMethod>);
const json::Record<AuthActionReply>& json_record(json::Tag<AuthActionReply>);
const json::Enum<CallbackFlowType>& json_enum(json::Tag<CallbackFlowType>);
const json::Record<AuthCallbackResult>& json_record(json::Tag<AuthCallbackResult>);
const json::Record<UsernameAvailabilityReply>& json_record(json::Tag<UsernameAvailabilityReply>);
const json::Record<LinkedIdentitySummary>& json_record(json::Tag<LinkedIdentitySummary>);
const json::Record<LinkedIdentitiesReply>& json_record(json::Tag<LinkedIdentitiesReply>);
const json::Record<ActiveIdentity>& json_record(json::Tag<ActiveIdentity>);
const json::Record<ApiErrorPayload>& json_record(json::Tag<ApiErrorPayload>);

namespace json {
// Missing is unset (the record's default); null clears; a string sets; anything else fails with
// the untagged-enum text.
template <class T>
struct Decoder<OptionalNullable<T>> {
  static Result<OptionalNullable<T>> decode(const Json& value) {
    if (value.is_null()) return OptionalNullable<T>::cleared();
    auto inner = Decoder<T>::decode(value);
    if (!inner) {
      std::string text(kOptionalNullableMismatch);
      if (detail::tracking()) detail::note_failure(value, text, detail::At::end);
      return fail(std::move(text));
    }
    return OptionalNullable<T>::of(std::move(*inner));
  }
};
template <class T>
struct Encoder<OptionalNullable<T>> {
  static Json encode(const OptionalNullable<T>& value) {
    if (const T* set = value.value()) return Encoder<T>::encode(*set);
    return nullptr;
  }
};
}  // namespace json

}  // namespace tessaline

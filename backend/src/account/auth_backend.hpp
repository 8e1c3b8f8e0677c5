#pragma once

// The account back-end interface: the 25 operations through which the account service reaches
// a hosted identity service. Two implementations exist (the hosted back end and the
// identity-toolkit back end); the set-up step builds one of them, chosen by the configuration,
// over the session store of that back end's file.
//
// Operations that talk to the service block: run them on the blocking pool. Each ends with its
// value or one AuthError, whose message the account commands show unchanged.

#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/backoff.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"
#include "support/time.hpp"

namespace tessaline {

struct AuthError {
  std::string message;
  std::optional<std::string> code;     // a code of the service, or "unsupported"
  std::optional<std::string> details;  // further text of the service
  // Set on failures of the transport (no connection, a time-out, an unreadable reply) and on
  // answers that only ask to come back later (a rate limit): the account service treats those
  // as network failures whatever their text. Never written out.
  bool transport = false;
  // The HTTP status of the service's error reply, when the error came from one.
  std::optional<long> status;

  static AuthError plain(std::string message) { return {.message = std::move(message)}; }
  static AuthError transport_failure(std::string message) {
    return {.message = std::move(message), .transport = true};
  }
  bool operator==(const AuthError&) const = default;
};

template <class T>
using AuthResult = std::expected<T, AuthError>;

// The longest pause of one back-off, however long the service asks to wait: as long as the
// storage calls wait at most for one call, so that cloud calls resume soon after the service does.
inline constexpr std::chrono::seconds kLongestRefreshPause{120};

// The pause of a back end's refreshes after the service asked it to wait (a rate limit, a
// conflict, a server failure): no grant goes out before a growing, jittered wait (or the reply's
// Retry-After, at most kLongestRefreshPause) has passed, and the answer that asked stands for the
// refreshes meanwhile. Guarded by the back end's refresh lock.
class RefreshPause {
 public:
  // The standing answer while the pause lasts; none when a grant may go out.
  std::optional<AuthError> holding(const Clock& clock) const;
  // Starts or lengthens the pause for `reply`; `error` is marked as a passing failure.
  void asked_to_wait(AuthError& error, const http::Response& reply, const Clock& clock);
  // A granted refresh: the pauses start small again.
  void granted();

 private:
  BackoffGate gate_{std::chrono::seconds(2), kLongestRefreshPause};
  std::optional<AuthError> answer_;
};

inline std::unexpected<AuthError> auth_fail(AuthError error) { return std::unexpected(std::move(error)); }

// An operation or provider that a back end does not offer, refused without a request:
// "{feature} is not available with the new sign-in service yet.", code "unsupported".
AuthError unsupported_feature(std::string_view feature);

// The signed-in user as a back end knows it.
struct AuthUser {
  std::string id;
  std::optional<std::string> email;
  std::optional<std::string> email_confirmed_at;  // only its presence is used
  Json user_metadata = Json::object();            // given at sign-up; null or an object
  bool operator==(const AuthUser&) const = default;
};

enum class OtpType { email, signup, recovery, email_change };
// "email", "signup", "recovery", "email_change".
std::string_view otp_type_text(OtpType type);

struct OtpVerification {
  OtpType type = OtpType::email;
  std::optional<std::string> email;
  std::optional<std::string> token;       // the code that the user typed
  std::optional<std::string> token_hash;  // carried by a callback link
  bool operator==(const OtpVerification&) const = default;
};

struct SignUpOptions {
  std::string email_redirect_to;  // where the service's confirmation link leads
  Json data = Json::object();     // the profile data of the sign-up, as metadata
  bool operator==(const SignUpOptions&) const = default;
};

struct UserAttributes {
  std::optional<std::string> password;
  std::optional<std::string> nonce;  // the code that reauthenticate e-mailed
  bool operator==(const UserAttributes&) const = default;
};

struct SignUpResult {
  std::optional<AuthUser> user;
  std::optional<AuthUser> session;  // present only when the sign-up opened a session
  bool operator==(const SignUpResult&) const = default;
};

struct AvatarUploadOptions {
  std::string content_type;
  std::string cache_control;  // seconds, as text
  bool upsert = false;
  bool operator==(const AvatarUploadOptions&) const = default;
};

// One identity linked to the account, as the back end returns it.
struct LinkedIdentity {
  std::string id;
  std::string provider;
  Json identity_data;
  std::optional<std::string> created_at;
  bool operator==(const LinkedIdentity&) const = default;
};

// The provider names that sign_in_url and link_identity_url take.
inline constexpr std::string_view kGoogleProvider = "google";
inline constexpr std::string_view kXboxProvider = "azure";  // through a Microsoft account

// The outcome of one browser sign-in, carried once from the listener to the account service.
using BrowserSignInOutcome = AuthResult<void>;

class BrowserSignInReceiver {
 public:
  explicit BrowserSignInReceiver(std::future<BrowserSignInOutcome> future) : future_(std::move(future)) {}
  // Waits for the outcome; nothing when the sending end went away without one.
  std::optional<BrowserSignInOutcome> wait();

 private:
  std::future<BrowserSignInOutcome> future_;
};

class BrowserSignInSender {
 public:
  explicit BrowserSignInSender(std::promise<BrowserSignInOutcome> promise) : promise_(std::move(promise)) {}
  // Sends the outcome; a second send is ignored.
  void send(BrowserSignInOutcome outcome);

 private:
  std::promise<BrowserSignInOutcome> promise_;
  bool sent_ = false;
};

struct BrowserSignInChannel {
  BrowserSignInSender sender;
  BrowserSignInReceiver receiver;
};
BrowserSignInChannel make_browser_sign_in_channel();

class AuthBackend {
 public:
  virtual ~AuthBackend() = default;

  // 1. A named database function of the service ("is_username_available" with {"p_username"}).
  virtual AuthResult<Json> call_rpc(std::string_view function, const Json& parameters) = 0;
  // 2. The signed-in user, refreshing the session first when its token expires within 60 s;
  //    none when nobody is signed in or the session cannot be refreshed.
  virtual AuthResult<std::optional<AuthUser>> get_user() = 0;
  // 3, 4. The new session is held and stored before they return.
  virtual AuthResult<std::optional<AuthUser>> sign_in_with_password(std::string_view email,
                                                                    std::string_view password) = 0;
  // By default: the e-mail address behind the username ("get_email_by_username"), then the
  // password sign-in with it; a failed or empty lookup is "Invalid username or password.".
  virtual AuthResult<std::optional<AuthUser>> sign_in_with_username(std::string_view username,
                                                                    std::string_view password);
  // 5.
  virtual AuthResult<SignUpResult> sign_up(std::string_view email, std::string_view password,
                                           const SignUpOptions& options) = 0;
  // 6. The session is gone from memory and store afterwards.
  virtual AuthResult<void> sign_out() = 0;
  // 7. The service e-mails a one-time code to the signed-in user.
  virtual AuthResult<void> reauthenticate() = 0;
  // 8.
  virtual AuthResult<void> update_user(const UserAttributes& attributes) = 0;
  // 9. A session in the reply is held and stored.
  virtual AuthResult<void> verify_otp(const OtpVerification& verification) = 0;
  // 10, 11.
  virtual AuthResult<void> send_password_reset(std::string_view email, std::string_view redirect_to) = 0;
  virtual AuthResult<void> resend_verification(std::string_view email, std::string_view redirect_to) = 0;
  // 12, 13. The address to open in the user's browser.
  virtual AuthResult<std::string> sign_in_url(std::string_view provider, std::string_view redirect_to) = 0;
  virtual AuthResult<std::string> link_identity_url(std::string_view provider, std::string_view redirect_to) = 0;
  // 14.
  virtual AuthResult<std::vector<LinkedIdentity>> linked_identities() = 0;
  // 15. The session is held and stored.
  virtual AuthResult<void> exchange_code(std::string_view code) = 0;
  // 16. Returns at once: the waiting end of the running browser sign-in; taking it leaves none.
  virtual std::optional<BrowserSignInReceiver> take_browser_sign_in() = 0;
  // 17. True: e-mailed links confirm addresses and reset passwords; false: typed codes.
  virtual bool uses_email_links() const = 0;
  // 18. Whether the pending address is now confirmed and the account signed in. By default a
  // back end without e-mailed links refuses without a request.
  virtual AuthResult<bool> check_email_verification();
  // 19.
  virtual AuthResult<void> set_session(std::string_view access_token,
                                       std::optional<std::string_view> refresh_token) = 0;
  // 20. The profile row (snake_case members), or none.
  virtual AuthResult<std::optional<Json>> get_profile(std::string_view user_id) = 0;
  // 21.
  virtual AuthResult<void> create_profile(const Json& row) = 0;
  // 22. The updated row.
  virtual AuthResult<Json> update_profile(std::string_view user_id, const Json& changes) = 0;
  // 23, 24.
  virtual AuthResult<void> upload_avatar(std::string_view bucket, std::string_view path, std::string bytes,
                                         const AvatarUploadOptions& options) = 0;
  virtual AuthResult<void> delete_avatar(std::string_view bucket, const std::vector<std::string>& paths) = 0;
  // 25. Returns at once: the public address of an avatar image.
  virtual std::string avatar_public_url(std::string_view bucket, std::string_view path) const = 0;

  // Who the service says an access token belongs to, asked with that token alone: nothing held
  // is used, refreshed or stored. A token from a link counts only once the service vouched
  // for it. By default refused without a request.
  virtual AuthResult<AuthUser> token_user(std::string_view access_token);
  // The service refused the held access token although it looked fresh (a clock behind, a
  // session the service moved on): trade the refresh token now. True when a new token is held;
  // false when there was nothing to refresh. Only a refresh token the service calls gone ends
  // the session.
  virtual AuthResult<bool> renew_session();
  // Whether the access token must be refreshed before it is sent: by the lifetime the service
  // gave when this back end received it, else by its "exp" against the wall clock `now`.
  virtual bool access_token_due(std::string_view token, SystemTime now) const;
  // Whether the access token has run out, by the same measures without the margin: one that has
  // not may still be sent while a refresh cannot be had.
  virtual bool access_token_expired(std::string_view token, SystemTime now) const;

  // Told whenever the back end ends the session on its own (the service said the refresh token
  // or its session is gone, or a refresh answered for another account), with the reason; never
  // for a sign-out. Called before anyone can see the session gone, while the back end holds
  // its locks of the session: the listener must not call the back end. Set once, before use.
  using SessionEndedListener = std::function<void(const AuthError& reason)>;
  void on_session_ended(SessionEndedListener listener);

 protected:
  void session_ended(const AuthError& reason) const;

 private:
  mutable std::mutex listener_mutex_;
  SessionEndedListener session_ended_;
};

}  // namespace tessaline

#pragma once

// The identity-toolkit back end: accounts and sessions at the identity service (its "accounts:…"
// methods and the secure-token refresh), profiles, usernames, avatars and extra identities at the
// application's own web API (MAIN_VITE_API_URL).
//
// The session lives in memory (short locks, never held across a request) and in the session
// store under "tessaline_cloud_auth"; an account that signed in or up without a confirmed address
// waits under "tessaline_pending_verification", the metadata of a sign-up under
// "tessaline_pending_signup". One secure-token refresh of the session runs at a time.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "account/auth_backend.hpp"
#include "account/auth_loopback.hpp"
#include "account/session_tokens.hpp"
#include "config/app_env.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"
#include "support/time.hpp"

namespace tessaline {

class AuthStorage;
class Endpoints;

namespace endpoint {
inline constexpr std::string_view kIdentityToolkit = "identity-toolkit";
inline constexpr std::string_view kSecureToken = "secure-token";
inline constexpr std::string_view kGoogleAuthorize = "google-authorize";
inline constexpr std::string_view kGoogleToken = "google-token";
inline constexpr std::string_view kMicrosoftLogin = "microsoft-login";
}  // namespace endpoint

// The fixed service addresses of this back end, each an origin from the endpoint table with the
// service's own path.
struct FirebaseEndpoints {
  std::string identity_toolkit;    // ".../v1"
  std::string secure_token;        // ".../v1"
  std::string google_authorize;    // ".../o/oauth2/v2/auth"
  std::string google_token;        // ".../token"
  std::string microsoft_authorize; // ".../common/oauth2/v2.0/authorize"
  std::string microsoft_token;     // ".../common/oauth2/v2.0/token"

  static FirebaseEndpoints from_table(const Endpoints& table);
};

// The user text of a service error code ("WEAK_PASSWORD", ...).
std::string_view firebase_error_message(std::string_view code);
// "Unexpected response from the sign-in service."
AuthError unexpected_reply_error();
// The transport failure's own text.
AuthError request_error_message(const http::TransportError& error);
// The error of a reply whose status is not 2xx: the identity service's {"error": {"message"}}
// (its code up to the first ":" or blank, worded by the table), else a top-level "message", else
// "HTTP <status>"; a 5xx status is the code.
AuthError error_from_reply(const http::Response& reply);
// A reply's JSON value: null for 204 or an empty body; errors as error_from_reply.
AuthResult<Json> read_json_reply(const http::Response& reply);
// The user of an identity-service user object (metadata from the pending sign-up of `store`).
std::optional<AuthUser> user_from_lookup(const Json& user, AuthStorage& store);
// The "sub" claim of a JWT whose payload is unpadded base64url.
std::optional<std::string> jwt_subject(std::string_view token);
// 32 bytes of the secure generator as unpadded base64url: 43 characters.
std::string random_url_token();

// The two providers of the browser sign-in.
enum class BrowserProvider { google, xbox };
// "Google" or "Xbox".
std::string_view browser_provider_label(BrowserProvider provider);

class FirebaseAuthBackend final : public AuthBackend {
 public:
  static std::shared_ptr<FirebaseAuthBackend> create(const AppEnvConfig& config, std::shared_ptr<AuthStorage> store,
                                                     FirebaseEndpoints endpoints,
                                                     std::shared_ptr<Clock> clock = system_clock());

  const std::string& api_base() const { return api_base_; }
  const std::string& api_key() const { return api_key_; }
  const FirebaseEndpoints& endpoints() const { return endpoints_; }
  const http::Client& client() const { return client_; }
  AuthStorage& store() const { return *store_; }
  // For the browser sign-in (never logged).
  const std::string& google_client_id() const { return google_client_id_; }
  const std::string& google_client_secret() const { return google_client_secret_; }
  const std::string& microsoft_client_id() const { return microsoft_client_id_; }

  bool has_session() const;
  std::optional<std::string> current_id_token() const;
  std::optional<std::string> current_refresh_token() const;
  // Counts every change of the held session (stored, refreshed, cleared): work that began at one
  // count keeps its answer only while the count stands.
  std::uint64_t session_generation() const;
  // Holds and stores the session; with `expected`, only while session_generation() still is
  // that (false when another change came first).
  bool store_firebase_session(std::string id_token, std::optional<std::string> refresh_token,
                              std::optional<std::uint64_t> expected = std::nullopt);
  // The tokens of a sign-in or refresh reply ("idToken"/"id_token", "refreshToken"/"refresh_token")
  // become the session (with `expected`, as store_firebase_session); the id token, or none when
  // the reply has none or another change came first.
  std::optional<std::string> firebase_store_tokens(const Json& reply, std::optional<std::uint64_t> expected = std::nullopt);
  void clear_firebase_session();
  AuthResult<void> store_pending_verification(const Json& reply);
  void drop_foreign_pending_signup(std::string_view account_id);

  // A usable id token (refreshed when it expires within 60 s); none without a session to refresh.
  AuthResult<std::optional<std::string>> fresh_id_token();
  AuthResult<std::string> require_id_token();
  // True: a usable id token is held now; false: no refresh token. Only an answer that the
  // refresh token or its account is gone ends the session; one that asks to wait keeps it and
  // holds further refreshes for a growing, jittered pause. A sign-in or sign-out while the
  // exchange is under way wins: its answer is dropped (true when a session is held then).
  AuthResult<bool> firebase_refresh_session();

  struct PendingTokens {
    std::string id_token;
    std::string refresh_token;
  };
  AuthResult<std::optional<PendingTokens>> pending_verification_tokens();
  AuthResult<std::optional<Json>> lookup_account(std::string_view id_token);
  AuthResult<void> send_oob_code(const Json& body);
  AuthResult<Json> web_api_request(std::string_view method, std::string_view path,
                                   const std::optional<Json>& body = std::nullopt);
  AuthResult<std::optional<AuthUser>> finish_password_sign_in(const Json& reply);

  // Opens the loopback listener of a browser sign-in (link: add the identity to the signed-in
  // account) and answers the provider's authorization address. Replaces, and so stops, the
  // attempt that was pending.
  AuthResult<std::string> start_loopback_oauth(std::string_view provider, bool link);
  // The second half, run by the listener once the browser came back with a code: the code
  // exchange, then the session (or, for an Xbox link, the web API's record of the identity).
  BrowserSignInOutcome complete_provider_sign_in(const std::string& code, const std::string& code_verifier,
                                                 const std::string& nonce, const std::string& redirect_uri,
                                                 BrowserProvider provider, bool link);
  // Tests shorten the listener's limits.
  void set_loopback_limits(LoopbackLimits limits);
  // POST "<identity toolkit>/<method>?key=<key>" with a JSON body, the reply read as JSON.
  AuthResult<Json> toolkit_call(std::string_view method, const Json& body);

  AuthResult<Json> call_rpc(std::string_view function, const Json& parameters) override;
  AuthResult<std::optional<AuthUser>> get_user() override;
  AuthResult<std::optional<AuthUser>> sign_in_with_password(std::string_view email,
                                                            std::string_view password) override;
  AuthResult<std::optional<AuthUser>> sign_in_with_username(std::string_view username,
                                                            std::string_view password) override;
  AuthResult<SignUpResult> sign_up(std::string_view email, std::string_view password,
                                   const SignUpOptions& options) override;
  AuthResult<void> sign_out() override;
  AuthResult<void> reauthenticate() override;
  AuthResult<void> update_user(const UserAttributes& attributes) override;
  AuthResult<void> verify_otp(const OtpVerification& verification) override;
  AuthResult<void> send_password_reset(std::string_view email, std::string_view redirect_to) override;
  AuthResult<void> resend_verification(std::string_view email, std::string_view redirect_to) override;
  AuthResult<std::string> sign_in_url(std::string_view provider, std::string_view redirect_to) override;
  AuthResult<std::string> link_identity_url(std::string_view provider, std::string_view redirect_to) override;
  AuthResult<std::vector<LinkedIdentity>> linked_identities() override;
  AuthResult<void> exchange_code(std::string_view code) override;
  std::optional<BrowserSignInReceiver> take_browser_sign_in() override;
  bool uses_email_links() const override { return true; }
  AuthResult<bool> check_email_verification() override;
  AuthResult<void> set_session(std::string_view access_token,
                               std::optional<std::string_view> refresh_token) override;
  AuthResult<std::optional<Json>> get_profile(std::string_view user_id) override;
  AuthResult<void> create_profile(const Json& row) override;
  AuthResult<Json> update_profile(std::string_view user_id, const Json& changes) override;
  AuthResult<void> upload_avatar(std::string_view bucket, std::string_view path, std::string bytes,
                                 const AvatarUploadOptions& options) override;
  AuthResult<void> delete_avatar(std::string_view bucket, const std::vector<std::string>& paths) override;
  std::string avatar_public_url(std::string_view bucket, std::string_view path) const override;
  // accounts:lookup with the token alone.
  AuthResult<AuthUser> token_user(std::string_view access_token) override;
  AuthResult<bool> renew_session() override;
  bool access_token_due(std::string_view token, SystemTime now) const override;
  bool access_token_expired(std::string_view token, SystemTime now) const override;

 private:
  struct FirebaseSession {
    std::string id_token;  // empty: absent, the next use refreshes
    std::optional<std::string> refresh_token;
  };

  FirebaseAuthBackend(const AppEnvConfig& config, std::shared_ptr<AuthStorage> store, FirebaseEndpoints endpoints,
                      std::shared_ptr<Clock> clock);
  // Ends the session when it is still at `expected` changes (any, with none) and, with
  // `holding`, still holds that id token; false otherwise. `ended` is the reason when the back
  // end ends the session on its own.
  bool clear_firebase_session_if(std::optional<std::uint64_t> expected,
                                 std::optional<std::string_view> holding = std::nullopt,
                                 const AuthError* ended = nullptr);
  // Forgets the id token the service refused, unless the session holds another one by now.
  void drop_id_token(std::string_view refused);
  AuthResult<http::Response> send(const http::Request& request) const;
  // The secure-token exchange of a refresh token for fresh tokens.
  http::Request refresh_request(const std::string& refresh_token) const;
  AuthResult<Json> send_json(const http::Request& request) const;
  // The provider's id token for an authorization code.
  AuthResult<std::string> exchange_provider_code(const std::string& code, const std::string& code_verifier,
                                                 const std::string& redirect_uri, BrowserProvider provider);
  BrowserSignInOutcome complete_google(const std::string& provider_token, bool link);
  BrowserSignInOutcome complete_xbox_sign_in(const std::string& provider_token, const std::string& nonce);
  // Drops the pending attempt, which closes its listener.
  void cancel_browser_sign_in();

  std::string api_base_;
  std::string api_key_;
  std::string google_client_id_;
  std::string google_client_secret_;
  std::string microsoft_client_id_;
  FirebaseEndpoints endpoints_;
  std::shared_ptr<AuthStorage> store_;
  std::shared_ptr<Clock> clock_;
  http::Client client_;
  std::weak_ptr<FirebaseAuthBackend> self_;

  mutable std::mutex session_mutex_;
  std::optional<FirebaseSession> session_;
  std::uint64_t generation_ = 0;  // guarded by session_mutex_
  // Held across a change of the session in memory and in the store, so that the two change in
  // the same order.
  std::mutex change_mutex_;
  // Held across one secure-token round trip: one refresh of the session at a time.
  std::mutex refresh_mutex_;
  RefreshPause refresh_pause_;  // guarded by refresh_mutex_
  TokenLifetimes lifetimes_;
  mutable std::mutex avatar_mutex_;
  std::optional<std::string> last_avatar_url_;
  // The attempt of the last start: its outcome's receiving end until the account service takes
  // it, and the handle that stops its listener when the record is replaced or dropped.
  struct PendingBrowserSignIn {
    std::optional<BrowserSignInReceiver> receiver;
    LoopbackCancel cancel;
  };
  std::mutex browser_mutex_;
  std::optional<PendingBrowserSignIn> pending_browser_sign_in_;
  LoopbackLimits loopback_limits_;
};

// The back end over the configuration, its session store and the endpoint table.
std::shared_ptr<FirebaseAuthBackend> new_firebase_backend(const AppEnvConfig& config,
                                                          std::shared_ptr<AuthStorage> store,
                                                          const Endpoints& endpoints);

}  // namespace tessaline

#pragma once

// The hosted back end: the account back end over a hosted service whose accounts and sessions
// lie under "/auth/v1", its tables and named database functions under "/rest/v1" and its
// object storage under "/storage/v1" of one base address (MAIN_VITE_SUPABASE_URL), reached with
// a publishable key.
//
// It holds the signed-in session in memory (under a short lock, never held across a request)
// and in the session store under "tessaline_cloud_auth", and refreshes the access token before
// it runs out; one refresh talks to the service at a time.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account/auth_backend.hpp"
#include "account/session_tokens.hpp"
#include "config/app_env.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"
#include "support/time.hpp"

namespace tessaline {

class AuthStorage;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A header value that holds a byte below 32 other than tab, or the byte 127, cannot be sent.
bool is_valid_header_value(std::string_view value);

// The signed-in user read from a service reply: the object under "user", else the reply itself
// when it has an "id"; the user's "id" must be text.
std::optional<AuthUser> user_from_reply(const Json& reply);

// The service error of a reply that is not 2xx: the first present of "message",
// "error_description" and "msg" (whatever its type), else "error"; when that member is text it
// is the message, even empty. A server error (5xx), a web page or a body without such a text
// gives a sentence for the user instead (the body goes to the log). The code is the text "code"
// (a table error), else the text "error_code" (an auth error, whose "code" is the status);
// text "details" and the status go along.
AuthError supabase_error_message(const http::Response& reply);

// A reply read as JSON: a status outside 2xx gives the service error; 204 or an empty body
// gives null; a body that does not parse is an unreadable reply (a transport failure).
AuthResult<Json> supabase_json_reply(const http::Response& reply);

// The start address of a browser sign-in or identity link: the base without trailing "/",
// "/auth/v1", the path, then provider, redirect_to and skip_http_redirect; for exactly "azure"
// the OpenID scopes too; with a PKCE challenge, code_challenge and code_challenge_method "s256".
std::string authorize_url(std::string_view base_url, std::string_view path, std::string_view provider,
                          std::string_view redirect_to, std::string_view code_challenge = {});

// The provider address in the reply to a start request: a 3xx reply's Location when it is
// plain visible ASCII (tabs allowed), a 2xx JSON object's text "url"; none otherwise. A 2xx body
// that is not JSON, or any other status, is an error.
AuthResult<std::optional<std::string>> authorize_reply_url(const http::Response& reply);

// One element of the user's "identities": an object with text "id" and "provider"; its
// "identity_data" as sent (an empty object when absent), its "created_at" when text.
std::optional<LinkedIdentity> identity_from_value(const Json& value);

// Headers for requests made outside the back end with the stored session (either back end's):
// apikey, Authorization with the stored access token (top level, else under "currentSession")
// or the publishable key, and the JSON content type; values that cannot be sent are left out.
HeaderList stored_session_headers(std::string_view publishable_key, AuthStorage& store);

class HostedAuthBackend final : public AuthBackend {
 public:
  // The client options give the user agent and limits of both clients (by default
  // "tessaline/1.0" and the hosted services' total limit per request).
  HostedAuthBackend(AppEnvConfig config, std::shared_ptr<AuthStorage> store,
                    http::ClientOptions client_options = {.limits = http::hosted_request_limits()},
                    std::shared_ptr<Clock> clock = system_clock());

  // MAIN_VITE_SUPABASE_URL without any trailing "/".
  const std::string& base_url() const { return base_; }
  const http::Client& client() const { return client_; }

  // apikey, Authorization (the held access token, else the publishable key) and the JSON
  // content type; values that cannot be sent are left out.
  HeaderList supabase_headers() const;
  std::optional<std::string> current_access_token() const;
  // Holds the session and writes it to the store; it replaces whatever session was held.
  // `reply` is what carried the tokens, read for their lifetime.
  void store_session(std::string access_token, std::optional<std::string> refresh_token,
                     const Json& reply = Json::object());
  // A reply's top-level text "access_token" (with its "refresh_token" when text) becomes the
  // session; anything else changes nothing.
  void store_session_from_reply(const Json& reply);
  void clear_session();

  enum class Refresh { refreshed, nothing_refreshed };
  // Trades the held refresh token for a new session. Only an answer that the refresh token or
  // its session is gone ends the session; a rate limit, a conflict or a 5xx answer keeps it and
  // holds every further grant for a growing, jittered pause (the answer repeats meanwhile); a
  // transport failure keeps it. A refresh never changes the account: a reply
  // for another user than the held access token's is refused and ends the session, so that a
  // refresh token slipped in beside someone's access token cannot switch accounts. A sign-in or
  // sign-out while the exchange is under way wins: its answer is dropped, and the outcome is that
  // of the session held then (refreshed when one is held).
  AuthResult<Refresh> refresh_session();

  AuthResult<Json> call_rpc(std::string_view function, const Json& parameters) override;
  AuthResult<std::optional<AuthUser>> get_user() override;
  AuthResult<std::optional<AuthUser>> sign_in_with_password(std::string_view email,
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
  // Trades the code of the browser sign-in started last for a session, with the PKCE verifier
  // that start created (grant "pkce").
  AuthResult<void> exchange_code(std::string_view code) override;
  std::optional<BrowserSignInReceiver> take_browser_sign_in() override { return std::nullopt; }
  bool uses_email_links() const override { return false; }
  AuthResult<void> set_session(std::string_view access_token,
                               std::optional<std::string_view> refresh_token) override;
  AuthResult<std::optional<Json>> get_profile(std::string_view user_id) override;
  AuthResult<void> create_profile(const Json& row) override;
  AuthResult<Json> update_profile(std::string_view user_id, const Json& changes) override;
  AuthResult<void> upload_avatar(std::string_view bucket, std::string_view path, std::string bytes,
                                 const AvatarUploadOptions& options) override;
  AuthResult<void> delete_avatar(std::string_view bucket, const std::vector<std::string>& paths) override;
  std::string avatar_public_url(std::string_view bucket, std::string_view path) const override;
  // GET /user with the token alone.
  AuthResult<AuthUser> token_user(std::string_view access_token) override;
  AuthResult<bool> renew_session() override;
  bool access_token_due(std::string_view token, SystemTime now) const override;
  bool access_token_expired(std::string_view token, SystemTime now) const override;

 private:
  struct HeldSession {
    std::string access_token;  // empty when only a refresh token was stored
    std::optional<std::string> refresh_token;
  };

  std::string auth_url(std::string_view path) const { return base_ + "/auth/v1" + std::string(path); }
  std::string rest_url(std::string_view path) const { return base_ + "/rest/v1" + std::string(path); }
  std::string storage_url(std::string_view path) const { return base_ + "/storage/v1" + std::string(path); }
  http::Request request(std::string method, std::string url) const;
  // Sends; when the service refuses the held access token that the request carries, renews the
  // session once and sends the request again with the new token.
  http::HttpResult<http::Response> send_renewing(http::Request request);
  // Sends (as send_renewing) and reads the reply as JSON; a transport failure is the error.
  AuthResult<Json> send_json(const http::Request& request);
  // Sends (as send_renewing) and wants a 2xx status; the body of a success is not read.
  AuthResult<void> send_status(const http::Request& request);
  AuthResult<std::string> start_address(std::string_view path, std::string_view provider,
                                        std::string_view redirect_to, std::string_view failure) const;
  std::optional<HeldSession> held() const;
  // The held session with the number of changes made to it so far.
  std::pair<std::optional<HeldSession>, std::uint64_t> held_with_generation() const;
  std::uint64_t session_generation() const;
  // Replaces the held and the stored session together, when `expected` is none or still the
  // number of changes made so far; false when another change came first. `ended` is the reason
  // when the back end ends the session on its own.
  bool replace_session(std::optional<HeldSession> session, const Json& reply,
                       std::optional<std::uint64_t> expected = std::nullopt, const AuthError* ended = nullptr);
  // After a refresh that a sign-in or sign-out overtook: what the session held now gives.
  Refresh outcome_of_held() const;

  AppEnvConfig config_;
  std::string base_;
  std::shared_ptr<AuthStorage> store_;
  std::shared_ptr<Clock> clock_;
  http::Client client_;  // follows redirects, except where a request says otherwise

  // The PKCE verifier of the browser sign-in or link started last; used once.
  mutable std::mutex flow_mutex_;
  mutable std::optional<std::string> code_verifier_;

  mutable std::mutex session_mutex_;
  std::optional<HeldSession> session_;
  // Counts every change of the held session (sign-in, refresh, sign-out): a refresh keeps its
  // answer only if no change came while it was under way. Guarded by session_mutex_.
  std::uint64_t generation_ = 0;
  // Held across a change of the session in memory and in the store, so that the two change in
  // the same order.
  std::mutex change_mutex_;
  // Held across one refresh exchange, so that one refresh at a time talks to the service.
  std::mutex refresh_mutex_;
  RefreshPause refresh_pause_;  // guarded by refresh_mutex_
  TokenLifetimes lifetimes_;
};

// The back end over the configuration and the session store of "cloud-auth.json".
std::shared_ptr<HostedAuthBackend> new_supabase_backend(const AppEnvConfig& config, std::shared_ptr<AuthStorage> store);

}  // namespace tessaline

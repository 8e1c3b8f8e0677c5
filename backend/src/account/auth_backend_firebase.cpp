#include "account/auth_backend_firebase.hpp"

#include <fmt/format.h>

#include <utility>

#include "account/auth_backend_supabase.hpp"
#include "account/auth_store.hpp"
#include "account/session_tokens.hpp"
#include "config/endpoints.hpp"
#include "account/auth_validation.hpp"
#include "support/encoding.hpp"
#include "support/ids.hpp"
#include "support/log.hpp"
#include "support/text.hpp"
#include "support/url.hpp"

namespace tessaline {
namespace {

constexpr std::string_view kUnexpectedReply = "Unexpected response from the sign-in service.";
constexpr std::string_view kSignedInRequired = "You must be signed in.";
constexpr std::string_view kUnconfirmed =
    "Please verify your email to finish signing in. Open the link we sent you, or send a new one.";
// The identity service's provider identifier of Google sign-in.
constexpr std::string_view kGoogleProviderId = "google.com";

using json::text_member;

std::string without_trailing_slashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

// Stored records are written with their keys in ascending order.
std::string stored_text(const Json& value) { return json::write(value, json::Layout::compact, json::KeyOrder::sorted); }

std::optional<Json> stored_object(AuthStorage& store, std::string_view key) {
  auto text = store.get_item(key);
  if (!text) return std::nullopt;
  auto value = json::parse_text(*text);
  if (!value || !value->is_object()) return std::nullopt;
  return std::move(*value);
}

http::Request json_request(std::string method, std::string url, const Json& body) {
  http::Request request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.json(body);
  return request;
}

// The secure-token service's answers to a refresh, by its list of error codes: a refresh token
// that expired, was revoked or is missing, and an account disabled or deleted, end the session;
// too many attempts, 429 and server failures only ask to come back later.
RefreshRefusal toolkit_refresh_refusal(const http::Response& reply, const AuthError& error) {
  if (reply.status == 429 || reply.status >= 500 || error.code == "TOO_MANY_ATTEMPTS_TRY_LATER")
    return RefreshRefusal::try_later;
  static constexpr std::string_view kDeadCodes[] = {"TOKEN_EXPIRED", "USER_DISABLED", "USER_NOT_FOUND",
                                                     "INVALID_REFRESH_TOKEN", "MISSING_REFRESH_TOKEN"};
  for (auto dead : kDeadCodes)
    if (error.code == dead) return RefreshRefusal::session_dead;
  return RefreshRefusal::kept;
}

}  // namespace

// ------------------------------------------------------------------ endpoints, replies and errors

FirebaseEndpoints FirebaseEndpoints::from_table(const Endpoints& table) {
  auto origin = [&](std::string_view name) { return without_trailing_slashes(table.get(name)); };
  return FirebaseEndpoints{
      .identity_toolkit = origin(endpoint::kIdentityToolkit) + "/v1",
      .secure_token = origin(endpoint::kSecureToken) + "/v1",
      .google_authorize = origin(endpoint::kGoogleAuthorize) + "/o/oauth2/v2/auth",
      .google_token = origin(endpoint::kGoogleToken) + "/token",
      .microsoft_authorize = origin(endpoint::kMicrosoftLogin) + "/common/oauth2/v2.0/authorize",
      .microsoft_token = origin(endpoint::kMicrosoftLogin) + "/common/oauth2/v2.0/token",
  };
}

std::string_view firebase_error_message(std::string_view code) {
  static constexpr std::pair<std::string_view, std::string_view> kTable[] = {
      {"EMAIL_EXISTS", "An account with this email already exists."},
      {"USER_DISABLED", "This account has been disabled."},
      {"WEAK_PASSWORD", "That password is too weak. Choose a longer one."},
      {"INVALID_EMAIL", "Please enter a valid email address."},
      {"MISSING_EMAIL", "Please enter a valid email address."},
      {"TOKEN_EXPIRED", "Your session has expired. Please sign in again."},
      {"USER_NOT_FOUND", "Your session has expired. Please sign in again."},
      {"INVALID_ID_TOKEN", "Your session has expired. Please sign in again."},
      {"INVALID_REFRESH_TOKEN", "Your session has expired. Please sign in again."},
      {"EMAIL_NOT_FOUND", "Invalid email or password."},
      {"INVALID_PASSWORD", "Invalid email or password."},
      {"INVALID_LOGIN_CREDENTIALS", "Invalid email or password."},
      {"OPERATION_NOT_ALLOWED", "This sign-in method is not available."},
      {"TOO_MANY_ATTEMPTS_TRY_LATER", "Too many attempts. Please try again later."},
      {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "Please sign in again to continue."},
  };
  for (const auto& [known, message] : kTable)
    if (known == code) return message;
  return "The sign-in service returned an error. Please try again.";
}

AuthError unexpected_reply_error() { return AuthError::plain(std::string(kUnexpectedReply)); }

AuthError request_error_message(const http::TransportError& error) {
  logf("[auth] no reply from the account service: {}", error.text);
  return AuthError::transport_failure(http::no_reply_text(error, "the account service"));
}

AuthError error_from_reply(const http::Response& reply) {
  AuthError error;
  std::optional<Json> value;
  if (auto parsed = json::parse_text(reply.body)) value = std::move(*parsed);
  const bool object = value && value->is_object();

  std::optional<std::string> service_message;
  if (object) {
    auto nested = value->find("error");
    if (nested != value->end() && nested->is_object()) service_message = text_member(*nested, "message");
  }
  if (service_message) {
    const std::size_t end = service_message->find_first_of(": ");
    std::string code = service_message->substr(0, end);
    error.message = std::string(firebase_error_message(code));
    error.code = std::move(code);
  } else if (auto message = object ? text_member(*value, "message") : std::nullopt) {
    error.message = std::move(*message);
    error.code = text_member(*value, "code");
    error.details = text_member(*value, "details");
  } else {
    // A gateway's page or a body without a message tells the user nothing but the status.
    logf("[auth] the account service answered HTTP {}: {}", reply.status,
         http::truncate_error_text(text::to_valid_utf8(reply.body)));
    error.message = http::error_status_text("the account service", reply.status);
    if (object) {
      error.code = text_member(*value, "code");
      error.details = text_member(*value, "details");
    }
  }
  if (reply.status >= 500 && reply.status <= 599) error.code = fmt::format("{:03}", reply.status);
  error.status = reply.status;
  return error;
}

AuthResult<Json> read_json_reply(const http::Response& reply) {
  if (!reply.ok()) return auth_fail(error_from_reply(reply));
  if (reply.status == 204 || reply.body.empty()) return Json(nullptr);
  auto parsed = json::parse_text(reply.body);
  if (!parsed) return auth_fail(unexpected_reply_error());
  return std::move(*parsed);
}

std::optional<AuthUser> user_from_lookup(const Json& user, AuthStorage& store) {
  auto id = text_member(user, "localId");
  if (!id) return std::nullopt;
  AuthUser out{.id = std::move(*id), .email = text_member(user, "email")};
  if (auto verified = user.find("emailVerified"); verified != user.end() && verified->is_boolean() &&
                                                  verified->get<bool>())
    out.email_confirmed_at = "verified";
  out.user_metadata = Json::object();
  if (auto pending = stored_object(store, kPendingSignupKey)) {
    auto data = pending->find("data");
    if (text_member(*pending, "uid") == out.id && data != pending->end()) out.user_metadata = *data;
  }
  return out;
}

std::optional<std::string> jwt_subject(std::string_view token) {
  const std::size_t first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view rest = token.substr(first + 1);
  auto bytes = encoding::base64_decode(rest.substr(0, rest.find('.')), encoding::Base64::url_unpadded);
  if (!bytes) return std::nullopt;
  auto value = json::parse_text(*bytes);
  if (!value) return std::nullopt;
  return text_member(*value, "sub");
}

// ------------------------------------------------------------------ construction and the session

std::shared_ptr<FirebaseAuthBackend> FirebaseAuthBackend::create(const AppEnvConfig& config,
                                                                 std::shared_ptr<AuthStorage> store,
                                                                 FirebaseEndpoints endpoints,
                                                                 std::shared_ptr<Clock> clock) {
  std::shared_ptr<FirebaseAuthBackend> backend(
      new FirebaseAuthBackend(config, std::move(store), std::move(endpoints), std::move(clock)));
  backend->self_ = backend;
  return backend;
}

FirebaseAuthBackend::FirebaseAuthBackend(const AppEnvConfig& config, std::shared_ptr<AuthStorage> store,
                                         FirebaseEndpoints endpoints, std::shared_ptr<Clock> clock)
    : api_base_(without_trailing_slashes(config.api_url)),
      api_key_(config.firebase_api_key),
      google_client_id_(config.google_client_id),
      google_client_secret_(config.google_client_secret),
      microsoft_client_id_(config.microsoft_client_id),
      endpoints_(std::move(endpoints)),
      store_(std::move(store)),
      clock_(clock ? std::move(clock) : system_clock()),
      client_([] {
        http::ClientOptions options;
        options.user_agent = "tessaline/1.0";
        options.limits.total_timeout = std::chrono::seconds(30);
        return options;
      }()) {
  // The stored session becomes the held one; an unusable text stays in the store untouched.
  if (auto stored = stored_object(*store_, kSessionKey)) {
    auto id_token = text_member(*stored, "access_token");
    auto refresh_token = text_member(*stored, "refresh_token");
    if (id_token || refresh_token) session_ = FirebaseSession{id_token.value_or(""), std::move(refresh_token)};
  }
}

std::shared_ptr<FirebaseAuthBackend> new_firebase_backend(const AppEnvConfig& config,
                                                          std::shared_ptr<AuthStorage> store,
                                                          const Endpoints& endpoints) {
  return FirebaseAuthBackend::create(config, std::move(store), FirebaseEndpoints::from_table(endpoints));
}

bool FirebaseAuthBackend::has_session() const {
  std::lock_guard lock(session_mutex_);
  return session_.has_value();
}

std::optional<std::string> FirebaseAuthBackend::current_id_token() const {
  std::lock_guard lock(session_mutex_);
  if (!session_ || session_->id_token.empty()) return std::nullopt;
  return session_->id_token;
}

std::optional<std::string> FirebaseAuthBackend::current_refresh_token() const {
  std::lock_guard lock(session_mutex_);
  if (!session_) return std::nullopt;
  return session_->refresh_token;
}

std::uint64_t FirebaseAuthBackend::session_generation() const {
  std::lock_guard lock(session_mutex_);
  return generation_;
}

bool FirebaseAuthBackend::store_firebase_session(std::string id_token, std::optional<std::string> refresh_token,
                                                 std::optional<std::uint64_t> expected) {
  std::lock_guard changing(change_mutex_);
  {
    std::lock_guard lock(session_mutex_);
    if (expected && *expected != generation_) return false;
    ++generation_;
    if (!refresh_token && session_) refresh_token = session_->refresh_token;
    session_ = FirebaseSession{id_token, refresh_token};
  }
  // Still under the change lock: a later change cannot reach the store before this one.
  Json stored = {{"access_token", std::move(id_token)}, {"refresh_token", nullptr}};
  if (refresh_token) stored["refresh_token"] = std::move(*refresh_token);
  store_->set_item(kSessionKey, stored_text(stored));
  store_->remove_item(kPendingVerificationKey);
  return true;
}

std::optional<std::string> FirebaseAuthBackend::firebase_store_tokens(const Json& reply,
                                                                      std::optional<std::uint64_t> expected) {
  if (!reply.is_object()) return std::nullopt;
  auto pick = [&](std::string_view camel, std::string_view snake) -> const Json* {
    auto it = reply.find(camel);
    if (it == reply.end()) it = reply.find(snake);
    return it == reply.end() ? nullptr : &*it;
  };
  const Json* id_token = pick("idToken", "id_token");
  if (!id_token || !id_token->is_string()) return std::nullopt;
  const Json* refresh = pick("refreshToken", "refresh_token");
  std::optional<std::string> refresh_token;
  if (refresh && refresh->is_string()) refresh_token = refresh->get<std::string>();
  std::string token = id_token->get<std::string>();
  if (!store_firebase_session(token, std::move(refresh_token), expected)) return std::nullopt;
  lifetimes_.received(token, reply, *clock_);
  return token;
}

void FirebaseAuthBackend::clear_firebase_session() { (void)clear_firebase_session_if(std::nullopt); }

bool FirebaseAuthBackend::clear_firebase_session_if(std::optional<std::uint64_t> expected,
                                                    std::optional<std::string_view> holding, const AuthError* ended) {
  std::lock_guard changing(change_mutex_);
  // Every change holds the change lock: nothing moves between this test and the clearing.
  {
    std::lock_guard lock(session_mutex_);
    if (expected && *expected != generation_) return false;
    if (holding && (!session_ || session_->id_token != *holding)) return false;
  }
  // Told before anyone can see the session gone, so that whoever sees it gone sees the account
  // signed out too.
  if (ended) session_ended(*ended);
  {
    std::lock_guard lock(session_mutex_);
    ++generation_;
    session_.reset();
  }
  {
    std::lock_guard lock(avatar_mutex_);
    last_avatar_url_.reset();
  }
  store_->remove_item(kSessionKey);
  store_->remove_item(kPendingSignupKey);
  store_->remove_item(kPendingVerificationKey);
  return true;
}

void FirebaseAuthBackend::drop_id_token(std::string_view refused) {
  std::lock_guard lock(session_mutex_);
  if (session_ && session_->id_token == refused) session_->id_token.clear();
}

AuthResult<void> FirebaseAuthBackend::store_pending_verification(const Json& reply) {
  auto id_token = text_member(reply, "idToken");
  auto refresh_token = text_member(reply, "refreshToken");
  if (!id_token || !refresh_token) return auth_fail(unexpected_reply_error());
  store_->set_item(kPendingVerificationKey,
                   stored_text(Json{{"access_token", std::move(*id_token)}, {"refresh_token", std::move(*refresh_token)}}));
  return {};
}

void FirebaseAuthBackend::drop_foreign_pending_signup(std::string_view account_id) {
  auto pending = stored_object(*store_, kPendingSignupKey);
  if (!pending) return;
  auto uid = text_member(*pending, "uid");
  if (uid && *uid != account_id) store_->remove_item(kPendingSignupKey);
}

// ------------------------------------------------------------------ tokens and refresh

AuthResult<std::optional<std::string>> FirebaseAuthBackend::fresh_id_token() {
  if (auto token = current_id_token(); token && !lifetimes_.needs_refresh(*token, *clock_)) return token;
  auto refreshed = firebase_refresh_session();
  if (!refreshed) return auth_fail(std::move(refreshed.error()));
  if (!*refreshed) return std::optional<std::string>();
  return current_id_token();
}

AuthResult<std::string> FirebaseAuthBackend::require_id_token() {
  auto token = fresh_id_token();
  if (!token) return auth_fail(std::move(token.error()));
  if (!*token) return auth_fail(AuthError::plain(std::string(kSignedInRequired)));
  return std::move(**token);
}

http::Request FirebaseAuthBackend::refresh_request(const std::string& refresh_token) const {
  http::Request refresh;
  refresh.method = "POST";
  refresh.url = fmt::format("{}/token?key={}", endpoints_.secure_token, api_key_);
  refresh.header("Content-Type", "application/x-www-form-urlencoded");
  refresh.body = encoding::form_encode_pairs({{"grant_type", "refresh_token"}, {"refresh_token", refresh_token}});
  return refresh;
}

AuthResult<bool> FirebaseAuthBackend::firebase_refresh_session() {
  if (!current_refresh_token()) return false;
  std::lock_guard refreshing(refresh_mutex_);
  // Another caller refreshed while this one waited.
  if (auto token = current_id_token(); token && !lifetimes_.needs_refresh(*token, *clock_)) return true;
  const std::uint64_t generation = session_generation();
  auto refresh_token = current_refresh_token();
  if (!refresh_token) return false;
  // The service asked to wait: nobody asks again before the pause is over.
  if (auto standing = refresh_pause_.holding(*clock_)) return auth_fail(std::move(*standing));

  auto reply = client_.send(refresh_request(*refresh_token));
  // The user signed out or in while the exchange was on its way: the answer is about a session
  // that is no longer held, and changes nothing.
  auto overtaken = [&] { return session_generation() != generation; };
  if (!reply) {
    if (overtaken()) return has_session();
    return auth_fail(request_error_message(reply.error()));
  }
  if (!reply->ok()) {
    AuthError error = error_from_reply(*reply);
    switch (toolkit_refresh_refusal(*reply, error)) {
      case RefreshRefusal::session_dead:
        // The service refused the refresh token itself: the session cannot come back.
        if (!clear_firebase_session_if(generation, std::nullopt, &error)) return has_session();
        return auth_fail(std::move(error));
      case RefreshRefusal::try_later: refresh_pause_.asked_to_wait(error, *reply, *clock_); break;
      case RefreshRefusal::kept: break;
    }
    if (overtaken()) return has_session();
    return auth_fail(std::move(error));
  }
  refresh_pause_.granted();
  auto value = read_json_reply(*reply);
  if (!value) {
    if (overtaken()) return has_session();
    return auth_fail(std::move(value.error()));
  }
  if (!firebase_store_tokens(*value, generation)) {
    if (overtaken()) return has_session();
    return auth_fail(unexpected_reply_error());
  }
  return true;
}

AuthResult<std::optional<FirebaseAuthBackend::PendingTokens>> FirebaseAuthBackend::pending_verification_tokens() {
  using Out = std::optional<PendingTokens>;
  auto text = store_->get_item(kPendingVerificationKey);
  if (!text) return Out();
  auto value = json::parse_text(*text);
  if (!value) return Out();
  auto id_token = text_member(*value, "access_token");
  auto refresh_token = text_member(*value, "refresh_token");
  if (!id_token || !refresh_token) {
    store_->remove_item(kPendingVerificationKey);
    return Out();
  }
  if (!token_needs_refresh(*id_token, clock_->now())) return Out(PendingTokens{*id_token, *refresh_token});

  auto reply = client_.send(refresh_request(*refresh_token));
  if (!reply) return auth_fail(request_error_message(reply.error()));
  if (!reply->ok() && toolkit_refresh_refusal(*reply, error_from_reply(*reply)) == RefreshRefusal::session_dead) {
    store_->remove_item(kPendingVerificationKey);
    return Out();
  }
  if (!reply->ok()) return auth_fail(error_from_reply(*reply));
  auto fresh = read_json_reply(*reply);
  if (!fresh) return auth_fail(std::move(fresh.error()));
  auto new_id = text_member(*fresh, "id_token");
  if (!new_id) return auth_fail(unexpected_reply_error());
  PendingTokens tokens{*new_id, text_member(*fresh, "refresh_token").value_or(*refresh_token)};
  store_->set_item(kPendingVerificationKey,
                   stored_text(Json{{"access_token", tokens.id_token}, {"refresh_token", tokens.refresh_token}}));
  return Out(std::move(tokens));
}

// ------------------------------------------------------------------ requests

AuthResult<http::Response> FirebaseAuthBackend::send(const http::Request& request) const {
  // A header that cannot be sent as it is (a token with line breaks) is never handed on.
  for (const auto& [name, value] : request.headers)
    if (!is_valid_header_value(value)) return auth_fail(unexpected_reply_error());
  auto reply = client_.send(request);
  if (!reply) return auth_fail(request_error_message(reply.error()));
  return std::move(*reply);
}

AuthResult<Json> FirebaseAuthBackend::send_json(const http::Request& request) const {
  auto reply = send(request);
  if (!reply) return auth_fail(std::move(reply.error()));
  return read_json_reply(*reply);
}

AuthResult<Json> FirebaseAuthBackend::toolkit_call(std::string_view method, const Json& body) {
  return send_json(json_request("POST", fmt::format("{}/{}?key={}", endpoints_.identity_toolkit, method, api_key_), body));
}

AuthResult<std::optional<Json>> FirebaseAuthBackend::lookup_account(std::string_view id_token) {
  auto reply = toolkit_call("accounts:lookup", Json{{"idToken", std::string(id_token)}});
  if (!reply) return auth_fail(std::move(reply.error()));
  if (reply->is_object()) {
    auto users = reply->find("users");
    if (users != reply->end() && users->is_array() && !users->empty()) return std::optional<Json>(users->front());
  }
  return std::optional<Json>();
}

AuthResult<void> FirebaseAuthBackend::send_oob_code(const Json& body) {
  auto reply = toolkit_call("accounts:sendOobCode", body);
  if (!reply) return auth_fail(std::move(reply.error()));
  return {};
}

AuthResult<Json> FirebaseAuthBackend::web_api_request(std::string_view method, std::string_view path,
                                                      const std::optional<Json>& body) {
  bool retried = false;
  while (true) {
    auto token = require_id_token();
    if (!token) return auth_fail(std::move(token.error()));
    http::Request request;
    request.method = std::string(method);
    request.url = api_base_ + std::string(path);
    request.bearer(*token);
    if (body) request.json(*body);
    auto reply = send(request);
    if (!reply) return auth_fail(std::move(reply.error()));
    if (reply->status == 401 && !retried) {
      retried = true;
      // Only the id token goes: the refresh below then asks the service for a new one.
      drop_id_token(*token);
      auto refreshed = firebase_refresh_session();
      if (!refreshed) return auth_fail(std::move(refreshed.error()));
      // Sent again only under the same account's token: a sign-in may have come meanwhile.
      if (*refreshed && jwt_subject(current_id_token().value_or("")) == jwt_subject(*token)) continue;
    }
    return read_json_reply(*reply);
  }
}

AuthResult<std::optional<AuthUser>> FirebaseAuthBackend::finish_password_sign_in(const Json& reply) {
  auto id_token = text_member(reply, "idToken");
  if (!id_token) return auth_fail(unexpected_reply_error());
  auto looked_up = lookup_account(*id_token);
  if (!looked_up) return auth_fail(std::move(looked_up.error()));
  std::optional<AuthUser> user;
  if (*looked_up) user = user_from_lookup(**looked_up, *store_);
  if (user && user->email && !user->email_confirmed_at) {
    if (auto pending = store_pending_verification(reply); !pending) return auth_fail(std::move(pending.error()));
    return auth_fail(AuthError{.message = std::string(kUnconfirmed), .code = "email_not_confirmed"});
  }
  if (user) drop_foreign_pending_signup(user->id);
  if (!firebase_store_tokens(reply)) return auth_fail(unexpected_reply_error());
  return user;
}

// ------------------------------------------------------------------ accounts, links and passwords

AuthResult<std::optional<AuthUser>> FirebaseAuthBackend::get_user() {
  for (int attempt = 0;; ++attempt) {
    auto token = fresh_id_token();
    if (!token) return auth_fail(std::move(token.error()));
    if (!*token) return std::optional<AuthUser>();
    auto looked_up = lookup_account(**token);
    if (looked_up) {
      if (!*looked_up) return std::optional<AuthUser>();
      return user_from_lookup(**looked_up, *store_);
    }
    // The second attempt's outcome stands, whatever it is.
    if (attempt > 0) return auth_fail(std::move(looked_up.error()));
    const auto& code = looked_up.error().code;
    if (code == "INVALID_ID_TOKEN") {
      drop_id_token(**token);
      continue;
    }
    if (code == "USER_NOT_FOUND") {
      // Only the session that was looked up ends; one that a sign-in put in its place stays.
      (void)clear_firebase_session_if(std::nullopt, **token, &looked_up.error());
      return std::optional<AuthUser>();
    }
    return auth_fail(std::move(looked_up.error()));
  }
}

AuthResult<std::optional<AuthUser>> FirebaseAuthBackend::sign_in_with_password(std::string_view email,
                                                                                std::string_view password) {
  auto reply = toolkit_call("accounts:signInWithPassword", Json{{"email", std::string(email)},
                                                               {"password", std::string(password)},
                                                               {"returnSecureToken", true}});
  if (!reply) return auth_fail(std::move(reply.error()));
  return finish_password_sign_in(*reply);
}

AuthResult<std::optional<AuthUser>> FirebaseAuthBackend::sign_in_with_username(std::string_view username,
                                                                                std::string_view password) {
  auto reply = send_json(json_request("POST", api_base_ + "/auth/username-sign-in",
                                      Json{{"username", std::string(username)}, {"password", std::string(password)}}));
  if (!reply) {
    if (reply.error().code == "invalid_credentials") return auth_fail(AuthError::plain("Invalid username or password."));
    return auth_fail(std::move(reply.error()));
  }
  return finish_password_sign_in(*reply);
}

AuthResult<SignUpResult> FirebaseAuthBackend::sign_up(std::string_view email, std::string_view password,
                                                      const SignUpOptions& options) {
  auto reply = toolkit_call("accounts:signUp", Json{{"email", std::string(email)},
                                                   {"password", std::string(password)},
                                                   {"returnSecureToken", true}});
  if (!reply) return auth_fail(std::move(reply.error()));
  if (auto pending = store_pending_verification(*reply); !pending) return auth_fail(std::move(pending.error()));
  const std::string id_token = text_member(*reply, "idToken").value_or("");
  const std::string uid = text_member(*reply, "localId").value_or("");
  store_->set_item(kPendingSignupKey, stored_text(Json{{"uid", uid}, {"data", options.data}}));
  // The sign-up stands even when the e-mail does not go out: the user can ask for another.
  (void)send_oob_code(Json{{"requestType", "VERIFY_EMAIL"}, {"idToken", id_token}});
  return SignUpResult{.user = AuthUser{.id = uid, .email = std::string(email), .user_metadata = options.data}};
}

AuthResult<void> FirebaseAuthBackend::sign_out() {
  // A sign-in or link still waiting for the browser ends with the session it was started in.
  cancel_browser_sign_in();
  clear_firebase_session();
  return {};
}

AuthResult<void> FirebaseAuthBackend::reauthenticate() { return auth_fail(unsupported_feature("Email confirmation codes")); }

AuthResult<void> FirebaseAuthBackend::verify_otp(const OtpVerification&) {
  return auth_fail(unsupported_feature("Email confirmation codes"));
}

AuthResult<void> FirebaseAuthBackend::update_user(const UserAttributes& attributes) {
  if (!attributes.password) return {};
  auto token = require_id_token();
  if (!token) return auth_fail(std::move(token.error()));
  auto reply = toolkit_call("accounts:update",
                            Json{{"idToken", *token}, {"password", *attributes.password}, {"returnSecureToken", true}});
  if (!reply) return auth_fail(std::move(reply.error()));
  (void)firebase_store_tokens(*reply);
  return {};
}

AuthResult<void> FirebaseAuthBackend::send_password_reset(std::string_view email, std::string_view) {
  auto sent = send_oob_code(Json{{"requestType", "PASSWORD_RESET"}, {"email", std::string(email)}});
  // An unknown address answers like a known one: the reply must not tell which exist.
  if (!sent && sent.error().code == "EMAIL_NOT_FOUND") return {};
  return sent;
}

AuthResult<void> FirebaseAuthBackend::resend_verification(std::string_view, std::string_view) {
  auto pending = pending_verification_tokens();
  if (!pending) return auth_fail(std::move(pending.error()));
  std::string id_token;
  if (*pending) {
    id_token = (*pending)->id_token;
  } else {
    auto token = fresh_id_token();
    if (!token) return auth_fail(std::move(token.error()));
    if (!*token) return auth_fail(AuthError::plain("Please sign in again to get a new link."));
    id_token = std::move(**token);
  }
  return send_oob_code(Json{{"requestType", "VERIFY_EMAIL"}, {"idToken", id_token}});
}

AuthResult<bool> FirebaseAuthBackend::check_email_verification() {
  auto pending = pending_verification_tokens();
  if (!pending) return auth_fail(std::move(pending.error()));
  if (!*pending) return auth_fail(AuthError::plain("Nothing is waiting for verification. Please sign in again."));
  auto looked_up = lookup_account((*pending)->id_token);
  if (!looked_up) return auth_fail(std::move(looked_up.error()));
  if (!*looked_up) return false;
  auto verified = (*looked_up)->find("emailVerified");
  if (verified == (*looked_up)->end() || !verified->is_boolean() || !verified->get<bool>()) return false;
  store_firebase_session((*pending)->id_token, (*pending)->refresh_token);
  return true;
}

AuthResult<AuthUser> FirebaseAuthBackend::token_user(std::string_view access_token) {
  auto looked_up = lookup_account(access_token);
  if (!looked_up) return auth_fail(std::move(looked_up.error()));
  std::optional<AuthUser> user;
  if (*looked_up) user = user_from_lookup(**looked_up, *store_);
  if (!user) return auth_fail(AuthError{.message = "User not found.", .code = "USER_NOT_FOUND"});
  return std::move(*user);
}

bool FirebaseAuthBackend::access_token_due(std::string_view token, SystemTime now) const {
  return lifetimes_.needs_refresh(token, clock_->steady_now(), now);
}

bool FirebaseAuthBackend::access_token_expired(std::string_view token, SystemTime now) const {
  return lifetimes_.expired(token, clock_->steady_now(), now);
}

AuthResult<bool> FirebaseAuthBackend::renew_session() {
  {
    // Only the id token goes: the refresh below then asks the service for a new one.
    std::lock_guard lock(session_mutex_);
    if (!session_) return false;
    session_->id_token.clear();
  }
  return firebase_refresh_session();
}

AuthResult<void> FirebaseAuthBackend::set_session(std::string_view access_token,
                                                  std::optional<std::string_view> refresh_token) {
  store_firebase_session(std::string(access_token),
                         refresh_token ? std::optional<std::string>(std::string(*refresh_token)) : std::nullopt);
  return {};
}

// ------------------------------------------------------------------ browser sign-in and identities

namespace {

struct SignInProviderConfig {
  BrowserProvider kind;
  const std::string* client_id;
  const std::string* authorize;
};

}  // namespace

std::string random_url_token() { return encoding::base64_encode(random_bytes(32), encoding::Base64::url_unpadded); }

std::string_view browser_provider_label(BrowserProvider provider) {
  return provider == BrowserProvider::google ? "Google" : "Xbox";
}

void FirebaseAuthBackend::set_loopback_limits(LoopbackLimits limits) {
  std::lock_guard lock(browser_mutex_);
  loopback_limits_ = limits;
}

AuthResult<std::string> FirebaseAuthBackend::start_loopback_oauth(std::string_view provider, bool link) {
  std::optional<SignInProviderConfig> config;
  if (provider == kGoogleProvider)
    config = SignInProviderConfig{BrowserProvider::google, &google_client_id_, &endpoints_.google_authorize};
  else if (provider == kXboxProvider)
    config = SignInProviderConfig{BrowserProvider::xbox, &microsoft_client_id_, &endpoints_.microsoft_authorize};
  if (!config) return auth_fail(AuthError::plain("Unsupported sign-in provider."));
  const std::string label(browser_provider_label(config->kind));
  if (config->client_id->empty()) return auth_fail(unsupported_feature(label + " sign-in"));
  if (link) {
    // Only the check: the completion asks for a token again when it needs one.
    if (auto token = require_id_token(); !token) return auth_fail(std::move(token.error()));
  }

  auto listener = LoopbackListener::bind();
  if (!listener) return auth_fail(std::move(listener.error()));
  std::string redirect_uri = (*listener)->redirect_uri();
  std::string state = random_url_token();
  std::string code_verifier = random_url_token();
  std::string nonce = random_url_token();

  auto endpoint = Url::parse(*config->authorize);
  if (!endpoint) return auth_fail(AuthError::plain("Invalid sign-in URL."));
  std::string url = endpoint->href();
  url += endpoint->query() ? "&" : "?";
  url += encoding::form_encode_pairs({{"client_id", *config->client_id},
                                      {"redirect_uri", redirect_uri},
                                      {"response_type", "code"},
                                      {"scope", "openid email profile"},
                                      {"code_challenge", pkce_code_challenge(code_verifier)},
                                      {"code_challenge_method", "S256"},
                                      {"state", state},
                                      {"nonce", nonce},
                                      {"prompt", "select_account"}});

  auto channel = make_browser_sign_in_channel();
  std::weak_ptr<FirebaseAuthBackend> weak = self_;
  const BrowserProvider kind = config->kind;
  LoopbackCompletion complete = [weak, code_verifier, nonce, redirect_uri, kind,
                                 link](const std::string& code) -> std::optional<BrowserSignInOutcome> {
    auto backend = weak.lock();
    if (!backend) return std::nullopt;
    return backend->complete_provider_sign_in(code, code_verifier, nonce, redirect_uri, kind, link);
  };

  std::optional<PendingBrowserSignIn> previous;
  {
    std::lock_guard lock(browser_mutex_);
    LoopbackCancel cancel = LoopbackListener::run(std::move(*listener), std::move(state), label, std::move(complete),
                                                  std::move(channel.sender), loopback_limits_);
    previous = std::exchange(pending_browser_sign_in_,
                             PendingBrowserSignIn{std::move(channel.receiver), std::move(cancel)});
  }
  // Outside the lock: dropping the older record stops its listener.
  previous.reset();
  return url;
}

void FirebaseAuthBackend::cancel_browser_sign_in() {
  std::optional<PendingBrowserSignIn> previous;
  {
    std::lock_guard lock(browser_mutex_);
    previous = std::exchange(pending_browser_sign_in_, std::nullopt);
  }
}

AuthResult<std::string> FirebaseAuthBackend::exchange_provider_code(const std::string& code,
                                                                    const std::string& code_verifier,
                                                                    const std::string& redirect_uri,
                                                                    BrowserProvider provider) {
  const bool google = provider == BrowserProvider::google;
  http::Request exchange;
  exchange.method = "POST";
  exchange.url = google ? endpoints_.google_token : endpoints_.microsoft_token;
  exchange.header("Content-Type", "application/x-www-form-urlencoded");
  exchange.body = encoding::form_encode_pairs({
      {"grant_type", "authorization_code"},
      {"code", code},
      {"code_verifier", code_verifier},
      {"redirect_uri", redirect_uri},
      {"client_id", google ? google_client_id_ : microsoft_client_id_},
      google ? std::pair<std::string, std::string>{"client_secret", google_client_secret_}
             : std::pair<std::string, std::string>{"scope", "openid email profile"},
  });
  auto reply = client_.send(exchange);
  if (!reply) return auth_fail(request_error_message(reply.error()));
  if (!reply->ok())
    return auth_fail(AuthError::plain(
        fmt::format("{} sign-in could not be completed. Please try again.", browser_provider_label(provider))));
  auto value = json::parse_text(reply->body);
  if (!value) return auth_fail(unexpected_reply_error());
  auto id_token = text_member(*value, "id_token");
  if (!id_token) return auth_fail(unexpected_reply_error());
  return std::move(*id_token);
}

BrowserSignInOutcome FirebaseAuthBackend::complete_provider_sign_in(const std::string& code,
                                                                    const std::string& code_verifier,
                                                                    const std::string& nonce,
                                                                    const std::string& redirect_uri,
                                                                    BrowserProvider provider, bool link) {
  auto provider_token = exchange_provider_code(code, code_verifier, redirect_uri, provider);
  if (!provider_token) return auth_fail(std::move(provider_token.error()));
  if (provider == BrowserProvider::google) return complete_google(*provider_token, link);
  if (!link) return complete_xbox_sign_in(*provider_token, nonce);
  // The link lives in the web API; the session stays as it is.
  auto linked = web_api_request("POST", "/me/identities/microsoft",
                                Json{{"idToken", *provider_token}, {"nonce", nonce}});
  if (!linked) return auth_fail(std::move(linked.error()));
  return {};
}

BrowserSignInOutcome FirebaseAuthBackend::complete_xbox_sign_in(const std::string& provider_token,
                                                                const std::string& nonce) {
  auto traded = send_json(json_request("POST", api_base_ + "/auth/microsoft",
                                       Json{{"idToken", provider_token}, {"nonce", nonce}}));
  if (!traded) return auth_fail(std::move(traded.error()));
  auto custom_token = text_member(*traded, "customToken");
  if (!custom_token) return auth_fail(unexpected_reply_error());
  auto reply = toolkit_call("accounts:signInWithCustomToken",
                            Json{{"token", std::move(*custom_token)}, {"returnSecureToken", true}});
  if (!reply) return auth_fail(std::move(reply.error()));
  store_->remove_item(kPendingSignupKey);
  if (!firebase_store_tokens(*reply)) return auth_fail(unexpected_reply_error());
  return {};
}

BrowserSignInOutcome FirebaseAuthBackend::complete_google(const std::string& provider_token, bool link) {
  std::optional<std::string> current;
  if (link) {
    auto token = require_id_token();
    if (!token) return auth_fail(std::move(token.error()));
    current = std::move(*token);
  }
  Json body = {{"postBody", fmt::format("id_token={}&providerId={}", provider_token, kGoogleProviderId)},
               {"requestUri", "http://localhost"},
               {"returnIdpCredential", true},
               {"returnSecureToken", true}};
  if (current) body["idToken"] = *current;
  auto reply = toolkit_call("accounts:signInWithIdp", body);
  if (!reply) return auth_fail(std::move(reply.error()));

  // A refused credential comes inside a successful reply.
  if (auto refused = text_member(*reply, "errorMessage")) {
    std::string message;
    if (*refused == "EMAIL_EXISTS") message = "Another Tessaline account already uses this Google account's email.";
    else if (*refused == "FEDERATED_USER_ID_ALREADY_LINKED")
      message = "This Google account is already linked to a different Tessaline account.";
    else message = std::string(firebase_error_message(*refused));
    return auth_fail(AuthError{.message = std::move(message), .code = std::move(*refused)});
  }
  if (auto confirm = reply->find("needConfirmation");
      confirm != reply->end() && confirm->is_boolean() && confirm->get<bool>()) {
    return auth_fail(AuthError{.message = "An account with this email already exists. Sign in with your email and "
                                          "password, then connect Google from your profile.",
                               .code = "account_exists_with_different_credential"});
  }
  if (link) {
    auto account = text_member(*reply, "localId");
    auto subject = jwt_subject(*current);
    if (!account || !subject || *account != *subject) return auth_fail(unexpected_reply_error());
  } else {
    store_->remove_item(kPendingSignupKey);
  }
  if (!firebase_store_tokens(*reply)) return auth_fail(unexpected_reply_error());
  return {};
}

AuthResult<std::string> FirebaseAuthBackend::sign_in_url(std::string_view provider, std::string_view) {
  return start_loopback_oauth(provider, false);
}

AuthResult<std::string> FirebaseAuthBackend::link_identity_url(std::string_view provider, std::string_view) {
  return start_loopback_oauth(provider, true);
}

AuthResult<void> FirebaseAuthBackend::exchange_code(std::string_view) {
  return auth_fail(unsupported_feature("This sign-in link"));
}

std::optional<BrowserSignInReceiver> FirebaseAuthBackend::take_browser_sign_in() {
  std::lock_guard lock(browser_mutex_);
  // The record stays: its listener runs on until its outcome, the deadline or a newer start.
  if (!pending_browser_sign_in_ || !pending_browser_sign_in_->receiver) return std::nullopt;
  return std::exchange(pending_browser_sign_in_->receiver, std::nullopt);
}

AuthResult<std::vector<LinkedIdentity>> FirebaseAuthBackend::linked_identities() {
  auto token = require_id_token();
  if (!token) return auth_fail(std::move(token.error()));
  auto looked_up = lookup_account(*token);
  if (!looked_up) return auth_fail(std::move(looked_up.error()));

  std::vector<LinkedIdentity> identities;
  auto email_of = [](const Json& entry) {
    if (!entry.is_object()) return Json(nullptr);
    auto email = entry.find("email");
    return email == entry.end() ? Json(nullptr) : *email;
  };
  if (*looked_up) {
    auto infos = (*looked_up)->find("providerUserInfo");
    if (infos != (*looked_up)->end() && infos->is_array()) {
      for (const auto& entry : *infos) {
        auto provider_id = text_member(entry, "providerId");
        if (!provider_id) continue;
        std::string provider;
        if (*provider_id == kGoogleProviderId) provider = "google";
        else if (*provider_id == "password") provider = "email";
        else continue;
        identities.push_back({.id = text_member(entry, "rawId").value_or(provider),
                              .provider = provider,
                              .identity_data = Json{{"email", email_of(entry)}}});
      }
    }
  }

  auto microsoft = web_api_request("GET", "/me/identities/microsoft");
  if (!microsoft) return auth_fail(std::move(microsoft.error()));
  if (microsoft->is_array()) {
    std::size_t position = 0;
    for (const auto& element : *microsoft) {
      identities.push_back({.id = fmt::format("microsoft-{}", position++),
                            .provider = "azure",
                            .identity_data = Json{{"email", email_of(element)}},
                            .created_at = text_member(element, "created_at")});
    }
  }
  return identities;
}

// ------------------------------------------------------------------ usernames, profiles, avatars

AuthResult<Json> FirebaseAuthBackend::call_rpc(std::string_view function, const Json& parameters) {
  if (function != "is_username_available") return auth_fail(unsupported_feature("This lookup"));
  const std::string username = text_member(parameters, "p_username").value_or("");
  http::Request request;
  request.url = api_base_ + "/usernames/" + encoding::percent_encode(username) + "/available";
  auto reply = send_json(request);
  if (!reply) return auth_fail(std::move(reply.error()));
  bool available = false;
  if (reply->is_object())
    if (auto it = reply->find("available"); it != reply->end() && it->is_boolean()) available = it->get<bool>();
  return Json(available);
}

AuthResult<std::optional<Json>> FirebaseAuthBackend::get_profile(std::string_view) {
  auto reply = web_api_request("GET", "/me/profile");
  if (!reply) return auth_fail(std::move(reply.error()));
  if (reply->is_null()) return std::optional<Json>();
  return std::optional<Json>(std::move(*reply));
}

AuthResult<void> FirebaseAuthBackend::create_profile(const Json& row) {
  auto reply = web_api_request("PUT", "/me/profile", row);
  if (!reply) return auth_fail(std::move(reply.error()));
  return {};
}

AuthResult<Json> FirebaseAuthBackend::update_profile(std::string_view, const Json& changes) {
  return web_api_request("PATCH", "/me/profile", changes);
}

AuthResult<void> FirebaseAuthBackend::upload_avatar(std::string_view, std::string_view, std::string bytes,
                                                    const AvatarUploadOptions& options) {
  auto token = require_id_token();
  if (!token) return auth_fail(std::move(token.error()));
  std::string content_type = options.content_type;
  if (content_type.empty() || !is_valid_header_value(content_type)) content_type = "image/png";
  http::Request upload;
  upload.method = "PUT";
  upload.url = api_base_ + "/me/avatar";
  upload.bearer(*token);
  upload.header("Content-Type", std::move(content_type));
  upload.body = std::move(bytes);
  // Not resent after a 401: the image is not sent twice.
  auto reply = send_json(upload);
  if (!reply) return auth_fail(std::move(reply.error()));
  auto url = text_member(*reply, "url");
  if (!url) return auth_fail(AuthError::plain("Avatar upload returned no address."));
  std::lock_guard lock(avatar_mutex_);
  last_avatar_url_ = std::move(*url);
  return {};
}

AuthResult<void> FirebaseAuthBackend::delete_avatar(std::string_view, const std::vector<std::string>&) {
  auto reply = web_api_request("DELETE", "/me/avatar");
  if (!reply) return auth_fail(std::move(reply.error()));
  return {};
}

std::string FirebaseAuthBackend::avatar_public_url(std::string_view, std::string_view) const {
  std::lock_guard lock(avatar_mutex_);
  return last_avatar_url_.value_or("");
}

}  // namespace tessaline

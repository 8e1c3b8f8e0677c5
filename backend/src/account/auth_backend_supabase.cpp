#include "account/auth_backend_supabase.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "account/auth_store.hpp"
#include "account/auth_validation.hpp"
#include "account/session_tokens.hpp"
#include "support/encoding.hpp"
#include "support/ids.hpp"
#include "support/log.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {

constexpr std::string_view kProfileColumns =
    "id,username,display_name,avatar_preset,avatar_url,is_private,created_at,updated_at,is_admin";
constexpr std::string_view kSingleObject = "application/vnd.pgrst.object+json";
// What the HTTP library says of a header value it cannot send.
constexpr std::string_view kInvalidHeaderText = "failed to parse header value";
// How the user hears of the service in the texts of failures.
constexpr std::string_view kServiceName = "the account service";
constexpr std::string_view kNoFlowText = "The sign-in could not be completed here. Start the sign-in again.";
// Shown instead of the service's own words when it will not take the access token.
constexpr std::string_view kTokenRefusedText = "The account service did not accept the sign-in. Try again in a moment.";
// A refresh answered for another account than the one signed in.
constexpr std::string_view kAccountChangedText = "The sign-in session expired. Please sign in again.";

// The codes with which the auth interface refuses a bearer (403), beside a plain 401.
bool is_token_refusal_code(const std::optional<std::string>& code) {
  return code == "bad_jwt" || code == "session_not_found" || code == "user_not_found";
}

// 401 without a usable bearer; 403 with one of the codes above when the service will not take
// the token (a clock behind the service's, a session it moved on).
bool is_token_refusal(const http::Response& reply);

std::optional<std::string> token_subject(std::string_view access_token) {
  if (access_token.empty()) return std::nullopt;
  auto claims = access_token_claims(access_token);
  if (!claims || !claims->is_object()) return std::nullopt;
  auto sub = claims->find("sub");
  if (sub == claims->end() || !sub->is_string()) return std::nullopt;
  return sub->get<std::string>();
}

using json::text_member;

// The refresh grant's answers, by the service's list of error codes: codes that say the refresh
// token or its session is gone end the session; a rate limit, a conflict of concurrent refreshes
// and a server failure only ask the client to come back later. The grant's older OAuth form puts
// "invalid_grant" in "error".
RefreshRefusal hosted_refresh_refusal(const http::Response& reply) {
  std::optional<std::string> code;
  if (auto body = json::parse_text(reply.body); body && body->is_object()) {
    code = text_member(*body, "error_code");
    if (!code) code = text_member(*body, "error");
  }
  if (reply.status == 429 || reply.status == 409 || reply.status >= 500 || code == "over_request_rate_limit" ||
      code == "conflict")
    return RefreshRefusal::try_later;
  static constexpr std::string_view kDeadCodes[] = {"refresh_token_not_found", "refresh_token_already_used",
                                                     "session_not_found",       "session_expired",
                                                     "user_banned",             "user_not_found",
                                                     "invalid_grant"};
  if (code && std::ranges::find(kDeadCodes, *code) != std::end(kDeadCodes)) return RefreshRefusal::session_dead;
  return RefreshRefusal::kept;
}

void add_header(HeaderList& headers, std::string name, std::string value) {
  if (is_valid_header_value(value)) headers.emplace_back(std::move(name), std::move(value));
}

AuthError transport_error(const http::TransportError& error) {
  logf("[auth] no reply from the account service: {}", error.text);
  return AuthError::transport_failure(http::no_reply_text(error, kServiceName));
}

}  // namespace

bool is_valid_header_value(std::string_view value) {
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  return true;
}

std::optional<AuthUser> user_from_reply(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const Json* user = nullptr;
  if (auto it = reply.find("user"); it != reply.end()) {
    if (!it->is_object()) return std::nullopt;
    user = &*it;
  } else if (reply.contains("id")) {
    user = &reply;
  } else {
    return std::nullopt;
  }
  auto id = text_member(*user, "id");
  if (!id) return std::nullopt;
  AuthUser out{.id = std::move(*id), .email = text_member(*user, "email"),
               .email_confirmed_at = text_member(*user, "email_confirmed_at")};
  auto metadata = user->find("user_metadata");
  out.user_metadata = metadata == user->end() ? Json::object() : *metadata;
  return out;
}

AuthError supabase_error_message(const http::Response& reply) {
  AuthError error;
  error.status = reply.status;
  auto parsed = json::parse_text(reply.body);
  std::optional<std::string> message;
  if (parsed && parsed->is_object()) {
    const Json& body = *parsed;
    const Json* member = nullptr;
    for (const char* key : {"message", "error_description", "msg"}) {
      if (auto it = body.find(key); it != body.end()) {
        member = &*it;
        break;
      }
    }
    if (!member)
      if (auto it = body.find("error"); it != body.end()) member = &*it;
    if (member && member->is_string()) message = member->get<std::string>();
    // Auth errors carry the status as a number in "code" and their name in "error_code".
    error.code = text_member(body, "code");
    if (!error.code) error.code = text_member(body, "error_code");
    error.details = text_member(body, "details");
  }
  // A server's failure, a gateway's web page or a body without a text says nothing a user can
  // act on; nor does the service's account of why it would not take a token.
  if (!message || reply.status >= 500 || (reply.status == 403 && is_token_refusal_code(error.code))) {
    logf("[auth] the account service answered HTTP {}: {}", reply.status,
         http::truncate_error_text(text::to_valid_utf8(reply.body)));
    message = reply.status == 403 && message ? std::string(kTokenRefusedText)
                                             : http::error_status_text(kServiceName, reply.status);
  }
  error.message = std::move(*message);
  return error;
}

namespace {

bool is_token_refusal(const http::Response& reply) {
  if (reply.status == 401) return true;
  if (reply.status != 403) return false;
  auto body = json::parse_text(reply.body);
  return body && is_token_refusal_code(text_member(*body, "error_code"));
}

}  // namespace

AuthResult<Json> supabase_json_reply(const http::Response& reply) {
  if (!reply.ok()) return auth_fail(supabase_error_message(reply));
  if (reply.status == 204 || reply.body.empty()) return Json(nullptr);
  auto parsed = json::parse_text(reply.body);
  if (!parsed) {
    logf("[auth] unreadable reply of the account service: {}", parsed.error());
    return auth_fail(AuthError::transport_failure(http::unreadable_reply_text(kServiceName)));
  }
  return std::move(*parsed);
}

std::string authorize_url(std::string_view base_url, std::string_view path, std::string_view provider,
                          std::string_view redirect_to, std::string_view code_challenge) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  std::string url = fmt::format("{}/auth/v1{}?provider={}&redirect_to={}&skip_http_redirect=true", base_url, path,
                                encoding::percent_encode(provider), encoding::percent_encode(redirect_to));
  if (provider == kXboxProvider) url += "&scopes=" + encoding::percent_encode("openid profile email");
  if (!code_challenge.empty())
    url += "&code_challenge=" + encoding::percent_encode(code_challenge) + "&code_challenge_method=s256";
  return url;
}

AuthResult<std::optional<std::string>> authorize_reply_url(const http::Response& reply) {
  if (reply.status >= 300 && reply.status < 400) {
    auto location = reply.header("location");
    if (!location) return std::optional<std::string>();
    for (unsigned char c : *location)
      if (c != '\t' && (c < 0x20 || c > 0x7e)) return std::optional<std::string>();
    return std::optional<std::string>(std::string(*location));
  }
  if (!reply.ok()) return auth_fail(supabase_error_message(reply));
  auto parsed = json::parse_text(reply.body);
  if (!parsed) return auth_fail(AuthError::plain("Unexpected response from the sign-in service."));
  return text_member(*parsed, "url");
}

std::optional<LinkedIdentity> identity_from_value(const Json& value) {
  auto id = text_member(value, "id");
  auto provider = text_member(value, "provider");
  if (!id || !provider) return std::nullopt;
  auto data = value.find("identity_data");
  return LinkedIdentity{.id = std::move(*id),
                        .provider = std::move(*provider),
                        .identity_data = data == value.end() ? Json::object() : *data,
                        .created_at = text_member(value, "created_at")};
}

HeaderList stored_session_headers(std::string_view publishable_key, AuthStorage& store) {
  std::optional<std::string> token;
  if (auto text = store.get_item(kSessionKey))
    if (auto tokens = read_stored_session(*text)) token = tokens->access_token;
  HeaderList headers;
  add_header(headers, "apikey", std::string(publishable_key));
  add_header(headers, "Authorization", "Bearer " + (token ? *token : std::string(publishable_key)));
  add_header(headers, "Content-Type", "application/json");
  return headers;
}

// ------------------------------------------------------------------ the client and its session

HostedAuthBackend::HostedAuthBackend(AppEnvConfig config, std::shared_ptr<AuthStorage> store,
                                     http::ClientOptions client_options, std::shared_ptr<Clock> clock)
    : config_(std::move(config)),
      store_(std::move(store)),
      clock_(clock ? std::move(clock) : system_clock()),
      client_(std::move(client_options)) {
  base_ = config_.supabase_url;
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
  // The stored session becomes the held one; nothing is written back here.
  if (auto text = store_->get_item(kSessionKey)) {
    if (auto tokens = read_stored_session(*text); tokens && (tokens->access_token || tokens->refresh_token))
      session_ = HeldSession{tokens->access_token.value_or(""), tokens->refresh_token};
  }
}

std::shared_ptr<HostedAuthBackend> new_supabase_backend(const AppEnvConfig& config, std::shared_ptr<AuthStorage> store) {
  return std::make_shared<HostedAuthBackend>(config, std::move(store),
                                             http::ClientOptions{.limits = http::hosted_request_limits()});
}

std::optional<HostedAuthBackend::HeldSession> HostedAuthBackend::held() const {
  std::lock_guard lock(session_mutex_);
  return session_;
}

std::pair<std::optional<HostedAuthBackend::HeldSession>, std::uint64_t> HostedAuthBackend::held_with_generation() const {
  std::lock_guard lock(session_mutex_);
  return {session_, generation_};
}

std::uint64_t HostedAuthBackend::session_generation() const {
  std::lock_guard lock(session_mutex_);
  return generation_;
}

bool HostedAuthBackend::replace_session(std::optional<HeldSession> session, const Json& reply,
                                        std::optional<std::uint64_t> expected, const AuthError* ended) {
  std::lock_guard changing(change_mutex_);
  std::optional<std::string> stored;
  if (session)
    stored = json::to_compact(Json{{"access_token", session->access_token},
                                   {"refresh_token", session->refresh_token ? Json(*session->refresh_token) : Json(nullptr)}});
  // Every change holds the change lock: the count cannot move between this test and the change.
  if (expected && *expected != session_generation()) return false;
  // Told before anyone can see the session gone, so that whoever sees it gone sees the account
  // signed out too.
  if (ended) session_ended(*ended);
  {
    std::lock_guard lock(session_mutex_);
    ++generation_;
    if (session) lifetimes_.received(session->access_token, reply, *clock_);
    session_ = std::move(session);
  }
  // Still under the change lock: a later change cannot reach the store before this one.
  if (stored) store_->set_item(kSessionKey, *stored);
  else store_->remove_item(kSessionKey);
  return true;
}

HeaderList HostedAuthBackend::supabase_headers() const {
  auto session = held();
  HeaderList headers;
  add_header(headers, "apikey", config_.supabase_publishable_key);
  add_header(headers, "Authorization",
             "Bearer " + (session ? session->access_token : config_.supabase_publishable_key));
  add_header(headers, "Content-Type", "application/json");
  return headers;
}

std::optional<std::string> HostedAuthBackend::current_access_token() const {
  auto session = held();
  if (!session) return std::nullopt;
  return session->access_token;
}

void HostedAuthBackend::store_session(std::string access_token, std::optional<std::string> refresh_token,
                                      const Json& reply) {
  (void)replace_session(HeldSession{std::move(access_token), std::move(refresh_token)}, reply);
}

void HostedAuthBackend::store_session_from_reply(const Json& reply) {
  auto access = text_member(reply, "access_token");
  if (!access) return;
  store_session(std::move(*access), text_member(reply, "refresh_token"), reply);
}

void HostedAuthBackend::clear_session() { (void)replace_session(std::nullopt, Json::object()); }

http::Request HostedAuthBackend::request(std::string method, std::string url) const {
  http::Request request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.headers = supabase_headers();
  return request;
}

http::HttpResult<http::Response> HostedAuthBackend::send_renewing(http::Request request) {
  auto reply = client_.send(request);
  if (!reply || !is_token_refusal(*reply)) return reply;
  auto held = current_access_token();
  auto sent = std::ranges::find_if(request.headers, [](const auto& header) { return header.first == "Authorization"; });
  if (!held || held->empty() || sent == request.headers.end() || sent->second != "Bearer " + *held) return reply;
  auto renewed = renew_session();
  if (!renewed || !*renewed) return reply;
  auto fresh = current_access_token();
  if (!fresh || !is_valid_header_value(*fresh)) return reply;
  // A request made for one account never goes again under another's token (a sign-in came
  // while the session was renewed).
  if (token_subject(*fresh) != token_subject(*held)) return reply;
  sent->second = "Bearer " + *fresh;
  return client_.send(request);
}

AuthResult<Json> HostedAuthBackend::send_json(const http::Request& request) {
  auto reply = send_renewing(request);
  if (!reply) return auth_fail(transport_error(reply.error()));
  return supabase_json_reply(*reply);
}

AuthResult<void> HostedAuthBackend::send_status(const http::Request& request) {
  auto reply = send_renewing(request);
  if (!reply) return auth_fail(transport_error(reply.error()));
  if (!reply->ok()) return auth_fail(supabase_error_message(*reply));
  return {};
}

HostedAuthBackend::Refresh HostedAuthBackend::outcome_of_held() const {
  return held() ? Refresh::refreshed : Refresh::nothing_refreshed;
}

AuthResult<HostedAuthBackend::Refresh> HostedAuthBackend::refresh_session() {
  auto before = held();
  if (!before || !before->refresh_token) return Refresh::nothing_refreshed;

  std::lock_guard refreshing(refresh_mutex_);
  auto [now, generation] = held_with_generation();
  if (!now || !now->refresh_token) return Refresh::nothing_refreshed;
  // Another caller refreshed while this one waited: its token serves when it is fresh.
  if (*now->refresh_token != *before->refresh_token && !now->access_token.empty() &&
      !lifetimes_.needs_refresh(now->access_token, *clock_))
    return Refresh::refreshed;
  // The service asked to wait: nobody asks again before the pause is over.
  if (auto standing = refresh_pause_.holding(*clock_)) return auth_fail(std::move(*standing));

  http::Request refresh;
  refresh.method = "POST";
  refresh.url = auth_url("/token?grant_type=refresh_token");
  add_header(refresh.headers, "apikey", config_.supabase_publishable_key);
  add_header(refresh.headers, "Authorization", "Bearer " + config_.supabase_publishable_key);
  add_header(refresh.headers, "Content-Type", "application/json");
  refresh.body = json::to_compact(Json{{"refresh_token", *now->refresh_token}});
  auto reply = client_.send(refresh);
  // The user signed out or in while the grant was on its way: the answer is about a session that
  // is no longer held, and changes nothing.
  auto overtaken = [&, generation = generation] { return session_generation() != generation; };
  if (!reply) {
    if (overtaken()) return outcome_of_held();
    return auth_fail(transport_error(reply.error()));
  }
  if (reply->ok()) {
    refresh_pause_.granted();
    auto value = supabase_json_reply(*reply);
    if (!value) {
      if (overtaken()) return outcome_of_held();
      return auth_fail(std::move(value.error()));
    }
    if (auto held_user = token_subject(now->access_token)) {
      std::optional<std::string> new_user;
      if (auto user = user_from_reply(*value)) new_user = user->id;
      else if (auto access = text_member(*value, "access_token")) new_user = token_subject(*access);
      if (new_user && *new_user != *held_user) {
        AuthError error{.message = std::string(kAccountChangedText), .code = "account_changed", .status = reply->status};
        if (!replace_session(std::nullopt, Json::object(), generation, &error)) return outcome_of_held();
        logf("[auth] a refresh answered for another account than the one signed in; the session ends");
        return auth_fail(std::move(error));
      }
    }
    if (auto access = text_member(*value, "access_token")) {
      if (!replace_session(HeldSession{std::move(*access), text_member(*value, "refresh_token")}, *value, generation))
        return outcome_of_held();
    }
    return Refresh::refreshed;
  }
  AuthError error = supabase_error_message(*reply);
  switch (hosted_refresh_refusal(*reply)) {
    case RefreshRefusal::session_dead:
      // The service refused the refresh token itself: the session cannot come back.
      if (!replace_session(std::nullopt, Json::object(), generation, &error)) return outcome_of_held();
      return auth_fail(std::move(error));
    case RefreshRefusal::try_later: refresh_pause_.asked_to_wait(error, *reply, *clock_); break;
    case RefreshRefusal::kept: break;
  }
  if (overtaken()) return outcome_of_held();
  return auth_fail(std::move(error));
}

// ------------------------------------------------------------------ password accounts, codes, sign-out

AuthResult<std::optional<AuthUser>> HostedAuthBackend::get_user() {
  std::string token;
  auto session = held();
  if (session && !session->access_token.empty() && !lifetimes_.needs_refresh(session->access_token, *clock_)) {
    token = session->access_token;
  } else {
    auto refreshed = refresh_session();
    if (!refreshed) return auth_fail(std::move(refreshed.error()));
    if (*refreshed == Refresh::nothing_refreshed) return std::optional<AuthUser>();
    auto fresh = current_access_token();
    if (!fresh || fresh->empty()) return std::optional<AuthUser>();
    token = std::move(*fresh);
  }

  auto user_request = [this](const std::optional<std::string>& bearer) -> AuthResult<http::Request> {
    http::Request get = request("GET", auth_url("/user"));
    if (!bearer) return get;
    if (!is_valid_header_value(*bearer)) return auth_fail(AuthError::plain(std::string(kInvalidHeaderText)));
    std::erase_if(get.headers, [](const auto& header) { return header.first == "Authorization"; });
    get.headers.emplace_back("Authorization", "Bearer " + *bearer);
    return get;
  };
  auto first = user_request(token);
  if (!first) return auth_fail(std::move(first.error()));
  auto reply = client_.send(*first);
  if (!reply) return auth_fail(transport_error(reply.error()));

  // Whatever the service will not take about the token, a refresh decides.
  if (is_token_refusal(*reply)) {
    auto refreshed = refresh_session();
    if (!refreshed) return auth_fail(std::move(refreshed.error()));
    if (*refreshed == Refresh::nothing_refreshed) return std::optional<AuthUser>();
    auto fresh = current_access_token();
    http::Request retry = request("GET", auth_url("/user"));
    if (fresh && is_valid_header_value("Bearer " + *fresh)) {
      std::erase_if(retry.headers, [](const auto& header) { return header.first == "Authorization"; });
      retry.headers.emplace_back("Authorization", "Bearer " + *fresh);
    }
    reply = client_.send(retry);
    if (!reply) return auth_fail(transport_error(reply.error()));
    if (reply->status == 401) return std::optional<AuthUser>();
    // Refused again right after a refresh the service granted: the session stays for a later try.
  }

  auto value = supabase_json_reply(*reply);
  if (!value) return auth_fail(std::move(value.error()));
  if (!text_member(*value, "id")) return std::optional<AuthUser>();
  return user_from_reply(*value);
}

AuthResult<std::optional<AuthUser>> HostedAuthBackend::sign_in_with_password(std::string_view email,
                                                                              std::string_view password) {
  http::Request sign_in = request("POST", auth_url("/token?grant_type=password"));
  sign_in.body = json::to_compact(Json{{"email", std::string(email)}, {"password", std::string(password)}});
  auto reply = send_json(sign_in);
  if (!reply) return auth_fail(std::move(reply.error()));
  store_session_from_reply(*reply);
  return user_from_reply(*reply);
}

AuthResult<SignUpResult> HostedAuthBackend::sign_up(std::string_view email, std::string_view password,
                                                    const SignUpOptions& options) {
  // The service reads where the confirmation link leads from the query, not from the body.
  std::string path = "/signup";
  if (!options.email_redirect_to.empty()) path += "?redirect_to=" + encoding::percent_encode(options.email_redirect_to);
  http::Request sign_up = request("POST", auth_url(path));
  sign_up.body = json::to_compact(
      Json{{"email", std::string(email)}, {"password", std::string(password)}, {"data", options.data}});
  auto reply = send_json(sign_up);
  if (!reply) return auth_fail(std::move(reply.error()));
  store_session_from_reply(*reply);
  SignUpResult result;
  result.user = user_from_reply(*reply);
  if (reply->is_object() && reply->contains("access_token")) result.session = result.user;
  return result;
}

AuthResult<void> HostedAuthBackend::sign_out() {
  const bool signed_in = current_access_token().has_value();
  // Built with the held token before the session goes.
  http::Request logout = request("POST", auth_url("/logout?scope=local"));
  // Forgotten here first, whatever the server answers and however long it takes: nobody stays
  // signed in on this device against their will, and no request sent meanwhile carries the
  // session, nor does a refresh under way bring it back.
  clear_session();
  if (signed_in) {
    // Sent once as it is: a sign-out refreshes nothing.
    auto reply = client_.send(logout);
    if (!reply) logf("[auth] sign-out: no reply from the server: {}", reply.error().text);
    else if (!reply->ok())
      logf("[auth] sign-out: the server did not confirm it: {}", supabase_error_message(*reply).message);
  }
  return {};
}

AuthResult<void> HostedAuthBackend::reauthenticate() { return send_status(request("GET", auth_url("/reauthenticate"))); }

AuthResult<void> HostedAuthBackend::update_user(const UserAttributes& attributes) {
  Json body = Json::object();
  if (attributes.password) body["password"] = *attributes.password;
  if (attributes.nonce) body["nonce"] = *attributes.nonce;
  http::Request update = request("PUT", auth_url("/user"));
  update.body = json::to_compact(body);
  auto reply = send_json(update);
  if (!reply) return auth_fail(std::move(reply.error()));
  store_session_from_reply(*reply);
  return {};
}

AuthResult<void> HostedAuthBackend::verify_otp(const OtpVerification& verification) {
  Json body = {{"type", std::string(otp_type_text(verification.type))}};
  if (verification.email) body["email"] = *verification.email;
  if (verification.token) body["token"] = *verification.token;
  if (verification.token_hash) body["token_hash"] = *verification.token_hash;
  http::Request verify = request("POST", auth_url("/verify"));
  verify.body = json::to_compact(body);
  auto reply = send_json(verify);
  if (!reply) return auth_fail(std::move(reply.error()));
  store_session_from_reply(*reply);
  return {};
}

AuthResult<void> HostedAuthBackend::send_password_reset(std::string_view email, std::string_view redirect_to) {
  http::Request recover = request("POST", auth_url("/recover?redirect_to=" + encoding::percent_encode(redirect_to)));
  recover.body = json::to_compact(Json{{"email", std::string(email)}});
  return send_status(recover);
}

AuthResult<void> HostedAuthBackend::resend_verification(std::string_view email, std::string_view redirect_to) {
  http::Request resend = request("POST", auth_url("/resend?redirect_to=" + encoding::percent_encode(redirect_to)));
  resend.body = json::to_compact(Json{{"type", "signup"}, {"email", std::string(email)}});
  return send_status(resend);
}

AuthResult<void> HostedAuthBackend::set_session(std::string_view access_token,
                                                std::optional<std::string_view> refresh_token) {
  store_session(std::string(access_token),
                refresh_token ? std::optional<std::string>(std::string(*refresh_token)) : std::nullopt);
  return {};
}

AuthResult<AuthUser> HostedAuthBackend::token_user(std::string_view access_token) {
  if (!is_valid_header_value(access_token)) return auth_fail(AuthError::plain(std::string(kInvalidHeaderText)));
  http::Request get;
  get.method = "GET";
  get.url = auth_url("/user");
  add_header(get.headers, "apikey", config_.supabase_publishable_key);
  get.headers.emplace_back("Authorization", "Bearer " + std::string(access_token));
  auto reply = send_json(get);
  if (!reply) return auth_fail(std::move(reply.error()));
  auto user = user_from_reply(*reply);
  if (!user) return auth_fail(AuthError::plain("Unexpected response from the sign-in service."));
  return std::move(*user);
}

bool HostedAuthBackend::access_token_due(std::string_view token, SystemTime now) const {
  return lifetimes_.needs_refresh(token, clock_->steady_now(), now);
}

bool HostedAuthBackend::access_token_expired(std::string_view token, SystemTime now) const {
  return lifetimes_.expired(token, clock_->steady_now(), now);
}

AuthResult<bool> HostedAuthBackend::renew_session() {
  auto refreshed = refresh_session();
  if (!refreshed) return auth_fail(std::move(refreshed.error()));
  return *refreshed == Refresh::refreshed;
}

// ------------------------------------------------------------------ browser sign-in and identities

AuthResult<std::string> HostedAuthBackend::start_address(std::string_view path, std::string_view provider,
                                                         std::string_view redirect_to,
                                                         std::string_view failure) const {
  // Each start is a new PKCE flow: the code that comes back is traded with this verifier only.
  std::string verifier = encoding::base64_encode(random_bytes(32), encoding::Base64::url_unpadded);
  http::Request start = request("GET", authorize_url(base_, path, provider, redirect_to, pkce_code_challenge(verifier)));
  start.follow_redirects = false;
  auto reply = client_.send(start);
  if (!reply) return auth_fail(transport_error(reply.error()));
  auto url = authorize_reply_url(*reply);
  if (!url) return auth_fail(std::move(url.error()));
  if (!*url) return auth_fail(AuthError::plain(std::string(failure)));
  {
    std::lock_guard lock(flow_mutex_);
    code_verifier_ = std::move(verifier);
  }
  return std::move(**url);
}

AuthResult<std::string> HostedAuthBackend::sign_in_url(std::string_view provider, std::string_view redirect_to) {
  return start_address("/authorize", provider, redirect_to, "Failed to parse authorize URL from response");
}

AuthResult<std::string> HostedAuthBackend::link_identity_url(std::string_view provider, std::string_view redirect_to) {
  return start_address("/user/identities/authorize", provider, redirect_to,
                       "Failed to parse link identity URL from response");
}

AuthResult<void> HostedAuthBackend::exchange_code(std::string_view code) {
  std::optional<std::string> verifier;
  {
    std::lock_guard lock(flow_mutex_);
    verifier = code_verifier_;
  }
  if (!verifier) return auth_fail(AuthError::plain(std::string(kNoFlowText)));
  http::Request exchange = request("POST", auth_url("/token?grant_type=pkce"));
  exchange.body = json::to_compact(Json{{"auth_code", std::string(code)}, {"code_verifier", *verifier}});
  auto reply = send_json(exchange);
  if (!reply) return auth_fail(std::move(reply.error()));
  {
    // The service forgets the flow once traded; a second code of it cannot succeed.
    std::lock_guard lock(flow_mutex_);
    if (code_verifier_ == verifier) code_verifier_.reset();
  }
  store_session_from_reply(*reply);
  return {};
}

AuthResult<std::vector<LinkedIdentity>> HostedAuthBackend::linked_identities() {
  auto reply = send_json(request("GET", auth_url("/user")));
  if (!reply) return auth_fail(std::move(reply.error()));
  std::vector<LinkedIdentity> identities;
  if (!reply->is_object()) return identities;
  auto list = reply->find("identities");
  if (list == reply->end() || !list->is_array()) return identities;
  for (const auto& element : *list)
    if (auto identity = identity_from_value(element)) identities.push_back(std::move(*identity));
  return identities;
}

// ------------------------------------------------------------------ profiles, functions, avatars

AuthResult<Json> HostedAuthBackend::call_rpc(std::string_view function, const Json& parameters) {
  http::Request call = request("POST", rest_url("/rpc/" + std::string(function)));
  call.body = json::to_compact(parameters);
  return send_json(call);
}

AuthResult<std::optional<Json>> HostedAuthBackend::get_profile(std::string_view user_id) {
  http::Request get = request(
      "GET", rest_url(fmt::format("/profiles?id=eq.{}&select={}", encoding::percent_encode(user_id), kProfileColumns)));
  get.headers.emplace_back("Accept", std::string(kSingleObject));
  auto reply = client_.send(get);
  if (!reply) return auth_fail(transport_error(reply.error()));
  // The single-object read answers 406 when no row matches.
  if (reply->status == 204 || reply->status == 404 || reply->status == 406) return std::optional<Json>();
  auto value = supabase_json_reply(*reply);
  if (!value) return auth_fail(std::move(value.error()));
  if (value->is_null()) return std::optional<Json>();
  return std::optional<Json>(std::move(*value));
}

AuthResult<void> HostedAuthBackend::create_profile(const Json& row) {
  http::Request create = request("POST", rest_url("/profiles?on_conflict=id"));
  create.headers.emplace_back("Prefer", "resolution=merge-duplicates,return=minimal");
  create.body = json::to_compact(row);
  return send_status(create);
}

AuthResult<Json> HostedAuthBackend::update_profile(std::string_view user_id, const Json& changes) {
  http::Request update = request(
      "PATCH", rest_url(fmt::format("/profiles?id=eq.{}&select={}", encoding::percent_encode(user_id), kProfileColumns)));
  update.headers.emplace_back("Prefer", "return=representation");
  update.headers.emplace_back("Accept", std::string(kSingleObject));
  update.body = json::to_compact(changes);
  return send_json(update);
}

AuthResult<void> HostedAuthBackend::upload_avatar(std::string_view bucket, std::string_view path, std::string bytes,
                                                  const AvatarUploadOptions& options) {
  http::Request upload;
  upload.method = "POST";
  upload.url = storage_url(fmt::format("/object/{}/{}", encoding::percent_encode(bucket), path));
  add_header(upload.headers, "apikey", config_.supabase_publishable_key);
  if (auto token = current_access_token()) add_header(upload.headers, "Authorization", "Bearer " + *token);
  if (!options.content_type.empty()) add_header(upload.headers, "Content-Type", options.content_type);
  // No type of our own: the client would otherwise name the bytes a form.
  if (std::ranges::none_of(upload.headers, [](const auto& header) { return header.first == "Content-Type"; }))
    upload.headers.emplace_back("Content-Type", "");
  if (options.upsert) upload.headers.emplace_back("x-upsert", "true");
  if (!options.cache_control.empty()) add_header(upload.headers, "cache-control", "max-age=" + options.cache_control);
  upload.body = std::move(bytes);
  return send_status(upload);
}

AuthResult<void> HostedAuthBackend::delete_avatar(std::string_view bucket, const std::vector<std::string>& paths) {
  http::Request remove = request("DELETE", storage_url("/object/" + encoding::percent_encode(bucket)));
  Json prefixes = Json::array();
  for (const auto& path : paths) prefixes.push_back(path);
  remove.body = json::to_compact(Json{{"prefixes", std::move(prefixes)}});
  return send_status(remove);
}

std::string HostedAuthBackend::avatar_public_url(std::string_view bucket, std::string_view path) const {
  return fmt::format("{}/storage/v1/object/public/{}/{}", base_, bucket, path);
}

}  // namespace tessaline

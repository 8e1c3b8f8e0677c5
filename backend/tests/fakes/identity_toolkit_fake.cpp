#include "fakes/identity_toolkit_fake.hpp"

#include <algorithm>

#include "account/auth_validation.hpp"
#include "fakes/fake_replies.hpp"
#include "support/encoding.hpp"
#include "support/url.hpp"

namespace tessaline::testing {
namespace {

constexpr std::string_view kAccountsPrefix = "/v1/accounts:";
constexpr std::string_view kGoogleProviderId = "google.com";

std::string jwt_of(const Json& claims, const std::string& serial) {
  return "eyJhbGciOiJSUzI1NiJ9." + encoding::base64_encode(json::to_compact(claims), encoding::Base64::url_unpadded) +
         ".sig" + serial;
}

Reply oauth_error(std::string error) { return Reply::json(400, {{"error", std::move(error)}}); }

using replies::unix_now;
using replies::text_of;

}  // namespace

Reply IdentityToolkitFake::error(int status, std::string message) {
  return Reply::json(status, {{"error", {{"code", status}, {"message", std::move(message)}, {"errors", Json::array()}}}});
}

IdentityToolkitFake::IdentityToolkitFake(std::string api_key)
    : api_key_(std::move(api_key)), server_(std::make_unique<FakeServer>()) {
  provider_accounts_["google"] = {"google-sub-1", "player.google@example.test"};
  provider_accounts_["microsoft"] = {"microsoft-sub-1", "player.xbox@example.test"};
  server_->otherwise([this](const RecordedRequest& request) { return dispatch(request); });
}

IdentityToolkitFake::~IdentityToolkitFake() {
  holds_.stop();
  server_.reset();
}

std::vector<std::pair<std::string, std::string>> IdentityToolkitFake::endpoints() const {
  return {{"identity-toolkit", base_url()}, {"secure-token", base_url()}, {"google-authorize", base_url()},
          {"google-token", base_url()}, {"microsoft-login", base_url()}};
}

std::string IdentityToolkitFake::add_user(User user) {
  std::lock_guard lock(mutex_);
  if (user.id.empty()) user.id = "uid-" + std::to_string(users_.size() + 1);
  std::string id = user.id;
  users_[id] = std::move(user);
  return id;
}

void IdentityToolkitFake::set_verified(const std::string& email, bool verified) {
  std::lock_guard lock(mutex_);
  if (User* user = user_by_email(email)) user->verified = verified;
}

std::optional<std::string> IdentityToolkitFake::user_with_email(const std::string& email) {
  std::lock_guard lock(mutex_);
  const User* user = user_by_email(email);
  return user ? std::optional<std::string>(user->id) : std::nullopt;
}

void IdentityToolkitFake::delete_user(const std::string& id) {
  std::lock_guard lock(mutex_);
  users_.erase(id);
}

IdentityToolkitFake::Session IdentityToolkitFake::issue_session(const std::string& user_id) {
  std::lock_guard lock(mutex_);
  Json reply = session_reply(user_id);
  return {reply["idToken"].get<std::string>(), reply["refreshToken"].get<std::string>()};
}

std::string IdentityToolkitFake::issue_custom_token(const std::string& user_id) {
  std::lock_guard lock(mutex_);
  std::string token = "custom-" + std::to_string(++issued_);
  custom_tokens_[token] = user_id;
  return token;
}

std::optional<Json> IdentityToolkitFake::password_sign_in(const std::string& user_id, const std::string& password) {
  std::lock_guard lock(mutex_);
  auto user = users_.find(user_id);
  if (user == users_.end() || user->second.password != password) return std::nullopt;
  return session_reply(user_id);
}

void IdentityToolkitFake::set_token_lifetime(std::chrono::seconds lifetime) {
  std::lock_guard lock(mutex_);
  token_lifetime_ = lifetime;
}

std::optional<std::string> IdentityToolkitFake::token_user(const std::string& id_token) const {
  std::lock_guard lock(mutex_);
  const User* user = token_user_locked(id_token);
  return user ? std::optional<std::string>(user->id) : std::nullopt;
}

bool IdentityToolkitFake::refresh_token_live(const std::string& token) const {
  std::lock_guard lock(mutex_);
  return refresh_tokens_.contains(token);
}

std::vector<Json> IdentityToolkitFake::sent_emails() const {
  std::lock_guard lock(mutex_);
  return emails_;
}

void IdentityToolkitFake::set_provider_account(const std::string& provider, ProviderAccount account) {
  std::lock_guard lock(mutex_);
  provider_accounts_[provider] = std::move(account);
}

std::optional<IdentityToolkitFake::ProviderIdentity> IdentityToolkitFake::provider_identity(
    const std::string& id_token) const {
  std::lock_guard lock(mutex_);
  auto found = provider_tokens_.find(id_token);
  if (found == provider_tokens_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> IdentityToolkitFake::google_user(const std::string& subject) const {
  std::lock_guard lock(mutex_);
  for (const auto& [id, user] : users_)
    for (const auto& info : user.provider_user_info)
      if (text_of(info, "providerId") == kGoogleProviderId && text_of(info, "rawId") == subject) return id;
  return std::nullopt;
}

void IdentityToolkitFake::script(std::string method, std::string path, Reply reply, int times) {
  std::lock_guard lock(mutex_);
  scripts_.push_back({std::move(method), std::move(path), std::move(reply), times});
}

const IdentityToolkitFake::User* IdentityToolkitFake::token_user_locked(const std::string& id_token) const {
  auto found = id_tokens_.find(id_token);
  if (found == id_tokens_.end() || found->second.second <= unix_now()) return nullptr;
  auto user = users_.find(found->second.first);
  return user == users_.end() ? nullptr : &user->second;
}

IdentityToolkitFake::User* IdentityToolkitFake::user_by_email(const std::string& email) {
  for (auto& [id, user] : users_)
    if (user.email == email) return &user;
  return nullptr;
}

Json IdentityToolkitFake::session_reply(const std::string& user_id) {
  const User& user = users_.at(user_id);
  const std::int64_t expires = unix_now() + token_lifetime_.count();
  const std::string serial = std::to_string(++issued_);
  Json claims = {{"sub", user.id}, {"email", user.email}, {"exp", expires}, {"jti", serial}};
  std::string id_token = "eyJhbGciOiJSUzI1NiJ9." +
                         encoding::base64_encode(json::to_compact(claims), encoding::Base64::url_unpadded) + ".sig" + serial;
  std::string refresh = "refresh-" + serial;
  id_tokens_[id_token] = {user.id, expires};
  refresh_tokens_[refresh] = user.id;
  return {{"kind", "identitytoolkit#VerifyPasswordResponse"},
          {"localId", user.id},
          {"email", user.email},
          {"idToken", id_token},
          {"refreshToken", refresh},
          {"expiresIn", std::to_string(token_lifetime_.count())}};
}

Json IdentityToolkitFake::user_json(const User& user) const {
  return {{"localId", user.id},
          {"email", user.email},
          {"emailVerified", user.verified},
          {"providerUserInfo", user.provider_user_info}};
}

Reply IdentityToolkitFake::dispatch(const RecordedRequest& request) {
  return holds_.serve(request, [&] { return serve(request); });
}

Reply IdentityToolkitFake::serve(const RecordedRequest& request) {
  {
    std::lock_guard lock(mutex_);
    for (auto it = scripts_.rbegin(); it != scripts_.rend(); ++it) {
      if (it->method != request.method || it->path != request.path) continue;
      Reply reply = it->reply;
      if (it->remaining > 0 && --it->remaining == 0) scripts_.erase(std::next(it).base());
      return reply;
    }
  }
  // The providers' pages and token endpoints take no key.
  if (request.method == "GET" && request.path == "/o/oauth2/v2/auth") return authorize("google", request);
  if (request.method == "GET" && request.path == "/common/oauth2/v2.0/authorize") return authorize("microsoft", request);
  if (request.method == "POST" && request.path == "/token") return provider_token("google", request);
  if (request.method == "POST" && request.path == "/common/oauth2/v2.0/token") return provider_token("microsoft", request);
  if (request.query_value("key") != api_key_)
    return error(400, "API key not valid. Please pass a valid API key.");
  if (request.method == "POST" && request.path == "/v1/token") return refresh(request);
  if (request.method == "POST" && request.path.starts_with(kAccountsPrefix))
    return accounts(request.path.substr(kAccountsPrefix.size()), request.json());
  return error(404, "NOT_FOUND");
}

Reply IdentityToolkitFake::refresh(const RecordedRequest& request) {
  std::string grant, token;
  for (const auto& [name, value] : encoding::form_decode_pairs(request.body)) {
    if (name == "grant_type") grant = value;
    if (name == "refresh_token") token = value;
  }
  if (grant != "refresh_token") return error(400, "INVALID_GRANT_TYPE");
  std::lock_guard lock(mutex_);
  auto found = refresh_tokens_.find(token);
  if (found == refresh_tokens_.end()) return error(400, "INVALID_REFRESH_TOKEN");
  const std::string user_id = found->second;
  if (!users_.contains(user_id)) return error(400, "USER_NOT_FOUND");
  refresh_tokens_.erase(found);
  Json session = session_reply(user_id);
  return Reply::json(200, {{"access_token", session["idToken"]},
                           {"expires_in", session["expiresIn"]},
                           {"token_type", "Bearer"},
                           {"refresh_token", session["refreshToken"]},
                           {"id_token", session["idToken"]},
                           {"user_id", user_id}});
}

namespace {

// The redirect addresses a desktop client may name without registering each one (RFC 8252
// sections 7.3 and 8.3; Google's and Microsoft's native-app guides): plain http to the loopback
// address 127.0.0.1, [::1] or the name localhost, with any port and any path.
bool is_loopback_redirect(std::string_view address) {
  auto url = Url::parse(address);
  if (!url || url->scheme() != "http" || url->fragment()) return false;
  auto host = url->host();
  return host && (*host == "127.0.0.1" || *host == "[::1]" || *host == "localhost");
}

}  // namespace

Reply IdentityToolkitFake::authorize(const std::string& provider, const RecordedRequest& request) {
  auto value = [&](std::string_view name) { return request.query_value(name).value_or(""); };
  const std::string redirect_uri = value("redirect_uri");
  if (value("client_id").empty() || !is_loopback_redirect(redirect_uri) || value("response_type") != "code" ||
      value("code_challenge_method") != "S256" || value("code_challenge").empty() || value("state").empty())
    return Reply::text(400, "Bad authorization request");
  std::lock_guard lock(mutex_);
  const std::string code = provider + "-code-" + std::to_string(++issued_);
  authorization_codes_[code] = {provider,           provider_accounts_.at(provider), value("client_id"), redirect_uri,
                                value("code_challenge"), value("nonce")};
  Reply reply = Reply::empty(302);
  reply.headers.emplace_back("Location", redirect_uri + "?state=" + encoding::form_encode(value("state")) +
                                             "&code=" + encoding::form_encode(code));
  return reply;
}

Reply IdentityToolkitFake::provider_token(const std::string& provider, const RecordedRequest& request) {
  std::map<std::string, std::string> form;
  for (auto& [name, value] : encoding::form_decode_pairs(request.body)) form.emplace(name, value);
  if (form["grant_type"] != "authorization_code") return oauth_error("unsupported_grant_type");
  std::lock_guard lock(mutex_);
  auto found = authorization_codes_.find(form["code"]);
  if (found == authorization_codes_.end() || found->second.provider != provider) return oauth_error("invalid_grant");
  // A code is good for one exchange, right or wrong.
  AuthorizationCode granted = std::move(found->second);
  authorization_codes_.erase(found);
  if (pkce_code_challenge(form["code_verifier"]) != granted.code_challenge ||
      form["redirect_uri"] != granted.redirect_uri || form["client_id"] != granted.client_id)
    return oauth_error("invalid_grant");
  const std::string serial = std::to_string(++issued_);
  const std::string id_token = jwt_of({{"sub", granted.account.subject},
                                       {"email", granted.account.email},
                                       {"aud", granted.client_id},
                                       {"nonce", granted.nonce}},
                                      serial);
  provider_tokens_[id_token] = {provider, granted.account, granted.nonce};
  return Reply::json(200, {{"access_token", "provider-access-" + serial},
                           {"token_type", "Bearer"},
                           {"expires_in", 3599},
                           {"id_token", id_token}});
}

Reply IdentityToolkitFake::sign_in_with_idp(const Json& body) {
  std::string provider_token, provider_id;
  for (const auto& [name, value] : encoding::form_decode_pairs(text_of(body, "postBody"))) {
    if (name == "id_token") provider_token = value;
    if (name == "providerId") provider_id = value;
  }
  auto identity = provider_tokens_.find(provider_token);
  if (provider_id != kGoogleProviderId || identity == provider_tokens_.end() || identity->second.provider != "google")
    return error(400, "INVALID_IDP_RESPONSE : The supplied auth credential is malformed or has expired.");
  const ProviderAccount account = identity->second.account;
  std::optional<std::string> linked;
  for (const auto& [id, user] : users_)
    for (const auto& info : user.provider_user_info)
      if (text_of(info, "providerId") == kGoogleProviderId && text_of(info, "rawId") == account.subject) linked = id;
  const Json google_info = {{"providerId", kGoogleProviderId}, {"rawId", account.subject}, {"email", account.email}};

  std::string user_id;
  if (auto current = text_of(body, "idToken"); !current.empty()) {
    const User* signed_in = token_user_locked(current);
    if (!signed_in) return error(400, "INVALID_ID_TOKEN");
    if (linked && *linked != signed_in->id)
      return Reply::json(200, {{"errorMessage", "FEDERATED_USER_ID_ALREADY_LINKED"}});
    user_id = signed_in->id;
    if (!linked) users_.at(user_id).provider_user_info.push_back(google_info);
  } else if (linked) {
    user_id = *linked;
  } else if (user_by_email(account.email)) {
    // The address belongs to an account with another sign-in method.
    return Reply::json(200, {{"needConfirmation", true}, {"email", account.email}, {"providerId", kGoogleProviderId}});
  } else {
    user_id = "uid-" + std::to_string(users_.size() + 1);
    users_[user_id] = User{.id = user_id, .email = account.email, .verified = true,
                           .provider_user_info = Json::array({google_info})};
  }
  Json reply = session_reply(user_id);
  reply["kind"] = "identitytoolkit#VerifyAssertionResponse";
  reply["providerId"] = kGoogleProviderId;
  reply["federatedId"] = account.subject;
  return Reply::json(200, reply);
}

Reply IdentityToolkitFake::accounts(const std::string& method, const Json& body) {
  std::lock_guard lock(mutex_);
  if (method == "signInWithIdp") return sign_in_with_idp(body);
  if (method == "signUp") {
    const std::string email = text_of(body, "email");
    const std::string password = text_of(body, "password");
    if (email.find('@') == std::string::npos) return error(400, "INVALID_EMAIL");
    if (user_by_email(email)) return error(400, "EMAIL_EXISTS");
    if (password.size() < 6) return error(400, "WEAK_PASSWORD : Password should be at least 6 characters");
    std::string id = "uid-" + std::to_string(users_.size() + 1);
    users_[id] = User{.id = id, .email = email, .password = password, .verified = false,
                      .provider_user_info = Json::array({{{"providerId", "password"}, {"rawId", email},
                                                          {"email", email}}})};
    return Reply::json(200, session_reply(id));
  }
  if (method == "signInWithPassword") {
    User* user = user_by_email(text_of(body, "email"));
    if (!user || user->password != text_of(body, "password")) return error(400, "INVALID_LOGIN_CREDENTIALS");
    return Reply::json(200, session_reply(user->id));
  }
  if (method == "signInWithCustomToken") {
    auto found = custom_tokens_.find(text_of(body, "token"));
    if (found == custom_tokens_.end() || !users_.contains(found->second)) return error(400, "INVALID_CUSTOM_TOKEN");
    const std::string user_id = found->second;
    custom_tokens_.erase(found);
    Json reply = session_reply(user_id);
    reply["kind"] = "identitytoolkit#VerifyCustomTokenResponse";
    return Reply::json(200, reply);
  }
  if (method == "lookup") {
    auto found = id_tokens_.find(text_of(body, "idToken"));
    if (found == id_tokens_.end() || found->second.second <= unix_now()) return error(400, "INVALID_ID_TOKEN");
    auto user = users_.find(found->second.first);
    if (user == users_.end()) return error(400, "USER_NOT_FOUND");
    return Reply::json(200, {{"kind", "identitytoolkit#GetAccountInfoResponse"},
                             {"users", Json::array({user_json(user->second)})}});
  }
  if (method == "sendOobCode") {
    const std::string type = text_of(body, "requestType");
    if (type == "PASSWORD_RESET") {
      const std::string email = text_of(body, "email");
      if (!user_by_email(email)) return error(400, "EMAIL_NOT_FOUND");
      emails_.push_back({{"requestType", type}, {"email", email}});
      return Reply::json(200, {{"email", email}});
    }
    if (type == "VERIFY_EMAIL") {
      const User* user = token_user_locked(text_of(body, "idToken"));
      if (!user) return error(400, "INVALID_ID_TOKEN");
      emails_.push_back({{"requestType", type}, {"email", user->email}});
      return Reply::json(200, {{"email", user->email}});
    }
    return error(400, "INVALID_REQ_TYPE");
  }
  if (method == "update") {
    const User* found = token_user_locked(text_of(body, "idToken"));
    if (!found) return error(400, "INVALID_ID_TOKEN");
    User& user = users_.at(found->id);
    if (auto password = text_of(body, "password"); !password.empty()) {
      if (password.size() < 6) return error(400, "WEAK_PASSWORD : Password should be at least 6 characters");
      user.password = password;
    }
    return Reply::json(200, session_reply(user.id));
  }
  return error(404, "NOT_FOUND");
}

}  // namespace tessaline::testing

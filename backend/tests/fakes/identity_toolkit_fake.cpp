#include "fakes/identity_toolkit_fake.hpp"

#include <algorithm>

#include "support/encoding.hpp"

namespace tessaline::testing {
namespace {

constexpr std::string_view kAccountsPrefix = "/v1/accounts:";

std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string text_of(const Json& body, const char* key) {
  if (!body.is_object()) return {};
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Reply IdentityToolkitFake::error(int status, std::string message) {
  return Reply::json(status, {{"error", {{"code", status}, {"message", std::move(message)}, {"errors", Json::array()}}}});
}

IdentityToolkitFake::IdentityToolkitFake(std::string api_key)
    : api_key_(std::move(api_key)), server_(std::make_unique<FakeServer>()) {
  server_->otherwise([this](const RecordedRequest& request) { return dispatch(request); });
}

IdentityToolkitFake::~IdentityToolkitFake() { server_.reset(); }

std::vector<std::pair<std::string, std::string>> IdentityToolkitFake::endpoints() const {
  return {{"identity-toolkit", base_url()}, {"secure-token", base_url()}};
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
  {
    std::lock_guard lock(mutex_);
    for (auto it = scripts_.rbegin(); it != scripts_.rend(); ++it) {
      if (it->method != request.method || it->path != request.path) continue;
      Reply reply = it->reply;
      if (it->remaining > 0 && --it->remaining == 0) scripts_.erase(std::next(it).base());
      return reply;
    }
  }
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

Reply IdentityToolkitFake::accounts(const std::string& method, const Json& body) {
  std::lock_guard lock(mutex_);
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

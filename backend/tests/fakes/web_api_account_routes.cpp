#include "fakes/web_api_account_routes.hpp"

#include "fakes/fake_replies.hpp"
#include "support/text.hpp"

namespace tessaline::testing {
namespace {
using replies::text_of;

std::string bearer_of(const RecordedRequest& request) {
  auto header = request.header("authorization");
  if (!header || !header->starts_with("Bearer ")) return {};
  return header->substr(7);
}

Reply unauthorized() { return Reply::json(401, {{"message", "Unauthorized"}, {"code", "unauthorized"}}); }

}  // namespace

void WebApiAccounts::set_profile(Json row) {
  const std::string id = text_of(row, "id");
  std::lock_guard lock(mutex_);
  profiles_[id] = std::move(row);
}

std::optional<Json> WebApiAccounts::profile(const std::string& user_id) const {
  std::lock_guard lock(mutex_);
  auto found = profiles_.find(user_id);
  return found == profiles_.end() ? std::nullopt : std::optional<Json>(found->second);
}

void WebApiAccounts::set_microsoft_identities(const std::string& user_id, Json list) {
  std::lock_guard lock(mutex_);
  microsoft_[user_id] = std::move(list);
}

Json WebApiAccounts::microsoft_identities(const std::string& user_id) const {
  std::lock_guard lock(mutex_);
  auto found = microsoft_.find(user_id);
  return found == microsoft_.end() ? Json::array() : found->second;
}

std::optional<WebApiAccounts::Avatar> WebApiAccounts::avatar(const std::string& user_id) const {
  std::lock_guard lock(mutex_);
  auto found = avatars_.find(user_id);
  return found == avatars_.end() ? std::nullopt : std::optional<Avatar>(found->second);
}

std::shared_ptr<WebApiAccounts> install_account_routes(
    WebApiFake& api, IdentityToolkitFake& toolkit,
    std::function<std::optional<std::string>(std::string_view)> trade) {
  auto state = std::make_shared<WebApiAccounts>();
  IdentityToolkitFake* identity = &toolkit;
  auto owner_of_name = [state](const std::string& name) -> std::optional<std::string> {
    const std::string wanted = text::ascii_lower(name);
    for (const auto& [id, row] : state->profiles_)
      if (text::ascii_lower(text_of(row, "username")) == wanted) return id;
    return std::nullopt;
  };

  api.on_prefix("GET", "/usernames/", [state, owner_of_name](const RecordedRequest& request, const Json&) {
    std::string name = request.path.substr(std::string_view("/usernames/").size());
    if (!name.ends_with("/available")) return Reply::json(404, {{"message", "Not found"}});
    name.resize(name.size() - std::string_view("/available").size());
    std::lock_guard lock(state->mutex_);
    return Reply::json(200, {{"available", !owner_of_name(name)}});
  });

  api.on_route("POST", "/auth/username-sign-in", [state, identity, owner_of_name](const RecordedRequest&,
                                                                                  const Json& body) {
    std::optional<std::string> owner;
    {
      std::lock_guard lock(state->mutex_);
      owner = owner_of_name(text_of(body, "username"));
    }
    std::optional<Json> session;
    if (owner) session = identity->password_sign_in(*owner, text_of(body, "password"));
    if (!session) return Reply::json(401, {{"message", "Invalid credentials"}, {"code", "invalid_credentials"}});
    return Reply::json(200, *session);
  });

  api.on_route("POST", "/auth/migrate-session", [identity, trade](const RecordedRequest&, const Json& body) {
    std::optional<std::string> user;
    if (trade) user = trade(text_of(body, "accessToken"));
    if (!user) return Reply::json(401, {{"message", "Invalid session"}, {"code", "invalid_session"}});
    return Reply::json(200, {{"customToken", identity->issue_custom_token(*user)}});
  });

  // The signed-in user's routes: the bearer must be a live id token.
  auto signed_in = [identity](auto body) {
    return [identity, body](const RecordedRequest& request, const Json& json) {
      auto user = identity->token_user(bearer_of(request));
      if (!user) return unauthorized();
      return body(*user, request, json);
    };
  };
  api.on_route("GET", "/me/profile", signed_in([state](const std::string& user, const RecordedRequest&, const Json&) {
    std::lock_guard lock(state->mutex_);
    auto found = state->profiles_.find(user);
    if (found == state->profiles_.end()) return Reply::empty(204);
    return Reply::json(200, found->second);
  }));
  auto write_profile = [state, owner_of_name](const std::string& user, const Json& body, bool merge) {
    if (!body.is_object()) return Reply::json(400, {{"message", "Invalid request body"}});
    std::lock_guard lock(state->mutex_);
    if (auto name = body.find("username"); name != body.end() && name->is_string())
      if (auto owner = owner_of_name(name->get<std::string>()); owner && *owner != user)
        return Reply::json(409, {{"message", "duplicate key value violates unique constraint on username"},
                                 {"code", "23505"}});
    Json& row = state->profiles_[user];
    if (!merge || !row.is_object()) row = Json::object();
    for (const auto& [key, value] : body.items()) row[key] = value;
    row["id"] = user;
    return Reply::json(200, row);
  };
  api.on_route("PUT", "/me/profile",
               signed_in([write_profile](const std::string& user, const RecordedRequest&, const Json& body) {
                 return write_profile(user, body, false);
               }));
  api.on_route("PATCH", "/me/profile",
               signed_in([write_profile](const std::string& user, const RecordedRequest&, const Json& body) {
                 return write_profile(user, body, true);
               }));
  api.on_route("PUT", "/me/avatar",
               signed_in([state, &api](const std::string& user, const RecordedRequest& request, const Json&) {
                 std::lock_guard lock(state->mutex_);
                 state->avatars_[user] = {request.header("content-type").value_or(""), request.body};
                 return Reply::json(200, {{"url", api.base_url() + "/avatars/" + user + ".png"}});
               }));
  api.on_route("DELETE", "/me/avatar", signed_in([state](const std::string& user, const RecordedRequest&, const Json&) {
    std::lock_guard lock(state->mutex_);
    state->avatars_.erase(user);
    return Reply::empty(204);
  }));
  // A Microsoft id token that the identity fake issued, with the nonce of its authorization.
  auto microsoft_identity = [identity](const Json& body) -> std::optional<IdentityToolkitFake::ProviderIdentity> {
    auto found = identity->provider_identity(text_of(body, "idToken"));
    if (!found || found->provider != "microsoft" || found->nonce != text_of(body, "nonce")) return std::nullopt;
    return found;
  };
  auto microsoft_owner = [state](const std::string& subject) -> std::optional<std::string> {
    for (const auto& [user, list] : state->microsoft_)
      for (const auto& element : list)
        if (text_of(element, "provider_user_id") == subject) return user;
    return std::nullopt;
  };
  auto invalid_microsoft = [] {
    return Reply::json(401, {{"message", "The Microsoft sign-in could not be verified."}, {"code", "invalid_token"}});
  };

  api.on_route("POST", "/auth/microsoft", [state, identity, microsoft_identity, microsoft_owner, invalid_microsoft](
                                               const RecordedRequest&, const Json& body) {
    auto microsoft = microsoft_identity(body);
    if (!microsoft) return invalid_microsoft();
    std::optional<std::string> owner;
    {
      std::lock_guard lock(state->mutex_);
      owner = microsoft_owner(microsoft->account.subject);
    }
    if (!owner) {
      if (identity->user_with_email(microsoft->account.email))
        return Reply::json(409, {{"message", "An account with this email already exists. Sign in, then connect Xbox "
                                             "from your profile."},
                                 {"code", "account_exists"}});
      owner = identity->add_user({.email = microsoft->account.email, .verified = true});
      std::lock_guard lock(state->mutex_);
      state->microsoft_[*owner] = Json::array({{{"email", microsoft->account.email},
                                                {"created_at", "2026-01-01T00:00:00Z"},
                                                {"provider_user_id", microsoft->account.subject}}});
    }
    return Reply::json(200, {{"customToken", identity->issue_custom_token(*owner)}});
  });
  api.on_route("POST", "/me/identities/microsoft",
               signed_in([state, microsoft_identity, microsoft_owner, invalid_microsoft](
                             const std::string& user, const RecordedRequest&, const Json& body) {
                 auto microsoft = microsoft_identity(body);
                 if (!microsoft) return invalid_microsoft();
                 std::lock_guard lock(state->mutex_);
                 auto owner = microsoft_owner(microsoft->account.subject);
                 if (owner && *owner != user)
                   return Reply::json(409, {{"message", "This Xbox account is already linked to a different "
                                                        "Tessaline account."},
                                            {"code", "already_linked"}});
                 if (!owner) {
                   Json& list = state->microsoft_[user];
                   if (!list.is_array()) list = Json::array();
                   list.push_back({{"email", microsoft->account.email},
                                   {"created_at", "2026-01-01T00:00:00Z"},
                                   {"provider_user_id", microsoft->account.subject}});
                 }
                 return Reply::json(200, {{"linked", true}});
               }));
  api.on_route("GET", "/me/identities/microsoft",
               signed_in([state](const std::string& user, const RecordedRequest&, const Json&) {
                 std::lock_guard lock(state->mutex_);
                 auto found = state->microsoft_.find(user);
                 return Reply::json(200, found == state->microsoft_.end() ? Json::array() : found->second);
               }));
  return state;
}

ToolkitAccountFake::ToolkitAccountFake() : accounts_(install_account_routes(api_, toolkit_)) {
  api_.server().control("verify-email", [this](const RecordedRequest& request) {
    auto email = request.query_value("email");
    if (!email || !toolkit_.user_with_email(*email)) return Reply::json(404, {{"message", "no such account"}});
    toolkit_.set_verified(*email, true);
    return Reply::json(200, {{"verified", *email}});
  });
  api_.server().control("provider-account", [this](const RecordedRequest& request) {
    const Json body = request.json();
    const std::string provider = text_of(body, "provider");
    if (provider != "google" && provider != "microsoft") return Reply::json(400, {{"message", "unknown provider"}});
    toolkit_.set_provider_account(provider, {text_of(body, "subject"), text_of(body, "email")});
    return Reply::json(200, Json::object());
  });
}

void ToolkitAccountFake::limit_recorded_bodies(std::size_t bytes) {
  api_.limit_recorded_bodies(bytes);
  toolkit_.limit_recorded_bodies(bytes);
}

}  // namespace tessaline::testing

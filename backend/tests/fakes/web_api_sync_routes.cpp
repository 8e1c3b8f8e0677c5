#include "fakes/web_api_sync_routes.hpp"

#include "fakes/fake_replies.hpp"
#include "fakes/web_api_fake.hpp"
#include "support/encoding.hpp"

namespace tessaline::testing {
namespace {

// The path's segments after the leading "/", each percent-decoded (taken from the raw target so
// that an encoded "/" stays inside its segment).
std::vector<std::string> segments(const RecordedRequest& request) {
  std::string_view path = request.target;
  path = path.substr(0, path.find('?'));
  std::vector<std::string> parts;
  if (path.starts_with('/')) path.remove_prefix(1);
  while (true) {
    auto slash = path.find('/');
    parts.push_back(encoding::percent_decode(path.substr(0, slash)));
    if (slash == std::string_view::npos) return parts;
    path.remove_prefix(slash + 1);
  }
}

std::string text_member(const Json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool has_text(const Json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string();
}

using replies::member_or_null;

}  // namespace

std::shared_ptr<WebApiSyncRoutes> WebApiSyncRoutes::install(WebApiFake& api) {
  auto routes = std::make_shared<WebApiSyncRoutes>();
  auto handler = [routes](const RecordedRequest& request, const Json& body) { return routes->answer(request, body); };
  for (auto [method, path] : {std::pair{"GET", "/sync/rev"}, {"GET", "/sync/profiles"}, {"PUT", "/sync/profiles"},
                              {"GET", "/sync/packs"}, {"GET", "/sync/packs/brief"}, {"POST", "/sync/packs"},
                              {"GET", "/byos/settings"}, {"PUT", "/byos/settings"}})
    api.on_route(method, path, handler);
  api.on_prefix("GET", "/sync/profiles/", handler);
  api.on_prefix("DELETE", "/sync/packs/", handler);
  return routes;
}

Reply WebApiSyncRoutes::answer(const RecordedRequest& request, const Json& body) {
  const std::string user_id = token_user(request);
  if (user_id.empty()) return api_error(401, "Unauthorized");
  const auto parts = segments(request);
  const std::string& method = request.method;
  std::lock_guard lock(mutex_);
  User& user = users_[user_id];

  if (parts.size() == 2 && parts[0] == "byos" && parts[1] == "settings") {
    if (method == "GET") return Reply::json(200, user.byos_settings);
    if (!body.is_object()) return api_error(400, "Invalid settings");
    user.byos_settings = body;
    return Reply::json(200, {{"success", true}});
  }
  if (parts.empty() || parts[0] != "sync") return api_error(404, "Not found");

  if (parts.size() == 2 && parts[1] == "rev") return Reply::json(200, {{"sync_rev", user.sync_rev}});

  if (parts.size() == 2 && parts[1] == "profiles") {
    if (method == "GET") {
      Json rows = Json::array();
      for (const auto& [id, row] : user.profiles) rows.push_back(row);
      return Reply::json(200, rows);
    }
    if (!body.is_object() || !has_text(body, "profile_id")) return api_error(400, "A profile row needs a profile_id");
    user.profiles[text_member(body, "profile_id")] = body;
    ++user.sync_rev;
    return Reply::json(200, {{"success", true}});
  }

  if (parts.size() == 4 && parts[1] == "profiles" && parts[3] == "meta" && method == "GET") {
    auto found = user.profiles.find(parts[2]);
    if (found == user.profiles.end()) return Reply::json(200, nullptr);
    return Reply::json(200, {{"created_at", member_or_null(found->second, "created_at")},
                             {"updated_at", member_or_null(found->second, "updated_at")}});
  }

  if (parts.size() >= 2 && parts[1] == "packs") {
    if (parts.size() == 2 && method == "GET") {
      Json rows = Json::array();
      for (const auto& [key, row] : user.packs) rows.push_back(row);
      return Reply::json(200, rows);
    }
    if (parts.size() == 3 && parts[2] == "brief" && method == "GET") {
      Json rows = Json::array();
      for (const auto& [key, row] : user.packs)
        rows.push_back({{"pack_uuid", member_or_null(row, "pack_uuid")},
                        {"pack_type", member_or_null(row, "pack_type")},
                        {"updated_at", member_or_null(row, "updated_at")},
                        {"last_seen_at", member_or_null(row, "last_seen_at")}});
      return Reply::json(200, rows);
    }
    if (parts.size() == 2 && method == "POST") {
      if (!body.is_array()) return api_error(400, "Expected a list of pack rows");
      for (const auto& row : body)
        if (!row.is_object() || !has_text(row, "pack_uuid") || !has_text(row, "pack_type"))
          return api_error(400, "A pack row needs pack_uuid and pack_type");
      for (const auto& row : body) user.packs[{text_member(row, "pack_uuid"), text_member(row, "pack_type")}] = row;
      if (!body.empty()) ++user.sync_rev;
      return Reply::json(200, {{"success", true}, {"count", body.size()}});
    }
    if (parts.size() == 4 && method == "DELETE") {
      const auto erased = user.packs.erase({parts[3], parts[2]});
      if (erased > 0) ++user.sync_rev;
      return Reply::json(200, {{"deleted", erased}});
    }
  }
  return api_error(404, "No route for " + method + " " + request.path);
}

void WebApiSyncRoutes::put_profile_row(const std::string& user_id, std::string profile_id, Json row) {
  std::lock_guard lock(mutex_);
  users_[user_id].profiles[std::move(profile_id)] = std::move(row);
}

void WebApiSyncRoutes::put_pack_row(const std::string& user_id, std::string pack_uuid, std::string pack_type, Json row) {
  std::lock_guard lock(mutex_);
  users_[user_id].packs[{std::move(pack_uuid), std::move(pack_type)}] = std::move(row);
}

std::vector<Json> WebApiSyncRoutes::profile_rows(const std::string& user_id) const {
  std::lock_guard lock(mutex_);
  std::vector<Json> rows;
  if (auto user = users_.find(user_id); user != users_.end())
    for (const auto& [id, row] : user->second.profiles) rows.push_back(row);
  return rows;
}

std::vector<Json> WebApiSyncRoutes::pack_rows(const std::string& user_id) const {
  std::lock_guard lock(mutex_);
  std::vector<Json> rows;
  if (auto user = users_.find(user_id); user != users_.end())
    for (const auto& [key, row] : user->second.packs) rows.push_back(row);
  return rows;
}

std::int64_t WebApiSyncRoutes::sync_rev(const std::string& user_id) const {
  std::lock_guard lock(mutex_);
  auto user = users_.find(user_id);
  return user == users_.end() ? 0 : user->second.sync_rev;
}

void WebApiSyncRoutes::set_sync_rev(const std::string& user_id, std::int64_t rev) {
  std::lock_guard lock(mutex_);
  users_[user_id].sync_rev = rev;
}

Json WebApiSyncRoutes::byos_settings(const std::string& user_id) const {
  std::lock_guard lock(mutex_);
  auto user = users_.find(user_id);
  return user == users_.end() ? Json(nullptr) : user->second.byos_settings;
}

}  // namespace tessaline::testing

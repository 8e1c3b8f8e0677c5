#include "fakes/web_api_byos_routes.hpp"

#include "fakes/web_api_fake.hpp"

namespace tessaline::testing {

std::shared_ptr<WebApiByosRoutes> WebApiByosRoutes::install(WebApiFake& api) {
  auto routes = std::make_shared<WebApiByosRoutes>();
  auto handler = [routes](const RecordedRequest& request, const Json& body) { return routes->answer(request, body); };
  api.on_route("GET", "/byos/settings", handler);
  api.on_route("PUT", "/byos/settings", handler);
  return routes;
}

Reply WebApiByosRoutes::answer(const RecordedRequest& request, const Json& body) {
  std::lock_guard lock(mutex_);
  if (auto& queued = scripts_[request.method]; !queued.empty()) {
    Reply reply = std::move(queued.front());
    queued.pop_front();
    return reply;
  }
  const std::string user_id = token_user(request);
  if (user_id.empty()) return api_error(401, "Unauthorized");
  if (request.method == "GET") {
    auto found = rows_.find(user_id);
    return Reply::json(200, found == rows_.end() ? Json(nullptr) : found->second);
  }
  if (!request.header("content-type").value_or("").starts_with("application/json"))
    return api_error(415, "Expected a JSON body");
  if (!body.is_object()) return api_error(400, "Invalid settings");
  auto owner = body.find("user_id");
  if (owner == body.end() || !owner->is_string() || owner->get<std::string>() != user_id)
    return api_error(403, "The settings belong to another user");
  rows_[user_id] = body;
  return Reply::json(200, {{"success", true}});
}

void WebApiByosRoutes::script(const std::string& method, Reply reply) {
  std::lock_guard lock(mutex_);
  scripts_[method].push_back(std::move(reply));
}

std::optional<Json> WebApiByosRoutes::row(const std::string& user_id) const {
  std::lock_guard lock(mutex_);
  auto found = rows_.find(user_id);
  if (found == rows_.end()) return std::nullopt;
  return found->second;
}

void WebApiByosRoutes::put_row(const std::string& user_id, Json row) {
  std::lock_guard lock(mutex_);
  rows_[user_id] = std::move(row);
}

}  // namespace tessaline::testing

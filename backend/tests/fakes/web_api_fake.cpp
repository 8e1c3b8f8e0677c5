#include "fakes/web_api_fake.hpp"

namespace tessaline::testing {

Reply accept_report(const RecordedRequest&, const Json& body) {
  if (!body.is_object()) return Reply::json(400, {{"success", false}, {"message", "Invalid request body"}});
  return Reply::json(200, {{"success", true}});
}

WebApiFake::WebApiFake() : server_(std::make_unique<FakeServer>()) {
  routes_[{"POST", "/feedback"}] = accept_report;
  routes_[{"POST", "/install-report"}] = accept_report;
  sync_routes_ = WebApiSyncRoutes::install(*this);
  // After the sync routes: these take over /byos/settings.
  byos_routes_ = WebApiByosRoutes::install(*this);
  server_->otherwise([this](const RecordedRequest& request) { return dispatch(request); });
}

WebApiFake::~WebApiFake() { server_.reset(); }

void WebApiFake::on_route(std::string method, std::string path, RouteHandler handler) {
  std::lock_guard lock(mutex_);
  routes_[{std::move(method), std::move(path)}] = std::move(handler);
}

void WebApiFake::on_prefix(std::string method, std::string prefix, RouteHandler handler) {
  std::lock_guard lock(mutex_);
  prefixes_[{std::move(method), std::move(prefix)}] = std::move(handler);
}

Reply WebApiFake::dispatch(const RecordedRequest& request) {
  RouteHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (auto found = routes_.find({request.method, request.path}); found != routes_.end()) {
      handler = found->second;
    } else {
      std::size_t best = 0;
      for (const auto& [key, candidate] : prefixes_) {
        if (key.first == request.method && request.path.starts_with(key.second) && key.second.size() >= best) {
          best = key.second.size();
          handler = candidate;
        }
      }
    }
    if (!handler) return Reply::json(404, {{"message", "no route for " + request.method + " " + request.path}});
  }
  return handler(request, request.json());
}

}  // namespace tessaline::testing

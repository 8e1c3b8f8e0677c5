#include "fakes/web_api_fake.hpp"

#include "support/encoding.hpp"

namespace tessaline::testing {

Reply api_error(int status, std::string message) { return Reply::json(status, {{"message", std::move(message)}}); }

std::string token_user(const RecordedRequest& request) {
  auto authorization = request.header("authorization");
  if (!authorization || !authorization->starts_with("Bearer ")) return {};
  const std::string token = authorization->substr(7);
  const auto first = token.find('.');
  const auto second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second != std::string::npos) {
    auto payload = encoding::base64_decode(std::string_view(token).substr(first + 1, second - first - 1),
                                           encoding::Base64::url_unpadded);
    if (payload) {
      if (auto claims = json::parse_text(*payload); claims && claims->is_object()) {
        for (const char* claim : {"sub", "user_id"})
          if (auto it = claims->find(claim); it != claims->end() && it->is_string()) return it->get<std::string>();
      }
    }
  }
  return token;
}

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

#pragma once

// A loopback stand-in for the application's own web API (MAIN_VITE_API_URL). Routes are
// registered by method and path; every request is recorded with its headers and body.
// Built in: POST /feedback and POST /install-report, which take any JSON object and answer
// {"success": true} (signed out, the program's bearer may be empty). Tests script other answers with FakeServer's replies (`server().on`, or
// "/__fake/reply" from the browser tests), which stand in front of the routes.
//
//   WebApiFake api;
//   config.api_url = api.base_url(); config.firebase_api_key = "key";
//   api.on_route("POST", "/sync/pull", [](const RecordedRequest&, const Json&) { ... });

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_catalog.hpp"
#include "fakes/fake_server.hpp"
#include "fakes/web_api_byos_routes.hpp"
#include "fakes/web_api_sync_routes.hpp"

namespace tessaline::testing {

class WebApiFake final : public FakeService {
 public:
  // A route's answer; `body` is the request body read as JSON (null when it is none).
  using RouteHandler = std::function<Reply(const RecordedRequest& request, const Json& body)>;

  WebApiFake();
  ~WebApiFake() override;

  std::string base_url() const override { return server_->url(); }
  void limit_recorded_bodies(std::size_t bytes) override { server_->set_record_body_limit(bytes); }
  FakeServer& server() { return *server_; }

  // Serves method and path with the handler (replacing a built-in route of that name).
  void on_route(std::string method, std::string path, RouteHandler handler);
  // Serves every path under the prefix (as sent, still percent-encoded) that has no exact route;
  // the longest matching prefix wins.
  void on_prefix(std::string method, std::string prefix, RouteHandler handler);

  // The /sync/* rows and revisions of each user.
  WebApiSyncRoutes& sync_routes() { return *sync_routes_; }
  // The /byos/settings row of each user.
  WebApiByosRoutes& byos_routes() { return *byos_routes_; }

  std::vector<RecordedRequest> requests() const { return server_->requests(); }
  std::vector<RecordedRequest> requests(std::string_view method, std::string_view path) const {
    return server_->requests(method, path);
  }

 private:
  Reply dispatch(const RecordedRequest& request);

  std::unique_ptr<FakeServer> server_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, RouteHandler> routes_;
  std::map<std::pair<std::string, std::string>, RouteHandler> prefixes_;
  std::shared_ptr<WebApiSyncRoutes> sync_routes_;
  std::shared_ptr<WebApiByosRoutes> byos_routes_;
};

// The answer of a report route or function: the body must be a JSON object.
Reply accept_report(const RecordedRequest& request, const Json& body);

// The API's error reply: {"message": …} with the status.
Reply api_error(int status, std::string message);

// The user of the request's bearer token: the "sub" (else "user_id") of a JWT-shaped token, else the
// whole token; empty without one.
std::string token_user(const RecordedRequest& request);

}  // namespace tessaline::testing

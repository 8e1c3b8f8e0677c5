#pragma once

// The web API's synced backup settings, served by WebApiFake in place of the plain route:
//   GET /byos/settings   the token user's row, or null when there is none
//   PUT /byos/settings   a JSON object (Content-Type application/json) whose user_id is the
//                        token user's; stored whole, answered {"success": true}
// No bearer token: 401 {"message": "Unauthorized"}. Faults are scripted per method: the next
// requests get the scripted replies (statuses, stalls, dropped connections) instead.

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "fakes/fake_server.hpp"

namespace tessaline::testing {

class WebApiFake;

class WebApiByosRoutes {
 public:
  static std::shared_ptr<WebApiByosRoutes> install(WebApiFake& api);

  Reply answer(const RecordedRequest& request, const Json& body);

  // The next request with `method` gets `reply` (queued after earlier scripts).
  void script(const std::string& method, Reply reply);
  std::optional<Json> row(const std::string& user_id) const;
  void put_row(const std::string& user_id, Json row);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Json> rows_;
  std::map<std::string, std::deque<Reply>> scripts_;
};

}  // namespace tessaline::testing

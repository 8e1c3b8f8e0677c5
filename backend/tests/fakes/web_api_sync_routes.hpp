#pragma once

// The web API's cloud-sync routes and synced backup settings, served by WebApiFake:
//   GET /sync/rev                      {"sync_rev": n}, the user's revision
//   GET /sync/profiles                 the user's profile rows
//   PUT /sync/profiles                 create or replace by profile_id
//   GET /sync/profiles/<id>/meta       {"created_at", "updated_at"} or null
//   GET /sync/packs, /sync/packs/brief the user's pack rows (brief: four columns)
//   POST /sync/packs                   create or replace each row by (pack_uuid, pack_type)
//   DELETE /sync/packs/<type>/<uuid>   {"deleted": n}
//   GET, PUT /byos/settings            the user's synced backup settings (null when none)
// The user is the token's: the "sub" (else "user_id") of a JWT-shaped token, else the whole
// token. Every change of a user's rows raises that user's revision. No token: 401.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/fake_server.hpp"

namespace tessaline::testing {

class WebApiFake;

class WebApiSyncRoutes {
 public:
  // Serves the routes above on the fake.
  static std::shared_ptr<WebApiSyncRoutes> install(WebApiFake& api);

  // The model's answer to a request of one of its routes (for tests that wrap a route).
  Reply answer(const RecordedRequest& request, const Json& body);

  // Puts a row in place as stored, unchecked (rows a reply must skip included), without a change
  // of revision.
  void put_profile_row(const std::string& user_id, std::string profile_id, Json row);
  void put_pack_row(const std::string& user_id, std::string pack_uuid, std::string pack_type, Json row);
  std::vector<Json> profile_rows(const std::string& user_id) const;
  std::vector<Json> pack_rows(const std::string& user_id) const;
  std::int64_t sync_rev(const std::string& user_id) const;
  void set_sync_rev(const std::string& user_id, std::int64_t rev);
  Json byos_settings(const std::string& user_id) const;

 private:
  struct User {
    std::int64_t sync_rev = 0;
    std::map<std::string, Json> profiles;
    std::map<std::pair<std::string, std::string>, Json> packs;
    Json byos_settings;
  };

  mutable std::mutex mutex_;
  std::map<std::string, User> users_;
};

}  // namespace tessaline::testing

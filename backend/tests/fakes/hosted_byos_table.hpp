#pragma once

// The hosted back end's table synced_byos_settings as its REST interface serves it: one row per
// user_id, visible to and written by that user's token only. GET filters "user_id=eq.<id>" and
// answers 406 for "application/vnd.pgrst.object+json" unless the row exists; POST wants
// "on_conflict=user_id", a JSON body and "resolution=merge-duplicates" in Prefer (a second
// insert without it conflicts), and merges the body's columns into the row. HostedBackendFake
// hands it the requests under /rest/v1/synced_byos_settings after its gateway's key check;
// faults are scripted there (HostedBackendFake::script).

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "fakes/fake_server.hpp"

namespace tessaline::testing {

class HostedByosTable {
 public:
  static bool serves(std::string_view table) { return table == "synced_byos_settings"; }

  // `user_id` is the bearer token's user (none for the publishable key or an unknown token).
  Reply answer(const RecordedRequest& request, const std::optional<std::string>& user_id);

  // The user's row as stored; none when there is none.
  std::optional<Json> row(const std::string& user_id) const;
  // Puts a row in place unchecked (rows a reader must refuse included).
  void put_row(const std::string& user_id, Json row);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Json> rows_;
};

}  // namespace tessaline::testing

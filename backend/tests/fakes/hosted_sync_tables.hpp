#pragma once

// The hosted back end's cloud-sync tables, synced_addon_profiles and synced_pack_metadata, as its
// REST interface serves them: every user sees and writes only rows whose user_id is the user of
// the bearer token; "<column>=eq|lt|lte|gt|gte.<value>" and "is.null" filters, also grouped in
// "or=(…)" (times compare as times), a "select" projection (a column the row lacks comes out null),
// upserts keyed by on_conflict that merge with "resolution=merge-duplicates", skip taken keys with
// "resolution=ignore-duplicates" (and conflict without either), filtered updates (PATCH), deletes,
// each answering the rows written with "return=representation", and 406 for
// "application/vnd.pgrst.object+json" unless exactly one row matches. Reads are ordered by
// "order", cut by limit and offset (or a "Range" header) and never hold more than 1,000 rows, the
// service's cap; each names its rows in Content-Range, with the total under "Prefer: count=exact"
// (206 when that is more than the answer holds).
// HostedBackendFake hands it the requests under /rest/v1/ to these two tables.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_server.hpp"

namespace tessaline::testing {

class HostedSyncTables {
 public:
  static bool serves(std::string_view table);

  // Answers a request to one of the two tables; `user_id` is the token's user (none for the
  // publishable key or an unknown token).
  Reply answer(const RecordedRequest& request, std::string_view table, const std::optional<std::string>& user_id);

  // Puts a row in place as stored, unchecked (rows a reply must skip included); keyed by the text
  // members of the table's key columns.
  void put_row(std::string_view table, Json row);
  // The table's rows of a user, in key order.
  std::vector<Json> rows(std::string_view table, const std::string& user_id) const;

 private:
  using Key = std::vector<std::string>;
  using Table = std::map<Key, Json>;

  static Key key_of(std::string_view table, const Json& row);
  Table& table(std::string_view name);

  mutable std::mutex mutex_;
  Table profiles_;
  Table packs_;
};

}  // namespace tessaline::testing

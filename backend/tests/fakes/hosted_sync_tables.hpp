#pragma once

// The hosted back end's cloud-sync tables, synced_addon_profiles and synced_pack_metadata, as its
// REST interface serves them: every user sees and writes only rows whose user_id is the user of
// the bearer token; "<column>=eq|lt|lte|gt|gte.<value>" and "is.null" filters, also grouped in
// "or=(…)" and "and=(…)" with nested "or(…)" and "and(…)" (a value in double quotes may hold
// the reserved ",.:()", a backslash escaping the next character; times compare as times), a
// "select" projection (a column the row lacks comes out null),
// upserts keyed by on_conflict that merge with "resolution=merge-duplicates", skip taken keys with
// "resolution=ignore-duplicates" (and conflict without either), filtered updates (PATCH), deletes,
// each answering the rows written with "return=representation", and 406 for
// "application/vnd.pgrst.object+json" unless exactly one row matches. Reads are ordered by
// "order", cut by limit and offset (or a "Range" header) and never hold more than the service's
// cap of rows (1,000 unless set); each names its rows in Content-Range, with the total under "Prefer: count=exact"
// (206 when that is more than the answer holds).
// HostedBackendFake hands it the requests under /rest/v1/ to these two tables.

#include <functional>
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
  // Removes the row with the key of `row`.
  void erase_row(std::string_view table, const Json& row);
  // The most rows one answer holds (the service's "max rows", 1,000 at first): it cuts a longer
  // range without saying so but in Content-Range.
  void set_max_rows(std::size_t rows);
  // False: Content-Range gives no total ("*") whatever Prefer asks, as behind a gateway that does
  // not pass Prefer's count on (true at first).
  void answer_counts(bool counts);
  // Runs before each read of a list (not of one object), with the number of such reads answered
  // before it since it was set: another device's writes between two pages of a listing. It runs
  // while the hosted fake answers, and may change these tables only.
  void before_list_read(std::function<void(int read)> change);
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
  std::size_t max_rows_ = 1000;
  bool answer_counts_ = true;
  std::function<void(int)> before_list_read_;
  int list_reads_ = 0;
};

}  // namespace tessaline::testing

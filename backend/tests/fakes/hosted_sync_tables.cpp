#include "fakes/hosted_sync_tables.hpp"

#include "fakes/fake_replies.hpp"
#include "support/encoding.hpp"

namespace tessaline::testing {
namespace {

constexpr std::string_view kProfilesTable = "synced_addon_profiles";
constexpr std::string_view kPacksTable = "synced_pack_metadata";

std::vector<std::string> key_columns(std::string_view table) {
  if (table == kProfilesTable) return {"user_id", "profile_id"};
  return {"user_id", "pack_uuid", "pack_type"};
}

using replies::rest_error;

std::string cell_text(const Json& row, const std::string& column) {
  if (!row.is_object()) return {};
  auto it = row.find(column);
  if (it == row.end()) return {};
  return it->is_string() ? it->get<std::string>() : json::to_compact(*it);
}

std::vector<std::string> split_commas(std::string_view text) {
  std::vector<std::string> parts;
  while (true) {
    auto comma = text.find(',');
    parts.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return parts;
    text.remove_prefix(comma + 1);
  }
}

struct Query {
  std::vector<std::pair<std::string, std::string>> filters;  // column, value of "eq."
  std::optional<std::vector<std::string>> select;
  std::optional<std::vector<std::string>> on_conflict;
  std::optional<Reply> error;
};

Query read_query(const RecordedRequest& request) {
  Query query;
  for (auto& [name, value] : encoding::form_decode_pairs(request.query)) {
    if (name == "select") {
      query.select = split_commas(value);
    } else if (name == "on_conflict") {
      query.on_conflict = split_commas(value);
    } else if (value.starts_with("eq.")) {
      query.filters.emplace_back(name, value.substr(3));
    } else {
      query.error = rest_error(400, "PGRST100", "\"failed to parse filter (" + value + ")\" (line 1, column 1)");
    }
  }
  return query;
}

bool matches(const Json& row, const Query& query) {
  for (const auto& [column, value] : query.filters) {
    auto it = row.find(column);
    if (it == row.end() || !it->is_string() || it->get<std::string>() != value) return false;
  }
  return true;
}

Json project(const Json& row, const std::optional<std::vector<std::string>>& select) {
  if (!select || (select->size() == 1 && select->front() == "*")) return row;
  Json out = Json::object();
  for (const auto& column : *select) {
    auto it = row.is_object() ? row.find(column) : row.end();
    out[column] = it == row.end() ? Json(nullptr) : *it;
  }
  return out;
}

}  // namespace

bool HostedSyncTables::serves(std::string_view table) { return table == kProfilesTable || table == kPacksTable; }

HostedSyncTables::Key HostedSyncTables::key_of(std::string_view table, const Json& row) {
  Key key;
  for (const auto& column : key_columns(table)) key.push_back(cell_text(row, column));
  return key;
}

HostedSyncTables::Table& HostedSyncTables::table(std::string_view name) {
  return name == kProfilesTable ? profiles_ : packs_;
}

void HostedSyncTables::put_row(std::string_view name, Json row) {
  std::lock_guard lock(mutex_);
  Key key = key_of(name, row);
  table(name)[std::move(key)] = std::move(row);
}

std::vector<Json> HostedSyncTables::rows(std::string_view name, const std::string& user_id) const {
  std::lock_guard lock(mutex_);
  const Table& rows = name == kProfilesTable ? profiles_ : packs_;
  std::vector<Json> out;
  for (const auto& [key, row] : rows)
    if (key.front() == user_id) out.push_back(row);
  return out;
}

Reply HostedSyncTables::answer(const RecordedRequest& request, std::string_view name,
                               const std::optional<std::string>& user_id) {
  Query query = read_query(request);
  if (query.error) return *query.error;
  const std::string prefer = request.header("prefer").value_or("");
  const bool representation = prefer.find("return=representation") != std::string::npos;
  std::lock_guard lock(mutex_);
  Table& rows = table(name);

  // The rows this user may see that the filters pick, in key order.
  auto visible = [&]() {
    std::vector<Table::iterator> picked;
    if (!user_id) return picked;
    for (auto it = rows.begin(); it != rows.end(); ++it)
      if (it->first.front() == *user_id && matches(it->second, query)) picked.push_back(it);
    return picked;
  };

  if (request.method == "GET") {
    auto picked = visible();
    if (request.header("accept").value_or("") == "application/vnd.pgrst.object+json") {
      if (picked.size() != 1)
        return rest_error(406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                          "The result contains " + std::to_string(picked.size()) + " rows");
      return Reply::json(200, project(picked.front()->second, query.select));
    }
    Json reply = Json::array();
    for (auto it : picked) reply.push_back(project(it->second, query.select));
    return Reply::json(200, reply);
  }

  if (request.method == "DELETE") {
    Json deleted = Json::array();
    for (auto it : visible()) {
      deleted.push_back(project(it->second, query.select));
      rows.erase(it);
    }
    return representation ? Reply::json(200, deleted) : Reply::empty(204);
  }

  if (request.method == "POST") {
    const Json body = request.json();
    if (!body.is_object() && !body.is_array()) return rest_error(400, "PGRST102", "Empty or invalid json");
    const Json incoming = body.is_array() ? body : Json::array({body});
    const Key columns = key_columns(name);
    if (query.on_conflict && *query.on_conflict != columns)
      return rest_error(400, "42P10", "there is no unique or exclusion constraint matching the ON CONFLICT columns");
    const bool merge = prefer.find("resolution=merge-duplicates") != std::string::npos;
    for (const auto& row : incoming) {
      if (!row.is_object()) return rest_error(400, "PGRST102", "Empty or invalid json");
      for (const auto& column : columns) {
        auto it = row.find(column);
        if (it == row.end() || !it->is_string())
          return rest_error(400, "23502", "null value in column \"" + column + "\" violates not-null constraint");
      }
      if (!user_id || row["user_id"].get<std::string>() != *user_id)
        return rest_error(403, "42501", "new row violates row-level security policy for table \"" + std::string(name) + "\"");
      if (!merge && rows.contains(key_of(name, row)))
        return rest_error(409, "23505", "duplicate key value violates unique constraint \"" + std::string(name) + "_pkey\"");
    }
    Json stored = Json::array();
    for (const auto& row : incoming) {
      Json& target = rows[key_of(name, row)];
      if (!target.is_object()) target = Json::object();
      for (const auto& [column, value] : row.items()) target[column] = value;
      stored.push_back(project(target, query.select));
    }
    return representation ? Reply::json(201, stored) : Reply::empty(201);
  }

  return rest_error(405, "PGRST105", "method not allowed");
}

}  // namespace tessaline::testing

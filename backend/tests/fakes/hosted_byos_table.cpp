#include "fakes/hosted_byos_table.hpp"

#include "support/encoding.hpp"

namespace tessaline::testing {
namespace {

Reply table_error(int status, std::string code, std::string message, Json details = nullptr) {
  return Reply::json(status, {{"code", std::move(code)}, {"details", std::move(details)}, {"hint", nullptr},
                              {"message", std::move(message)}});
}

// The raw query's value of `name`, percent-decoded.
std::optional<std::string> raw_query_value(const RecordedRequest& request, std::string_view name) {
  std::string_view query = request.query;
  while (!query.empty()) {
    const auto amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = part.find('=');
    if (part.substr(0, eq) == name && eq != std::string_view::npos) return encoding::percent_decode(part.substr(eq + 1));
  }
  return std::nullopt;
}

}  // namespace

Reply HostedByosTable::answer(const RecordedRequest& request, const std::optional<std::string>& user_id) {
  if (!user_id) return table_error(401, "PGRST301", "JWT expired");
  std::lock_guard lock(mutex_);

  if (request.method == "GET") {
    const bool single = request.header("accept").value_or("") == "application/vnd.pgrst.object+json";
    auto filter = raw_query_value(request, "user_id");
    if (!filter || !filter->starts_with("eq."))
      return table_error(400, "PGRST100", "failed to parse filter (user_id)");
    // Row-level security: another user's row is not seen.
    const std::string wanted = filter->substr(3);
    auto found = wanted == *user_id ? rows_.find(wanted) : rows_.end();
    if (found == rows_.end()) {
      if (single)
        return table_error(406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                           "The result contains 0 rows");
      return Reply::json(200, Json::array());
    }
    return Reply::json(200, single ? found->second : Json::array({found->second}));
  }

  if (request.method == "POST") {
    if (raw_query_value(request, "on_conflict") != "user_id")
      return table_error(400, "PGRST100", "on_conflict must name the key column user_id");
    if (!request.header("content-type").value_or("").starts_with("application/json"))
      return table_error(415, "PGRST107", "Content-Type not acceptable");
    const Json body = request.json();
    if (!body.is_object() || !body.contains("user_id") || !body["user_id"].is_string())
      return table_error(400, "23502", "null value in column \"user_id\" violates not-null constraint");
    if (body["user_id"].get<std::string>() != *user_id)
      return table_error(403, "42501", "new row violates row-level security policy for table \"synced_byos_settings\"");
    auto existing = rows_.find(*user_id);
    const bool merge = request.header("prefer").value_or("").find("resolution=merge-duplicates") != std::string::npos;
    if (existing != rows_.end() && !merge)
      return table_error(409, "23505", "duplicate key value violates unique constraint \"synced_byos_settings_pkey\"",
                         "Key (user_id)=(" + *user_id + ") already exists.");
    Json& row = rows_[*user_id];
    if (!row.is_object()) row = Json::object();
    for (const auto& [key, value] : body.items()) row[key] = value;
    return Reply::empty(201);
  }
  return table_error(405, "PGRST117", "Unsupported HTTP method: " + request.method);
}

std::optional<Json> HostedByosTable::row(const std::string& user_id) const {
  std::lock_guard lock(mutex_);
  auto found = rows_.find(user_id);
  if (found == rows_.end()) return std::nullopt;
  return found->second;
}

void HostedByosTable::put_row(const std::string& user_id, Json row) {
  std::lock_guard lock(mutex_);
  rows_[user_id] = std::move(row);
}

}  // namespace tessaline::testing

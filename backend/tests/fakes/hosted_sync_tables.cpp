#include "fakes/hosted_sync_tables.hpp"

#include "fakes/fake_replies.hpp"
#include <algorithm>

#include "support/encoding.hpp"
#include "sync/profile_merge.hpp"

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

// One condition "<column>=<op>.<value>": eq, lt, lte, gt, gte, or is.null.
struct Filter {
  std::string column, op, value;
};

// A logical group, "or=(…)" or "and=(…)", whose members are conditions and nested "or(…)" and
// "and(…)" groups.
struct Group {
  bool any = false;
  std::vector<Filter> filters;
  std::vector<Group> groups;
};

struct Query {
  std::vector<Filter> filters;  // all must hold
  std::vector<Group> groups;    // each must hold
  std::optional<std::vector<std::string>> select;
  std::optional<std::vector<std::string>> on_conflict;
  std::vector<std::pair<std::string, bool>> order;  // column, descending
  std::optional<std::size_t> limit;
  std::size_t offset = 0;
  std::optional<Reply> error;
};

std::optional<std::size_t> count_value(std::string_view text) {
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return static_cast<std::size_t>(std::stoul(std::string(text)));
}

Reply filter_error(std::string_view text) {
  return rest_error(400, "PGRST100", "\"failed to parse filter (" + std::string(text) + ")\" (line 1, column 1)");
}

// A condition's value as the service reads it: in double quotes (a backslash escapes the next
// character) or as written.
std::optional<std::string> filter_value(std::string_view text) {
  if (!text.starts_with('"')) return std::string(text);
  std::string value;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      value += text[++i];
    } else if (text[i] == '"') {
      if (i + 1 != text.size()) return std::nullopt;
      return value;
    } else {
      value += text[i];
    }
  }
  return std::nullopt;
}

std::optional<Filter> read_filter(std::string column, std::string_view condition) {
  auto dot = condition.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string op(condition.substr(0, dot));
  auto value = filter_value(condition.substr(dot + 1));
  if (!value) return std::nullopt;
  if (op == "is" && *value != "null") return std::nullopt;
  if (op != "eq" && op != "lt" && op != "lte" && op != "gt" && op != "gte" && op != "is") return std::nullopt;
  return Filter{std::move(column), std::move(op), std::move(*value)};
}

// The members of "(…)", split at the commas outside quotes and nested parentheses.
std::optional<std::vector<std::string_view>> group_members(std::string_view text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  std::vector<std::string_view> members;
  int depth = 0;
  bool quoted = false;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) return std::nullopt;
    } else if (c == ',' && depth == 0) {
      members.push_back(text.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  if (quoted || depth != 0) return std::nullopt;
  members.push_back(text.substr(begin));
  return members;
}

// "(<column>.<op>.<value>,and(…),or(…),…)".
std::optional<Group> read_group(bool any, std::string_view text) {
  auto members = group_members(text);
  if (!members) return std::nullopt;
  Group group{.any = any};
  for (auto member : *members) {
    for (auto [prefix, nested_any] : {std::pair{std::string_view("and("), false}, std::pair{std::string_view("or("), true}}) {
      if (!member.starts_with(prefix)) continue;
      auto nested = read_group(nested_any, member.substr(prefix.size() - 1));
      if (!nested) return std::nullopt;
      group.groups.push_back(std::move(*nested));
      member = {};
      break;
    }
    if (member.empty()) continue;
    auto dot = member.find('.');
    auto filter = dot == std::string_view::npos ? std::nullopt : read_filter(std::string(member.substr(0, dot)), member.substr(dot + 1));
    if (!filter) return std::nullopt;
    group.filters.push_back(std::move(*filter));
  }
  return group;
}

// The "*_at" columns are timestamptz: a value compared with them must read as a time.
std::optional<Reply> refused_value(const Filter& filter) {
  if (filter.op == "is" || filter.op == "eq" || !filter.column.ends_with("_at")) return std::nullopt;
  if (sync::parse_timestamp_millis(filter.value) != 0) return std::nullopt;
  return rest_error(400, "22007", "invalid input syntax for type timestamp with time zone: \"" + filter.value + "\"");
}

std::optional<Reply> refused_value(const Group& group) {
  for (const auto& filter : group.filters)
    if (auto refused = refused_value(filter)) return refused;
  for (const auto& nested : group.groups)
    if (auto refused = refused_value(nested)) return refused;
  return std::nullopt;
}

Query read_query(const RecordedRequest& request) {
  Query query;
  for (auto& [name, value] : encoding::form_decode_pairs(request.query)) {
    if (name == "select") {
      query.select = split_commas(value);
    } else if (name == "on_conflict") {
      query.on_conflict = split_commas(value);
    } else if (name == "limit" || name == "offset") {
      auto count = count_value(value);
      if (!count) query.error = rest_error(400, "PGRST100", "\"failed to parse " + name + " (" + value + ")\" (line 1, column 1)");
      else if (name == "limit") query.limit = count;
      else query.offset = *count;
    } else if (name == "order") {
      // "<column>[.asc|.desc]", comma-separated.
      for (const auto& part : split_commas(value)) {
        auto dot = part.find('.');
        const std::string direction = dot == std::string::npos ? "asc" : part.substr(dot + 1);
        if (direction != "asc" && direction != "desc") query.error = filter_error(value);
        query.order.emplace_back(part.substr(0, dot), direction == "desc");
      }
    } else if (name == "or" || name == "and") {
      auto group = read_group(name == "or", value);
      if (!group) query.error = filter_error(value);
      else query.groups.push_back(std::move(*group));
    } else if (auto filter = read_filter(name, value)) {
      query.filters.push_back(std::move(*filter));
    } else {
      query.error = filter_error(value);
    }
  }
  for (const auto& filter : query.filters)
    if (auto refused = refused_value(filter); refused && !query.error) query.error = refused;
  for (const auto& group : query.groups)
    if (auto refused = refused_value(group); refused && !query.error) query.error = refused;
  return query;
}

// The columns are timestamptz where both sides read as times, text otherwise.
int compare_cells(const std::string& cell, const std::string& value) {
  const auto a = sync::parse_timestamp_millis(cell), b = sync::parse_timestamp_millis(value);
  if (a != 0 && b != 0) return a < b ? -1 : a > b ? 1 : 0;
  return cell.compare(value) < 0 ? -1 : cell.compare(value) > 0 ? 1 : 0;
}

bool holds(const Json& row, const Filter& filter) {
  auto it = row.find(filter.column);
  const bool null = it == row.end() || it->is_null();
  if (filter.op == "is") return null;
  if (null) return false;  // a comparison with null is never true
  const std::string cell = it->is_string() ? it->get<std::string>() : json::to_compact(*it);
  if (filter.op == "eq") return cell == filter.value;
  const int order = compare_cells(cell, filter.value);
  if (filter.op == "lt") return order < 0;
  if (filter.op == "lte") return order <= 0;
  if (filter.op == "gt") return order > 0;
  return order >= 0;
}

bool holds(const Json& row, const Group& group) {
  auto filter_holds = [&](const Filter& filter) { return holds(row, filter); };
  auto group_holds = [&](const Group& nested) { return holds(row, nested); };
  if (group.any)
    return std::any_of(group.filters.begin(), group.filters.end(), filter_holds) ||
           std::any_of(group.groups.begin(), group.groups.end(), group_holds);
  return std::all_of(group.filters.begin(), group.filters.end(), filter_holds) &&
         std::all_of(group.groups.begin(), group.groups.end(), group_holds);
}

bool matches(const Json& row, const Query& query) {
  for (const auto& filter : query.filters)
    if (!holds(row, filter)) return false;
  for (const auto& group : query.groups)
    if (!holds(row, group)) return false;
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

void HostedSyncTables::erase_row(std::string_view name, const Json& row) {
  std::lock_guard lock(mutex_);
  table(name).erase(key_of(name, row));
}

void HostedSyncTables::set_max_rows(std::size_t rows) {
  std::lock_guard lock(mutex_);
  max_rows_ = rows;
}

void HostedSyncTables::answer_counts(bool counts) {
  std::lock_guard lock(mutex_);
  answer_counts_ = counts;
}

void HostedSyncTables::before_list_read(std::function<void(int read)> change) {
  std::lock_guard lock(mutex_);
  before_list_read_ = std::move(change);
  list_reads_ = 0;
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
  const bool single = request.header("accept").value_or("") == "application/vnd.pgrst.object+json";
  if (request.method == "GET" && !single) {
    // Another device's writes between two reads of a listing.
    std::function<void(int)> change;
    int read = 0;
    {
      std::lock_guard lock(mutex_);
      change = before_list_read_;
      read = list_reads_++;
    }
    if (change) change(read);
  }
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
    if (single) {
      if (picked.size() != 1)
        return rest_error(406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                          "The result contains " + std::to_string(picked.size()) + " rows");
      return Reply::json(200, project(picked.front()->second, query.select));
    }
    if (!query.order.empty()) {
      std::stable_sort(picked.begin(), picked.end(), [&](Table::iterator a, Table::iterator b) {
        for (const auto& [column, descending] : query.order) {
          const std::string left = cell_text(a->second, column), right = cell_text(b->second, column);
          if (left != right) return descending ? left > right : left < right;
        }
        return false;
      });
    }
    // A range from the "Range" header ("first-last") or from limit and offset, cut to the cap;
    // the answer names the rows it holds in Content-Range ("first-last/total", "*" for a total
    // not counted, "*/total" for none).
    std::size_t first = query.offset;
    std::size_t count = std::min(query.limit.value_or(max_rows_), max_rows_);
    if (auto range = request.header("range"); range && !request.query_value("limit") && !request.query_value("offset")) {
      auto dash = range->find('-');
      auto from = count_value(std::string_view(*range).substr(0, dash));
      auto to = dash == std::string::npos ? std::nullopt : count_value(std::string_view(*range).substr(dash + 1));
      if (from) {
        first = *from;
        count = std::min(to && *to >= *from ? *to - *from + 1 : max_rows_, max_rows_);
      }
    }
    const bool counted = answer_counts_ && prefer.find("count=exact") != std::string::npos;
    const std::string total = counted ? std::to_string(picked.size()) : "*";
    Json reply = Json::array();
    for (std::size_t i = first; i < picked.size() && i - first < count; ++i)
      reply.push_back(project(picked[i]->second, query.select));
    if (counted && first > picked.size())
      return rest_error(416, "PGRST103", "Requested range not satisfiable",
                        "An offset of " + std::to_string(first) + " was requested, but there are only " + total + " rows.");
    Reply page = Reply::json(counted && reply.size() < picked.size() ? 206 : 200, reply);
    page.headers.emplace_back("Content-Range", reply.empty() ? "*/" + total
                                                               : std::to_string(first) + "-" +
                                                                     std::to_string(first + reply.size() - 1) + "/" + total);
    return page;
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
    // ON CONFLICT DO NOTHING: a row whose key is taken is left out, of the table and of the reply.
    const bool ignore = prefer.find("resolution=ignore-duplicates") != std::string::npos;
    for (const auto& row : incoming) {
      if (!row.is_object()) return rest_error(400, "PGRST102", "Empty or invalid json");
      for (const auto& column : columns) {
        auto it = row.find(column);
        if (it == row.end() || !it->is_string())
          return rest_error(400, "23502", "null value in column \"" + column + "\" violates not-null constraint");
      }
      if (!user_id || row["user_id"].get<std::string>() != *user_id)
        return rest_error(403, "42501", "new row violates row-level security policy for table \"" + std::string(name) + "\"");
      if (!merge && !ignore && rows.contains(key_of(name, row)))
        return rest_error(409, "23505", "duplicate key value violates unique constraint \"" + std::string(name) + "_pkey\"");
    }
    Json stored = Json::array();
    for (const auto& row : incoming) {
      if (ignore && rows.contains(key_of(name, row))) continue;
      Json& target = rows[key_of(name, row)];
      if (!target.is_object()) target = Json::object();
      for (const auto& [column, value] : row.items()) target[column] = value;
      stored.push_back(project(target, query.select));
    }
    return representation ? Reply::json(201, stored) : Reply::empty(201);
  }

  if (request.method == "PATCH") {
    // UPDATE … WHERE <filters>: only rows the user may see, and the result must stay the user's.
    const Json body = request.json();
    if (!body.is_object()) return rest_error(400, "PGRST102", "Empty or invalid json");
    if (body.contains("user_id") && (!user_id || body["user_id"] != *user_id))
      return rest_error(403, "42501", "new row violates row-level security policy for table \"" + std::string(name) + "\"");
    Json updated = Json::array();
    for (auto it : visible()) {
      Json row = it->second;
      for (const auto& [column, value] : body.items()) row[column] = value;
      Key key = key_of(name, row);
      if (key != it->first && rows.contains(key))
        return rest_error(409, "23505", "duplicate key value violates unique constraint \"" + std::string(name) + "_pkey\"");
      updated.push_back(project(row, query.select));
      rows.erase(it);
      rows[std::move(key)] = std::move(row);
    }
    return representation ? Reply::json(200, updated) : Reply::empty(204);
  }

  return rest_error(405, "PGRST105", "method not allowed");
}

}  // namespace tessaline::testing

#include "fakes/google_drive_fake.hpp"

#include <algorithm>
#include <ctime>
#include <thread>

#include <fmt/format.h>

#include "support/encoding.hpp"

namespace tessaline::testing {

namespace {

constexpr const char* kFolderMime = "application/vnd.google-apps.folder";

Reply drive_error(int status, const std::string& reason, const std::string& message) {
  return Reply::json(status, {{"error",
                               {{"code", status},
                                {"message", message},
                                {"errors", Json::array({{{"message", message}, {"domain", "global"}, {"reason", reason}}})}}}});
}

Reply not_found(const std::string& id) { return drive_error(404, "notFound", "File not found: " + id + "."); }

struct Condition {
  enum class Kind { name, mime, mime_not, trashed, in_parents } kind;
  std::string value;
  bool flag = false;
};

// The q forms of the Drive query language that the clients send: terms joined by "and".
std::optional<std::vector<Condition>> parse_query(std::string_view q) {
  std::vector<Condition> out;
  std::size_t pos = 0;
  auto skip_spaces = [&] {
    while (pos < q.size() && q[pos] == ' ') ++pos;
  };
  auto quoted = [&]() -> std::optional<std::string> {
    if (pos >= q.size() || q[pos] != '\'') return std::nullopt;
    ++pos;
    std::string value;
    while (pos < q.size() && q[pos] != '\'') {
      if (q[pos] == '\\') {
        if (pos + 1 >= q.size()) return std::nullopt;
        value += q[pos + 1];
        pos += 2;
        continue;
      }
      value += q[pos++];
    }
    if (pos >= q.size()) return std::nullopt;
    ++pos;
    return value;
  };
  while (true) {
    skip_spaces();
    if (pos < q.size() && q[pos] == '\'') {
      auto value = quoted();
      if (!value) return std::nullopt;
      skip_spaces();
      if (q.substr(pos, 10) != "in parents") return std::nullopt;
      pos += 10;
      out.push_back({Condition::Kind::in_parents, *value});
    } else {
      std::size_t start = pos;
      while (pos < q.size() && std::isalpha(static_cast<unsigned char>(q[pos]))) ++pos;
      const std::string field(q.substr(start, pos - start));
      skip_spaces();
      bool negated = false;
      if (q.substr(pos, 2) == "!=") {
        negated = true;
        pos += 2;
      } else if (q.substr(pos, 1) == "=") {
        pos += 1;
      } else {
        return std::nullopt;
      }
      skip_spaces();
      if (field == "trashed" && !negated) {
        if (q.substr(pos, 5) == "false") out.push_back({Condition::Kind::trashed, "", false}), pos += 5;
        else if (q.substr(pos, 4) == "true") out.push_back({Condition::Kind::trashed, "", true}), pos += 4;
        else return std::nullopt;
      } else if (field == "name" && !negated) {
        auto value = quoted();
        if (!value) return std::nullopt;
        out.push_back({Condition::Kind::name, *value});
      } else if (field == "mimeType") {
        auto value = quoted();
        if (!value) return std::nullopt;
        out.push_back({negated ? Condition::Kind::mime_not : Condition::Kind::mime, *value});
      } else {
        return std::nullopt;
      }
    }
    skip_spaces();
    if (pos == q.size()) return out;
    if (q.substr(pos, 4) != "and ") return std::nullopt;
    pos += 4;
  }
}

bool matches(const DriveItem& item, const std::vector<Condition>& conditions) {
  for (const auto& c : conditions) {
    switch (c.kind) {
      case Condition::Kind::name:
        if (item.name != c.value) return false;
        break;
      case Condition::Kind::mime:
        if (item.mime_type != c.value) return false;
        break;
      case Condition::Kind::mime_not:
        if (item.mime_type == c.value) return false;
        break;
      case Condition::Kind::trashed:
        if (item.trashed != c.flag) return false;
        break;
      case Condition::Kind::in_parents:
        if (std::find(item.parents.begin(), item.parents.end(), c.value) == item.parents.end()) return false;
        break;
    }
  }
  return true;
}

Json item_json(const DriveItem& item, const std::vector<std::string>& fields) {
  Json out = Json::object();
  auto put = [&](const std::string& field) {
    if (field == "kind") out["kind"] = "drive#file";
    else if (field == "id") out["id"] = item.id;
    else if (field == "name") out["name"] = item.name;
    else if (field == "mimeType") out["mimeType"] = item.mime_type;
    else if (field == "parents") out["parents"] = item.parents;
    else if (field == "trashed") out["trashed"] = item.trashed;
    else if (field == "size" && !item.is_folder()) out["size"] = std::to_string(item.content.size());
    else if (field == "headRevisionId" && !item.is_folder()) out["headRevisionId"] = item.head_revision_id;
    else if (field == "createdTime") out["createdTime"] = item.created_time;
  };
  for (const auto& field : fields) put(field);
  return out;
}

const std::vector<std::string> kDefaultFields = {"kind", "id", "name", "mimeType"};

// "files(id,name)" → {id, name}; none when `fields` names no file fields.
std::vector<std::string> file_fields(const std::optional<std::string>& fields) {
  if (!fields) return kDefaultFields;
  const auto open = fields->find("files(");
  if (open == std::string::npos) return {};
  const auto close = fields->find(')', open);
  std::vector<std::string> out;
  std::string list = fields->substr(open + 6, close == std::string::npos ? std::string::npos : close - open - 6);
  std::size_t start = 0;
  while (start <= list.size()) {
    auto comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (comma > start) out.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

// The members a reply of one file gives: those the comma list of `fields` names at its top level
// ("id,headRevisionId"), or Drive's default set without it.
std::vector<std::string> resource_fields(const std::optional<std::string>& fields) {
  if (!fields) return kDefaultFields;
  std::vector<std::string> out;
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t i = 0; i <= fields->size(); ++i) {
    const char c = i < fields->size() ? (*fields)[i] : ',';
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c != ',' || depth > 0) continue;
    if (i > start) out.push_back(fields->substr(start, i - start));
    start = i + 1;
  }
  return out;
}

// "multipart/related; boundary=X" → X.
std::optional<std::string> boundary_of(const RecordedRequest& request) {
  auto type = request.header("content-type");
  if (!type || !type->starts_with("multipart/related")) return std::nullopt;
  const auto at = type->find("boundary=");
  if (at == std::string::npos) return std::nullopt;
  std::string boundary = type->substr(at + 9);
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') boundary = boundary.substr(1, boundary.size() - 2);
  return boundary;
}

struct Part {
  std::string content_type;
  std::string body;
};

// Exactly two parts, each with its headers, framed by CRLF delimiter lines.
std::optional<std::vector<Part>> split_multipart(const std::string& body, const std::string& boundary) {
  const std::string delimiter = "--" + boundary;
  if (!body.starts_with(delimiter + "\r\n")) return std::nullopt;
  std::vector<Part> parts;
  std::size_t pos = delimiter.size() + 2;
  while (true) {
    const auto next = body.find("\r\n" + delimiter, pos);
    if (next == std::string::npos) return std::nullopt;
    const std::string raw = body.substr(pos, next - pos);
    const auto blank = raw.find("\r\n\r\n");
    if (blank == std::string::npos) return std::nullopt;
    Part part;
    const std::string headers = raw.substr(0, blank);
    std::size_t line_start = 0;
    while (line_start < headers.size()) {
      auto line_end = headers.find("\r\n", line_start);
      if (line_end == std::string::npos) line_end = headers.size();
      const std::string line = headers.substr(line_start, line_end - line_start);
      if (line.starts_with("Content-Type: ")) part.content_type = line.substr(14);
      line_start = line_end + 2;
    }
    part.body = raw.substr(blank + 4);
    parts.push_back(std::move(part));
    pos = next + 2 + delimiter.size();
    if (body.compare(pos, 4, "--\r\n") == 0 && pos + 4 == body.size()) break;
    if (body.compare(pos, 2, "\r\n") != 0) return std::nullopt;
    pos += 2;
  }
  if (parts.size() != 2) return std::nullopt;
  return parts;
}

std::string after(const std::string& path, std::string_view prefix) { return path.substr(prefix.size()); }

// The kind of Drive request, as request_counts() names it.
std::string request_kind(const RecordedRequest& request) {
  static constexpr std::string_view kFiles = "/drive/v3/files";
  static constexpr std::string_view kUpload = "/upload/drive/v3/files";
  const std::string& path = request.path;
  const std::string& method = request.method;
  if (path.starts_with(kUpload)) return method == "PUT" ? "uploadChunk" : "upload";
  if (path == kFiles) return method == "GET" ? "list" : method == "POST" ? "createFolder" : "other";
  if (!path.starts_with(std::string(kFiles) + "/")) return "other";
  if (path.ends_with("/copy")) return "copy";
  if (path.find("/revisions") != std::string::npos) return "revisions";
  if (method == "DELETE") return "delete";
  if (method == "PATCH") return "update";
  if (method == "GET") return request.query_value("alt") == "media" ? "download" : "get";
  return "other";
}

}  // namespace

ProviderFault drive_rate_limit(std::string method, std::string path, int status, std::string reason) {
  const std::string message = reason == "userRateLimitExceeded" ? "User Rate Limit Exceeded" : "Rate Limit Exceeded";
  const Json body = {{"error",
                      {{"errors", Json::array({{{"domain", "usageLimits"}, {"reason", reason}, {"message", message}}})},
                       {"code", status},
                       {"message", message}}}};
  return ProviderFault::reply(std::move(method), std::move(path), status, json::to_compact(body));
}

GoogleDriveFake::GoogleDriveFake(std::vector<std::string> tokens) : ProviderFake(std::move(tokens)) {
  set_identity({{"sub", "1234"}, {"email", "drive-user@example.test"}, {"email_verified", true}});
  // Benchmarks read what a command cost at the service; the request log would hold every body.
  server().control("request-counts", [this](const RecordedRequest&) { return Reply::json(200, request_counts()); });
}

Json GoogleDriveFake::request_counts() const {
  std::lock_guard lock(counts_mutex_);
  Json out = Json::object();
  std::int64_t total = 0;
  for (const auto& [kind, count] : counts_) {
    out[kind] = count;
    total += count;
  }
  out["total"] = total;
  return out;
}

GoogleDriveFake::~GoogleDriveFake() { stop(); }

std::string GoogleDriveFake::fresh_id() { return fmt::format("drv{:05d}AbC_-x", ++next_id_); }
std::string GoogleDriveFake::fresh_revision_id() { return fmt::format("0B{:05d}rev", ++next_id_); }

std::string GoogleDriveFake::fresh_created_time() {
  const std::int64_t ms = ++created_ms_;
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}.{:03d}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                     utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
}

std::string GoogleDriveFake::add_folder(const std::string& name, const std::string& parent, const std::string& id) {
  std::lock_guard lock(model_mutex_);
  DriveItem item{id.empty() ? fresh_id() : id, name, kFolderMime, {parent}, false, "", "", fresh_created_time(), {}};
  items_.push_back(item);
  index_item(items_.size() - 1);
  return item.id;
}

std::string GoogleDriveFake::add_file(const std::string& name, const std::string& parent, const std::string& content,
                                      const std::string& id, const std::string& mime_type) {
  std::lock_guard lock(model_mutex_);
  DriveItem item{id.empty() ? fresh_id() : id, name, mime_type, {parent}, false, content, "", fresh_created_time(), {}};
  if (!item.is_folder()) item.head_revision_id = fresh_revision_id();
  items_.push_back(item);
  index_item(items_.size() - 1);
  return item.id;
}

void GoogleDriveFake::trash(const std::string& id) {
  std::lock_guard lock(model_mutex_);
  for (auto& item : items_)
    if (item.id == id) item.trashed = true;
}

std::vector<DriveItem> GoogleDriveFake::items() const {
  std::lock_guard lock(model_mutex_);
  return items_;
}

std::optional<DriveItem> GoogleDriveFake::item(const std::string& id) const {
  std::lock_guard lock(model_mutex_);
  for (const auto& item : items_)
    if (item.id == id) return item;
  return std::nullopt;
}

std::vector<DriveItem> GoogleDriveFake::named(const std::string& name) const {
  std::lock_guard lock(model_mutex_);
  std::vector<DriveItem> out;
  for (const auto& item : items_)
    if (item.name == name) out.push_back(item);
  return out;
}

std::optional<std::string> GoogleDriveFake::content_at(const std::string& path) const {
  std::lock_guard lock(model_mutex_);
  std::string parent = "root";
  std::size_t start = 0;
  const DriveItem* found = nullptr;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    found = nullptr;
    for (const auto& item : items_) {
      if (!item.trashed && item.name == name &&
          std::find(item.parents.begin(), item.parents.end(), parent) != item.parents.end()) {
        found = &item;
        break;
      }
    }
    if (!found) return std::nullopt;
    parent = found->id;
    start = end + 1;
  }
  if (!found || found->is_folder()) return std::nullopt;
  return found->content;
}

std::vector<std::string> GoogleDriveFake::queries() const {
  std::lock_guard lock(model_mutex_);
  return queries_;
}

void GoogleDriveFake::add_parent(const std::string& id, const std::string& parent) {
  std::lock_guard lock(model_mutex_);
  for (auto& item : items_)
    if (item.id == id) item.parents.push_back(parent);
  reindex();
}

void GoogleDriveFake::set_page_size_cap(int entries) {
  std::lock_guard lock(model_mutex_);
  page_size_cap_ = std::max(entries, 1);
}

void GoogleDriveFake::set_leading_empty_pages(int pages) {
  std::lock_guard lock(model_mutex_);
  leading_empty_pages_ = std::max(pages, 0);
}

void GoogleDriveFake::repeat_page_token(const std::string& folder_id) {
  std::lock_guard lock(model_mutex_);
  repeating_folders_.insert(folder_id);
}

void GoogleDriveFake::report_incomplete_search(const std::string& folder_id) {
  std::lock_guard lock(model_mutex_);
  incomplete_folders_.insert(folder_id);
}

void GoogleDriveFake::leave_out(const std::string& item_id, const std::string& member) {
  std::lock_guard lock(model_mutex_);
  left_out_[item_id].insert(member);
}

void GoogleDriveFake::list_with_empty_id(const std::string& item_id) {
  std::lock_guard lock(model_mutex_);
  blank_ids_.insert(item_id);
}

void GoogleDriveFake::set_listed_size(const std::string& item_id, Json size) {
  std::lock_guard lock(model_mutex_);
  listed_sizes_[item_id] = std::move(size);
}

void GoogleDriveFake::refuse_delete_with_children(const std::string& folder_id) {
  std::lock_guard lock(model_mutex_);
  guarded_folders_.insert(folder_id);
}

void GoogleDriveFake::set_delete_delay(std::chrono::milliseconds delay) {
  std::lock_guard lock(model_mutex_);
  delete_delay_ = delay;
}

int GoogleDriveFake::peak_deletes_in_flight() const {
  std::lock_guard lock(model_mutex_);
  return peak_deletes_in_flight_;
}

Reply GoogleDriveFake::unauthorized() const {
  const std::string message =
      "Request had invalid authentication credentials. Expected OAuth 2 access token, login cookie or other valid "
      "authentication credential. See https://developers.google.com/identity/sign-in/web/devconsole-project.";
  Reply reply = Reply::json(
      401, {{"error",
             {{"code", 401},
              {"message", message},
              {"errors", Json::array({{{"message", "Invalid Credentials"},
                                       {"domain", "global"},
                                       {"reason", "authError"},
                                       {"location", "Authorization"},
                                       {"locationType", "header"}}})},
              {"status", "UNAUTHENTICATED"}}}});
  reply.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"https://accounts.google.com/\", error=\"invalid_token\"");
  return reply;
}

bool GoogleDriveFake::needs_token(const RecordedRequest& request) const {
  // A resumable session's address is its own authorisation.
  return !(request.method == "PUT" && request.path.starts_with("/upload/drive/v3/files") &&
           request.query_value("upload_id"));
}

Reply GoogleDriveFake::model(const RecordedRequest& request, const Effects& effects) {
  static constexpr std::string_view kFiles = "/drive/v3/files";
  static constexpr std::string_view kUpload = "/upload/drive/v3/files";
  const std::string& path = request.path;
  const std::string& method = request.method;
  {
    std::lock_guard lock(counts_mutex_);
    ++counts_[request_kind(request)];
  }

  if (path.starts_with(kUpload)) {
    std::optional<std::string> file_id;
    if (path.size() > kUpload.size()) {
      if (path[kUpload.size()] != '/') return drive_error(404, "notFound", "Not Found");
      file_id = after(path, std::string(kUpload) + "/");
    }
    if (method == "PUT" && request.query_value("upload_id")) return session_chunk(request, effects);
    const auto type = request.query_value("uploadType").value_or("");
    const bool create = method == "POST" && !file_id;
    const bool update = method == "PATCH" && file_id;
    if (!create && !update) return drive_error(404, "notFound", "Not Found");
    if (type == "multipart") return multipart(request, file_id);
    if (type == "resumable") return open_session(request, file_id);
    if (type == "media") {
      // Bytes alone: a new file is "Untitled" at the top of the drive, an update keeps its metadata.
      std::lock_guard lock(model_mutex_);
      return store(Json::object(), request.query_value("fields"), file_id, request.body,
                   request.header("content-type").value_or("application/octet-stream"));
    }
    return drive_error(400, "invalid", "Invalid value for uploadType");
  }

  if (path == kFiles) {
    if (method == "GET") return search(request);
    if (method == "POST") return create(request);
    return drive_error(405, "methodNotAllowed", "Method not allowed");
  }
  if (path.starts_with(std::string(kFiles) + "/") && path.ends_with("/copy")) {
    const std::string id = after(path, std::string(kFiles) + "/");
    if (method != "POST") return drive_error(404, "notFound", "Not Found");
    return copy(request, id.substr(0, id.size() - std::string_view("/copy").size()));
  }
  if (path.starts_with(std::string(kFiles) + "/")) {
    const std::string id = after(path, std::string(kFiles) + "/");
    if (const auto at = id.find("/revisions"); at != std::string::npos) {
      if (method != "GET") return drive_error(404, "notFound", "Not Found");
      std::lock_guard lock(model_mutex_);
      return revisions(request, id.substr(0, at), id.substr(at + std::string_view("/revisions").size()));
    }
    if (method == "DELETE") return remove(id);
    if (method == "PATCH") return update_metadata(request, id);
    std::lock_guard lock(model_mutex_);
    DriveItem* found = find_item(id);
    if (!found) return not_found(id);
    if (method == "GET") {
      if (request.query_value("alt") == "media") {
        if (found->is_folder()) return drive_error(403, "fileNotDownloadable", "Only files with binary content can be downloaded.");
        return Reply::text(200, found->content, found->mime_type);
      }
      return Reply::json(200, item_json(*found, resource_fields(request.query_value("fields"))));
    }
  }
  return drive_error(404, "notFound", "Not Found");
}

Reply GoogleDriveFake::search(const RecordedRequest& request) {
  const std::string q = request.query_value("q").value_or("");
  std::lock_guard lock(model_mutex_);
  queries_.push_back(q);
  // Without q every file the caller may see is listed.
  auto conditions = q.empty() ? std::optional<std::vector<Condition>>(std::in_place) : parse_query(q);
  auto invalid = [](const std::string& location) {
    return Reply::json(400, {{"error",
                              {{"code", 400},
                               {"message", "Invalid Value"},
                               {"errors", Json::array({{{"message", "Invalid Value"},
                                                        {"domain", "global"},
                                                        {"reason", "invalid"},
                                                        {"location", location},
                                                        {"locationType", "parameter"}}})}}}});
  };
  if (!conditions) return invalid("q");
  std::string folder;
  for (const auto& condition : *conditions)
    if (condition.kind == Condition::Kind::in_parents) folder = condition.value;

  // Items are kept in creation order, which orderBy createdTime asks for; other orders are not
  // modelled and refused.
  if (auto order = request.query_value("orderBy"); order && *order != "createdTime") return invalid("orderBy");
  int page_size = 100;
  if (auto size = request.query_value("pageSize")) page_size = std::clamp(std::atoi(size->c_str()), 1, 1000);
  page_size = std::min(page_size, page_size_cap_);
  // Tokens: "o<offset>" for the entries from there, "e<n>" for n more empty pages first.
  std::size_t offset = 0;
  int empty_pages = leading_empty_pages_;
  if (auto token = request.query_value("pageToken")) {
    if (token->size() < 2 || ((*token)[0] != 'o' && (*token)[0] != 'e') || token->size() > 12 ||
        token->find_first_not_of("0123456789", 1) != std::string::npos)
      return invalid("pageToken");
    const std::size_t number = std::stoul(token->substr(1));
    empty_pages = (*token)[0] == 'e' ? static_cast<int>(number) : 0;
    offset = (*token)[0] == 'o' ? number : 0;
  }

  const auto fields_text = request.query_value("fields");
  const auto fields = file_fields(fields_text);
  std::optional<std::string> name;
  for (const auto& condition : *conditions)
    if (condition.kind == Condition::Kind::name) name = condition.value;
  std::vector<const DriveItem*> found;
  for (const std::size_t position : candidates(folder, name))
    if (matches(items_[position], *conditions)) found.push_back(&items_[position]);

  Json files = Json::array();
  for (std::size_t i = offset; empty_pages == 0 && i < found.size() && i < offset + static_cast<std::size_t>(page_size); ++i) {
    const DriveItem& item = *found[i];
    Json entry = item_json(item, fields);
    if (entry.contains("size"))
      if (auto listed = listed_sizes_.find(item.id); listed != listed_sizes_.end()) entry["size"] = listed->second;
    if (blank_ids_.contains(item.id) && entry.contains("id")) entry["id"] = "";
    if (auto out = left_out_.find(item.id); out != left_out_.end())
      for (const auto& member : out->second) entry.erase(member);
    files.push_back(std::move(entry));
  }
  std::optional<std::string> next;
  if (empty_pages > 0) next = empty_pages > 1 ? "e" + std::to_string(empty_pages - 1) : "o0";
  else if (repeating_folders_.contains(folder)) next = "o" + std::to_string(page_size);
  else if (offset + static_cast<std::size_t>(page_size) < found.size()) next = "o" + std::to_string(offset + page_size);

  // Top-level members: the ones named in `fields`, or Drive's default set.
  auto asked = [&](std::string_view member) {
    if (!fields_text) return member != "nextPageToken" || next.has_value();
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= fields_text->size(); ++i) {
      const char c = i < fields_text->size() ? (*fields_text)[i] : ',';
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == ',' && depth == 0) {
        std::string_view name = std::string_view(*fields_text).substr(start, i - start);
        if (auto paren = name.find('('); paren != std::string_view::npos) name = name.substr(0, paren);
        if (name == member) return true;
        start = i + 1;
      }
    }
    return false;
  };
  Json reply = Json::object();
  if (!fields_text) reply["kind"] = "drive#fileList";
  if (next && asked("nextPageToken")) reply["nextPageToken"] = *next;
  if (asked("incompleteSearch")) reply["incompleteSearch"] = incomplete_folders_.contains(folder);
  if (asked("files")) reply["files"] = files;
  return Reply::json(200, reply);
}

// files.update without media: the body's name, and moves by addParents and removeParents (Drive
// refuses "parents" in the body of an update).
Reply GoogleDriveFake::update_metadata(const RecordedRequest& request, const std::string& id) {
  Json metadata = Json::object();
  if (!request.body.empty()) {
    auto parsed = json::parse_text(request.body);
    if (!parsed || !parsed->is_object()) return drive_error(400, "parseError", "Parse Error");
    metadata = std::move(*parsed);
  }
  if (metadata.contains("parents"))
    return drive_error(403, "fieldNotWritable", "The resource body includes fields which are not directly writable.");
  auto ids = [](const std::optional<std::string>& list) {
    std::vector<std::string> out;
    if (!list) return out;
    std::size_t start = 0;
    while (start <= list->size()) {
      auto comma = list->find(',', start);
      if (comma == std::string::npos) comma = list->size();
      if (comma > start) out.push_back(list->substr(start, comma - start));
      start = comma + 1;
    }
    return out;
  };
  std::lock_guard lock(model_mutex_);
  DriveItem* found = find_item(id);
  if (!found) return not_found(id);
  for (const auto& parent : ids(request.query_value("addParents"))) {
    const DriveItem* folder = find_item(parent);
    if (parent != "root" && (!folder || !folder->is_folder())) return not_found(parent);
  }
  found = find_item(id);
  for (const auto& parent : ids(request.query_value("removeParents"))) std::erase(found->parents, parent);
  for (const auto& parent : ids(request.query_value("addParents")))
    if (std::find(found->parents.begin(), found->parents.end(), parent) == found->parents.end())
      found->parents.push_back(parent);
  if (metadata.contains("name") && metadata["name"].is_string()) found->name = metadata["name"].get<std::string>();
  reindex();
  return Reply::json(200, item_json(*find_item(id), resource_fields(request.query_value("fields"))));
}

// revisions.list ("", oldest first) and revisions.get ("/{revisionId}", its bytes with alt=media).
Reply GoogleDriveFake::revisions(const RecordedRequest& request, const std::string& id, const std::string& rest) {
  const DriveItem* found = find_item(id);
  if (!found) return not_found(id);
  if (found->is_folder()) return drive_error(403, "revisionsNotSupported", "The file does not support revisions.");
  if (rest.empty()) {
    Json listed = Json::array();
    for (const auto& [revision, content] : found->earlier_revisions) listed.push_back({{"id", revision}});
    listed.push_back({{"id", found->head_revision_id}});
    for (auto& revision : listed) revision["kind"] = "drive#revision";
    return Reply::json(200, {{"kind", "drive#revisionList"}, {"revisions", listed}});
  }
  if (!rest.starts_with("/")) return drive_error(404, "notFound", "Not Found");
  const std::string revision = rest.substr(1);
  const std::string* content = revision == found->head_revision_id ? &found->content : nullptr;
  for (const auto& [earlier, bytes] : found->earlier_revisions)
    if (earlier == revision) content = &bytes;
  if (!content) return drive_error(404, "revisionNotFound", "Revision not found: " + revision + ".");
  if (request.query_value("alt") == "media") return Reply::text(200, *content, found->mime_type);
  return Reply::json(200, {{"kind", "drive#revision"}, {"id", revision}});
}

std::optional<std::string> GoogleDriveFake::file_of(const RecordedRequest& request) const {
  static constexpr std::string_view kFiles = "/drive/v3/files/";
  static constexpr std::string_view kUpload = "/upload/drive/v3/files";
  std::lock_guard lock(model_mutex_);
  auto name_of = [&](std::string id) -> std::optional<std::string> {
    id = id.substr(0, id.find('/'));
    auto* self = const_cast<GoogleDriveFake*>(this);
    if (const DriveItem* item = self->find_item(id)) return item->name;
    return std::nullopt;
  };
  const std::string& path = request.path;
  if (path.starts_with(std::string(kUpload) + "/")) return name_of(path.substr(kUpload.size() + 1));
  if (path.starts_with(kFiles)) return name_of(path.substr(kFiles.size()));
  if (path == kUpload && request.method == "POST") {
    std::string metadata = request.body;
    if (auto boundary = boundary_of(request))
      if (auto parts = split_multipart(request.body, *boundary)) metadata = (*parts)[0].body;
    if (auto parsed = json::parse_text(metadata); parsed && parsed->is_object() && (*parsed)["name"].is_string())
      return (*parsed)["name"].get<std::string>();
    return std::nullopt;
  }
  if (path == "/drive/v3/files") {
    if (request.method == "POST")
      if (auto parsed = json::parse_text(request.body); parsed && parsed->is_object() && (*parsed)["name"].is_string())
        return (*parsed)["name"].get<std::string>();
    if (auto conditions = parse_query(request.query_value("q").value_or("")))
      for (const auto& condition : *conditions)
        if (condition.kind == Condition::Kind::name) return condition.value;
  }
  return std::nullopt;
}

Reply GoogleDriveFake::remove(const std::string& id) {
  std::chrono::milliseconds delay{0};
  {
    std::lock_guard lock(model_mutex_);
    peak_deletes_in_flight_ = std::max(peak_deletes_in_flight_, ++deletes_in_flight_);
    delay = delete_delay_;
  }
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  std::lock_guard lock(model_mutex_);
  --deletes_in_flight_;
  if (!find_item(id)) return not_found(id);
  if (guarded_folders_.contains(id) && std::any_of(items_.begin(), items_.end(), [&](const DriveItem& item) {
        return std::find(item.parents.begin(), item.parents.end(), id) != item.parents.end();
      }))
    return drive_error(403, "appNotAuthorizedToChild",
                       "The user has not granted the app " + id + " write access to the child file.");
  remove_tree(id);
  return Reply::empty(204);
}

// files.copy: a new file with the source's content; the body's name and parents (patch
// semantics) or else "Copy of {name}" beside the source. Folders cannot be copied.
Reply GoogleDriveFake::copy(const RecordedRequest& request, const std::string& source_id) {
  Json metadata = Json::object();
  if (!request.body.empty()) {
    auto parsed = json::parse_text(request.body);
    if (!parsed || !parsed->is_object()) return drive_error(400, "parseError", "Parse Error");
    metadata = std::move(*parsed);
  }
  std::lock_guard lock(model_mutex_);
  const DriveItem* found = find_item(source_id);
  if (!found || found->trashed) return not_found(source_id);
  if (found->is_folder()) return drive_error(403, "cannotCopyFile", "This file cannot be copied by the user.");
  if (!metadata.contains("name")) metadata["name"] = "Copy of " + found->name;
  if (!metadata.contains("parents")) metadata["parents"] = found->parents;
  if (!metadata.contains("mimeType")) metadata["mimeType"] = found->mime_type;
  ++copies_;
  const std::string content = found->content, mime_type = found->mime_type;
  return store(metadata, request.query_value("fields"), std::nullopt, content, mime_type);
}

int GoogleDriveFake::copies() const {
  std::lock_guard lock(model_mutex_);
  return copies_;
}

Reply GoogleDriveFake::create(const RecordedRequest& request) {
  auto metadata = json::parse_text(request.body);
  if (!metadata || !metadata->is_object()) return drive_error(400, "parseError", "Parse Error");
  std::lock_guard lock(model_mutex_);
  return store(*metadata, request.query_value("fields"), std::nullopt, "", "application/octet-stream");
}

Reply GoogleDriveFake::store(const Json& metadata, const std::optional<std::string>& fields,
                             const std::optional<std::string>& file_id, std::string content,
                             const std::string& content_type, std::string* stored_id) {
  if (file_id) {
    DriveItem* found = find_item(*file_id);
    if (!found) return not_found(*file_id);
    // Drive refuses the member on update even when empty; moves go through addParents/removeParents.
    if (metadata.contains("parents"))
      return drive_error(403, "fieldNotWritable", "The resource body includes fields which are not directly writable.");
    if (metadata.contains("name") && metadata["name"].is_string() && found->name != metadata["name"].get<std::string>()) {
      found->name = metadata["name"].get<std::string>();
      reindex();
    }
    if (!found->is_folder()) {
      found->earlier_revisions.emplace_back(found->head_revision_id, std::move(found->content));
      if (found->earlier_revisions.size() > 100) found->earlier_revisions.erase(found->earlier_revisions.begin());
      found->head_revision_id = fresh_revision_id();
    }
    found->content = std::move(content);
    if (stored_id) *stored_id = found->id;
    return Reply::json(200, item_json(*found, resource_fields(fields)));
  }
  DriveItem item;
  item.id = fresh_id();
  item.created_time = fresh_created_time();
  item.name = metadata.value("name", std::string("Untitled"));
  item.mime_type = metadata.value("mimeType", content_type);
  if (metadata.contains("parents") && metadata["parents"].is_array() && !metadata["parents"].empty()) {
    for (const auto& parent : metadata["parents"]) {
      if (!parent.is_string()) return drive_error(400, "invalid", "Invalid parents");
      const std::string id = parent.get<std::string>();
      if (const DriveItem* folder = find_item(id); id != "root" && (!folder || !folder->is_folder())) return not_found(id);
      item.parents.push_back(id);
    }
  } else {
    item.parents = {"root"};
  }
  item.content = std::move(content);
  if (!item.is_folder()) item.head_revision_id = fresh_revision_id();
  if (stored_id) *stored_id = item.id;
  Json reply = item_json(item, resource_fields(fields));
  items_.push_back(std::move(item));
  index_item(items_.size() - 1);
  return Reply::json(200, reply);
}

Reply GoogleDriveFake::multipart(const RecordedRequest& request, const std::optional<std::string>& file_id) {
  auto boundary = boundary_of(request);
  if (!boundary) return drive_error(400, "badContent", "Media type 'application/octet-stream' is not supported.");
  auto parts = split_multipart(request.body, *boundary);
  if (!parts) return drive_error(400, "badMultipart", "Malformed multipart body.");
  auto metadata = json::parse_text((*parts)[0].body);
  if (!metadata || !metadata->is_object()) return drive_error(400, "parseError", "Parse Error");
  std::lock_guard lock(model_mutex_);
  return store(*metadata, request.query_value("fields"), file_id, std::move((*parts)[1].body), (*parts)[1].content_type);
}

Reply GoogleDriveFake::open_session(const RecordedRequest& request, const std::optional<std::string>& file_id) {
  Json metadata = Json::object();
  if (!request.body.empty()) {
    auto parsed = json::parse_text(request.body);
    if (!parsed || !parsed->is_object()) return drive_error(400, "parseError", "Parse Error");
    metadata = *parsed;
  }
  Session session;
  session.metadata = json::to_compact(metadata);
  session.file_id = file_id;
  session.content_type = request.header("x-upload-content-type").value_or("application/octet-stream");
  session.fields = request.query_value("fields");
  if (auto length = request.header("x-upload-content-length")) session.total = std::stoull(*length);
  std::lock_guard lock(model_mutex_);
  if (file_id && !find_item(*file_id)) return not_found(*file_id);
  // The metadata of an update is judged when the session opens, as for a one-request update.
  if (file_id && metadata.contains("parents"))
    return drive_error(403, "fieldNotWritable", "The resource body includes fields which are not directly writable.");
  const std::string id = fmt::format("sess{:04d}", ++next_id_);
  sessions_[id] = std::move(session);
  Reply reply = Reply::empty(200);
  const std::string where = file_id ? "/upload/drive/v3/files/" + encoding::percent_encode(*file_id) : "/upload/drive/v3/files";
  reply.headers.emplace_back("Location", url(where + "?uploadType=resumable&upload_id=" + id));
  return reply;
}

Reply GoogleDriveFake::session_chunk(const RecordedRequest& request, const Effects& effects) {
  const std::string id = *request.query_value("upload_id");
  std::lock_guard lock(model_mutex_);
  if (effects.expire_session) sessions_.erase(id);
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return drive_error(404, "notFound", "Upload session not found or expired.");
  Session& session = found->second;

  // "bytes */T" asks for the state; "bytes a-b/T" brings bytes a to b.
  const std::string range = request.header("content-range").value_or("");
  const auto slash = range.rfind('/');
  if (!range.starts_with("bytes ") || slash == std::string::npos) return drive_error(400, "badRange", "Invalid Content-Range");
  const std::string span = range.substr(6, slash - 6);
  const std::uint64_t total = std::stoull(range.substr(slash + 1));
  if (session.total == 0) session.total = total;
  if (total != session.total) return drive_error(400, "badRange", "Content-Range total does not match the session");

  if (session.stored_id) {
    if (const DriveItem* item = find_item(*session.stored_id))
      return Reply::json(200, item_json(*item, resource_fields(session.fields)));
    return not_found(*session.stored_id);
  }
  auto state_reply = [&] {
    Reply reply = Reply::empty(308);
    if (!session.received.empty())
      reply.headers.emplace_back("Range", fmt::format("bytes=0-{}", session.received.size() - 1));
    return reply;
  };
  if (span == "*") return state_reply();

  const auto dash = span.find('-');
  if (dash == std::string::npos) return drive_error(400, "badRange", "Invalid Content-Range");
  const std::uint64_t first = std::stoull(span.substr(0, dash));
  const std::uint64_t last = std::stoull(span.substr(dash + 1));
  if (last < first || request.body.size() != last - first + 1)
    return drive_error(400, "badRange", "Content-Range does not match the body");
  // A chunk sent again after a lost reply may hold bytes the session already has: they are
  // passed over. A chunk that leaves a gap is refused.
  if (first > session.received.size())
    return drive_error(400, "badRange", fmt::format("Expected the bytes from {}", session.received.size()));
  const std::size_t held = static_cast<std::size_t>(session.received.size() - first);
  if (last + 1 < session.total && request.body.size() % (256 * 1024) != 0)
    return drive_error(400, "badChunk",
                       fmt::format("Invalid request. The number of bytes uploaded is required to be equal or greater than "
                                   "262144, except for the final request. The received request contained {} bytes.",
                                   request.body.size()));
  const std::size_t fresh = request.body.size() - std::min(request.body.size(), held);
  const std::size_t keep = fresh - std::min(fresh, effects.keep_fewer);
  session.received.append(request.body, std::min(request.body.size(), held), keep);
  if (session.received.size() < session.total) return state_reply();

  auto metadata = json::parse_text(session.metadata).value_or(Json::object());
  std::string stored;
  Reply reply =
      store(metadata, session.fields, session.file_id, std::move(session.received), session.content_type, &stored);
  session.received.clear();
  if (reply.status == 200) session.stored_id = stored;
  return reply;
}

void GoogleDriveFake::remove_tree(const std::string& id) {
  std::vector<std::string> doomed{id};
  std::set<std::string> gone{id};
  for (std::size_t i = 0; i < doomed.size(); ++i)
    if (auto children = children_.find(doomed[i]); children != children_.end())
      for (const std::size_t position : children->second)
        if (gone.insert(items_[position].id).second) doomed.push_back(items_[position].id);
  std::erase_if(items_, [&](const DriveItem& item) { return gone.contains(item.id); });
  reindex();
}

DriveItem* GoogleDriveFake::find_item(const std::string& id) {
  const auto found = positions_.find(id);
  return found == positions_.end() ? nullptr : &items_[found->second];
}

void GoogleDriveFake::index_item(std::size_t position) {
  const DriveItem& item = items_[position];
  positions_.emplace(item.id, position);  // the first of an id, as a scan in creation order finds
  for (const auto& parent : item.parents) {
    children_[parent].push_back(position);
    children_by_name_[parent + '\0' + item.name].push_back(position);
  }
}

void GoogleDriveFake::reindex() {
  positions_.clear();
  children_.clear();
  children_by_name_.clear();
  for (std::size_t position = 0; position < items_.size(); ++position) index_item(position);
}

std::vector<std::size_t> GoogleDriveFake::candidates(const std::string& folder,
                                                     const std::optional<std::string>& name) const {
  if (folder.empty()) {
    std::vector<std::size_t> all(items_.size());
    for (std::size_t position = 0; position < all.size(); ++position) all[position] = position;
    return all;
  }
  const auto& index = name ? children_by_name_ : children_;
  const auto found = index.find(name ? folder + '\0' + *name : folder);
  if (found == index.end()) return {};
  // An item listed twice under one folder (two equal parents) is answered once.
  std::vector<std::size_t> out = found->second;
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace tessaline::testing

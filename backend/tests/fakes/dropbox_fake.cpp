#include "fakes/dropbox_fake.hpp"

#include <fmt/format.h>

#include "backup/repository/content.hpp"
#include "support/encoding.hpp"
#include "support/text.hpp"

namespace tessaline::testing {

namespace {

Reply conflict(const std::string& summary, Json error) {
  return Reply::json(409, {{"error_summary", summary}, {"error", std::move(error)}});
}

Reply path_not_found(const std::string& tag) {
  return conflict(tag + "/not_found/..", {{".tag", tag}, {tag, {{".tag", "not_found"}}}});
}

Reply bad_input(const std::string& call, const std::string& detail) {
  return Reply::text(400, fmt::format("Error in call to API function \"{}\": {}", call, detail), "text/plain; charset=utf-8");
}

// Dropbox compares paths without regard to case; "path_lower" is its name for the folded form.
std::string path_lower(const std::string& path) { return text::to_lower(path); }

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Dropbox's content hash: SHA-256 over the SHA-256 digests of the 4 MiB blocks.
std::string content_hash(const std::string& content) {
  constexpr std::size_t kBlock = 4 * 1024 * 1024;
  std::string digests;
  for (std::size_t offset = 0; offset < content.size(); offset += kBlock)
    digests += encoding::from_hex(backup::sha256_hex(std::string_view(content).substr(offset, kBlock))).value();
  return backup::sha256_hex(digests);
}

// What the service refuses in a path as malformed: bytes that are not UTF-8, a backslash, and
// characters outside the Basic Multilingual Plane (emoji among them).
bool malformed(const std::string& path) {
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t length = text::utf8_sequence_length(std::string_view(path).substr(i));
    if (length == 0 || length == 4 || path[i] == '\\') return true;
    i += length;
  }
  return false;
}

bool under(const std::string& path, const std::string& folder) {
  return folder.empty() ? true : path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

}  // namespace

ProviderFault dropbox_too_many_write_operations(std::string method, std::string path) {
  // The plain upload nests the write error under its path; finish and deletion name it at the top.
  const Json error = path == "/2/files/upload"
                         ? Json{{".tag", "path"}, {"reason", {{".tag", "too_many_write_operations"}}}, {"upload_session_id", ""}}
                         : Json{{".tag", "too_many_write_operations"}};
  const std::string summary =
      path == "/2/files/upload" ? "path/too_many_write_operations/.." : "too_many_write_operations/..";
  return ProviderFault::reply(std::move(method), std::move(path), 409,
                              json::to_compact(Json{{"error_summary", summary}, {"error", error}}));
}

DropboxFake::DropboxFake(std::vector<std::string> tokens) : ProviderFake(std::move(tokens)) {
  set_identity({{"account_id", "dbid:1234"}, {"email", "dropbox-user@example.test"}});
}

DropboxFake::~DropboxFake() { stop(); }

void DropboxFake::make_parents(const std::string& path) {
  for (std::string folder = parent_of(path); !folder.empty(); folder = parent_of(folder)) {
    auto& entry = entries_[path_lower(folder)];
    if (entry.path_display.empty()) entry = Entry{folder, true, "", fmt::format("id:fake{:05d}", ++next_id_), ""};
  }
}

DropboxFake::Entry DropboxFake::file_entry(std::string path_display, std::string content, std::string id) {
  // Revs are hexadecimal, nine digits or more.
  return Entry{std::move(path_display), false, std::move(content), std::move(id), fmt::format("{:09x}", ++next_id_ + 0x15f000)};
}

Json DropboxFake::metadata(const Entry& entry) const {
  const auto slash = entry.path_display.rfind('/');
  Json out = {{".tag", entry.folder ? "folder" : "file"},
              {"name", entry.path_display.substr(slash + 1)},
              {"path_lower", path_lower(entry.path_display)},
              {"path_display", entry.path_display},
              {"id", entry.id}};
  if (!entry.folder) {
    out["size"] = entry.content.size();
    out["content_hash"] = content_hash(entry.content);
    out["rev"] = entry.rev;
    out["client_modified"] = "2024-01-01T00:00:00Z";
    out["server_modified"] = "2024-01-01T00:00:00Z";
  }
  return out;
}

void DropboxFake::put_file(const std::string& path, const std::string& content) {
  std::lock_guard lock(model_mutex_);
  make_parents(path);
  entries_[path_lower(path)] = file_entry(path, content, fmt::format("id:fake{:05d}", ++next_id_));
}

void DropboxFake::put_folder(const std::string& path) {
  std::lock_guard lock(model_mutex_);
  make_parents(path);
  entries_[path_lower(path)] = Entry{path, true, "", fmt::format("id:fake{:05d}", ++next_id_), ""};
}

void DropboxFake::add_deleted_entry(const std::string& path) {
  std::lock_guard lock(model_mutex_);
  deleted_.push_back(path);
}

std::optional<std::string> DropboxFake::content_at(const std::string& path) const {
  std::lock_guard lock(model_mutex_);
  auto found = entries_.find(path_lower(path));
  if (found == entries_.end() || found->second.folder) return std::nullopt;
  return found->second.content;
}

std::vector<std::string> DropboxFake::file_paths() const {
  std::lock_guard lock(model_mutex_);
  std::vector<std::string> out;
  for (const auto& [key, entry] : entries_)
    if (!entry.folder) out.push_back(entry.path_display);
  return out;
}

void DropboxFake::set_page_size(std::size_t entries) {
  std::lock_guard lock(model_mutex_);
  page_size_ = std::max<std::size_t>(entries, 1);
}

void DropboxFake::set_delete_file_limit(std::size_t files) {
  std::lock_guard lock(model_mutex_);
  delete_file_limit_ = files;
}

void DropboxFake::set_batch_checks_in_progress(int checks) {
  std::lock_guard lock(model_mutex_);
  batch_checks_in_progress_ = std::max(checks, 0);
}

std::size_t DropboxFake::files_under(const std::string& folder) const {
  std::size_t files = 0;
  for (const auto& [key, entry] : entries_)
    if (!entry.folder && (key == folder || under(key, folder))) ++files;
  return files;
}

std::pair<Json, bool> DropboxFake::delete_entry(const std::string& path) {
  auto found = entries_.find(path_lower(path));
  if (found == entries_.end()) return {{{".tag", "path_lookup"}, {"path_lookup", {{".tag", "not_found"}}}}, false};
  const std::string folder = path_lower(path);
  if (files_under(folder) > delete_file_limit_) return {{{".tag", "too_many_files"}}, false};
  Json gone = metadata(found->second);
  std::erase_if(entries_, [&](const auto& entry) { return entry.first == folder || under(entry.first, folder); });
  deleted_.push_back(gone["path_display"].get<std::string>());
  return {gone, true};
}

Reply DropboxFake::unauthorized() const {
  return Reply::json(401, {{"error_summary", "invalid_access_token/.."}, {"error", {{".tag", "invalid_access_token"}}}});
}

int DropboxFake::copies() const {
  std::lock_guard lock(model_mutex_);
  return copies_;
}

Reply DropboxFake::model(const RecordedRequest& request, const Effects& effects) {
  if (request.method != "POST") return Reply::text(405, "Method not allowed", "text/plain");
  const std::string& path = request.path;
  if (!path.starts_with("/2/files/")) return Reply::text(404, "Unknown API function", "text/plain");
  const std::string call = "files/" + path.substr(9);
  std::lock_guard lock(model_mutex_);
  if (call == "files/upload" || call == "files/download" || call.starts_with("files/upload_session/"))
    return content_call(request, call, effects);
  return api_call(request, call);
}

Reply DropboxFake::commit(const Json& argument, std::string content) {
  if (!argument.is_object() || !argument.contains("path") || !argument["path"].is_string())
    return conflict("path/malformed_path/..", {{".tag", "path"}, {"reason", {{".tag", "malformed_path"}}}});
  const std::string path = argument["path"].get<std::string>();
  if (!path.starts_with("/") || path.ends_with("/") || malformed(path))
    return conflict("path/malformed_path/..", {{".tag", "path"}, {"reason", {{".tag", "malformed_path"}}}});
  // WriteMode: "add" and "overwrite" may come as plain texts, "update" only as the tagged
  // union with the rev it expects.
  std::string mode = "add";
  std::optional<std::string> expected_rev;
  if (argument.contains("mode")) {
    const Json& given = argument["mode"];
    const Json* tag = given.is_object() && given.contains(".tag") ? &given[".tag"] : &given;
    if (!tag->is_string()) return bad_input("files/upload", "mode: expected a WriteMode");
    mode = tag->get<std::string>();
    if (mode == "update") {
      if (!given.is_object() || !given.contains("update") || !given["update"].is_string())
        return bad_input("files/upload", "mode: missing the rev of \"update\"");
      expected_rev = given["update"].get<std::string>();
    } else if (mode != "add" && mode != "overwrite") {
      return bad_input("files/upload", "mode: unknown tag \"" + mode + "\"");
    }
  }
  const bool strict = argument.value("strict_conflict", false);
  const auto write_conflict = [] {
    return conflict("path/conflict/file/..",
                    {{".tag", "path"}, {"reason", {{".tag", "conflict"}, {"conflict", {{".tag", "file"}}}}}});
  };
  auto found = entries_.find(path_lower(path));
  if (found != entries_.end() && found->second.folder) return write_conflict();
  if (found != entries_.end() && mode != "overwrite" && !(mode == "update" && found->second.rev == *expected_rev)) {
    // A file that already holds these very bytes is no conflict (nothing is written), except
    // for a strict update, which always wants its rev.
    if (found->second.content == content && !(strict && mode == "update")) return Reply::json(200, metadata(found->second));
    return write_conflict();
  }
  // An update whose file is gone is written, unless the caller asked to be strict.
  if (found == entries_.end() && mode == "update" && strict) return write_conflict();
  make_parents(path);
  Entry& entry = entries_[path_lower(path)];
  const std::string display = found != entries_.end() ? entry.path_display : path;
  entry = file_entry(display, std::move(content), entry.id.empty() ? fmt::format("id:fake{:05d}", ++next_id_) : entry.id);
  return Reply::json(200, metadata(entry));
}

std::optional<std::string> DropboxFake::file_of(const RecordedRequest& request) const {
  auto argument = json::parse_text(request.header("dropbox-api-arg").value_or(request.body));
  if (!argument || !argument->is_object() || !argument->contains("path") || !(*argument)["path"].is_string())
    return std::nullopt;
  return (*argument)["path"].get<std::string>();
}

Reply DropboxFake::content_call(const RecordedRequest& request, const std::string& call, const Effects& effects) {
  const std::string header = request.header("dropbox-api-arg").value_or("");
  for (unsigned char c : header)
    if (c > 0x7E || c < 0x20) return bad_input(call, "HTTP header \"Dropbox-API-Arg\": could not decode input as JSON");
  auto parsed = json::parse_text(header);
  if (!parsed || !parsed->is_object())
    return bad_input(call, "HTTP header \"Dropbox-API-Arg\": could not decode input as JSON");
  const Json& argument = *parsed;
  const std::string type = request.header("content-type").value_or("");

  if (call == "files/download") {
    if (!type.empty() && type != "text/plain" && type != "application/octet-stream")
      return bad_input(call, fmt::format("Bad HTTP \"Content-Type\" header: \"{}\".  Expecting one of \"text/plain\", "
                                         "\"application/octet-stream\".",
                                         type));
    if (!argument.contains("path") || !argument["path"].is_string()) return bad_input(call, "missing path");
    auto found = entries_.find(path_lower(argument["path"].get<std::string>()));
    if (found == entries_.end()) return path_not_found("path");
    if (found->second.folder)
      return conflict("path/not_file/..", {{".tag", "path"}, {"path", {{".tag", "not_file"}}}});
    Reply reply = Reply::text(200, found->second.content, "application/octet-stream");
    reply.headers.emplace_back("Dropbox-API-Result", json::to_compact(metadata(found->second)));
    return reply;
  }

  if (type != "application/octet-stream" && type != "text/plain; charset=dropbox-cors-hack")
    return bad_input(call, fmt::format("Bad HTTP \"Content-Type\" header: \"{}\".  Expecting one of "
                                       "\"application/octet-stream\", \"text/plain; charset=dropbox-cors-hack\".",
                                       type));
  if (call == "files/upload") return commit(argument, request.body);

  if (call == "files/upload_session/start") {
    const std::string id = fmt::format("AAAAAFakeSession{:05d}", ++next_id_);
    sessions_[id].received = request.body;
    return Reply::json(200, {{"session_id", id}});
  }
  const bool finish = call == "files/upload_session/finish";
  if (!finish && call != "files/upload_session/append_v2") return Reply::text(404, "Unknown API function", "text/plain");
  // append_v2 answers its lookup error itself; finish nests it under "lookup_failed".
  auto lookup_error = [&](const std::string& summary, Json error) {
    if (!finish) return conflict(summary + "/..", std::move(error));
    return conflict("lookup_failed/" + summary + "/..", {{".tag", "lookup_failed"}, {"lookup_failed", std::move(error)}});
  };
  const Json cursor = argument.contains("cursor") ? argument["cursor"] : Json(nullptr);
  if (!cursor.is_object() || !cursor.contains("session_id") || !cursor["session_id"].is_string() ||
      !cursor.contains("offset") || !cursor["offset"].is_number_unsigned())
    return bad_input(call, "missing cursor");
  const std::string id = cursor["session_id"].get<std::string>();
  if (effects.expire_session) sessions_.erase(id);
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return lookup_error("not_found", {{".tag", "not_found"}});
  Session& session = found->second;
  if (session.committed) return lookup_error("closed", {{".tag", "closed"}});
  const std::uint64_t offset = cursor["offset"].get<std::uint64_t>();
  if (offset != session.received.size())
    return lookup_error("incorrect_offset", {{".tag", "incorrect_offset"}, {"correct_offset", session.received.size()}});
  const std::size_t keep = request.body.size() - std::min(request.body.size(), effects.keep_fewer);
  session.received.append(request.body, 0, keep);
  if (!finish) return Reply::text(200, "null", "application/json");
  if (keep < request.body.size())  // the commit needs every byte
    return lookup_error("incorrect_offset", {{".tag", "incorrect_offset"}, {"correct_offset", session.received.size()}});
  Reply reply = commit(argument.contains("commit") ? argument["commit"] : Json(nullptr), std::move(session.received));
  // A committed session stays known: whatever comes for it later is told it is closed.
  if (reply.status == 200) session.committed = true;
  else sessions_.erase(found);
  return reply;
}

Reply DropboxFake::page(std::vector<Json> entries, std::size_t limit) {
  const std::size_t size = std::min(limit, page_size_);
  Json listed = Json::array();
  std::size_t i = 0;
  for (; i < entries.size() && i < size; ++i) listed.push_back(std::move(entries[i]));
  const bool more = i < entries.size();
  const std::string cursor = fmt::format("AAFakeCursor{:05d}", ++next_id_);
  if (more) listings_[cursor].remaining.assign(std::make_move_iterator(entries.begin() + static_cast<std::ptrdiff_t>(i)),
                                               std::make_move_iterator(entries.end()));
  else listings_[cursor] = {};
  return Reply::json(200, {{"entries", listed}, {"cursor", cursor}, {"has_more", more}});
}

Reply DropboxFake::api_call(const RecordedRequest& request, const std::string& call) {
  const std::string type = request.header("content-type").value_or("");
  if (!type.starts_with("application/json"))
    return bad_input(call, fmt::format("Bad HTTP \"Content-Type\" header: \"{}\".  Expecting one of \"application/json\", "
                                       "\"application/json; charset=utf-8\", \"text/plain; charset=dropbox-cors-hack\".",
                                       type));
  auto parsed = json::parse_text(request.body);
  if (!parsed || !parsed->is_object()) return bad_input(call, "request body: could not decode input as JSON");
  const Json& argument = *parsed;

  if (call == "files/delete_v2") {
    auto [outcome, deleted] = delete_entry(argument.value("path", std::string()));
    if (deleted) return Reply::json(200, {{"metadata", outcome}});
    const std::string tag = outcome[".tag"].get<std::string>();
    if (tag == "path_lookup") return path_not_found("path_lookup");
    return conflict(tag + "/..", outcome);
  }
  if (call == "files/get_metadata") {
    auto found = entries_.find(path_lower(argument.value("path", std::string())));
    if (found == entries_.end()) return path_not_found("path");
    return Reply::json(200, metadata(found->second));
  }
  if (call == "files/delete_batch") {
    auto entries = argument.find("entries");
    if (entries == argument.end() || !entries->is_array())
      return bad_input(call, "request body: missing required field 'entries'");
    if (entries->size() > 1000)
      return bad_input(call, fmt::format("request body: entries: list has {} items, expected at most 1000", entries->size()));
    BatchJob job{.checks_left = batch_checks_in_progress_};
    for (const auto& entry : *entries) {
      if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string())
        return bad_input(call, "request body: entries: missing required field 'path'");
      job.paths.push_back(entry["path"].get<std::string>());
    }
    const std::string id = fmt::format("dbjob:fake{:05d}", ++next_id_);
    batch_jobs_[id] = std::move(job);
    return Reply::json(200, {{".tag", "async_job_id"}, {"async_job_id", id}});
  }
  if (call == "files/delete_batch/check") {
    auto found = batch_jobs_.find(argument.value("async_job_id", std::string()));
    if (found == batch_jobs_.end()) return conflict("invalid_async_job_id/..", {{".tag", "invalid_async_job_id"}});
    if (found->second.checks_left > 0) {
      --found->second.checks_left;
      return Reply::json(200, {{".tag", "in_progress"}});
    }
    Json results = Json::array();
    for (const auto& path : found->second.paths) {
      auto [outcome, deleted] = delete_entry(path);
      if (deleted) results.push_back({{".tag", "success"}, {"metadata", outcome}});
      else results.push_back({{".tag", "failure"}, {"failure", outcome}});
    }
    batch_jobs_.erase(found);
    return Reply::json(200, {{".tag", "complete"}, {"entries", results}});
  }
  if (call == "files/copy_v2") {
    const std::string from = argument.value("from_path", std::string());
    const std::string to = argument.value("to_path", std::string());
    auto source = entries_.find(path_lower(from));
    if (source == entries_.end())
      return conflict("from_lookup/not_found/..", {{".tag", "from_lookup"}, {"from_lookup", {{".tag", "not_found"}}}});
    if (!to.starts_with("/") || to.ends_with("/") || malformed(to))
      return conflict("to/malformed_path/..", {{".tag", "to"}, {"to", {{".tag", "malformed_path"}}}});
    if (entries_.contains(path_lower(to)))
      return conflict("to/conflict/file/..",
                      {{".tag", "to"}, {"to", {{".tag", "conflict"}, {"conflict", {{".tag", "file"}}}}}});
    if (source->second.folder) return conflict("from_write/..", {{".tag", "from_write"}});
    make_parents(to);
    const std::string content = entries_.at(path_lower(from)).content;
    Entry& entry = entries_[path_lower(to)];
    entry = file_entry(to, content, fmt::format("id:fake{:05d}", ++next_id_));
    ++copies_;
    return Reply::json(200, {{"metadata", metadata(entry)}});
  }
  if (call == "files/list_folder") {
    const std::string path = argument.value("path", std::string());
    const std::string folder = path_lower(path);
    if (!folder.empty() && (!entries_.contains(folder) || !entries_.at(folder).folder)) return path_not_found("path");
    const bool recursive = argument.value("recursive", false);
    std::vector<Json> listed;
    if (!folder.empty()) listed.push_back(metadata(entries_.at(folder)));
    for (const auto& [key, entry] : entries_) {
      if (!under(key, folder)) continue;
      if (!recursive && parent_of(key) != folder) continue;
      listed.push_back(metadata(entry));
    }
    for (const auto& gone : deleted_)
      if (under(path_lower(gone), folder))
        listed.push_back({{".tag", "deleted"}, {"name", gone.substr(gone.rfind('/') + 1)}, {"path_lower", path_lower(gone)},
                          {"path_display", gone}});
    std::size_t limit = 2000;
    if (argument.contains("limit") && argument["limit"].is_number_unsigned())
      limit = std::max<std::size_t>(1, argument["limit"].get<std::size_t>());
    return page(std::move(listed), limit);
  }
  if (call == "files/list_folder/continue") {
    auto found = listings_.find(argument.value("cursor", std::string()));
    if (found == listings_.end()) return conflict("reset/..", {{".tag", "reset"}});
    std::vector<Json> remaining = std::move(found->second.remaining);
    listings_.erase(found);
    return page(std::move(remaining), 2000);
  }
  return Reply::text(404, "Unknown API function", "text/plain");
}

}  // namespace tessaline::testing

#include "fakes/onedrive_fake.hpp"

#include <fmt/format.h>

#include "support/encoding.hpp"
#include "support/text.hpp"

namespace tessaline::testing {

namespace {

constexpr std::string_view kRootPrefix = "/v1.0/me/drive/root:/";
constexpr std::string_view kItemsPrefix = "/v1.0/me/drive/items/";
constexpr std::string_view kSessionPrefix = "/upload-session/";
// Where the fake's copy operations report, as Graph's monitor addresses do (no token).
constexpr std::string_view kMonitorPrefix = "/monitor/";

Reply graph_error(int status, const std::string& code, const std::string& message) {
  return Reply::json(status, {{"error", {{"code", code}, {"message", message}}}});
}

Reply item_not_found() { return graph_error(404, "itemNotFound", "The resource could not be found."); }

Reply precondition_failed() {
  return graph_error(412, "resourceModified", "ETag does not match current item's value");
}

// The names OneDrive does not take: " * : < > ? \ | and control characters, spaces at either end,
// the reserved names (CON, PRN, AUX, NUL, COM0-9, LPT0-9, .lock, desktop.ini), a leading "~$",
// and "_vti_" anywhere.
bool refused_name(const std::string& name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return true;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || std::string_view("\"*:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos)
      return true;
  const std::string lower = text::ascii_lower(name);
  if (lower.starts_with("~$") || lower.find("_vti_") != std::string::npos) return true;
  for (std::string_view reserved : {"con", "prn", "aux", "nul", ".lock", "desktop.ini"})
    if (lower == reserved) return true;
  return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '0' && lower[3] <= '9';
}

bool refused_path(const std::vector<std::string>& segments) {
  for (const auto& segment : segments)
    if (refused_name(segment)) return true;
  return false;
}

Reply name_refused() {
  return Reply::json(400, {{"error",
                            {{"code", "invalidRequest"},
                             {"message", "The provided name contains invalid characters."},
                             {"innerError", {{"code", "nameContainsInvalidCharacters"}}}}}});
}

std::vector<std::string> split_path(std::string_view path, bool decode) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      std::string segment(path.substr(start, end - start));
      out.push_back(decode ? encoding::percent_decode(segment) : segment);
    }
    start = end + 1;
  }
  return out;
}

// The target's path part, still encoded, and whether it names the root's children by path.
std::string raw_path(const RecordedRequest& request) {
  const auto q = request.target.find('?');
  return q == std::string::npos ? request.target : request.target.substr(0, q);
}

}  // namespace

std::string OneDriveFake::etag_of(const Item& item) { return fmt::format("\"{{{}}},{}\"", item.id, item.revision); }

OneDriveFake::OneDriveFake(std::vector<std::string> tokens) : ProviderFake(std::move(tokens)) {
  items_["root"] = Item{"root", "root", "", true, "", 1};
  set_identity({{"mail", "graph-user@example.test"}, {"userPrincipalName", "graph-user@example.test"}});
}

OneDriveFake::~OneDriveFake() { stop(); }

OneDriveFake::Item* OneDriveFake::child(const std::string& parent_id, const std::string& name) {
  const std::string lower = text::to_lower(name);
  for (const auto& id : order_) {
    Item& item = items_.at(id);
    if (item.parent_id == parent_id && text::to_lower(item.name) == lower) return &item;
  }
  return nullptr;
}

OneDriveFake::Item* OneDriveFake::at_path(const std::vector<std::string>& segments) {
  Item* current = &items_.at("root");
  for (const auto& segment : segments) {
    if (!current->folder) return nullptr;
    current = child(current->id, segment);
    if (!current) return nullptr;
  }
  return current;
}

OneDriveFake::Item* OneDriveFake::make_path(const std::vector<std::string>& folders) {
  Item* current = &items_.at("root");
  for (const auto& segment : folders) {
    Item* next = child(current->id, segment);
    if (!next) {
      const int n = ++next_id_;
      const std::string id = fmt::format("01ODFAKE{:06d}!{}", n, n % 97);
      items_[id] = Item{id, segment, current->id, true, "", 1};
      order_.push_back(id);
      next = &items_.at(id);
    }
    if (!next->folder) return nullptr;
    current = next;
  }
  return current;
}

std::uint64_t OneDriveFake::size_of(const Item& item) const {
  if (!item.folder) return item.content.size();
  std::uint64_t total = 0;
  for (const auto& id : order_) {
    const Item& other = items_.at(id);
    if (other.parent_id == item.id) total += size_of(other);
  }
  return total;
}

Json OneDriveFake::item_json(const Item& item, const std::vector<std::string>& select) const {
  Json out = Json::object();
  auto wanted = [&](const char* name) {
    return select.empty() || std::find(select.begin(), select.end(), name) != select.end();
  };
  if (wanted("id")) out["id"] = item.id;
  if (wanted("name")) out["name"] = item.name;
  // Graph's forms: the eTag changes with the item's metadata or content, the cTag with its content.
  if (wanted("eTag")) out["eTag"] = etag_of(item);
  if (!item.folder && wanted("cTag")) out["cTag"] = fmt::format("\"c:{{{}}},{}\"", item.id, item.revision);
  if (wanted("size")) out["size"] = size_of(item);  // a folder's size is all it holds
  if (item.folder && wanted("folder")) {
    std::size_t count = 0;
    for (const auto& id : order_) count += items_.at(id).parent_id == item.id ? 1 : 0;
    out["folder"] = {{"childCount", count}};
  }
  if (!item.folder && wanted("file")) out["file"] = {{"mimeType", "application/octet-stream"}};
  return out;
}

void OneDriveFake::put_file(const std::string& path, const std::string& content) {
  std::lock_guard lock(model_mutex_);
  write_file(split_path(path, false), content, "replace");
}

void OneDriveFake::put_folder(const std::string& path) {
  std::lock_guard lock(model_mutex_);
  make_path(split_path(path, false));
}

std::optional<std::string> OneDriveFake::content_at(const std::string& path) const {
  std::lock_guard lock(model_mutex_);
  auto* item = const_cast<OneDriveFake*>(this)->at_path(split_path(path, false));
  if (!item || item->folder) return std::nullopt;
  return item->content;
}

bool OneDriveFake::exists(const std::string& path) const {
  std::lock_guard lock(model_mutex_);
  return const_cast<OneDriveFake*>(this)->at_path(split_path(path, false)) != nullptr;
}

void OneDriveFake::set_page_size(std::size_t entries) {
  std::lock_guard lock(model_mutex_);
  page_size_ = std::max<std::size_t>(entries, 1);
}

std::vector<Json> OneDriveFake::session_requests() const {
  std::lock_guard lock(model_mutex_);
  return session_requests_;
}

Reply OneDriveFake::unauthorized() const {
  Reply reply = graph_error(401, "InvalidAuthenticationToken", "Access token has expired or is not yet valid.");
  reply.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"\", error=\"invalid_token\"");
  return reply;
}

bool OneDriveFake::needs_token(const RecordedRequest& request) const {
  return !request.path.starts_with(kSessionPrefix) && !request.path.starts_with(kMonitorPrefix);
}

Reply OneDriveFake::write_file(const std::vector<std::string>& segments, std::string content, const std::string& conflict) {
  if (segments.empty()) return graph_error(400, "invalidRequest", "Invalid request");
  const std::vector<std::string> folders(segments.begin(), segments.end() - 1);
  Item* parent = make_path(folders);
  if (!parent) return graph_error(409, "nameAlreadyExists", "A file exists where a folder is needed.");
  Item* existing = child(parent->id, segments.back());
  if (existing) {
    if (existing->folder) return graph_error(409, "nameAlreadyExists", "The specified item name already exists.");
    if (conflict == "fail") return graph_error(409, "nameAlreadyExists", "The specified item name already exists.");
    existing->content = std::move(content);
    ++existing->revision;
    return Reply::json(200, item_json(*existing, {}));
  }
  const int n = ++next_id_;
  const std::string id = fmt::format("01ODFAKE{:06d}!{}", n, n % 97);
  items_[id] = Item{id, segments.back(), parent->id, false, std::move(content), 1};
  order_.push_back(id);
  return Reply::json(201, item_json(items_.at(id), {}));
}

void OneDriveFake::remove_tree(const std::string& id) {
  std::vector<std::string> doomed{id};
  for (std::size_t i = 0; i < doomed.size(); ++i)
    for (const auto& other : order_)
      if (items_.at(other).parent_id == doomed[i]) doomed.push_back(other);
  for (const auto& gone : doomed) items_.erase(gone);
  std::erase_if(order_, [&](const std::string& other) { return !items_.contains(other); });
}

Reply OneDriveFake::model(const RecordedRequest& request, const Effects& effects) {
  const std::string path = raw_path(request);
  std::lock_guard lock(model_mutex_);

  if (path.starts_with(kSessionPrefix)) return session_request(request, path.substr(kSessionPrefix.size()), effects);
  if (path.starts_with(kMonitorPrefix)) {
    if (request.method != "GET") return graph_error(405, "invalidRequest", "Method not allowed");
    auto found = monitors_.find(path.substr(kMonitorPrefix.size()));
    if (found == monitors_.end()) return item_not_found();
    Monitor& monitor = found->second;
    if (monitor.polls_in_progress > 0) {
      --monitor.polls_in_progress;
      return Reply::json(202, {{"operation", "ItemCopy"}, {"percentageComplete", 50.0}, {"status", "inProgress"}});
    }
    // A finished copy redirects to the new item, whose address wants a token as any other.
    Reply reply = Reply::empty(303);
    reply.headers.emplace_back("Location", url(std::string(kItemsPrefix) + encoding::percent_encode(monitor.item_id)));
    return reply;
  }

  if (path.starts_with(kItemsPrefix)) {
    const std::string rest = path.substr(kItemsPrefix.size());
    const auto slash = rest.find('/');
    if (slash != std::string::npos && rest.substr(slash) == "/children" && request.method == "GET")
      return children(request, encoding::percent_decode(rest.substr(0, slash)));
    if (slash == std::string::npos && request.method == "GET") {
      auto item = items_.find(encoding::percent_decode(rest));
      if (item == items_.end()) return item_not_found();
      return Reply::json(200, item_json(item->second, {}));
    }
    return graph_error(400, "invalidRequest", "Unsupported request");
  }

  if (!path.starts_with(kRootPrefix)) return graph_error(400, "invalidRequest", "Invalid API or resource");
  std::string item_path = path.substr(kRootPrefix.size());
  enum class Op { item, content, session, copy } op = Op::item;
  if (item_path.ends_with(":/copy")) {
    op = Op::copy;
    item_path.resize(item_path.size() - 6);
  } else if (item_path.ends_with(":/content")) {
    op = Op::content;
    item_path.resize(item_path.size() - 9);
  } else if (item_path.ends_with(":/createUploadSession")) {
    op = Op::session;
    item_path.resize(item_path.size() - 21);
  } else if (item_path.ends_with(":")) {
    item_path.pop_back();
  }
  const auto segments = split_path(item_path, true);

  if ((op == Op::content && request.method == "PUT") || (op == Op::session && request.method == "POST"))
    if (refused_path(segments)) return name_refused();
  // If-Match names the eTag the item must still have: another, or no item, fails the write.
  if ((op == Op::content && request.method == "PUT") || (op == Op::session && request.method == "POST"))
    if (auto wanted = request.header("if-match")) {
      const Item* existing = at_path(segments);
      if (!existing || existing->folder || etag_of(*existing) != *wanted) return precondition_failed();
    }
  if (op == Op::content && request.method == "PUT")
    return write_file(segments, request.body,
                      request.query_value("@microsoft.graph.conflictBehavior").value_or("replace"));
  if (op == Op::session && request.method == "POST") {
    auto body = json::parse_text(request.body);
    Json parsed = body ? *body : Json(nullptr);
    session_requests_.push_back(parsed);
    Session session;
    session.path = segments;
    session.conflict_behavior = "fail";
    if (parsed.is_object() && parsed.contains("item") && parsed["item"].is_object())
      session.conflict_behavior = parsed["item"].value("@microsoft.graph.conflictBehavior", std::string("fail"));
    const std::string id = fmt::format("us{:05d}", ++next_id_);
    sessions_[id] = std::move(session);
    return Reply::json(200, {{"uploadUrl", url(std::string(kSessionPrefix) + id)},
                             {"expirationDateTime", "2030-01-01T00:00:00.000Z"}});
  }
  Item* item = at_path(segments);
  if (op == Op::copy && request.method == "POST") return copy(request, item);
  if (op == Op::content && request.method == "GET") {
    if (!item || item->folder) return item_not_found();
    return Reply::text(200, item->content, "application/octet-stream");
  }
  if (op == Op::item && request.method == "GET") {
    if (!item) return item_not_found();
    return Reply::json(200, item_json(*item, {}));
  }
  if (op == Op::item && request.method == "DELETE") {
    if (!item || item->id == "root") return item_not_found();
    remove_tree(item->id);
    return Reply::empty(204);
  }
  return graph_error(405, "invalidRequest", "Method not allowed");
}

// driveItem copy: into the folder parentReference.id names, under the body's name or the
// source's; an item of that name there fails the copy (consumer OneDrive honours no
// conflictBehavior). Accepted with 202 and a monitor address in Location, no body.
Reply OneDriveFake::copy(const RecordedRequest& request, const Item* source) {
  if (!source) return item_not_found();
  auto body = json::parse_text(request.body);
  if (!body || !body->is_object()) return graph_error(400, "invalidRequest", "Invalid request body");
  std::string parent_id = source->parent_id;
  if (body->contains("parentReference")) {
    const Json& reference = (*body)["parentReference"];
    if (!reference.is_object() || !reference.contains("id") || !reference["id"].is_string())
      return graph_error(400, "invalidRequest", "parentReference needs an id");
    parent_id = reference["id"].get<std::string>();
  }
  auto parent = items_.find(parent_id);
  if (parent == items_.end() || !parent->second.folder) return item_not_found();
  const std::string name = body->value("name", source->name);
  if (refused_name(name)) return name_refused();
  if (child(parent_id, name)) return graph_error(409, "nameAlreadyExists", "The specified item name already exists.");
  if (source->folder) return graph_error(400, "invalidRequest", "Folders are not copied by this fake.");
  const int n = ++next_id_;
  const std::string id = fmt::format("01ODFAKE{:06d}!{}", n, n % 97);
  items_[id] = Item{id, name, parent_id, false, source->content, 1};
  order_.push_back(id);
  const std::string monitor = fmt::format("copy{:05d}", n);
  monitors_[monitor] = Monitor{id, copy_polls_in_progress_};
  ++copies_;
  Reply reply = Reply::empty(202);
  reply.headers.emplace_back("Location", url(std::string(kMonitorPrefix) + monitor));
  return reply;
}

void OneDriveFake::set_copy_polls_in_progress(int polls) {
  std::lock_guard lock(model_mutex_);
  copy_polls_in_progress_ = std::max(polls, 0);
}

int OneDriveFake::copies() const {
  std::lock_guard lock(model_mutex_);
  return copies_;
}

Reply OneDriveFake::children(const RecordedRequest& request, const std::string& id) {
  auto found = items_.find(id);
  if (found == items_.end() || !found->second.folder) return item_not_found();
  std::vector<std::string> select;
  if (auto value = request.query_value("$select")) {
    std::size_t start = 0;
    while (start <= value->size()) {
      auto comma = value->find(',', start);
      if (comma == std::string::npos) comma = value->size();
      if (comma > start) select.push_back(value->substr(start, comma - start));
      start = comma + 1;
    }
  }
  std::size_t top = page_size_;
  if (auto value = request.query_value("$top")) top = std::min<std::size_t>(top, std::max(1, std::atoi(value->c_str())));
  std::size_t skip = 0;
  if (auto value = request.query_value("$skiptoken")) skip = std::strtoull(value->c_str(), nullptr, 10);

  std::vector<const Item*> listed;
  for (const auto& other : order_)
    if (items_.at(other).parent_id == id) listed.push_back(&items_.at(other));
  Json value = Json::array();
  for (std::size_t i = skip; i < listed.size() && i < skip + top; ++i) value.push_back(item_json(*listed[i], select));
  Json reply = {{"value", value}};
  if (skip + top < listed.size()) {
    // An absolute address with the query spelled as Graph spells it, to be requested unchanged.
    reply["@odata.nextLink"] = url(fmt::format("/v1.0/me/drive/items/{}/children?%24select={}&%24top={}&%24skiptoken={}",
                                               encoding::percent_encode(id),
                                               encoding::percent_encode(request.query_value("$select").value_or("")),
                                               top, skip + top));
  }
  return Reply::json(200, reply);
}

Reply OneDriveFake::session_request(const RecordedRequest& request, const std::string& id, const Effects& effects) {
  if (effects.expire_session) sessions_.erase(id);
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return graph_error(404, "itemNotFound", "The upload session was not found.");
  Session& session = found->second;
  if (request.header("authorization"))
    return graph_error(401, "unauthenticated", "The upload session address does not take an Authorization header.");

  auto state = [&] {
    return Reply::json(request.method == "GET" ? 200 : 202,
                       {{"expirationDateTime", "2030-01-01T00:00:00.000Z"},
                        {"nextExpectedRanges", Json::array({fmt::format("{}-", session.received.size())})}});
  };
  if (request.method == "DELETE") {
    sessions_.erase(found);
    return Reply::empty(204);
  }
  if (request.method == "GET") return state();
  if (request.method != "PUT") return graph_error(405, "invalidRequest", "Method not allowed");

  const std::string range = request.header("content-range").value_or("");
  const auto slash = range.rfind('/');
  const auto dash = range.find('-');
  if (!range.starts_with("bytes ") || slash == std::string::npos || dash == std::string::npos || dash > slash)
    return graph_error(400, "invalidRequest", "Invalid Content-Range");
  const std::uint64_t first = std::stoull(range.substr(6, dash - 6));
  const std::uint64_t last = std::stoull(range.substr(dash + 1, slash - dash - 1));
  const std::uint64_t total = std::stoull(range.substr(slash + 1));
  if (session.total == 0) session.total = total;
  if (total != session.total || last < first || request.body.size() != last - first + 1)
    return graph_error(400, "invalidRequest", "The Content-Range header does not match the body.");
  if (first != session.received.size())
    return graph_error(416, "invalidRange", "The uploaded fragment overlaps with data that has already been received.");
  if (last + 1 < session.total && request.body.size() % (320 * 1024) != 0)
    return graph_error(400, "invalidRequest", "The size of each fragment but the last must be a multiple of 320 KiB.");
  const std::size_t keep = request.body.size() - std::min(request.body.size(), effects.keep_fewer);
  session.received.append(request.body, 0, keep);
  if (session.received.size() < session.total) return state();
  Reply reply = write_file(session.path, std::move(session.received), session.conflict_behavior);
  sessions_.erase(id);
  return reply;
}

}  // namespace tessaline::testing

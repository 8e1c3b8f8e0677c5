#include "backup/providers/onedrive.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "backup/repository/keys.hpp"
#include "backup/providers/upload_session.hpp"
#include "support/arithmetic.hpp"
#include "support/json.hpp"
#include "support/url.hpp"

namespace tessaline::backup {

namespace {

// A copy's monitor is asked this many times, a second apart, before the copy counts as failed.
constexpr int kCopyPolls = 60;

using json::text_member;

constexpr std::string_view kOneDriveUploadContext = "OneDrive upload failed";

// Graph's 400 for a name it does not take carries "nameContainsInvalidCharacters" as the code of
// the error or of one of its inner errors.
bool graph_refuses_name(const http::Response& response) {
  if (response.status != 400) return false;
  auto reply = response.json();
  if (!reply || !reply->is_object()) return false;
  const Json* error = reply->contains("error") ? &(*reply)["error"] : nullptr;
  for (int depth = 0; error && error->is_object() && depth < 8; ++depth) {
    if (text_member(*error, "code") == "nameContainsInvalidCharacters") return true;
    error = error->contains("innerError") ? &(*error)["innerError"] : nullptr;
  }
  return false;
}

// An upload's failure, telling a refused name apart.
ProviderError graph_upload_error(const http::Response& response) {
  ProviderError error = error_from_response(response, kOneDriveUploadContext);
  error.name_refused = graph_refuses_name(response);
  return error;
}

}  // namespace

std::size_t onedrive_fragment_size(std::size_t wanted) {
  return std::max<std::size_t>(kOneDriveFragmentUnit, wanted / kOneDriveFragmentUnit * kOneDriveFragmentUnit);
}

std::optional<std::uint64_t> onedrive_next_expected_offset(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  auto ranges = reply.find("nextExpectedRanges");
  if (ranges == reply.end() || !ranges->is_array() || ranges->empty() || !ranges->front().is_string())
    return std::nullopt;
  const std::string& text = ranges->front().get_ref<const std::string&>();
  const auto dash = text.find('-');
  const std::string_view digits = std::string_view(text).substr(0, dash);
  if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

namespace {

// A write refused by its condition: 412 for an If-Match the item no longer has, 409
// nameAlreadyExists for a conflictBehavior "fail" that met an item.
bool graph_write_conflict(const http::Response& response) {
  if (response.status == 412) return true;
  if (response.status != 409) return false;
  auto reply = response.json();
  if (!reply || !reply->is_object() || !reply->contains("error") || !(*reply)["error"].is_object()) return false;
  return text_member((*reply)["error"], "code") == "nameAlreadyExists";
}

// The eTag of a file's driveItem; none for a folder or a reply without one.
std::optional<std::string> file_etag(const http::Response& response) {
  auto item = response.json();
  if (!item || !item->is_object() || item->contains("folder")) return std::nullopt;
  return json::text_member(*item, "eTag");
}

// Graph's upload session. Its address carries its own authorisation: Graph refuses the bearer
// token there, so those requests go without it.
class GraphSession final : public SessionProtocol {
 public:
  GraphSession(const ProviderConfig& config, http::Request open_request)
      : config_(config), open_request_(std::move(open_request)) {}

  std::string_view context() const override { return kOneDriveUploadContext; }
  // The stored item's eTag, once the last fragment is in.
  const std::optional<std::string>& etag() const { return etag_; }
  // The write was refused by its If-Match or its conflictBehavior "fail".
  bool conflict() const { return conflict_; }

  ProviderStatus open(std::uint64_t total) override {
    total_ = total;
    auto response = config_.http->send(open_request_);
    if (!response) return std::unexpected(transport_error(response.error(), "OneDrive"));
    if (!response->ok()) return std::unexpected(refused(*response));
    auto reply = response->json();
    if (!reply) return std::unexpected(unreadable_reply("OneDrive", reply.error()));
    auto url = reply->is_object() ? reply->find("uploadUrl") : reply->end();
    if (url == reply->end() || !url->is_string() || url->get_ref<const std::string&>().empty())
      return provider_fail(fmt::format("{}: no upload session address in the reply", kOneDriveUploadContext));
    upload_url_ = url->get<std::string>();
    return {};
  }

  ChunkReply send(std::uint64_t offset, std::string& bytes, bool) override {
    if (bytes.empty()) {
      auto state = query();
      return state ? *state : ChunkReply::progress(offset);
    }
    http::Request request = http::put(upload_url_);
    request.path_as_is = true;
    request.header("Content-Range", fmt::format("bytes {}-{}/{}", offset, offset + bytes.size() - 1, total_));
    request.header("Content-Type", "");  // raw bytes: no form content type added by the client
    std::swap(request.body, bytes);
    auto response = config_.http->send(request);
    std::swap(request.body, bytes);
    if (!response) return ChunkReply::failed(transport_error(response.error(), "OneDrive"));
    if (response->status == 202) {
      auto reply = response->json();
      if (reply)
        if (auto start = onedrive_next_expected_offset(*reply)) return ChunkReply::progress(*start);
      return ChunkReply::progress(offset + bytes.size());
    }
    if (response->ok()) {
      etag_ = file_etag(*response);
      return ChunkReply::done();
    }
    if (response->status == 404) return ChunkReply::expired(error_from_response(*response, kOneDriveUploadContext));
    if (graph_write_conflict(*response)) return ChunkReply::failed(refused(*response));
    if (response->status == 416) {
      // The fragment overlaps what the session holds: ask where it stands.
      if (auto state = query(); state && state->kind != ChunkReply::Kind::failed) return *state;
    }
    return ChunkReply::failed(error_from_response(*response, kOneDriveUploadContext));
  }

  std::optional<ChunkReply> query() override {
    http::Request request = http::get(upload_url_);
    request.path_as_is = true;
    auto response = config_.http->send(request);
    if (!response) return ChunkReply::failed(transport_error(response.error(), "OneDrive"));
    if (response->status == 404) return ChunkReply::expired(error_from_response(*response, kOneDriveUploadContext));
    if (!response->ok()) return ChunkReply::failed(error_from_response(*response, kOneDriveUploadContext));
    auto reply = response->json();
    if (!reply) return ChunkReply::failed({reply.error(), std::nullopt, std::nullopt});
    if (auto start = onedrive_next_expected_offset(*reply)) return ChunkReply::progress(*start);
    return ChunkReply::failed({fmt::format("{}: unreadable upload session state", kOneDriveUploadContext), std::nullopt,
                               std::nullopt});
  }

 private:
  const ProviderConfig& config_;
  http::Request open_request_;
  std::uint64_t total_ = 0;
  ProviderError refused(const http::Response& response) {
    ProviderError error = graph_upload_error(response);
    if (graph_write_conflict(response)) {
      conflict_ = true;
      error.retried = true;  // another writer's item: sending it again changes nothing
    }
    return error;
  }

  std::string upload_url_;
  std::optional<std::string> etag_;
  bool conflict_ = false;
};

}  // namespace

OneDriveChildrenPage read_onedrive_children_page(const Json& page) {
  OneDriveChildrenPage out;
  if (!page.is_object()) return out;
  if (auto value = page.find("value"); value != page.end() && value->is_array()) {
    out.entries = value->size();
    for (const Json& entry : *value) {
      if (!entry.is_object()) continue;
      if (entry.contains("folder")) {
        if (auto id = entry.find("id"); id != entry.end() && id->is_string()) out.folder_ids.push_back(id->get<std::string>());
        continue;
      }
      if (!entry.contains("file")) continue;
      auto size = entry.find("size");
      if (size == entry.end()) continue;
      if (size->is_number_unsigned()) out.file_bytes = saturating_add(out.file_bytes, size->get<std::uint64_t>());
      else if (size->is_number_integer() && size->get<std::int64_t>() >= 0)
        out.file_bytes = saturating_add(out.file_bytes, static_cast<std::uint64_t>(size->get<std::int64_t>()));
    }
  }
  if (auto next = page.find("@odata.nextLink"); next != page.end() && next->is_string()) out.next_link = next->get<std::string>();
  return out;
}

OneDriveBackend::OneDriveBackend(ProviderTokenSet access, ProviderConfig config)
    : access_(std::move(access)), config_(std::move(config)) {
  if (!config_.http) config_.http = make_provider_http_client();
  graph_ = without_trailing_slash(config_.hosts.microsoft_graph);
}

http::Request OneDriveBackend::authorized(http::Request request) const {
  request.path_as_is = true;
  request.bearer(access_.access_token);
  return request;
}

std::string OneDriveBackend::item_url(std::string_view item_path) const {
  return fmt::format("{}/v1.0/me/drive/root:/{}", graph_, item_path);
}

ProviderStatus OneDriveBackend::upload(std::string_view key, UploadSource source, std::string_view content_type) {
  return without_version(upload_with_version(key, std::move(source), content_type));
}

ProviderResult<std::optional<std::string>> OneDriveBackend::upload_with_version(std::string_view key,
                                                                              UploadSource source,
                                                                              std::string_view content_type) {
  auto stored = write_item(key, source, content_type, Condition::none, std::nullopt);
  if (!stored) return std::unexpected(std::move(stored.error()));
  return std::move(stored->version);
}

ProviderResult<ConditionalUpload> OneDriveBackend::upload_if(std::string_view key, UploadSource source,
                                                             std::string_view content_type,
                                                             const std::optional<std::string>& expected) {
  return write_item(key, source, content_type, expected ? Condition::version : Condition::absent, expected);
}

ProviderResult<ConditionalUpload> OneDriveBackend::write_item(std::string_view key, const UploadSource& source,
                                                              std::string_view content_type, Condition condition,
                                                              const std::optional<std::string>& etag) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  const std::string path = onedrive_encode_path(fmt::format("{}/{}", kBackupRootFolder, *safe));
  const std::string behavior = condition == Condition::absent ? "fail" : "replace";
  if (source.size() > config_.onedrive.session_threshold) {
    Json body = {{"item", {{"@microsoft.graph.conflictBehavior", behavior}}}};
    http::Request open = authorized(http::post(item_url(path) + ":/createUploadSession").json(body));
    if (condition == Condition::version) open.header("If-Match", *etag);
    GraphSession session(config_, std::move(open));
    if (auto sent = run_upload_session(session, source, onedrive_fragment_size(config_.onedrive.chunk_size), config_);
        !sent) {
      if (session.conflict()) return ConditionalUpload{true, std::nullopt};
      return std::unexpected(sent.error());
    }
    return ConditionalUpload{false, session.etag()};
  }
  auto bytes = source.read_all();
  if (!bytes) return provider_fail(bytes.error());
  std::string url = item_url(path) + ":/content";
  if (condition == Condition::absent) url += "?@microsoft.graph.conflictBehavior=fail";
  http::Request request = authorized(http::put(url));
  request.header("Content-Type", std::string(content_type));
  if (condition == Condition::version) request.header("If-Match", *etag);
  request.body = std::move(*bytes);
  auto response = config_.http->send(request);
  if (!response) return std::unexpected(transport_error(response.error(), "OneDrive"));
  if (condition != Condition::none && graph_write_conflict(*response)) return ConditionalUpload{true, std::nullopt};
  if (!response->ok()) return std::unexpected(graph_upload_error(*response));
  return ConditionalUpload{false, file_etag(*response)};
}

ProviderResult<std::optional<std::string>> OneDriveBackend::object_version(std::string_view key) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  const std::string path = onedrive_encode_path(fmt::format("{}/{}", kBackupRootFolder, *safe));
  auto response = config_.http->send(authorized(http::get(item_url(path))));
  if (!response) return std::unexpected(transport_error(response.error(), "OneDrive"));
  if (response->status == 404) return std::optional<std::string>();
  if (!response->ok()) return std::unexpected(plain_http_error(*response, "OneDrive item lookup failed"));
  // A folder under the key, or an item without an eTag: nothing can stand in for reading it.
  auto etag = file_etag(*response);
  if (!etag) return std::unexpected(ProviderError{std::string(kVersionUnknownText), std::nullopt, std::nullopt, true});
  return etag;
}

ProviderStatus OneDriveBackend::copy_object(std::string_view from, std::string_view to) {
  constexpr std::string_view kContext = "OneDrive copy failed";
  auto safe_from = safe_remote_key(from);
  if (!safe_from) return std::unexpected(safe_from.error());
  auto safe_to = safe_remote_key(to);
  if (!safe_to) return std::unexpected(safe_to.error());
  const std::string target = fmt::format("{}/{}", kBackupRootFolder, *safe_to);
  const auto slash = target.rfind('/');
  const std::string folder_path = target.substr(0, slash);
  // The destination folder's id, asked once per object: a copy names its parent by id.
  std::optional<std::string> folder_id;
  {
    std::lock_guard guard(folders_mutex_);
    if (auto known = folder_ids_.find(folder_path); known != folder_ids_.end()) folder_id = known->second;
  }
  const bool known_folder = folder_id.has_value();
  auto find_folder = [&]() -> ProviderStatus {
    auto folder = config_.http->send(authorized(http::get(item_url(onedrive_encode_path(folder_path)))));
    if (!folder) return std::unexpected(transport_error(folder.error()));
    if (!folder->ok()) return std::unexpected(plain_http_error(*folder, kContext));
    auto folder_item = folder->json();
    if (!folder_item) return provider_fail(folder_item.error());
    folder_id = text_member(*folder_item, "id");
    if (!folder_id) return provider_fail(fmt::format("{}: the folder has no id", kContext));
    std::lock_guard guard(folders_mutex_);
    folder_ids_[folder_path] = *folder_id;
    return {};
  };
  if (!folder_id)
    if (auto found = find_folder(); !found) return found;

  const std::string source = onedrive_encode_path(fmt::format("{}/{}", kBackupRootFolder, *safe_from));
  auto copy = [&] {
    Json body = {{"parentReference", {{"id", *folder_id}}}, {"name", target.substr(slash + 1)}};
    return config_.http->send(authorized(http::post(item_url(source) + ":/copy").json(body)));
  };
  auto accepted = copy();
  if (accepted && accepted->status == 404 && known_folder) {
    // The folder this object knew went meanwhile (made again by another device, or gone).
    {
      std::lock_guard guard(folders_mutex_);
      folder_ids_.erase(folder_path);
    }
    if (auto found = find_folder(); !found) return found;
    accepted = copy();
  }
  if (accepted && accepted->status == 409 && graph_write_conflict(*accepted)) {
    // OneDrive honours no conflictBehavior on copies: an item the key named before goes first.
    // Only then, so that a key that names nothing yet (every one of a first backup) costs no
    // delete.
    if (auto cleared = delete_object(*safe_to); !cleared) return cleared;
    accepted = copy();
  }
  if (!accepted) return std::unexpected(transport_error(accepted.error()));
  if (accepted->status != 202) return std::unexpected(error_from_response(*accepted, kContext));
  const auto location = accepted->header("location");
  if (!location) return provider_fail(fmt::format("{}: no monitor address", kContext));
  const std::string monitor(*location);
  // The monitor address carries its own authorization. A finished copy answers 303 to the new
  // item, which wants the token the monitor must not get: the redirect itself is the answer.
  http::Request poll_request = http::get(monitor);
  poll_request.follow_redirects = false;
  for (int poll = 0; poll < kCopyPolls; ++poll) {
    auto state = config_.http->send(poll_request);
    if (!state) return std::unexpected(transport_error(state.error()));
    if (state->status == 303) return {};
    if (!state->ok() && state->status != 202) return std::unexpected(error_from_response(*state, kContext));
    auto reply = state->json();
    if (!reply) return provider_fail(reply.error());
    const auto status = text_member(*reply, "status");
    // A finished copy may also answer with a redirect to the new item itself.
    if (status == "completed" || (!status && text_member(*reply, "id"))) return {};
    if (status == "failed" || status == "cancelled")
      return provider_fail(fmt::format("{}: the copy ended as {}", kContext, *status));
    if (!config_.sleeper->sleep_for(std::chrono::seconds(1))) break;
  }
  return provider_fail(fmt::format("{}: the copy did not finish", kContext));
}

ProviderResult<std::optional<std::string>> OneDriveBackend::download(std::string_view key) {
  return download_within(key, std::nullopt);
}

ProviderResult<std::optional<std::string>> OneDriveBackend::download_within(std::string_view key, std::uint64_t max_bytes) {
  return download_within(key, std::optional(max_bytes));
}

ProviderResult<std::optional<std::string>> OneDriveBackend::download_within(std::string_view key,
                                                                            std::optional<std::uint64_t> max_bytes) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  const std::string path = onedrive_encode_path(fmt::format("{}/{}", kBackupRootFolder, *safe));
  http::Request request = authorized(http::get(item_url(path) + ":/content"));
  request.max_body_bytes = max_bytes;
  auto response = config_.http->send(request);
  if (!response) return std::unexpected(transport_error(response.error(), "OneDrive"));
  if (response->status == 404) return std::optional<std::string>();
  if (!response->ok()) return std::unexpected(plain_http_error(*response, "OneDrive download failed"));
  return std::optional<std::string>(std::move(response->body));
}

ProviderResult<bool> OneDriveBackend::download_to(std::string_view key, DownloadSink& sink) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  const std::string path = onedrive_encode_path(fmt::format("{}/{}", kBackupRootFolder, *safe));
  bool sink_refused = false;
  auto response = send_to_sink(*config_.http, authorized(http::get(item_url(path) + ":/content")), sink, sink_refused);
  if (sink_refused) return download_not_written();
  if (!response) return std::unexpected(transport_error(response.error(), "OneDrive"));
  if (response->status == 404) return false;
  if (!response->ok()) return std::unexpected(plain_http_error(*response, "OneDrive download failed"));
  return true;
}

ProviderStatus OneDriveBackend::delete_object(std::string_view key) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  const std::string path = onedrive_encode_path(fmt::format("{}/{}", kBackupRootFolder, *safe));
  auto response = config_.http->send(authorized(http::del(item_url(path))));
  if (!response) return std::unexpected(transport_error(response.error(), "OneDrive"));
  if (!response->ok() && response->status != 404)
    return std::unexpected(plain_http_error(*response, "OneDrive delete failed"));
  return {};
}

ProviderStatus OneDriveBackend::delete_all_backups() {
  auto response = config_.http->send(authorized(http::del(item_url(onedrive_encode_path(kBackupRootFolder)))));
  if (!response) return std::unexpected(transport_error(response.error(), "OneDrive"));
  if (!response->ok() && response->status != 404)
    return std::unexpected(plain_http_error(*response, "OneDrive backup delete failed"));
  std::lock_guard guard(folders_mutex_);
  folder_ids_.clear();
  return {};
}

ProviderResult<std::uint64_t> OneDriveBackend::storage_usage() {
  auto root = config_.http->send(authorized(http::get(item_url(onedrive_encode_path(kBackupRootFolder)))));
  if (!root) return std::unexpected(transport_error(root.error(), "OneDrive"));
  if (root->status == 404) return std::uint64_t{0};
  if (!root->ok()) return std::unexpected(plain_http_error(*root, "OneDrive storage usage failed to get root"));
  auto root_item = root->json();
  if (!root_item) return provider_fail(root_item.error());
  if (!root_item->is_object()) return std::uint64_t{0};
  auto root_id = root_item->find("id");
  if (root_id == root_item->end() || !root_id->is_string()) return std::uint64_t{0};

  constexpr std::string_view kContext = "OneDrive storage usage children query failed";
  std::uint64_t total = 0;
  std::vector<std::string> stack{root_id->get<std::string>()};
  while (!stack.empty()) {
    const std::string id = std::move(stack.back());
    stack.pop_back();
    std::string address = fmt::format("{}/v1.0/me/drive/items/{}/children?$select=id,size,folder,file&$top=200", graph_, id);
    ListingPages pages;
    while (true) {
      auto response = config_.http->send(authorized(http::get(address)));
      if (!response) return std::unexpected(transport_error(response.error(), "OneDrive"));
      if (!response->ok()) return std::unexpected(plain_http_error(*response, kContext));
      auto page = response->json();
      if (!page) return std::unexpected(unreadable_reply("OneDrive", page.error()));
      OneDriveChildrenPage read = read_onedrive_children_page(*page);
      total = saturating_add(total, read.file_bytes);
      for (auto& folder : read.folder_ids) stack.push_back(std::move(folder));
      if (!read.next_link) break;
      if (!pages.take(read.entries)) return std::unexpected(endless_listing_error("OneDrive"));
      // The next page carries the bearer token: follow it only on the Graph host.
      if (!same_origin(*read.next_link, graph_))
        return provider_fail(fmt::format("{}: the next page is not on the Microsoft Graph host", kContext));
      address = std::move(*read.next_link);
    }
  }
  return total;
}

}  // namespace tessaline::backup

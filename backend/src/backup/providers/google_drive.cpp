#include "backup/providers/google_drive.hpp"

#include <algorithm>
#include <memory>
#include <tuple>
#include <unordered_set>

#include <fmt/format.h>

#include "backup/repository/keys.hpp"
#include "backup/providers/rate_limits.hpp"
#include "backup/providers/upload_session.hpp"
#include "support/encoding.hpp"
#include "support/ids.hpp"
#include "support/json.hpp"
#include "support/url.hpp"

namespace tessaline::backup {

namespace {

constexpr std::string_view kFolderMime = "application/vnd.google-apps.folder";
constexpr std::string_view kDriveUploadContext = "Google Drive upload failed";
// Name searches ask for a few matches a page (twins are rare) and give up after this many pages,
// or this many empty ones in a row.
constexpr int kSearchPageSize = 10;
constexpr int kSearchPageLimit = 100;
constexpr int kEmptyPageLimit = 20;
// A folder's files are listed, a thousand a page (the most Drive gives), once this many names
// were searched for in it through one object: a run that stores or reads many files there then
// costs a listing instead of a search for each, while one that touches a few costs no listing.
constexpr int kListingPageSize = 1000;
constexpr int kMissesBeforeListing = 16;

// Drive folders found or made by any Drive object of the process, one lock per parent folder and
// name: a second finder waits and then finds what the first one made.
class FolderLocks {
 public:
  std::shared_ptr<std::mutex> get(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (locks_.size() > 256) std::erase_if(locks_, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = locks_[key];
    auto found = slot.lock();
    if (!found) {
      found = std::make_shared<std::mutex>();
      slot = found;
    }
    return found;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::weak_ptr<std::mutex>> locks_;
};

FolderLocks& folder_locks() {
  static FolderLocks locks;
  return locks;
}


std::string trim_slashes(std::string_view text) {
  const auto first = text.find_first_not_of('/');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of('/');
  return std::string(text.substr(first, last - first + 1));
}

using json::text_member;


// Drive's resumable session: metadata first, then the bytes in chunks to the session address.
class DriveSession final : public SessionProtocol {
 public:
  DriveSession(GoogleDriveBackend& drive, std::string open_url, std::string open_method, std::string metadata,
               std::string content_type)
      : drive_(drive),
        open_url_(std::move(open_url)),
        open_method_(std::move(open_method)),
        metadata_(std::move(metadata)),
        content_type_(std::move(content_type)) {}

  std::string_view context() const override { return kDriveUploadContext; }

  ProviderStatus open(std::uint64_t total) override {
    total_ = total;
    http::Request request;
    request.method = open_method_;
    request.url = open_url_;
    request.path_as_is = true;
    request.bearer(drive_.access().access_token);
    request.header("Content-Type", "application/json; charset=UTF-8");
    request.header("X-Upload-Content-Type", content_type_);
    request.header("X-Upload-Content-Length", std::to_string(total));
    request.body = metadata_;
    auto response = drive_.send(request);
    if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
    if (!response->ok()) return std::unexpected(drive_http_error(*response, kDriveUploadContext));
    auto location = response->header("location");
    if (!location || location->empty())
      return provider_fail(fmt::format("{}: no upload session address in the reply", kDriveUploadContext));
    session_url_ = std::string(*location);
    // The token goes only to the Drive host itself.
    with_token_ = same_origin(session_url_, drive_.config().hosts.google_apis);
    return {};
  }

  ChunkReply send(std::uint64_t offset, std::string& bytes, bool) override {
    const std::string range = bytes.empty() ? fmt::format("bytes */{}", total_)
                                            : fmt::format("bytes {}-{}/{}", offset, offset + bytes.size() - 1, total_);
    http::Request request = session_request(range);
    std::swap(request.body, bytes);
    auto response = drive_.config().http->send(request);
    std::swap(request.body, bytes);
    return reply_of(response);
  }

  std::optional<ChunkReply> query() override {
    return reply_of(drive_.config().http->send(session_request(fmt::format("bytes */{}", total_))));
  }

  // The reply body of the finished upload.
  const std::string& final_body() const { return final_body_; }

 private:
  http::Request session_request(const std::string& range) const {
    http::Request request = http::put(session_url_);
    request.path_as_is = true;
    request.follow_redirects = false;  // 308 here means "resume incomplete", not a redirect
    if (with_token_) request.bearer(drive_.access().access_token);
    request.header("Content-Range", range);
    request.header("Content-Type", "");  // raw bytes: no form content type added by the client
    return request;
  }

  ChunkReply reply_of(const http::HttpResult<http::Response>& response) {
    if (!response) return ChunkReply::failed(transport_error(response.error(), "Google Drive"));
    const long status = response->status;
    if (status == 308) {
      // "Range: bytes=0-N": the service holds N + 1 bytes; no Range means none.
      auto range = response->header("range");
      if (!range) return ChunkReply::progress(0);
      if (auto held = drive_confirmed_bytes(*range)) return ChunkReply::progress(*held);
      return ChunkReply::failed({fmt::format("{}: unreadable Range reply", kDriveUploadContext), std::nullopt, std::nullopt});
    }
    if (response->ok()) {
      final_body_ = response->body;
      return ChunkReply::done();
    }
    if (status == 404 || status == 410) return ChunkReply::expired(error_from_response(*response, kDriveUploadContext));
    return ChunkReply::failed(error_from_response(*response, kDriveUploadContext));
  }

  GoogleDriveBackend& drive_;
  std::string open_url_;
  std::string open_method_;
  std::string metadata_;
  std::string content_type_;
  std::uint64_t total_ = 0;
  std::string session_url_;
  bool with_token_ = true;
  std::string final_body_;
};

}  // namespace

GoogleDriveBackend::GoogleDriveBackend(ProviderTokenSet access, ProviderConfig config)
    : access_(std::move(access)), config_(std::move(config)) {
  if (!config_.http) config_.http = make_provider_http_client();
  const std::string host = without_trailing_slash(config_.hosts.google_apis);
  files_endpoint_ = host + "/drive/v3/files";
  upload_endpoint_ = host + "/upload/drive/v3/files";
  root_id_ = access_.google_root_folder_id;
}

http::Request GoogleDriveBackend::authorized(http::Request request) const {
  request.path_as_is = true;
  request.bearer(access_.access_token);
  return request;
}

http::Request GoogleDriveBackend::limited(http::Request request) const {
  http::Limits limits = config_.http->options().limits;
  limits.total_timeout = config_.request_time_limit;
  request.limits = limits;
  return request;
}

http::HttpResult<http::Response> GoogleDriveBackend::send(const http::Request& request) const {
  return send_with_backoff(config_, [&] { return config_.http->send(request); }, drive_rate_limited);
}

ProviderError drive_http_error(const http::Response& response, std::string_view context) {
  ProviderError error = error_from_response(response, context);
  error.retried = drive_rate_limited(response);
  return error;
}

ProviderResult<std::vector<DriveMatch>> GoogleDriveBackend::find_all(std::string_view query, std::string_view context) {
  return find_all(query, context, kSearchPageSize, false, ListingPages(kSearchPageLimit, kEmptyPageLimit));
}

ProviderResult<std::vector<DriveMatch>> GoogleDriveBackend::find_all(std::string_view query, std::string_view context,
                                                                     int page_size, bool with_names,
                                                                     ListingPages pages) {
  // Drive may answer short or empty pages before the end: only a page without a next token
  // says that nothing more matches. A search that keeps answering empty pages is given up.
  std::vector<DriveMatch> out;
  std::optional<std::string> token;
  std::unordered_set<std::string> tokens;
  const std::string_view fields =
      with_names ? "nextPageToken,files(id,name,createdTime)" : "nextPageToken,files(id,createdTime)";
  while (true) {
    std::string url = fmt::format("{}?q={}&fields={}&orderBy=createdTime&pageSize={}", files_endpoint_,
                                  encoding::percent_encode(query), fields, page_size);
    if (token) url += "&pageToken=" + encoding::percent_encode(*token);
    auto response = send(limited(authorized(http::get(url))));
    if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
    if (!response->ok()) return std::unexpected(drive_http_error(*response, context));
    auto reply = response->json();
    if (!reply) return std::unexpected(unreadable_reply("Google Drive", reply.error()));
    if (!reply->is_object()) break;
    std::size_t found = 0;
    if (auto files = reply->find("files"); files != reply->end() && files->is_array())
      for (const Json& file : *files) {
        auto id = text_member(file, "id");
        if (!id || id->empty()) continue;
        DriveMatch match{*id, text_member(file, "createdTime").value_or(""), ""};
        if (with_names) {
          auto name = text_member(file, "name");
          if (!name) continue;  // a file the listing cannot name is looked for by name when needed
          match.name = std::move(*name);
        }
        out.push_back(std::move(match));
        ++found;
      }
    auto next = text_member(*reply, "nextPageToken");
    if (!next) break;
    if (!tokens.insert(*next).second) return provider_fail(fmt::format("{}: Google Drive repeated a result page.", context));
    if (!pages.take(found)) {
      ProviderError endless = endless_listing_error("Google Drive");
      endless.message = fmt::format("{}: {}", context, endless.message);
      return std::unexpected(std::move(endless));
    }
    token = std::move(next);
  }
  // The oldest first: every device that finds twins settles on the same one.
  std::stable_sort(out.begin(), out.end(), [](const DriveMatch& a, const DriveMatch& b) {
    return std::tie(a.created_time, a.id) < std::tie(b.created_time, b.id);
  });
  return out;
}

ProviderResult<std::vector<DriveMatch>> GoogleDriveBackend::list_files(const std::string& folder_id) {
  const std::string query = fmt::format("'{}' in parents and mimeType != '{}' and trashed=false",
                                        drive_query_escape(folder_id), kFolderMime);
  return find_all(query, "Google Drive folder listing failed", kListingPageSize, true, ListingPages());
}

ProviderResult<std::vector<DriveMatch>> GoogleDriveBackend::find_folders(std::string_view parent_id,
                                                                        std::string_view name) {
  const std::string query = fmt::format("name='{}' and mimeType='{}' and trashed=false and '{}' in parents",
                                        drive_query_escape(name), kFolderMime, drive_query_escape(parent_id));
  return find_all(query, "Google Drive folder search failed");
}

ProviderResult<std::vector<DriveMatch>> GoogleDriveBackend::find_files(std::string_view parent_id,
                                                                      std::string_view name) {
  const std::string query = fmt::format("name='{}' and trashed=false and '{}' in parents", drive_query_escape(name),
                                        drive_query_escape(parent_id));
  return find_all(query, "Google Drive find file failed");
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::find_folder(std::string_view parent_id,
                                                                           std::string_view name) {
  auto found = find_folders(parent_id, name);
  if (!found) return std::unexpected(found.error());
  if (found->empty()) return std::optional<std::string>();
  // Twins made by two devices at once: what the newer ones hold goes into the oldest.
  for (std::size_t i = 1; i < found->size(); ++i)
    if (auto merged = merge_folder_into((*found)[i].id, found->front().id); !merged) return std::unexpected(merged.error());
  return std::optional<std::string>(found->front().id);
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::find_file(std::string_view parent_id,
                                                                         std::string_view name) {
  auto found = find_files(parent_id, name);
  if (!found) return std::unexpected(found.error());
  if (found->empty()) return std::optional<std::string>();
  return std::optional<std::string>(found->front().id);
}

ProviderStatus GoogleDriveBackend::merge_folder_into(const std::string& from, const std::string& into) {
  constexpr std::string_view kContext = "Google Drive folder merge failed";
  const std::string query = fmt::format("'{}' in parents and trashed=false", drive_query_escape(from));
  auto children = find_all(query, kContext);
  if (!children) return std::unexpected(children.error());
  for (const auto& child : *children) {
    auto moved = send(limited(authorized(http::patch(fmt::format("{}/{}?addParents={}&removeParents={}&fields=id",
                                                                 files_endpoint_, encoding::percent_encode(child.id),
                                                                 encoding::percent_encode(into),
                                                                 encoding::percent_encode(from)))
                                             .json(Json::object()))));
    if (!moved) return std::unexpected(transport_error(moved.error(), "Google Drive"));
    // Gone meanwhile: its own device moved or removed it.
    if (!moved->ok() && moved->status != 404) return std::unexpected(drive_http_error(*moved, kContext));
  }
  auto removed =
      send(limited(drive_delete_request(files_endpoint_, access_.access_token, config_.request_time_limit, from)));
  if (!removed) return std::unexpected(transport_error(removed.error(), "Google Drive"));
  if (!removed->ok() && removed->status != 404) return std::unexpected(drive_http_error(*removed, kContext));
  {
    std::lock_guard guard(listings_mutex_);
    listings_.erase(from);
    listings_.erase(into);  // it holds what `from` held now
  }
  std::lock_guard guard(folders_mutex_);
  for (auto& [path, id] : folder_ids_)
    if (id == from) id = into;
  return {};
}

ProviderResult<std::string> GoogleDriveBackend::find_or_create_folder(std::string_view parent_id,
                                                                      std::string_view name) {
  auto lock = folder_locks().get(fmt::format("{}/{}", parent_id, name));
  std::lock_guard guard(*lock);
  auto found = find_folder(parent_id, name);
  if (!found) return std::unexpected(found.error());
  if (*found) return **found;

  Json body = Json::object();
  body["mimeType"] = kFolderMime;
  body["name"] = name;
  body["parents"] = Json::array({parent_id});
  auto response = send(authorized(http::post(files_endpoint_).json(body)));
  if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
  if (!response->ok()) return std::unexpected(drive_http_error(*response, "Google Drive folder creation failed"));
  auto reply = response->json();
  if (!reply) return std::unexpected(unreadable_reply("Google Drive", reply.error()));
  auto id = text_member(*reply, "id");
  if (!id) return provider_fail("Google Drive folder creation failed.");
  // Another device may have made the same folder at the same time (the lock above serves this
  // process only): the oldest is the one, and a newer one made here goes into it.
  auto again = find_folders(parent_id, name);
  if (!again) return std::unexpected(again.error());
  if (again->empty() || again->front().id == *id) return *id;
  if (auto merged = merge_folder_into(*id, again->front().id); !merged) return std::unexpected(merged.error());
  return again->front().id;
}

ProviderResult<std::string> GoogleDriveBackend::root_folder_id() {
  std::lock_guard guard(root_mutex_);
  if (root_id_) return *root_id_;
  auto id = find_or_create_folder("root", kBackupRootFolder);
  if (!id) return id;
  root_id_ = *id;
  return id;
}

ProviderResult<ResolvedDriveKey> GoogleDriveBackend::resolve_drive_key(std::string_view key, bool flat_fallback) {
  return resolve(key, Purpose::read, flat_fallback);
}

ProviderResult<ResolvedDriveKey> GoogleDriveBackend::resolve(std::string_view key, Purpose purpose, bool flat_fallback) {
  ResolvedDriveKey resolved;
  resolved.key = normalize_remote_key(key);
  const auto slash = resolved.key.rfind('/');
  const std::string name = slash == std::string::npos ? resolved.key : resolved.key.substr(slash + 1);
  const std::string parent_path = slash == std::string::npos ? std::string() : resolved.key.substr(0, slash);

  auto root = root_folder_id();
  if (!root) return std::unexpected(root.error());
  std::string current = *root;

  std::string accumulated;
  const std::string trimmed = trim_slashes(parent_path);
  std::size_t start = 0;
  while (start < trimmed.size()) {
    std::size_t end = trimmed.find('/', start);
    if (end == std::string::npos) end = trimmed.size();
    const std::string segment = trimmed.substr(start, end - start);
    start = end + 1;
    if (segment.empty()) continue;
    if (!accumulated.empty()) accumulated += '/';
    accumulated += segment;

    std::optional<std::string> cached;
    {
      std::lock_guard guard(folders_mutex_);
      if (auto hit = folder_ids_.find(accumulated); hit != folder_ids_.end()) cached = hit->second;
    }
    if (!cached) {
      auto made = find_or_create_folder(current, segment);
      if (!made) return std::unexpected(made.error());
      std::lock_guard guard(folders_mutex_);
      folder_ids_[accumulated] = *made;
      cached = *made;
    }
    current = *cached;
  }
  resolved.parent_folder_id = current;
  if (purpose == Purpose::folder) return resolved;

  if (auto own = cached_file_id(resolved.key)) {
    resolved.file_id = std::move(own);
    resolved.known = true;
  }
  if (!resolved.file_id) {
    auto listed = listed_files(resolved.parent_folder_id, name);
    if (!listed) return std::unexpected(listed.error());
    if (*listed && !(*listed)->empty()) {
      resolved.file_id = (*listed)->front();
      resolved.known = true;
    } else if (*listed && purpose == Purpose::store && is_backup_content_key(resolved.key)) {
      // Content is named by its bytes or its item: a file another device stored under the name
      // since the listing is found when the folder is listed again, before the next document.
      resolved.unlooked = true;
    } else {
      auto found = find_file(resolved.parent_folder_id, name);
      if (!found) return std::unexpected(found.error());
      resolved.file_id = *found;
      // Content made here after a search found nothing may meet another device's file made at
      // the same moment: it is settled with the others before the next document.
      if (!*found && purpose == Purpose::store && is_backup_content_key(resolved.key)) resolved.unlooked = true;
      // Found since the listing (another device stored it): the listing learns it.
      if (*listed && *found) {
        std::lock_guard guard(listings_mutex_);
        listings_[resolved.parent_folder_id].files[name] = {**found};
      }
    }
  }
  if (flat_fallback && !resolved.file_id) {
    auto again = root_folder_id();
    if (!again) return std::unexpected(again.error());
    auto found = find_file(*again, google_flat_file_name(resolved.key));
    if (!found) return std::unexpected(found.error());
    resolved.file_id = *found;
  }
  return resolved;
}

ProviderResult<std::optional<std::vector<std::string>>> GoogleDriveBackend::listed_files(const std::string& folder_id,
                                                                                        const std::string& name) {
  using Listed = std::optional<std::vector<std::string>>;
  auto known = [&](const FolderFiles& folder) -> Listed {
    auto found = folder.files.find(name);
    return found == folder.files.end() ? std::vector<std::string>() : found->second;
  };
  {
    std::lock_guard guard(listings_mutex_);
    FolderFiles& folder = listings_[folder_id];
    if (folder.listed) return known(folder);
    if (++folder.misses <= kMissesBeforeListing) return Listed();
  }
  auto files = list_files(folder_id);
  if (!files) return std::unexpected(files.error());
  std::lock_guard guard(listings_mutex_);
  FolderFiles& folder = listings_[folder_id];
  folder.files.clear();
  for (auto& file : *files) folder.files[file.name].push_back(std::move(file.id));
  folder.listed = true;
  return known(folder);
}

void GoogleDriveBackend::forget_file(const ResolvedDriveKey& resolved) {
  cache_file_id(resolved.key, std::nullopt);
  const auto slash = resolved.key.rfind('/');
  const std::string name = slash == std::string::npos ? resolved.key : resolved.key.substr(slash + 1);
  std::lock_guard guard(listings_mutex_);
  if (auto folder = listings_.find(resolved.parent_folder_id); folder != listings_.end()) folder->second.files.erase(name);
}

void GoogleDriveBackend::note_unlooked(const ResolvedDriveKey& resolved, const std::string& id) {
  const auto slash = resolved.key.rfind('/');
  std::lock_guard guard(listings_mutex_);
  listings_[resolved.parent_folder_id].unlooked.push_back(
      {slash == std::string::npos ? resolved.key : resolved.key.substr(slash + 1), resolved.key, id});
}

std::vector<std::string> GoogleDriveBackend::listed_twins(const ResolvedDriveKey& resolved) {
  const auto slash = resolved.key.rfind('/');
  const std::string name = slash == std::string::npos ? resolved.key : resolved.key.substr(slash + 1);
  std::vector<std::string> out;
  std::lock_guard guard(listings_mutex_);
  auto folder = listings_.find(resolved.parent_folder_id);
  if (folder == listings_.end()) return out;
  auto files = folder->second.files.find(name);
  if (files == folder->second.files.end()) return out;
  for (const auto& id : files->second)
    if (id != resolved.file_id) out.push_back(id);
  return out;
}

ProviderStatus GoogleDriveBackend::settle_unlooked() {
  std::vector<std::pair<std::string, std::vector<Unlooked>>> pending;
  {
    std::lock_guard guard(listings_mutex_);
    for (auto& [folder_id, folder] : listings_)
      if (!folder.unlooked.empty()) pending.emplace_back(folder_id, std::exchange(folder.unlooked, {}));
  }
  // What is not settled yet is checked again by the next document's write.
  auto keep_rest = [&](std::size_t from) {
    std::lock_guard guard(listings_mutex_);
    for (std::size_t i = from; i < pending.size(); ++i) {
      auto& unlooked = listings_[pending[i].first].unlooked;
      unlooked.insert(unlooked.end(), pending[i].second.begin(), pending[i].second.end());
    }
  };
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const auto& [folder_id, made] = pending[i];
    auto files = list_files(folder_id);
    if (!files) {
      keep_rest(i);
      return std::unexpected(files.error());
    }
    std::map<std::string, std::vector<std::string>> by_name;
    for (auto& file : *files) by_name[file.name].push_back(std::move(file.id));
    for (const auto& own : made) {
      auto listed = by_name.find(own.name);
      if (listed == by_name.end()) continue;
      auto& ids = listed->second;
      if (ids.front() == own.id || std::find(ids.begin(), ids.end(), own.id) == ids.end()) continue;
      // Another device made the oldest file of this name meanwhile: it stands, as twins settle
      // everywhere, and the one made here goes.
      if (auto removed = delete_file_id(own.id, "Google Drive delete failed"); !removed) {
        keep_rest(i);
        return removed;
      }
      std::erase(ids, own.id);
      cache_file_id(own.key, ids.front());
    }
    std::lock_guard guard(listings_mutex_);
    FolderFiles& folder = listings_[folder_id];
    folder.files = std::move(by_name);
    folder.listed = true;
  }
  return {};
}

ProviderStatus GoogleDriveBackend::upload(std::string_view key, UploadSource source, std::string_view content_type) {
  return without_version(upload_with_version(key, std::move(source), content_type));
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::store(const ResolvedDriveKey& resolved,
                                                                     const UploadSource& source,
                                                                     std::string_view content_type) {
  const auto slash = resolved.key.rfind('/');
  const std::string name = slash == std::string::npos ? resolved.key : resolved.key.substr(slash + 1);
  if (source.size() > config_.google_drive.session_threshold)
    return upload_resumable(resolved, name, source, content_type);
  return upload_multipart(resolved, name, source, content_type);
}

std::optional<std::string> GoogleDriveBackend::cached_file_id(const std::string& key) {
  std::lock_guard guard(files_mutex_);
  auto hit = file_ids_.find(key);
  if (hit == file_ids_.end()) return std::nullopt;
  return hit->second;
}

void GoogleDriveBackend::cache_file_id(const std::string& key, const std::optional<std::string>& id) {
  std::lock_guard guard(files_mutex_);
  if (id) file_ids_[key] = *id;
  else file_ids_.erase(key);
}

ProviderResult<std::vector<DriveMatch>> GoogleDriveBackend::files_of_key(const ResolvedDriveKey& resolved) {
  const auto slash = resolved.key.rfind('/');
  return find_files(resolved.parent_folder_id,
                    slash == std::string::npos ? resolved.key : resolved.key.substr(slash + 1));
}

ProviderStatus GoogleDriveBackend::delete_file_id(const std::string& id, std::string_view context) {
  auto removed = send(limited(drive_delete_request(files_endpoint_, access_.access_token, config_.request_time_limit, id)));
  if (!removed) return std::unexpected(transport_error(removed.error(), "Google Drive"));
  if (!removed->ok() && removed->status != 404) return std::unexpected(drive_http_error(*removed, context));
  return {};
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::upload_with_version(std::string_view key,
                                                                                 UploadSource source,
                                                                                 std::string_view content_type) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  const bool content = is_backup_content_key(*safe);
  // A document names content: what was made without a look is settled before one is written.
  if (!content)
    if (auto settled = settle_unlooked(); !settled) return std::unexpected(settled.error());
  auto resolved = resolve(*safe, Purpose::store, false);
  if (!resolved) return std::unexpected(resolved.error());
  const bool created = !resolved->file_id;
  auto stored = store(*resolved, source, content_type);
  if (!stored && !created && stored.error().status == 404) {
    // The file this object knew went meanwhile (another device removed it): found or made anew.
    forget_file(*resolved);
    auto found = files_of_key(*resolved);
    if (!found) return std::unexpected(found.error());
    resolved->file_id = found->empty() ? std::nullopt : std::optional(found->front().id);
    resolved->unlooked = false;
    stored = store(*resolved, source, content_type);
  }
  if (stored && created && resolved->unlooked)
    if (auto own = cached_file_id(resolved->key)) note_unlooked(*resolved, *own);
  if (!stored || !created || content) return stored;
  // A document (not content named by its hash or its item) that another device made at the same
  // time sits beside this one: the oldest file is the key's, and takes these bytes.
  auto twins = files_of_key(*resolved);
  if (!twins) return std::unexpected(twins.error());
  const auto own = cached_file_id(resolved->key);
  if (twins->empty() || !own || twins->front().id == *own) return stored;
  if (auto removed = delete_file_id(*own, kDriveUploadContext); !removed) return std::unexpected(removed.error());
  resolved->file_id = twins->front().id;
  return store(*resolved, source, content_type);
}

ProviderResult<ConditionalUpload> GoogleDriveBackend::upload_if(std::string_view key, UploadSource source,
                                                                std::string_view content_type,
                                                                const std::optional<std::string>& expected) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  if (!is_backup_content_key(*safe))
    if (auto settled = settle_unlooked(); !settled) return std::unexpected(settled.error());
  auto resolved = resolve(*safe, Purpose::read, false);
  if (!resolved) return std::unexpected(resolved.error());
  // Drive cannot refuse a stale update: that is told afterwards by version_before. A file that
  // must not exist yet, or must, is looked for here.
  if (expected.has_value() != resolved->file_id.has_value()) return ConditionalUpload{true, std::nullopt};
  auto stored = store(*resolved, source, content_type);
  if (!stored) {
    if (expected && stored.error().status == 404) {
      forget_file(*resolved);
      return ConditionalUpload{true, std::nullopt};
    }
    return std::unexpected(stored.error());
  }
  if (expected) return ConditionalUpload{false, std::move(*stored)};
  // Made here: another device may have made one too. Only the oldest stands.
  auto twins = files_of_key(*resolved);
  if (!twins) return std::unexpected(twins.error());
  const auto own = cached_file_id(resolved->key);
  if (twins->empty() || !own || twins->front().id == *own) return ConditionalUpload{false, std::move(*stored)};
  if (auto removed = delete_file_id(*own, kDriveUploadContext); !removed) return std::unexpected(removed.error());
  cache_file_id(resolved->key, twins->front().id);
  return ConditionalUpload{true, std::nullopt};
}

ProviderResult<VersionedObject> GoogleDriveBackend::download_versioned(std::string_view key, std::uint64_t max_bytes) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  auto resolved = resolve(*safe, Purpose::folder, false);
  if (!resolved) return std::unexpected(resolved.error());
  // Asked afresh, not from the cache: the files under the key are what another writer may have
  // changed, and twins are seen only so.
  auto found = files_of_key(*resolved);
  if (!found) return std::unexpected(found.error());
  VersionedObject out;
  if (found->empty()) {
    forget_file(*resolved);
    auto flat = download_within(*safe, max_bytes);  // the older flat layout's file, when there is one
    if (!flat) return std::unexpected(flat.error());
    out.bytes = std::move(*flat);
    return out;
  }
  const std::string id = found->front().id;
  cache_file_id(resolved->key, id);
  auto version = head_revision(id);
  if (!version) return std::unexpected(version.error());
  if (*version) {
    auto bytes = revision_bytes(id, **version, max_bytes);
    if (!bytes) return std::unexpected(bytes.error());
    if (*bytes) {
      out.bytes = std::move(*bytes);
      out.version = std::move(*version);
    }
  }
  if (!out.bytes) {
    // No revision to name (or it went meanwhile): the bytes without a version.
    auto bytes = file_bytes(id, max_bytes);
    if (!bytes) return std::unexpected(bytes.error());
    out.bytes = std::move(*bytes);
  }
  for (std::size_t i = 1; i < found->size(); ++i) {
    auto twin = file_bytes((*found)[i].id, max_bytes);
    if (!twin) return std::unexpected(twin.error());
    if (*twin) out.twins.push_back(std::move(**twin));
  }
  return out;
}

ProviderStatus GoogleDriveBackend::remove_twins(std::string_view key) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  auto resolved = resolve(*safe, Purpose::folder, false);
  if (!resolved) return std::unexpected(resolved.error());
  auto found = files_of_key(*resolved);
  if (!found) return std::unexpected(found.error());
  for (std::size_t i = 1; i < found->size(); ++i)
    if (auto removed = delete_file_id((*found)[i].id, "Google Drive delete failed"); !removed) return removed;
  return {};
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::version_before(std::string_view key,
                                                                             std::string_view version) {
  constexpr std::string_view kContext = "Google Drive revision listing failed";
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  auto resolved = resolve_drive_key(*safe, false);
  if (!resolved) return std::unexpected(resolved.error());
  if (!resolved->file_id) return std::unexpected(ProviderError{std::string(kVersionUnknownText), std::nullopt, std::nullopt, true});
  // Oldest first: the one listed right before `version` is what that write replaced.
  std::optional<std::string> token;
  std::unordered_set<std::string> tokens;
  std::optional<std::string> previous;
  for (int page = 0; page < kSearchPageLimit; ++page) {
    std::string url = fmt::format("{}/{}/revisions?fields=nextPageToken,revisions(id)&pageSize=1000", files_endpoint_,
                                  encoding::percent_encode(*resolved->file_id));
    if (token) url += "&pageToken=" + encoding::percent_encode(*token);
    auto response = send(limited(authorized(http::get(url))));
    if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
    if (!response->ok()) return std::unexpected(drive_http_error(*response, kContext));
    auto reply = response->json();
    if (!reply) return std::unexpected(unreadable_reply("Google Drive", reply.error()));
    if (!reply->is_object()) break;
    if (auto revisions = reply->find("revisions"); revisions != reply->end() && revisions->is_array())
      for (const Json& revision : *revisions) {
        auto id = text_member(revision, "id");
        if (!id) continue;
        if (*id == version) return previous;
        previous = std::move(id);
      }
    auto next = text_member(*reply, "nextPageToken");
    if (!next) break;
    if (!tokens.insert(*next).second) break;
    token = std::move(next);
  }
  // Not listed (pruned, or another write has replaced the file): nothing can be told.
  return std::unexpected(ProviderError{std::string(kVersionUnknownText), std::nullopt, std::nullopt, true});
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::download_version(std::string_view key,
                                                                               std::string_view version) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  auto resolved = resolve_drive_key(*safe, false);
  if (!resolved) return std::unexpected(resolved.error());
  if (!resolved->file_id) return std::optional<std::string>();
  return revision_bytes(*resolved->file_id, version, std::nullopt);
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::head_revision(const std::string& id) {
  auto response = send(limited(authorized(
      http::get(fmt::format("{}/{}?fields=headRevisionId", files_endpoint_, encoding::percent_encode(id))))));
  if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
  if (response->status == 404) return std::optional<std::string>();
  if (!response->ok()) return std::unexpected(drive_http_error(*response, "Google Drive file lookup failed"));
  auto reply = response->json();
  if (!reply) return std::unexpected(unreadable_reply("Google Drive", reply.error()));
  return text_member(*reply, "headRevisionId");
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::revision_bytes(const std::string& id,
                                                                             std::string_view revision,
                                                                             std::optional<std::uint64_t> max_bytes) {
  http::Request request = authorized(http::get(fmt::format("{}/{}/revisions/{}?alt=media", files_endpoint_,
                                                           encoding::percent_encode(id), encoding::percent_encode(revision))));
  request.max_body_bytes = max_bytes;
  auto response = send(request);
  if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
  if (response->status == 404) return std::optional<std::string>();
  if (!response->ok()) return std::unexpected(drive_http_error(*response, "Google Drive download failed"));
  return std::optional<std::string>(std::move(response->body));
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::file_bytes(const std::string& id,
                                                                         std::optional<std::uint64_t> max_bytes) {
  http::Request request =
      authorized(http::get(fmt::format("{}/{}?alt=media", files_endpoint_, encoding::percent_encode(id))));
  request.max_body_bytes = max_bytes;
  auto response = send(request);
  if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
  if (response->status == 404) return std::optional<std::string>();
  if (!response->ok()) return std::unexpected(drive_http_error(*response, "Google Drive download failed"));
  return std::optional<std::string>(std::move(response->body));
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::object_version(std::string_view key) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  auto resolved = resolve_drive_key(*safe, true);
  if (!resolved) return std::unexpected(resolved.error());
  if (!resolved->file_id) return std::optional<std::string>();
  auto ask = [&] {
    return send(limited(authorized(http::get(
        fmt::format("{}/{}?fields=headRevisionId", files_endpoint_, encoding::percent_encode(*resolved->file_id))))));
  };
  auto response = ask();
  if (response && response->status == 404 && resolved->known) {
    // The file this object knew went meanwhile; another may hold the name now.
    forget_file(*resolved);
    resolved = resolve_drive_key(*safe, true);
    if (!resolved) return std::unexpected(resolved.error());
    if (!resolved->file_id) return std::optional<std::string>();
    response = ask();
  }
  if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
  if (response->status == 404) return std::optional<std::string>();
  if (!response->ok()) return std::unexpected(drive_http_error(*response, "Google Drive file lookup failed"));
  auto reply = response->json();
  if (!reply) return std::unexpected(unreadable_reply("Google Drive", reply.error()));
  // Drive names no head revision for files without content of their own.
  auto revision = text_member(*reply, "headRevisionId");
  if (!revision) return std::unexpected(ProviderError{std::string(kVersionUnknownText), std::nullopt, std::nullopt, true});
  return revision;
}

std::optional<std::string> GoogleDriveBackend::stored_file(const ResolvedDriveKey& resolved, const Json& reply) {
  if (auto id = text_member(reply, "id")) {
    std::lock_guard guard(files_mutex_);
    file_ids_[resolved.key] = *id;
  }
  return text_member(reply, "headRevisionId");
}

namespace {

// What the replies of uploads give: the file's id and its new head revision.
constexpr std::string_view kUploadFields = "fields=id,headRevisionId";

std::string drive_metadata(std::string_view name, const ResolvedDriveKey& resolved) {
  Json metadata = Json::object();
  metadata["name"] = name;
  // An update names no parents: Drive refuses the field there (moves go through addParents).
  if (!resolved.file_id) metadata["parents"] = Json::array({resolved.parent_folder_id});
  return json::to_compact(metadata);
}

}  // namespace

ProviderStatus GoogleDriveBackend::copy_object(std::string_view from, std::string_view to) {
  auto safe_from = safe_remote_key(from);
  if (!safe_from) return std::unexpected(safe_from.error());
  auto safe_to = safe_remote_key(to);
  if (!safe_to) return std::unexpected(safe_to.error());
  auto source = resolve(*safe_from, Purpose::read, false);
  if (!source) return std::unexpected(source.error());
  if (!source->file_id) return provider_fail(fmt::format("Google Drive copy failed: '{}' is not stored", *safe_from));
  auto target = resolve(*safe_to, Purpose::store, false);
  if (!target) return std::unexpected(target.error());
  const auto slash = target->key.rfind('/');
  Json metadata = Json::object();
  metadata["name"] = slash == std::string::npos ? target->key : target->key.substr(slash + 1);
  metadata["parents"] = Json::array({target->parent_folder_id});
  auto copy = [&]() {
    http::Request request =
        http::post(fmt::format("{}/{}/copy?fields=id", files_endpoint_, encoding::percent_encode(*source->file_id)));
    request.header("Content-Type", "application/json; charset=UTF-8");
    request.body = json::to_compact(metadata);
    return send(limited(authorized(std::move(request))));
  };
  auto response = copy();
  if (response && response->status == 404 && source->known) {
    // The file this object knew went meanwhile: the name is looked for again.
    forget_file(*source);
    source = resolve(*safe_from, Purpose::read, false);
    if (!source) return std::unexpected(source.error());
    if (!source->file_id) return provider_fail(fmt::format("Google Drive copy failed: '{}' is not stored", *safe_from));
    response = copy();
  }
  if (!response) return std::unexpected(transport_error(response.error()));
  if (!response->ok()) return std::unexpected(drive_http_error(*response, "Google Drive copy failed"));
  auto reply = response->json();
  if (!reply) return provider_fail(reply.error());
  auto id = text_member(*reply, "id");
  if (!id) return provider_fail("Google Drive copy failed: the reply names no file");
  cache_file_id(target->key, *id);
  if (target->unlooked) note_unlooked(*target, *id);
  // Drive keeps two files of one name side by side: the ones the key named before go (its twins
  // too, else the oldest of them would be read instead), or else the copy does, so that the key
  // never names an older file than the copy.
  if (!target->file_id || *target->file_id == *id) return {};
  std::vector<std::string> before{*target->file_id};
  for (auto& twin : listed_twins(*target))
    if (twin != *id) before.push_back(std::move(twin));
  for (const auto& old : before) {
    auto removed =
        send(limited(drive_delete_request(files_endpoint_, access_.access_token, config_.request_time_limit, old)));
    if (removed && (removed->ok() || removed->status == 404)) continue;
    (void)send(limited(drive_delete_request(files_endpoint_, access_.access_token, config_.request_time_limit, *id)));
    cache_file_id(target->key, old);
    if (!removed) return std::unexpected(transport_error(removed.error()));
    return std::unexpected(drive_http_error(*removed, "Google Drive copy failed"));
  }
  forget_file(*target);
  cache_file_id(target->key, *id);
  return {};
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::upload_multipart(const ResolvedDriveKey& resolved,
                                                                                std::string_view name,
                                                                                const UploadSource& source,
                                                                                std::string_view content_type) {
  auto bytes = source.read_all();
  if (!bytes) return provider_fail(bytes.error());
  const std::string boundary = "--tsl-boundary-" + new_uuid_v4();
  std::string body;
  body.reserve(bytes->size() + 512);
  body += "--" + boundary + "\r\n";
  body += "Content-Type: application/json; charset=UTF-8\r\n\r\n";
  body += drive_metadata(name, resolved) + "\r\n";
  body += "--" + boundary + "\r\n";
  body += fmt::format("Content-Type: {}\r\n\r\n", content_type);
  body += *bytes;
  body += "\r\n";
  body += "--" + boundary + "--\r\n";
  bytes->clear();

  http::Request request =
      resolved.file_id ? http::patch(fmt::format("{}/{}?uploadType=multipart&{}", upload_endpoint_,
                                                 encoding::percent_encode(*resolved.file_id), kUploadFields))
                       : http::post(fmt::format("{}?uploadType=multipart&{}", upload_endpoint_, kUploadFields));
  request.header("Content-Type", "multipart/related; boundary=" + boundary);
  request.body = std::move(body);
  auto response = send(authorized(std::move(request)));
  if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
  if (!response->ok()) return std::unexpected(drive_http_error(*response, kDriveUploadContext));
  auto reply = response->json();
  if (!reply) return std::unexpected(unreadable_reply("Google Drive", reply.error()));
  return stored_file(resolved, *reply);
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::upload_resumable(const ResolvedDriveKey& resolved,
                                                                                std::string_view name,
                                                                                const UploadSource& source,
                                                                                std::string_view content_type) {
  const std::string url = resolved.file_id ? fmt::format("{}/{}?uploadType=resumable&{}", upload_endpoint_,
                                                         encoding::percent_encode(*resolved.file_id), kUploadFields)
                                           : fmt::format("{}?uploadType=resumable&{}", upload_endpoint_, kUploadFields);
  DriveSession session(*this, url, resolved.file_id ? "PATCH" : "POST", drive_metadata(name, resolved),
                       std::string(content_type));
  if (auto sent = run_upload_session(session, source, config_.google_drive.chunk_size, config_); !sent)
    return std::unexpected(sent.error());
  auto reply = json::parse_text(session.final_body());
  if (!reply) return std::unexpected(unreadable_reply("Google Drive", reply.error()));
  return stored_file(resolved, *reply);
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::download(std::string_view key) {
  return download_within(key, std::nullopt);
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::download_within(std::string_view key,
                                                                               std::uint64_t max_bytes) {
  return download_within(key, std::optional(max_bytes));
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::download_within(std::string_view key,
                                                                               std::optional<std::uint64_t> max_bytes) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  auto resolved = resolve_drive_key(*safe, true);
  if (!resolved) return std::unexpected(resolved.error());
  if (!resolved->file_id) return std::optional<std::string>();
  auto bytes = file_bytes(*resolved->file_id, max_bytes);
  if (!bytes || *bytes || !resolved->known) return bytes;
  // The file this object knew went meanwhile; another may hold the name now.
  forget_file(*resolved);
  resolved = resolve_drive_key(*safe, true);
  if (!resolved) return std::unexpected(resolved.error());
  if (!resolved->file_id) return std::optional<std::string>();
  return file_bytes(*resolved->file_id, max_bytes);
}

ProviderResult<bool> GoogleDriveBackend::download_to(std::string_view key, DownloadSink& sink) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  auto resolved = resolve_drive_key(*safe, true);
  if (!resolved) return std::unexpected(resolved.error());
  for (int attempt = 0;; ++attempt) {
    if (!resolved->file_id) return false;
    bool sink_refused = false;
    const http::Request request = authorized(
        http::get(fmt::format("{}/{}?alt=media", files_endpoint_, encoding::percent_encode(*resolved->file_id))));
    // The sink starts over only on a 2xx reply, so a refusal for rate leaves it as it was.
    auto response = send_with_backoff(
        config_, [&] { return send_to_sink(*config_.http, request, sink, sink_refused); }, drive_rate_limited);
    if (sink_refused) return download_not_written();
    if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
    if (response->status != 404) {
      if (!response->ok()) return std::unexpected(drive_http_error(*response, "Google Drive download failed"));
      return true;
    }
    if (attempt > 0 || !resolved->known) return false;
    // The file this object knew went meanwhile; another may hold the name now.
    forget_file(*resolved);
    resolved = resolve_drive_key(*safe, true);
    if (!resolved) return std::unexpected(resolved.error());
  }
}

ProviderStatus GoogleDriveBackend::delete_object(std::string_view key) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  auto resolved = resolve_drive_key(*safe, true);
  if (!resolved) return std::unexpected(resolved.error());
  if (!resolved->file_id) return {};
  // Twins of content the listing showed go with it: the oldest left would be read as the key.
  std::vector<std::string> ids{*resolved->file_id};
  if (is_backup_content_key(resolved->key))
    for (auto& twin : listed_twins(*resolved)) ids.push_back(std::move(twin));
  for (const auto& id : ids) {
    auto response =
        send(limited(drive_delete_request(files_endpoint_, access_.access_token, config_.request_time_limit, id)));
    if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
    if (!response->ok() && response->status != 404)
      return std::unexpected(drive_http_error(*response, "Google Drive delete failed"));
  }
  forget_file(*resolved);
  {
    std::lock_guard guard(folders_mutex_);
    folder_ids_.erase(resolved->key);
  }
  return {};
}

ProviderResult<std::optional<std::string>> GoogleDriveBackend::existing_root_folder_id() {
  std::lock_guard guard(root_mutex_);
  if (root_id_) return root_id_;
  return find_folder("root", kBackupRootFolder);
}

void GoogleDriveBackend::clear_caches() {
  {
    std::lock_guard guard(files_mutex_);
    file_ids_.clear();
  }
  {
    std::lock_guard guard(listings_mutex_);
    listings_.clear();
  }
  std::lock_guard guard(folders_mutex_);
  folder_ids_.clear();
}

void GoogleDriveBackend::forget_root_folder_id() {
  std::lock_guard guard(root_mutex_);
  root_id_.reset();
}

std::string drive_query_escape(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\\') out += "\\\\";
    else if (c == '\'') out += "\\'";
    else out += c;
  }
  return out;
}

std::optional<std::uint64_t> drive_confirmed_bytes(std::string_view range) {
  constexpr std::string_view kPrefix = "bytes=0-";
  if (!range.starts_with(kPrefix)) return std::nullopt;
  const std::string_view digits = range.substr(kPrefix.size());
  if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::uint64_t last = 0;
  for (char c : digits) last = last * 10 + static_cast<std::uint64_t>(c - '0');
  return last + 1;
}

// ------------------------------------------------------------------ deletion by id

http::Request drive_delete_request(std::string_view files_endpoint, std::string_view access_token,
                                   std::chrono::milliseconds time_limit, std::string_view file_id) {
  http::Request request = http::del(fmt::format("{}/{}", files_endpoint, encoding::percent_encode(file_id)));
  request.path_as_is = true;
  request.bearer(access_token);
  http::Limits limits;
  limits.total_timeout = time_limit;
  request.limits = limits;
  return request;
}

ProviderStatus delete_backup_item_with_retry(const ProviderConfig& config, std::string_view files_endpoint,
                                             std::string_view access_token, std::string_view file_id) {
  http::Request request = drive_delete_request(files_endpoint, access_token, config.request_time_limit, file_id);
  http::Limits limits = config.http->options().limits;
  limits.total_timeout = config.request_time_limit;
  request.limits = limits;
  RetryPacing pacing = config.retry_pacing();
  for (unsigned attempt = 1;; ++attempt) {
    auto response = config.http->send(request);
    ProviderError error;
    if (!response) {
      error = transport_error(response.error(), "Google Drive");
    } else if (response->ok() || response->status == 404) {
      return {};
    } else {
      error = provider_http_error(response->status, response->body, "Google Drive backup delete failed");
      error.retry_after = retry_after_of(*response, provider_now(config));
    }
    if (!is_retryable_provider_error(error)) return std::unexpected(error);
    error.retried = true;
    if (attempt >= 5) return std::unexpected(error);
    const auto wait = pacing.next(attempt, error.retry_after);
    if (!wait || !provider_sleep(config, *wait)) return std::unexpected(error);
  }
}

LegacySweepContext LegacySweepContext::for_backend(const GoogleDriveBackend& backend, std::uint32_t limit) {
  LegacySweepContext context;
  context.files_endpoint = backend.files_endpoint();
  context.access_token = backend.access().access_token;
  context.config = backend.config();
  context.remaining = limit;
  return context;
}

DeleteOutcome google_delete_with_retry(LegacySweepContext& context, std::string_view file_id) {
  if (context.remaining == 0 || context.consecutive_failures > 9) return DeleteOutcome::skipped;
  --context.remaining;
  if (delete_backup_item_with_retry(context.config, context.files_endpoint, context.access_token, file_id)) {
    ++context.deleted;
    context.consecutive_failures = 0;
    return DeleteOutcome::deleted;
  }
  ++context.consecutive_failures;
  return DeleteOutcome::failed;
}

}  // namespace tessaline::backup

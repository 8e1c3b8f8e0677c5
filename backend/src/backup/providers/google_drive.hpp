#pragma once

// The Google Drive client. Drive addresses files by id; each key becomes a chain of real folders
// below "TessalineBackups" in My Drive and a file named after the key's last segment
// ("v2/index.json" is the file "index.json" in the folder "v2"). Folder and file ids are cached
// in the object, which lives for one piece of work; a folder in which it looks for many names is
// listed once instead.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/providers/provider.hpp"
#include "backup/providers/provider_config.hpp"

namespace tessaline::backup {

// A file or folder a name search or a folder listing found.
struct DriveMatch {
  std::string id;
  std::string created_time;  // RFC 3339, as Drive gives it
  std::string name;          // given by folder listings only
};

struct ResolvedDriveKey {
  std::string key;               // normalized
  std::string parent_folder_id;  // the folder that holds (or will hold) the file
  std::optional<std::string> file_id;
  // The id is one this object knew (stored, or listed), not one a search found just now: the
  // file may have gone since.
  bool known = false;
  // No file id, and none was searched for: the folder's listing lacks the name. Content made
  // on that word is checked for a twin before the next document is written.
  bool unlooked = false;
};

class GoogleDriveBackend : public CloudStorageProvider {
 public:
  GoogleDriveBackend(ProviderTokenSet access, ProviderConfig config);

  ByosProvider kind() const override { return ByosProvider::google_drive; }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view content_type) override;
  // The version is the file's headRevisionId, asked of the upload's reply and of files.get.
  ProviderResult<std::optional<std::string>> upload_with_version(std::string_view key, UploadSource source,
                                                                 std::string_view content_type) override;
  ProviderResult<std::optional<std::string>> object_version(std::string_view key) override;
  // The oldest file of the key's name is the object; the others (two devices made one each)
  // are its twins. The version is the head revision, whose bytes are then read by revision.
  ProviderResult<VersionedObject> download_versioned(std::string_view key, std::uint64_t max_bytes) override;
  // Drive cannot refuse a stale update: with `expected` the file is updated whatever it holds
  // now, and the writer asks version_before what it replaced. Without, the file is made, then
  // looked for again: when another device made an older one meanwhile, this one goes and the
  // write is a conflict.
  ProviderResult<ConditionalUpload> upload_if(std::string_view key, UploadSource source, std::string_view content_type,
                                              const std::optional<std::string>& expected) override;
  // From the file's revisions, oldest first.
  ProviderResult<std::optional<std::string>> version_before(std::string_view key, std::string_view version) override;
  ProviderResult<std::optional<std::string>> download_version(std::string_view key, std::string_view version) override;
  ProviderStatus remove_twins(std::string_view key) override;
  // files.copy into the destination's folder under its name; a file the key named before is
  // deleted once the copy stands.
  ProviderStatus copy_object(std::string_view from, std::string_view to) override;
  ProviderResult<std::optional<std::string>> download(std::string_view key) override;
  ProviderResult<std::optional<std::string>> download_within(std::string_view key, std::uint64_t max_bytes) override;
  ProviderResult<bool> download_to(std::string_view key, DownloadSink& sink) override;
  ProviderStatus delete_object(std::string_view key) override;
  ProviderStatus delete_all_backups() override;
  ProviderResult<std::uint32_t> legacy_sweep(std::uint32_t limit) override;
  ProviderResult<std::uint64_t> storage_usage() override;

  // The id of "TessalineBackups", found or created once per object.
  ProviderResult<std::string> root_folder_id();
  // Every match of a query, oldest first (by createdTime, then id), so that every device that
  // meets twins settles on the same one. A search answering only empty pages is given up.
  ProviderResult<std::vector<DriveMatch>> find_all(std::string_view query, std::string_view context);
  ProviderResult<std::vector<DriveMatch>> find_folders(std::string_view parent_id, std::string_view name);
  ProviderResult<std::vector<DriveMatch>> find_files(std::string_view parent_id, std::string_view name);
  // The oldest match. Twin folders found are merged into the oldest.
  ProviderResult<std::optional<std::string>> find_folder(std::string_view parent_id, std::string_view name);
  ProviderResult<std::optional<std::string>> find_file(std::string_view parent_id, std::string_view name);
  // Moves what the folder `from` holds into `into`, then removes `from`.
  ProviderStatus merge_folder_into(const std::string& from, const std::string& into);
  // Serialised per parent folder and name across every Drive object of the process, so that
  // parallel first uploads never make twin folders. Another device is not held by that lock:
  // after making a folder it is looked for again, and a newer twin made here goes into the
  // oldest.
  ProviderResult<std::string> find_or_create_folder(std::string_view parent_id, std::string_view name);
  // With `flat_fallback`, a key missing in its folder is also looked for under its flat name in
  // the root folder (objects of the older flat layout). Missing folders are created. A name the
  // folder's listing lacks is searched for.
  ProviderResult<ResolvedDriveKey> resolve_drive_key(std::string_view key, bool flat_fallback);

  // The root folder's id from the slot; else, holding the root-id lock, a search that creates
  // nothing and stores nothing. None when there is no such folder.
  ProviderResult<std::optional<std::string>> existing_root_folder_id();
  // The file-id cache, then the folder cache, each under its own lock.
  void clear_caches();
  void forget_root_folder_id();

  // The bulk deletion's two halves: every id below the root, level by level (level 0 is the
  // root alone), and their deletion deepest level first.
  using BackupTreeLevels = std::vector<std::vector<std::string>>;
  ProviderResult<BackupTreeLevels> list_backup_tree(const std::string& root_id);
  ProviderStatus delete_listed_levels(const BackupTreeLevels& levels);

  // A request with the bearer token; `limited` adds the per-request time limit.
  http::Request authorized(http::Request request) const;
  http::Request limited(http::Request request) const;
  // Sends the request, and again after a back-off while Drive refuses it for its rate.
  http::HttpResult<http::Response> send(const http::Request& request) const;

  // "<google-apis>/drive/v3/files".
  const std::string& files_endpoint() const { return files_endpoint_; }
  const ProviderTokenSet& access() const { return access_; }
  const ProviderConfig& config() const { return config_; }

 private:
  // What a resolution is for. A store of content trusts the folder's listing where it lacks the
  // name; a read searches for a name the listing lacks, since another device may have stored it
  // since; `folder` resolves the folders alone (the caller asks for the files of the name).
  enum class Purpose { store, read, folder };
  ProviderResult<ResolvedDriveKey> resolve(std::string_view key, Purpose purpose, bool flat_fallback);
  ProviderResult<std::vector<DriveMatch>> find_all(std::string_view query, std::string_view context, int page_size,
                                                   bool with_names, ListingPages pages);
  // The files of the folder, oldest first, in pages of a thousand.
  ProviderResult<std::vector<DriveMatch>> list_files(const std::string& folder_id);
  // The ids of the files of that name in the folder, oldest first, when its files were listed;
  // otherwise none, and the miss is counted: past a few the folder is listed first.
  ProviderResult<std::optional<std::vector<std::string>>> listed_files(const std::string& folder_id,
                                                                      const std::string& name);
  // Forgets the id of the key that a request found gone.
  void forget_file(const ResolvedDriveKey& resolved);
  // Content made where the listing lacked its name, checked later for a twin.
  void note_unlooked(const ResolvedDriveKey& resolved, const std::string& id);
  // The folders holding such content are listed again; where another device made a file of the
  // same name first, the one made here goes and the key names theirs.
  ProviderStatus settle_unlooked();
  // The other files of the key's name the listing showed (twins), newer than its own.
  std::vector<std::string> listed_twins(const ResolvedDriveKey& resolved);

  // The multipart or resumable upload of the bytes to the key's file (or a new one).
  ProviderResult<std::optional<std::string>> store(const ResolvedDriveKey& resolved, const UploadSource& source,
                                                   std::string_view content_type);
  std::optional<std::string> cached_file_id(const std::string& key);
  void cache_file_id(const std::string& key, const std::optional<std::string>& id);
  // The files of the key's name in its folder, oldest first.
  ProviderResult<std::vector<DriveMatch>> files_of_key(const ResolvedDriveKey& resolved);
  ProviderStatus delete_file_id(const std::string& id, std::string_view context);
  ProviderResult<std::optional<std::string>> head_revision(const std::string& id);
  // Bodies beyond `max_bytes` are refused as they arrive; without one, the client's limit holds.
  ProviderResult<std::optional<std::string>> revision_bytes(const std::string& id, std::string_view revision,
                                                            std::optional<std::uint64_t> max_bytes);
  ProviderResult<std::optional<std::string>> file_bytes(const std::string& id, std::optional<std::uint64_t> max_bytes);
  ProviderResult<std::optional<std::string>> download_within(std::string_view key,
                                                             std::optional<std::uint64_t> max_bytes);
  // Both give the stored file's headRevisionId, when the reply names one.
  ProviderResult<std::optional<std::string>> upload_multipart(const ResolvedDriveKey& resolved, std::string_view name,
                                                              const UploadSource& source, std::string_view content_type);
  ProviderResult<std::optional<std::string>> upload_resumable(const ResolvedDriveKey& resolved, std::string_view name,
                                                              const UploadSource& source, std::string_view content_type);
  // Keeps the id a create or update reply names, and gives its headRevisionId.
  std::optional<std::string> stored_file(const ResolvedDriveKey& resolved, const Json& reply);

  ProviderTokenSet access_;
  ProviderConfig config_;
  std::string files_endpoint_;
  std::string upload_endpoint_;

  std::mutex root_mutex_;  // held across the requests of root_folder_id
  std::optional<std::string> root_id_;
  std::mutex folders_mutex_;
  std::map<std::string, std::string> folder_ids_;  // folder path below the root → id
  std::mutex files_mutex_;
  std::map<std::string, std::string> file_ids_;  // normalized key → id

  // What this object learnt of the files of one folder.
  struct Unlooked {
    std::string name;
    std::string key;
    std::string id;
  };
  struct FolderFiles {
    int misses = 0;  // names searched for before a listing
    bool listed = false;
    std::map<std::string, std::vector<std::string>> files;  // name → ids, oldest first
    std::vector<Unlooked> unlooked;
  };
  std::mutex listings_mutex_;
  std::map<std::string, FolderFiles> listings_;  // by folder id
};

// The error of a Drive reply with its body's detail (reasons first); a rate-limit refusal that
// is still there has been sent again as often as the client does.
ProviderError drive_http_error(const http::Response& response, std::string_view context);

// A text for the inside of single quotes of a Drive query: backslashes doubled, then a
// backslash before every apostrophe.
std::string drive_query_escape(std::string_view value);

// The bytes a resumable session holds by its 308 reply's "Range: bytes=0-N" (N + 1), or none
// for any other form.
std::optional<std::uint64_t> drive_confirmed_bytes(std::string_view range);

// ------------------------------------------------------------------ deletion by id

// DELETE "<files endpoint>/<percent-encoded id>" with the bearer token and the time limit.
http::Request drive_delete_request(std::string_view files_endpoint, std::string_view access_token,
                                   std::chrono::milliseconds time_limit, std::string_view file_id);

// One Drive file or folder deleted by id in up to five attempts: 2xx or 404 succeed; a retryable
// failure waits 1, 2, 4, 8 × the base delay (or the Retry-After when longer) before the next.
// The last failure is returned.
ProviderStatus delete_backup_item_with_retry(const ProviderConfig& config, std::string_view files_endpoint,
                                             std::string_view access_token, std::string_view file_id);

// One legacy sweep run's deletions: a budget of deletions to start and a count of failures in a
// row, after ten of which the run stops sending.
struct LegacySweepContext {
  std::string files_endpoint;
  std::string access_token;
  ProviderConfig config;  // client, time limit, retry base delay, waits
  std::uint32_t remaining = 0;
  std::uint32_t deleted = 0;
  std::uint32_t consecutive_failures = 0;

  static LegacySweepContext for_backend(const GoogleDriveBackend& backend, std::uint32_t limit);
};

enum class DeleteOutcome { deleted, failed, skipped };

// Skipped without a request once the budget is spent or ten ids failed in a row; otherwise the
// budget drops by one and the id goes through delete_backup_item_with_retry. A failure's text
// is dropped.
DeleteOutcome google_delete_with_retry(LegacySweepContext& context, std::string_view file_id);

}  // namespace tessaline::backup

#pragma once

// A loopback Google Drive (v3 files API): files and folders by id with their parents, trash
// flag and creation time, searches by the q forms the client sends (a list without q holds every
// file; orderBy createdTime), folder creation, simple uploads of bytes alone (uploadType=media,
// "Untitled"), multipart uploads split by their boundary, resumable sessions answering 308 with
// Range, metadata updates that move an item (addParents, removeParents), each file's revisions
// (listed, and downloaded by id), downloads and deletes by id. As Drive, it keeps two files or
// folders of one name in one folder when two writers make them. My Drive itself has the id
// "root". Stands in for the endpoint entry "google-apis".

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "fakes/provider_fake.hpp"

namespace tessaline::testing {

struct DriveItem {
  std::string id;
  std::string name;
  std::string mime_type;
  std::vector<std::string> parents;
  bool trashed = false;
  std::string content;
  std::string head_revision_id;  // a new one with every content stored; none for folders
  std::string created_time;      // RFC 3339; later for every item made
  // The revisions before the head one, oldest first: id and content (at most 100 are kept).
  std::vector<std::pair<std::string, std::string>> earlier_revisions;
  bool is_folder() const { return mime_type == "application/vnd.google-apps.folder"; }
};

// Drive's refusal for rate, as its error guide gives it: 403 with the reason
// userRateLimitExceeded (or rateLimitExceeded), or 429 rateLimitExceeded, in the usageLimits
// domain.
ProviderFault drive_rate_limit(std::string method, std::string path, int status = 403,
                               std::string reason = "userRateLimitExceeded");

class GoogleDriveFake final : public ProviderFake {
 public:
  explicit GoogleDriveFake(std::vector<std::string> tokens = {kFakeAccessToken});
  ~GoogleDriveFake() override;

  std::pair<std::string, std::string> identity_route() const override { return {"GET", "/oauth2/v3/userinfo"}; }

  std::vector<std::pair<std::string, std::string>> endpoints() const override {
    return {{"google-apis", base_url()}, {"google-account-info", base_url()}};
  }

  // The model, for tests. An empty id makes a fresh one.
  std::string add_folder(const std::string& name, const std::string& parent = "root", const std::string& id = "");
  std::string add_file(const std::string& name, const std::string& parent, const std::string& content,
                       const std::string& id = "", const std::string& mime_type = "application/octet-stream");
  void trash(const std::string& id);
  std::vector<DriveItem> items() const;
  std::optional<DriveItem> item(const std::string& id) const;
  // Items of that name (trashed ones too), in creation order.
  std::vector<DriveItem> named(const std::string& name) const;
  // The content of the file that a "/"-separated path of names from My Drive reaches (first
  // match per name, trashed items skipped).
  std::optional<std::string> content_at(const std::string& path) const;
  // The decoded q of every search, in order.
  std::vector<std::string> queries() const;
  // A second parent of an item (Drive files may sit in several folders).
  void add_parent(const std::string& id, const std::string& parent);

  // files.list answers pages of at most this many entries (besides the pageSize asked for).
  void set_page_size_cap(int entries);
  // Every files.list answers this many empty pages, each with a next page token, before its
  // entries: Drive documents partial and empty pages before the end of a result.
  void set_leading_empty_pages(int pages);
  // Listings of the folder name the first page's token on every page, the last one included.
  void repeat_page_token(const std::string& folder_id);
  // Listings of the folder say incompleteSearch true.
  void report_incomplete_search(const std::string& folder_id);
  // The item's entry in listings lacks the member.
  void leave_out(const std::string& item_id, const std::string& member);
  // The item is listed with an empty id.
  void list_with_empty_id(const std::string& item_id);
  // The item's "size" in listings is this value instead of its content length as a text.
  void set_listed_size(const std::string& item_id, Json size);
  // A DELETE of the folder answers 403 appNotAuthorizedToChild while it has children.
  void refuse_delete_with_children(const std::string& folder_id);
  // Every DELETE the model answers waits this long first.
  void set_delete_delay(std::chrono::milliseconds delay);
  // The most DELETEs the model worked on at one time.
  int peak_deletes_in_flight() const;
  // Files made by files.copy.
  int copies() const;
  // How many requests of each kind the model answered: "list" (files.list), "get" (one file's
  // metadata), "download", "createFolder" (files.create without media), "upload" (a create or
  // update with media, or a resumable session opened), "uploadChunk", "update" (metadata),
  // "copy", "delete", "revisions", "other"; and "total". Also GET /__fake/request-counts.
  Json request_counts() const;

 protected:
  Reply model(const RecordedRequest& request, const Effects& effects) override;
  Reply unauthorized() const override;
  bool needs_token(const RecordedRequest& request) const override;
  // The name a request's metadata gives (uploads, folder creation), of the item it names by id,
  // or of the name a search looks for.
  std::optional<std::string> file_of(const RecordedRequest& request) const override;

 private:
  struct Session {
    std::string metadata;                // the JSON the session was opened with
    std::optional<std::string> file_id;  // an update of this file
    std::string content_type;
    std::uint64_t total = 0;
    std::string received;
    std::optional<std::string> stored_id;  // once the upload finished
    std::optional<std::string> fields;     // of the request that opened it: its replies give those
  };

  Reply search(const RecordedRequest& request);
  Reply create(const RecordedRequest& request);
  Reply copy(const RecordedRequest& request, const std::string& source_id);
  Reply multipart(const RecordedRequest& request, const std::optional<std::string>& file_id);
  Reply open_session(const RecordedRequest& request, const std::optional<std::string>& file_id);
  Reply session_chunk(const RecordedRequest& request, const Effects& effects);
  // The caller holds the model lock.
  Reply store(const Json& metadata, const std::optional<std::string>& fields, const std::optional<std::string>& file_id,
              std::string content,
              const std::string& content_type, std::string* stored_id = nullptr);
  std::string fresh_id();
  std::string fresh_revision_id();
  void remove_tree(const std::string& id);

  Reply remove(const std::string& id);
  Reply update_metadata(const RecordedRequest& request, const std::string& id);
  Reply revisions(const RecordedRequest& request, const std::string& id, const std::string& rest);
  std::string fresh_created_time();

  // The item of that id, or null. The caller holds the model lock.
  DriveItem* find_item(const std::string& id);
  // Where the service finds an item by id, and by parent and name; kept up with every change of
  // an item's id, name or parents.
  void index_item(std::size_t position);
  void reindex();
  // Positions of the items a search may answer, in creation order: every item, or only the
  // children of the folder it names (of that name, when it names one too).
  std::vector<std::size_t> candidates(const std::string& folder, const std::optional<std::string>& name) const;

  std::vector<DriveItem> items_;  // creation order
  std::unordered_map<std::string, std::size_t> positions_;
  std::unordered_map<std::string, std::vector<std::size_t>> children_;          // by parent id
  std::unordered_map<std::string, std::vector<std::size_t>> children_by_name_;  // by parent id and name
  std::map<std::string, Session> sessions_;
  std::vector<std::string> queries_;
  int next_id_ = 0;
  std::int64_t created_ms_ = 1'704'067'200'000;  // 2024-01-01T00:00:00Z
  int page_size_cap_ = 1000;
  int leading_empty_pages_ = 0;
  std::set<std::string> repeating_folders_;
  std::set<std::string> incomplete_folders_;
  std::map<std::string, std::set<std::string>> left_out_;
  std::set<std::string> blank_ids_;
  std::map<std::string, Json> listed_sizes_;
  std::set<std::string> guarded_folders_;
  std::chrono::milliseconds delete_delay_{0};
  int deletes_in_flight_ = 0;
  int peak_deletes_in_flight_ = 0;
  int copies_ = 0;
  std::map<std::string, std::int64_t> counts_;  // by kind, under counts_mutex_
  mutable std::mutex counts_mutex_;
};

}  // namespace tessaline::testing

#pragma once

// The OneDrive client over Microsoft Graph v1.0: every object is named by its path below
// "TessalineBackups" in the signed-in user's drive. No ids, no caches, nothing looked up before a
// write; the object is immutable and may serve any number of threads.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/providers/provider.hpp"
#include "backup/providers/provider_config.hpp"
#include "support/json.hpp"

namespace tessaline::backup {

class OneDriveBackend : public CloudStorageProvider {
 public:
  OneDriveBackend(ProviderTokenSet access, ProviderConfig config);

  ByosProvider kind() const override { return ByosProvider::onedrive; }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view content_type) override;
  // The version is the driveItem's eTag, from the item an upload (or its session's last
  // fragment) replies with and from the item's metadata.
  ProviderResult<std::optional<std::string>> upload_with_version(std::string_view key, UploadSource source,
                                                                 std::string_view content_type) override;
  ProviderResult<std::optional<std::string>> object_version(std::string_view key) override;
  // "If-Match" with the eTag read, or conflictBehavior "fail" for an item that must not exist
  // yet; the refusal is Graph's 412 or 409 nameAlreadyExists.
  bool writes_conditionally() const override { return true; }
  ProviderResult<ConditionalUpload> upload_if(std::string_view key, UploadSource source, std::string_view content_type,
                                              const std::optional<std::string>& expected) override;
  // driveItem copy into the destination's folder (its id asked once per object), followed on its
  // monitor until done; where an item the key named before refuses it, that item is deleted and
  // the copy asked again (OneDrive honours no conflictBehavior on copies).
  ProviderStatus copy_object(std::string_view from, std::string_view to) override;
  ProviderResult<std::optional<std::string>> download(std::string_view key) override;
  ProviderResult<std::optional<std::string>> download_within(std::string_view key, std::uint64_t max_bytes) override;
  ProviderResult<bool> download_to(std::string_view key, DownloadSink& sink) override;
  ProviderStatus delete_object(std::string_view key) override;
  ProviderStatus delete_all_backups() override;
  ProviderResult<std::uint64_t> storage_usage() override;

 private:
  // Without a limit the client's own holds.
  ProviderResult<std::optional<std::string>> download_within(std::string_view key,
                                                             std::optional<std::uint64_t> max_bytes);
  enum class Condition { none, absent, version };
  ProviderResult<ConditionalUpload> write_item(std::string_view key, const UploadSource& source,
                                               std::string_view content_type, Condition condition,
                                               const std::optional<std::string>& etag);
  http::Request authorized(http::Request request) const;
  std::string item_url(std::string_view item_path) const;

  ProviderTokenSet access_;
  ProviderConfig config_;
  std::string graph_;
  std::mutex folders_mutex_;
  std::map<std::string, std::string> folder_ids_;  // folder path → id, of copies' destinations
};

// What one page of a folder listing adds to the storage usage walk: the bytes of its files, the
// ids of its sub-folders and the address of the next page.
struct OneDriveChildrenPage {
  std::uint64_t file_bytes = 0;
  std::size_t entries = 0;  // of any kind
  std::vector<std::string> folder_ids;
  std::optional<std::string> next_link;
};
OneDriveChildrenPage read_onedrive_children_page(const Json& page);

// Graph takes the fragments of an upload session, all but the last, only in whole multiples of
// 320 KiB: the wanted size rounded down to one (one unit at least).
inline constexpr std::size_t kOneDriveFragmentUnit = 320 * 1024;
std::size_t onedrive_fragment_size(std::size_t wanted);

// The first byte an upload session still expects, from "nextExpectedRanges": ["N-…", …].
std::optional<std::uint64_t> onedrive_next_expected_offset(const Json& reply);

}  // namespace tessaline::backup

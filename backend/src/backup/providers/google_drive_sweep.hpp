#pragma once

// The Google Drive legacy sweep: removes, a bounded number per run, what older repository
// layouts left on Drive: the V1 store ("objects", "snapshots"), the pack store ("v2/packs",
// "v2/blob-index.json") and their files under flat names in the root folder. A store goes only
// when its index shows it out of use; nothing of the current layout is ever deleted.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/providers/google_drive.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

struct LegacyListEntry {
  std::string id;
  std::string name;
  bool is_folder = false;

  bool operator==(const LegacyListEntry&) const = default;
};

struct LegacyListing {
  std::vector<LegacyListEntry> entries;
  bool truncated = false;  // the page limit ended the listing while a next page was named
};

enum class LegacyKeyClass { v1, pack, not_legacy };

// The key a flat file name stands for: "<URL-safe base64 without padding>.tsl" of UTF-8 bytes.
std::optional<std::string> decode_flat_file_name(std::string_view name);
LegacyKeyClass classify_legacy_key(std::string_view key);

// Whether "index.json" lists no snapshots ("legacy sweep: V1 index is corrupt: {}", "legacy
// sweep: V1 index has an unexpected shape"), and whether the blob index lists no blobs (the same
// with "blob index").
Result<bool> v1_index_is_empty(std::string_view bytes);
Result<bool> blob_index_is_empty(std::string_view bytes);

// The ids of the entries that are not folders, in listing order.
std::vector<std::string> collect_file_ids(const std::vector<LegacyListEntry>& entries);
// Deletes the ids one after the other: true when every one was deleted; a skipped id stops it.
bool delete_ids_in_order(LegacySweepContext& context, const std::vector<std::string>& ids);

// Every child of a folder (trashed ones too), at most `max_pages` pages of 1000.
inline constexpr std::size_t kLegacyListingPages = 50;
ProviderResult<LegacyListing> list_legacy_folder(GoogleDriveBackend& drive, std::string_view folder_id,
                                                 std::size_t max_pages = kLegacyListingPages);
// The file's bytes; none when Drive answers 404.
ProviderResult<std::optional<std::string>> download_legacy_file(GoogleDriveBackend& drive, std::string_view file_id);
// The bytes of the file of that name in the folder; none when there is none.
ProviderResult<std::optional<std::string>> read_legacy_file(GoogleDriveBackend& drive, std::string_view parent_id,
                                                            std::string_view name);

}  // namespace tessaline::backup

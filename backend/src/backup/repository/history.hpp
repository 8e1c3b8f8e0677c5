#pragma once

// Item histories of "v2/index.json" rebuilt from what retention keeps of each listed snapshot's
// manifest, and the newest-first order it works in.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backup/restore/listing.hpp"
#include "backup/repository/repository.hpp"

namespace tessaline::backup {

// Texts held once however many snapshots name them; an id stays valid while the table lives.
class TextTable {
 public:
  std::uint32_t id(std::string_view text);
  std::optional<std::uint32_t> find(std::string_view text) const;
  const std::string& text(std::uint32_t id) const { return texts_[id]; }

 private:
  std::deque<std::string> texts_;
  std::unordered_map<std::string_view, std::uint32_t> ids_;
};
inline constexpr std::uint32_t kNoText = UINT32_MAX;

// What retention needs of one listed snapshot's manifest: its layout, the keys, hash, item, file
// key and size of each entry, and the item records. The texts live in a table shared by the
// snapshots of one pass, so that a library's keys are held about once, where the manifests
// themselves held them once per snapshot.
struct ManifestDigest {
  struct Entry {
    std::uint32_t item_key = kNoText;
    std::uint32_t file_key = kNoText;
    std::uint32_t hash = kNoText;
    std::uint32_t object_key = kNoText;   // as stored
    std::uint32_t version_key = kNoText;  // entry_object_key, when it gives one
    std::uint32_t files_key = kNoText;    // normalized, when there is one
    std::uint64_t size = 0;
  };
  struct Item {
    std::uint32_t item_key = kNoText;
    std::uint32_t name = kNoText;
    std::uint32_t uuid = kNoText;
    BackupItemType item_type = BackupItemType::resource;
  };
  SnapshotListingRow row;
  std::optional<std::string> storage_format;
  std::vector<Entry> entries;
  std::vector<Item> items;
};

ManifestDigest digest_manifest(TextTable& texts, SnapshotListingRow row, const SnapshotManifest& manifest);

// Stable, newest first by the row's createdAt (instants when both parse, else plain text).
void sort_snapshots_newest_first(std::vector<ManifestDigest>& snapshots);

// Replays the snapshots oldest first and gives one record per item with a version for every
// snapshot in which its files changed, newest version first; records ordered by their newest
// version, newest first, then by name.
std::vector<V2ItemHistoryRecord> rebuild_item_histories(const TextTable& texts,
                                                        const std::vector<const ManifestDigest*>& snapshots);

}  // namespace tessaline::backup

#include "backup/repository/history.hpp"

#include <algorithm>
#include <map>

#include "backup/repository/keys.hpp"

namespace tessaline::backup {

namespace {

// Oldest first: the greater one (as instants, else as text) goes after.
bool created_at_older(std::string_view a, std::string_view b) { return created_at_newer(b, a); }

using Entries = std::vector<const ManifestDigest::Entry*>;

// Item key → its entries, in manifest order.
std::unordered_map<std::uint32_t, Entries> group_by_item(const ManifestDigest& snapshot) {
  std::unordered_map<std::uint32_t, Entries> out;
  for (const auto& entry : snapshot.entries) out[entry.item_key].push_back(&entry);
  return out;
}

// File key → hash; the later of two entries with one file key counts.
std::unordered_map<std::uint32_t, std::uint32_t> hashes_by_file(const Entries& entries) {
  std::unordered_map<std::uint32_t, std::uint32_t> out;
  for (const auto* entry : entries) out.insert_or_assign(entry->file_key, entry->hash);
  return out;
}

bool item_changed(const Entries* previous, const Entries& current) {
  if (previous == nullptr || previous->size() != current.size()) return true;
  const auto hashes = hashes_by_file(*previous);
  for (const auto* entry : current) {
    auto found = hashes.find(entry->file_key);
    if (found == hashes.end() || found->second != entry->hash) return true;
  }
  return false;
}

// File keys in only one of the lists, plus file keys in both with another hash.
std::uint32_t count_changed_files(const Entries& previous, const Entries& current) {
  const auto before = hashes_by_file(previous);
  const auto after = hashes_by_file(current);
  std::uint32_t changed = 0;
  for (const auto& [key, hash] : after) {
    auto found = before.find(key);
    if (found == before.end() || found->second != hash) ++changed;
  }
  for (const auto& [key, hash] : before)
    if (!after.contains(key)) ++changed;
  return changed;
}

}  // namespace

std::uint32_t TextTable::id(std::string_view text) {
  if (auto found = ids_.find(text); found != ids_.end()) return found->second;
  const auto id = static_cast<std::uint32_t>(texts_.size());
  // A deque keeps its elements in place as it grows: the views the map holds stay valid.
  const std::string& stored = texts_.emplace_back(text);
  ids_.emplace(stored, id);
  return id;
}

std::optional<std::uint32_t> TextTable::find(std::string_view text) const {
  if (auto found = ids_.find(text); found != ids_.end()) return found->second;
  return std::nullopt;
}

ManifestDigest digest_manifest(TextTable& texts, SnapshotListingRow row, const SnapshotManifest& manifest) {
  ManifestDigest out;
  out.row = std::move(row);
  out.storage_format = manifest.storage_format;
  out.entries.reserve(manifest.entries.size());
  for (const auto& entry : manifest.entries) {
    ManifestDigest::Entry digested;
    digested.item_key = texts.id(entry.item_key);
    digested.file_key = texts.id(entry.file_key);
    digested.hash = texts.id(entry.hash);
    digested.object_key = texts.id(entry.object_key);
    if (auto version = entry_object_key(entry)) digested.version_key = texts.id(*version);
    if (entry.files_key) digested.files_key = texts.id(normalize_remote_key(*entry.files_key));
    digested.size = entry.size;
    out.entries.push_back(digested);
  }
  out.items.reserve(manifest.items.size());
  for (const auto& item : manifest.items)
    out.items.push_back({texts.id(item.item_key), texts.id(item.name), texts.id(item.uuid), item.item_type});
  return out;
}

void sort_snapshots_newest_first(std::vector<ManifestDigest>& snapshots) {
  sort_newest_first(snapshots, [](const ManifestDigest& snapshot) -> const std::string& {
    return snapshot.row.created_at;
  });
}

std::vector<V2ItemHistoryRecord> rebuild_item_histories(const TextTable& texts,
                                                        const std::vector<const ManifestDigest*>& snapshots) {
  std::vector<const ManifestDigest*> order = snapshots;
  stable_sort_by(order, [](const ManifestDigest* a, const ManifestDigest* b) {
    return created_at_older(a->row.created_at, b->row.created_at);
  });

  std::unordered_map<std::uint32_t, Entries> previous;
  std::map<std::string, V2ItemHistoryRecord> records;
  for (const ManifestDigest* snapshot : order) {
    auto grouping = group_by_item(*snapshot);
    for (const auto& item : snapshot->items) {
      auto current = grouping.find(item.item_key);
      if (current == grouping.end()) continue;
      auto before = previous.find(item.item_key);
      const Entries* before_list = before == previous.end() ? nullptr : &before->second;
      const std::string& item_key = texts.text(item.item_key);
      auto& record = records[item_key];
      record.item_key = item_key;
      record.item_type = item.item_type;
      record.name = texts.text(item.name);
      record.uuid = texts.text(item.uuid);
      if (!item_changed(before_list, current->second)) continue;
      ByosItemVersionSummary version;
      version.item_key = item_key;
      version.snapshot_id = snapshot->row.snapshot_id;
      version.created_at = snapshot->row.created_at;
      version.type = snapshot->row.type;
      version.file_count = static_cast<std::uint32_t>(current->second.size());
      for (const auto* entry : current->second) version.total_size_bytes += entry->size;
      if (before_list == nullptr) {
        version.changed_files = version.file_count;
      } else {
        version.changed_files = count_changed_files(*before_list, current->second);
        if (version.changed_files == 0) version.changed_files = 1;
      }
      record.versions.push_back(std::move(version));
    }
    previous = std::move(grouping);
  }

  std::vector<V2ItemHistoryRecord> out;
  out.reserve(records.size());
  for (auto& [key, record] : records) {
    std::reverse(record.versions.begin(), record.versions.end());
    out.push_back(std::move(record));
  }
  stable_sort_by(out, [](const V2ItemHistoryRecord& a, const V2ItemHistoryRecord& b) {
    const std::string& left = a.versions.front().created_at;
    const std::string& right = b.versions.front().created_at;
    if (created_at_newer(left, right)) return true;
    if (created_at_newer(right, left)) return false;
    return a.name < b.name;
  });
  return out;
}

}  // namespace tessaline::backup

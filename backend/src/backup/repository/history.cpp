#include "backup/repository/history.hpp"

#include <algorithm>
#include <map>
#include <string_view>

#include "backup/repository/keys.hpp"

namespace tessaline::backup {

namespace {

// Oldest first: the greater one (as instants, else as text) goes after.
bool created_at_older(std::string_view a, std::string_view b) { return created_at_newer(b, a); }

bool item_changed(const std::vector<BackupFileEntry>* previous, const std::vector<BackupFileEntry>& current) {
  if (previous == nullptr || previous->size() != current.size()) return true;
  const auto hashes = hashes_by_file_key(*previous);
  for (const auto& entry : current) {
    auto found = hashes.find(entry.file_key);
    if (found == hashes.end() || found->second != entry.hash) return true;
  }
  return false;
}

}  // namespace

void sort_snapshots_newest_first(std::vector<SnapshotPair>& pairs) {
  sort_newest_first(pairs, [](const SnapshotPair& pair) -> const std::string& { return pair.row.created_at; });
}

std::unordered_map<std::string, std::vector<BackupFileEntry>> group_entries_by_item(
    const std::vector<BackupFileEntry>& entries) {
  std::unordered_map<std::string, std::vector<BackupFileEntry>> out;
  for (const auto& entry : entries) out[entry.item_key].push_back(entry);
  return out;
}

std::uint32_t count_changed_files(const std::vector<BackupFileEntry>& previous,
                                  const std::vector<BackupFileEntry>& current) {
  const auto before = hashes_by_file_key(previous);
  const auto after = hashes_by_file_key(current);
  std::uint32_t changed = 0;
  for (const auto& [key, hash] : after) {
    auto found = before.find(key);
    if (found == before.end() || found->second != hash) ++changed;
  }
  for (const auto& [key, hash] : before)
    if (!after.contains(key)) ++changed;
  return changed;
}

std::vector<V2ItemHistoryRecord> rebuild_item_histories(const std::vector<SnapshotPair>& pairs) {
  std::vector<const SnapshotPair*> order;
  order.reserve(pairs.size());
  for (const auto& pair : pairs) order.push_back(&pair);
  stable_sort_by(order, [](const SnapshotPair* a, const SnapshotPair* b) {
    return created_at_older(a->row.created_at, b->row.created_at);
  });

  std::unordered_map<std::string, std::vector<BackupFileEntry>> previous;
  std::map<std::string, V2ItemHistoryRecord> records;
  for (const SnapshotPair* pair : order) {
    auto grouping = group_entries_by_item(pair->manifest.entries);
    for (const auto& item : pair->manifest.items) {
      auto current = grouping.find(item.item_key);
      if (current == grouping.end()) continue;
      auto before = previous.find(item.item_key);
      const std::vector<BackupFileEntry>* before_list = before == previous.end() ? nullptr : &before->second;
      auto& record = records[item.item_key];
      record.item_key = item.item_key;
      record.item_type = item.item_type;
      record.name = item.name;
      record.uuid = item.uuid;
      if (!item_changed(before_list, current->second)) continue;
      ByosItemVersionSummary version;
      version.item_key = item.item_key;
      version.snapshot_id = pair->row.snapshot_id;
      version.created_at = pair->row.created_at;
      version.type = pair->row.type;
      version.file_count = static_cast<std::uint32_t>(current->second.size());
      for (const auto& entry : current->second) version.total_size_bytes += entry.size;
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

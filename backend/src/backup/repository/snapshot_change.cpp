#include "backup/repository/snapshot_change.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tessaline::backup {

bool file_sets_differ(const std::vector<BackupFileEntry>& first, const std::vector<BackupFileEntry>& second) {
  if (first.size() != second.size()) return true;
  std::unordered_map<std::string_view, std::string_view> hashes;
  for (const auto& entry : first) hashes.insert_or_assign(entry.file_key, entry.hash);
  for (const auto& entry : second) {
    auto found = hashes.find(entry.file_key);
    if (found == hashes.end() || found->second != entry.hash) return true;
  }
  return false;
}

bool item_sets_differ(const std::vector<SnapshotItemMetadata>& first_items,
                      const std::vector<SnapshotItemMetadata>& second_items,
                      const std::vector<BackupFileEntry>& first_entries,
                      const std::vector<BackupFileEntry>& second_entries) {
  std::unordered_set<std::string_view> first;
  std::unordered_set<std::string_view> second;
  for (const auto& item : first_items) first.insert(item.item_key);
  for (const auto& item : second_items) second.insert(item.item_key);
  std::unordered_set<std::string_view> only_one;
  for (auto key : first)
    if (!second.contains(key)) only_one.insert(key);
  for (auto key : second)
    if (!first.contains(key)) only_one.insert(key);
  if (only_one.empty()) return false;
  auto names = [&](const std::vector<BackupFileEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const BackupFileEntry& entry) { return only_one.contains(entry.item_key); });
  };
  return names(first_entries) || names(second_entries);
}

void record_snapshot_row(std::vector<ByosSnapshotSummary>& rows, ByosSnapshotSummary row) {
  auto found = std::find_if(rows.begin(), rows.end(),
                            [&](const ByosSnapshotSummary& held) { return held.snapshot_id == row.snapshot_id; });
  if (found != rows.end()) rows.erase(found);
  rows.insert(rows.begin(), std::move(row));
}

}  // namespace tessaline::backup

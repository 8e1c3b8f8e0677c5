#include "backup/restore/item_states.hpp"

#include <sys/stat.h>

#include <unordered_set>

#include "backup/run/item_scan.hpp"

namespace tessaline::backup {

std::string backup_path_key(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::vector<KeyedBackupItem> select_items_by_root_paths(const std::vector<KeyedBackupItem>& items,
                                                        const std::vector<std::string>& root_paths) {
  std::unordered_set<std::string> wanted;
  for (const auto& path : root_paths) wanted.insert(backup_path_key(path));
  std::vector<KeyedBackupItem> out;
  for (const auto& keyed : items)
    if (wanted.contains(backup_path_key(keyed.item.root_path))) out.push_back(keyed);
  return out;
}

namespace {

// The same walk the backup run records its measure with, so that a fresh backup is up to date.
std::optional<ItemFileStats> item_file_stats(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  if (S_ISREG(info.st_mode) && info.st_mtim.tv_sec < 0) return std::nullopt;
  auto stats = newest_file_mtime_ms(path);
  if (!stats) return std::nullopt;
  return std::move(*stats);
}

}  // namespace

std::optional<double> latest_modified_ms(const std::filesystem::path& path) {
  auto stats = item_file_stats(path);
  if (!stats) return std::nullopt;
  return stats->newest_mtime_ms;
}

std::vector<ByosItemBackupState> build_item_backup_states(
    const std::vector<KeyedBackupItem>& items, const std::unordered_map<std::string, BackedUpItemRecord>& records) {
  std::vector<ByosItemBackupState> rows;
  rows.reserve(items.size());
  for (const auto& keyed : items) {
    ByosItemBackupState row;
    row.root_path = keyed.item.root_path;
    row.scope_key = keyed.scope_key;
    if (auto found = records.find(keyed.scope_key); found != records.end()) {
      const BackedUpItemRecord& record = found->second;
      row.last_backed_up_at = record.at;
      auto measured = item_file_stats(keyed.item.root_path);
      // The digest sees a rename or a move inside the folder, which keeps the newest time; a
      // record written before it was kept compares the time alone until the next backup.
      row.up_to_date = measured && (record.files_digest ? measured->list_digest == *record.files_digest
                                                        : same_file_time(measured->newest_mtime_ms, record.mtime_ms));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ByosBackupCandidate> collect_backup_candidates(const std::vector<BackupScanItem>& items,
                                                           const std::vector<KeyedBackupItem>& keyed,
                                                           const std::vector<std::uint64_t>& sizes) {
  std::vector<ByosBackupCandidate> rows;
  rows.reserve(items.size());
  for (std::size_t i = 0; i < items.size() && i < keyed.size(); ++i) {
    ByosBackupCandidate row;
    row.scope_key = keyed[i].scope_key;
    row.item_type = keyed[i].item.item_type;
    row.name = keyed[i].item.name;
    row.is_development = items[i].is_development;
    row.icon_path = items[i].icon_path;
    row.root_path = items[i].root_path;
    if (i < sizes.size()) row.size_bytes = sizes[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tessaline::backup

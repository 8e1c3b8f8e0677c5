#include "backup/repository/scope_keys.hpp"

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "backup/repository/content.hpp"
#include "support/text.hpp"

namespace tessaline::backup {

namespace {

std::string_view type_text(BackupItemType type) {
  switch (type) {
    case BackupItemType::resource: return "resource";
    case BackupItemType::behavior: return "behavior";
    case BackupItemType::skin: return "skin";
    case BackupItemType::world: return "world";
  }
  return "resource";
}

std::unordered_map<std::string, std::size_t> count_keys(const std::vector<KeyedBackupItem>& keyed) {
  std::unordered_map<std::string, std::size_t> counts;
  for (const auto& item : keyed) ++counts[item.scope_key];
  return counts;
}

// Paths that differ only in letter case hash alike once lower-cased; the path as it is tells
// them apart.
void separate_shared_keys(std::vector<KeyedBackupItem>& keyed) {
  const auto counts = count_keys(keyed);
  for (auto& item : keyed)
    if (counts.at(item.scope_key) > 1) item.scope_key += "#" + sha256_hex(item.item.root_path).substr(0, 12);
}

}  // namespace

std::string scope_key_suffix(const BackupScanItem& item) {
  return text::to_lower(text::trim(item.container_folder)) + "/" + text::to_lower(text::trim(item.folder_name));
}

std::vector<KeyedBackupItem> assign_scope_keys_in_group(const std::vector<BackupScanItem>& items) {
  std::vector<KeyedBackupItem> keyed;
  keyed.reserve(items.size());
  std::vector<bool> blank;
  blank.reserve(items.size());
  for (const auto& item : items) {
    std::string uuid = text::trim(item.uuid);
    blank.push_back(uuid.empty());
    if (uuid.empty()) uuid = "__missing_uuid__";
    keyed.push_back({std::string(type_text(item.item_type)) + ":" + uuid, item});
  }
  const auto base_counts = count_keys(keyed);
  for (std::size_t i = 0; i < keyed.size(); ++i)
    if (blank[i] || base_counts.at(keyed[i].scope_key) > 1) keyed[i].scope_key += "@" + scope_key_suffix(keyed[i].item);
  const auto counts = count_keys(keyed);
  for (auto& item : keyed)
    if (counts.at(item.scope_key) > 1) item.scope_key += "#" + short_content_id(item.item.root_path);
  separate_shared_keys(keyed);
  return keyed;
}

std::vector<KeyedBackupItem> assign_backup_scope_keys(const std::vector<BackupScanItem>& items) {
  std::vector<BackupScanItem> home;
  std::vector<BackupScanItem> other;
  for (const auto& item : items) (item.other_root ? other : home).push_back(item);
  auto home_keyed = assign_scope_keys_in_group(home);
  auto other_keyed = assign_scope_keys_in_group(other);
  std::unordered_set<std::string> home_keys;
  for (const auto& item : home_keyed) home_keys.insert(item.scope_key);
  for (auto& item : other_keyed)
    if (home_keys.contains(item.scope_key)) item.scope_key += "#" + short_content_id(item.item.root_path);

  std::vector<KeyedBackupItem> out;
  out.reserve(items.size());
  std::size_t next_home = 0;
  std::size_t next_other = 0;
  for (const auto& item : items)
    out.push_back(std::move(item.other_root ? other_keyed[next_other++] : home_keyed[next_home++]));
  separate_shared_keys(out);
  return out;
}

}  // namespace tessaline::backup

#include "library/library_cache.hpp"

#include <algorithm>

namespace tessaline {

namespace {

using SizeByPath = std::unordered_map<std::string_view, std::uint64_t>;

SizeByPath by_path(const std::vector<FolderSizeUpdate>& updates) {
  SizeByPath sizes;
  for (const auto& update : updates) sizes.insert_or_assign(update.path, update.size);
  return sizes;
}

void patch(AddonInfo& item, const SizeByPath& sizes) {
  if (auto it = sizes.find(item.path); it != sizes.end()) item.size = it->second;
}

void patch(std::vector<AddonInfo>& items, const SizeByPath& sizes) {
  for (auto& item : items) patch(item, sizes);
}

void patch(GroupedAddons& grouped, const SizeByPath& sizes) {
  patch(grouped.addons, sizes);
  for (auto& pair : grouped.addon_pairs) {
    patch(pair.resource_pack, sizes);
    patch(pair.behavior_pack, sizes);
  }
}

}  // namespace

void apply_folder_sizes(std::vector<AddonInfo>& items, const std::vector<FolderSizeUpdate>& updates) {
  if (!updates.empty()) patch(items, by_path(updates));
}

void apply_folder_sizes(GroupedAddons& grouped, const std::vector<FolderSizeUpdate>& updates) {
  if (!updates.empty()) patch(grouped, by_path(updates));
}

std::string library_roots_key(const std::vector<std::string>& roots) {
  std::string key;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (i > 0) key += "::";
    key += roots[i];
  }
  return key;
}

template <class T>
LibraryCache::Shared<T> LibraryCache::read(const Entry<T>& entry, std::string_view key) {
  if (!entry.key || *entry.key != key) return nullptr;
  return entry.value;
}

template <class T>
std::optional<T> LibraryCache::copy(const Shared<T>& value) {
  if (!value) return std::nullopt;
  return *value;
}

std::optional<GroupedAddons> LibraryCache::grouped(std::string_view key) const { return copy(shared_grouped(key)); }

LibraryCache::Shared<GroupedAddons> LibraryCache::shared_grouped(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return read(grouped_, key);
}

void LibraryCache::store_grouped(std::string key, GroupedAddons value) {
  auto shared = std::make_shared<const GroupedAddons>(std::move(value));
  std::lock_guard lock(mutex_);
  grouped_ = {std::move(key), std::move(shared)};
}

std::optional<std::vector<AddonInfo>> LibraryCache::addons(std::string_view key) const {
  return copy(shared_addons(key));
}

LibraryCache::Shared<std::vector<AddonInfo>> LibraryCache::shared_addons(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return read(addons_, key);
}

void LibraryCache::store_addons(std::string key, std::vector<AddonInfo> value) {
  auto shared = std::make_shared<const std::vector<AddonInfo>>(std::move(value));
  std::lock_guard lock(mutex_);
  addons_ = {std::move(key), std::move(shared)};
}

std::optional<std::vector<AddonInfo>> LibraryCache::worlds(std::string_view key) const {
  Shared<std::vector<AddonInfo>> value;
  {
    std::lock_guard lock(mutex_);
    value = read(worlds_, key);
  }
  return copy(value);
}

LibraryCache::Shared<std::vector<AddonInfo>> LibraryCache::store_worlds(std::string key, std::vector<AddonInfo> value) {
  auto shared = std::make_shared<const std::vector<AddonInfo>>(std::move(value));
  std::lock_guard lock(mutex_);
  worlds_ = {std::move(key), shared};
  return shared;
}

std::optional<PackLookup> LibraryCache::pack_lookup(std::string_view key) const {
  return copy(shared_pack_lookup(key));
}

LibraryCache::Shared<PackLookup> LibraryCache::shared_pack_lookup(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return read(lookup_, key);
}

LibraryCache::Shared<PackLookup> LibraryCache::store_pack_lookup(std::string key, PackLookup value) {
  auto shared = std::make_shared<const PackLookup>(std::move(value));
  std::lock_guard lock(mutex_);
  lookup_ = {std::move(key), shared};
  return shared;
}

void LibraryCache::clear_addons() {
  // Values are dropped outside the lock: freeing a large list should not hold up readers.
  Entry<GroupedAddons> grouped;
  Entry<std::vector<AddonInfo>> addons;
  Entry<PackLookup> lookup;
  std::lock_guard lock(mutex_);
  std::swap(grouped, grouped_);
  std::swap(addons, addons_);
  std::swap(lookup, lookup_);
}

void LibraryCache::clear_worlds() {
  Entry<std::vector<AddonInfo>> worlds;
  std::lock_guard lock(mutex_);
  std::swap(worlds, worlds_);
}

namespace {

bool changes(const AddonInfo& item, const SizeByPath& sizes) {
  auto it = sizes.find(item.path);
  return it != sizes.end() && item.size != it->second;
}

bool changes(const std::vector<AddonInfo>& items, const SizeByPath& sizes) {
  return std::ranges::any_of(items, [&](const AddonInfo& item) { return changes(item, sizes); });
}

bool changes(const GroupedAddons& grouped, const SizeByPath& sizes) {
  return changes(grouped.addons, sizes) || std::ranges::any_of(grouped.addon_pairs, [&](const auto& pair) {
           return changes(pair.resource_pack, sizes) || changes(pair.behavior_pack, sizes);
         });
}

// A value handed out is never changed: a patch replaces it with a patched copy, and only when it
// changes a size.
template <class T>
void patch_shared(std::shared_ptr<const T>& value, const SizeByPath& sizes) {
  if (!value || !changes(*value, sizes)) return;
  T patched = *value;
  patch(patched, sizes);
  value = std::make_shared<const T>(std::move(patched));
}

}  // namespace

void LibraryCache::apply_sizes(const std::vector<FolderSizeUpdate>& updates) {
  if (updates.empty()) return;
  const SizeByPath sizes = by_path(updates);
  std::lock_guard lock(mutex_);
  patch_shared(grouped_.value, sizes);
  patch_shared(addons_.value, sizes);
  patch_shared(worlds_.value, sizes);
}

}  // namespace tessaline

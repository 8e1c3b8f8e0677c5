#include "library/library_cache.hpp"

#include <atomic>

namespace tessaline {

namespace {

using SizeByPath = std::unordered_map<std::string_view, std::uint64_t>;

SizeByPath by_path(const std::vector<FolderSizeUpdate>& updates) {
  SizeByPath sizes;
  for (const auto& update : updates) sizes.insert_or_assign(update.path, update.size);
  return sizes;
}

template <class Visit>
void each_item(std::vector<AddonInfo>& items, Visit&& visit) {
  for (auto& item : items) visit(item);
}

template <class Visit>
void each_item(GroupedAddons& grouped, Visit&& visit) {
  for (auto& item : grouped.addons) visit(item);
  for (auto& pair : grouped.addon_pairs) {
    visit(pair.resource_pack);
    visit(pair.behavior_pack);
  }
}

template <class T>
void patch(T& items, const SizeByPath& sizes) {
  each_item(items, [&](AddonInfo& item) {
    if (auto it = sizes.find(item.path); it != sizes.end()) item.size = it->second;
  });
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
  Entry<GroupedAddons> stored{std::move(key), std::make_shared<GroupedAddons>(std::move(value))};
  std::lock_guard lock(mutex_);
  std::swap(grouped_, stored);
}

std::optional<std::vector<AddonInfo>> LibraryCache::addons(std::string_view key) const {
  return copy(shared_addons(key));
}

LibraryCache::Shared<std::vector<AddonInfo>> LibraryCache::shared_addons(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return read(addons_, key);
}

void LibraryCache::store_addons(std::string key, std::vector<AddonInfo> value) {
  Entry<std::vector<AddonInfo>> stored{std::move(key), std::make_shared<std::vector<AddonInfo>>(std::move(value))};
  std::lock_guard lock(mutex_);
  std::swap(addons_, stored);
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
  Entry<std::vector<AddonInfo>> stored{std::move(key), std::make_shared<std::vector<AddonInfo>>(std::move(value))};
  Shared<std::vector<AddonInfo>> shared = stored.value;
  std::lock_guard lock(mutex_);
  std::swap(worlds_, stored);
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
  Entry<PackLookup> stored{std::move(key), std::make_shared<PackLookup>(std::move(value))};
  Shared<PackLookup> shared = stored.value;
  std::lock_guard lock(mutex_);
  std::swap(lookup_, stored);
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

// A pass of the size worker names a few folders of lists that may hold thousands: the items are
// found through an index of the value, and the value is written in place unless a reader holds it.
template <class T>
void LibraryCache::patch_sizes(Entry<T>& entry, const SizeByPath& sizes) {
  if (!entry.value) return;
  const auto index = [&entry] {
    entry.items_by_path.clear();
    each_item(*entry.value, [&](AddonInfo& item) { entry.items_by_path[item.path].push_back(&item); });
    entry.indexed = true;
  };
  if (!entry.indexed) index();
  const auto changed = [&] {
    for (const auto& [path, size] : sizes)
      if (auto it = entry.items_by_path.find(path); it != entry.items_by_path.end())
        for (const AddonInfo* item : it->second)
          if (item->size != size) return true;
    return false;
  };
  if (!changed()) return;
  // Only the cache's own reference left means no reader can see the value change; readers take a
  // reference under the lock held here. The fence orders their reads before these writes.
  if (entry.value.use_count() == 1) {
    std::atomic_thread_fence(std::memory_order_acquire);
  } else {
    entry.value = std::make_shared<T>(*entry.value);
    index();
  }
  for (const auto& [path, size] : sizes)
    if (auto it = entry.items_by_path.find(path); it != entry.items_by_path.end())
      for (AddonInfo* item : it->second) item->size = size;
}

void LibraryCache::apply_sizes(const std::vector<FolderSizeUpdate>& updates) {
  if (updates.empty()) return;
  const SizeByPath sizes = by_path(updates);
  std::lock_guard lock(mutex_);
  patch_sizes(grouped_, sizes);
  patch_sizes(addons_, sizes);
  patch_sizes(worlds_, sizes);
}

}  // namespace tessaline

#pragma once

// The last results of the library listings, kept in memory so that the interface can show them at
// once and a listing can skip work an earlier one did. Every entry carries the key of the game
// folders it was computed for ("::" between folders) and is handed out only under that exact key,
// so a list made for other folders is never served. Nothing expires and nothing is persisted: an
// entry changes only when it is stored, cleared or patched with fresh folder sizes.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/folder_size_records.hpp"
#include "records/library_records.hpp"

namespace tessaline {

// What the world listing knows of a pack, to name the packs a world applies.
struct PackLookupEntry {
  std::string name;
  std::string type;
  bool operator==(const PackLookupEntry&) const = default;
};
// Pack UUID (exactly as listed) to name and type.
using PackLookup = std::unordered_map<std::string, PackLookupEntry>;

// Sets `size` on every item (both packs of every pair) whose path equals an update's path byte for
// byte; of two updates for one path the later counts.
void apply_folder_sizes(std::vector<AddonInfo>& items, const std::vector<FolderSizeUpdate>& updates);
void apply_folder_sizes(GroupedAddons& grouped, const std::vector<FolderSizeUpdate>& updates);

// The cache key of a list of game folders: their texts joined with "::" (one folder: its text).
std::string library_roots_key(const std::vector<std::string>& roots);

// One lock guards the four entries; each operation holds it only for its own read, store or walk.
// The `shared_` reads hand out the stored value itself, which nothing changes while anyone holds
// it: a size patch writes into a value only the cache holds and patches a copy of one handed out.
// The other reads return independent copies. Stores take the value over.
class LibraryCache {
 public:
  template <class T>
  using Shared = std::shared_ptr<const T>;

  std::optional<GroupedAddons> grouped(std::string_view key) const;
  Shared<GroupedAddons> shared_grouped(std::string_view key) const;
  void store_grouped(std::string key, GroupedAddons value);

  // Every item of a pack scan without a kind filter.
  std::optional<std::vector<AddonInfo>> addons(std::string_view key) const;
  Shared<std::vector<AddonInfo>> shared_addons(std::string_view key) const;
  void store_addons(std::string key, std::vector<AddonInfo> value);

  std::optional<std::vector<AddonInfo>> worlds(std::string_view key) const;
  // Returns the list as stored.
  Shared<std::vector<AddonInfo>> store_worlds(std::string key, std::vector<AddonInfo> value);

  std::optional<PackLookup> pack_lookup(std::string_view key) const;
  Shared<PackLookup> shared_pack_lookup(std::string_view key) const;
  Shared<PackLookup> store_pack_lookup(std::string key, PackLookup value);

  // The add-on entries go together: grouped add-ons, add-on list and pack lookup.
  void clear_addons();
  // The world list only; the pack lookup stays.
  void clear_worlds();

  // Sets `size` on every cached item (pairs included) whose path equals an update's path byte
  // for byte. Keys do not change. Costs what the updates name, not what the lists hold.
  void apply_sizes(const std::vector<FolderSizeUpdate>& updates);

 private:
  template <class T>
  struct Entry {
    std::optional<std::string> key;
    std::shared_ptr<T> value;
    // The value's items by path, made at the first size patch after a store or a copy.
    std::unordered_map<std::string_view, std::vector<AddonInfo*>> items_by_path;
    bool indexed = false;
  };
  template <class T>
  static void patch_sizes(Entry<T>& entry, const std::unordered_map<std::string_view, std::uint64_t>& sizes);
  template <class T>
  static Shared<T> read(const Entry<T>& entry, std::string_view key);
  template <class T>
  static std::optional<T> copy(const Shared<T>& value);

  mutable std::mutex mutex_;
  Entry<GroupedAddons> grouped_;
  Entry<std::vector<AddonInfo>> addons_;
  Entry<std::vector<AddonInfo>> worlds_;
  Entry<PackLookup> lookup_;
};

}  // namespace tessaline

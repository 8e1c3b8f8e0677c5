#include "library/library_scan.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <span>
#include <unordered_set>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "game/minecraft_paths.hpp"
#include "library/folder_size_cache.hpp"
#include "packs/manifest.hpp"
#include "packs/pack_localization.hpp"
#include "support/game_json.hpp"
#include "support/text.hpp"
#include "support/time.hpp"
#include "worlds/world.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view kPackIcons[] = {"pack_icon.png", "pack_icon.tga", "pack_icon.jpg", "pack_icon.jpeg"};
constexpr std::string_view kWorldIcons[] = {"world_icon.jpeg", "world_icon.jpg", "world_icon.png"};

// Shared read-only by every entry of one content folder.
struct ScanContext {
  std::string folder_text;  // root joined with the folder name
  const LibraryContentFolder* folder;
  std::optional<std::string_view> language;
  // The language files to try, worked out once per folder rather than per pack.
  std::vector<std::string> lang_candidates;
  const LibraryScanServices* services;
};

bool has_metadata(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

struct FolderTimes {
  std::string last_modified;
  std::int64_t mtime_ms = 0;
};

std::optional<FolderTimes> folder_times(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
  const auto since_epoch = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  const SystemTime instant(std::chrono::duration_cast<SystemTime::duration>(since_epoch));
  FolderTimes times;
  times.last_modified = format_rfc3339_millis(instant);
  const auto millis = std::chrono::floor<std::chrono::milliseconds>(since_epoch).count();
  times.mtime_ms = millis < 0 ? 0 : millis;
  return times;
}

std::optional<std::string> first_icon(const fs::path& folder, const std::string& path_text,
                                      std::span<const std::string_view> names) {
  for (auto name : names)
    if (has_metadata(folder / name)) return path_text + "/" + std::string(name);
  return std::nullopt;
}

using json::member;
using json::text_member;

VersionList version_member(const Json& object) {
  const Json* version = member(object, "version");
  return version ? pack_version_from_json(*version) : VersionList{1, 0, 0};
}

// A JSON integer within the signed 64-bit range.
std::optional<std::int64_t> json_int64(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// The low 32 bits, as the game's own readers truncate.
std::int32_t low_32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

void fill_size(AddonInfo& item, std::int64_t mtime_ms, const LibraryScanServices& services) {
  item.size = 0;
  if (services.sizes == nullptr) return;
  if (auto size = services.sizes->cached_size(item.path, mtime_ms)) {
    item.size = *size;
    return;
  }
  services.sizes->queue(item.path, mtime_ms, services.start_size_worker);
}

// Name, description and subpack names through the pack's language files, when any of them looks
// like a key and the pack has language files at all.
void localize(AddonInfo& item, const fs::path& folder, const ScanContext& context) {
  std::vector<std::string> texts = {item.name, item.description};
  if (item.subpacks)
    for (const auto& subpack : *item.subpacks) texts.push_back(subpack.name);
  if (std::ranges::none_of(texts, [](const std::string& t) { return looks_like_lang_key(t); })) return;
  auto resolved = resolve_pack_lang_texts(folder, context.lang_candidates, texts);
  item.name = std::move(resolved[0]);
  item.description = std::move(resolved[1]);
  if (item.subpacks)
    for (std::size_t i = 0; i < item.subpacks->size(); ++i) (*item.subpacks)[i].name = std::move(resolved[2 + i]);
}

std::optional<AddonInfo> read_pack(const fs::path& folder, AddonInfo item, const ScanContext& context) {
  // A manifest that is missing or cannot be opened yields nothing: no separate look first. Its
  // share of the game file budget goes with it, before the language files take theirs.
  MemoryBudget::Lease manifest_memory;
  auto manifest = read_json_file(folder / "manifest.json", &manifest_memory);
  if (!manifest || !manifest->is_object() || !manifest->contains("header")) return std::nullopt;
  // A header that is not an object still makes a pack, with every field at its default.
  static const Json kNoHeader = Json::object();
  const Json& found_header = manifest->at("header");
  const Json& header = found_header.is_object() ? found_header : kNoHeader;

  const std::string folder_name = item.name;
  item.name = text_member(header, "name").value_or("");
  if (item.name.empty()) item.name = folder_name;
  item.description = text_member(header, "description").value_or("");
  item.uuid = text_member(header, "uuid").value_or("");
  item.version = version_member(header);
  item.icon_path = first_icon(folder, item.path, kPackIcons);

  item.manifest_version = {1};
  if (const Json* format = member(*manifest, "format_version"))
    if (auto number = json_int64(*format)) item.manifest_version = {low_32(*number)};

  if (const Json* deps = member(*manifest, "dependencies"); deps && deps->is_array()) {
    for (const auto& dep : *deps) {
      // Module dependencies name no uuid and are not packs.
      auto uuid = text_member(dep, "uuid");
      if (!uuid) continue;
      item.dependencies.push_back({std::move(*uuid), version_member(dep)});
    }
  }

  if (const Json* subpacks = member(*manifest, "subpacks"); subpacks && subpacks->is_array() && !subpacks->empty()) {
    item.subpacks.emplace();
    for (const auto& entry : *subpacks) item.subpacks->push_back(subpack_info_from_json(entry));
  }

  manifest.reset();
  manifest_memory.release();
  localize(item, folder, context);
  return item;
}

std::optional<std::string> level_name_from_file(const fs::path& file) {
  auto bytes = real_world_files().read(file);
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  return text::trim(*bytes);
}

std::optional<AddonInfo> read_world(const fs::path& folder, AddonInfo item) {
  auto verified = verify_world_folder(folder);
  // A level.dat too large to read still names a world; only its card fields stay empty.
  if (!verified.valid && verified.code != "level-dat-too-large") return std::nullopt;

  const std::string folder_name = item.name;
  item.name = level_name_from_file(folder / kLevelNameTxt).value_or(folder_name);
  item.icon_path = first_icon(folder, item.path, kWorldIcons);
  item.active_packs = read_world_pack_list(folder);
  const auto card = read_world_card_fields(verified.level ? &verified.level->root : nullptr);
  item.game_type = card.game_type;
  item.difficulty = card.difficulty;
  item.time_ticks = card.time_ticks;
  item.uuid = folder_name;
  item.version = {1, 0, 0};
  item.manifest_version = {1, 0, 0};
  return item;
}

// Folders, and links whose target is a folder (listed under the link's own path).
bool is_item_folder(const fs::directory_entry& entry) {
  std::error_code ec;
  const auto own = entry.symlink_status(ec);
  if (ec) return false;
  if (fs::is_directory(own)) return true;
  if (!fs::is_symlink(own)) return false;
  return fs::is_directory(fs::status(entry.path(), ec)) && !ec;
}

std::optional<AddonInfo> read_library_item(const fs::directory_entry& entry, const ScanContext& context) {
  if (!is_item_folder(entry)) return std::nullopt;
  const fs::path& folder = entry.path();
  auto times = folder_times(folder);
  if (!times) return std::nullopt;

  AddonInfo item;
  item.name = text::to_valid_utf8(folder.filename().native());
  item.path = context.folder_text + "/" + item.name;
  item.type = std::string(context.folder->type);
  item.is_development = context.folder->is_development;
  item.last_modified = times->last_modified;

  auto read = item.type == "world" ? read_world(folder, std::move(item)) : read_pack(folder, std::move(item), context);
  if (read) fill_size(*read, times->mtime_ms, *context.services);
  return read;
}

int root_index(std::string_view path, const std::vector<std::string>& roots) {
  for (int i = static_cast<int>(roots.size()) - 1; i >= 0; --i) {
    const std::string& root = roots[static_cast<std::size_t>(i)];
    if (path == root) return i;
    if (path.size() > root.size() && path.starts_with(root) && (path[root.size()] == '/' || path[root.size()] == '\\'))
      return i;
  }
  return -1;
}

struct OrderKey {
  std::int64_t millis;
  int root;
  std::string folded_name;
};

OrderKey order_key(const AddonInfo& item, const std::vector<std::string>* roots) {
  return {library_item_millis(item.last_modified), roots ? root_index(item.path, *roots) : -1,
          text::to_lower(item.name)};
}

std::weak_ordering compare_keyed(const AddonInfo& a, const OrderKey& ka, const AddonInfo& b, const OrderKey& kb) {
  if (ka.millis != kb.millis) return ka.millis > kb.millis ? std::weak_ordering::less : std::weak_ordering::greater;
  if (ka.root != kb.root) return ka.root > kb.root ? std::weak_ordering::less : std::weak_ordering::greater;
  // std::string compares bytes, then length: exactly the order wanted.
  if (auto c = ka.folded_name <=> kb.folded_name; c != 0) return c;
  if (auto c = a.name <=> b.name; c != 0) return c;
  return a.path <=> b.path;
}

void drop_repeated_paths(std::vector<AddonInfo>& items) {
  std::unordered_set<std::string> seen;
  std::erase_if(items, [&](const AddonInfo& item) { return !seen.insert(item.path).second; });
}

}  // namespace

std::int64_t library_item_millis(std::string_view last_modified) {
  auto parsed = parse_rfc3339(last_modified);
  return parsed ? unix_millis(*parsed) : 0;
}

std::vector<FolderSizeUpdate> sizes_measured_since(const std::vector<AddonInfo>& items, const FolderSizeCache& sizes) {
  std::vector<FolderSizeUpdate> found;
  for (const auto& item : items) {
    if (item.size != 0) continue;
    // The folder time the size was queued under, as lastModified carries it to the millisecond.
    const std::int64_t mtime_ms = std::max<std::int64_t>(0, library_item_millis(item.last_modified));
    if (auto size = sizes.cached_size(item.path, mtime_ms); size && *size != 0) found.push_back({item.path, *size});
  }
  return found;
}

std::weak_ordering compare_library_items(const AddonInfo& a, const AddonInfo& b, const std::vector<std::string>* roots) {
  return compare_keyed(a, order_key(a, roots), b, order_key(b, roots));
}

void sort_library_items(std::vector<AddonInfo>& items, const std::vector<std::string>* roots) {
  std::vector<OrderKey> keys;
  keys.reserve(items.size());
  for (const auto& item : items) keys.push_back(order_key(item, roots));
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, [&](std::size_t x, std::size_t y) {
    return compare_keyed(items[x], keys[x], items[y], keys[y]) < 0;
  });
  std::vector<AddonInfo> sorted;
  sorted.reserve(items.size());
  for (auto i : order) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

namespace {

// The entries of one content folder, with what reading them shares.
struct FolderListing {
  ScanContext context;
  std::vector<fs::directory_entry> entries;
};

FolderListing list_content_folder(std::string_view root, const LibraryContentFolder& folder,
                                  std::optional<std::string_view> language, const LibraryScanServices& services) {
  FolderListing listing{{std::string(root) + "/" + std::string(folder.name), &folder, language, {}, &services}, {}};
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(listing.context.folder_text), ec), end; !ec && it != end; it.increment(ec))
    listing.entries.push_back(*it);
  if (!listing.entries.empty() && folder.type != "world")
    listing.context.lang_candidates = pack_lang_file_candidates(language);
  return listing;
}

// The items of the listed folders, each folder's in its listing order, the folders in the order
// given. Every entry of every folder is read in one parallel pass, so that a small folder does not
// wait for the workers to finish a large one before its own entries start.
std::vector<AddonInfo> read_listed_folders(const std::vector<FolderListing>& listings) {
  std::vector<std::pair<const FolderListing*, std::size_t>> work;
  for (const auto& listing : listings)
    for (std::size_t i = 0; i < listing.entries.size(); ++i) work.emplace_back(&listing, i);
  std::vector<std::optional<AddonInfo>> read(work.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, work.size()), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t i = r.begin(); i != r.end(); ++i) {
      try {
        read[i] = read_library_item(work[i].first->entries[work[i].second], work[i].first->context);
      } catch (const std::exception&) {
        // An entry that cannot be read is left out, whatever the reason.
      }
    }
  });
  std::vector<AddonInfo> items;
  items.reserve(work.size());
  for (auto& item : read)
    if (item) items.push_back(std::move(*item));
  return items;
}

}  // namespace

std::vector<AddonInfo> scan_content_folder(std::string_view root, const LibraryContentFolder& folder,
                                           std::optional<std::string_view> language,
                                           const LibraryScanServices& services) {
  std::vector<FolderListing> listings;
  listings.push_back(list_content_folder(root, folder, language, services));
  return read_listed_folders(listings);
}

std::vector<AddonInfo> scan_addon_folders(std::string_view root, std::optional<std::string_view> kind,
                                          std::optional<std::string_view> language,
                                          const LibraryScanServices& services) {
  const std::string normalized = normalize_path(root);
  if (normalized.empty()) return {};
  std::vector<FolderListing> listings;
  for (const auto& folder : kLibraryContentFolders) {
    if (kind && *kind != folder.type) continue;
    listings.push_back(list_content_folder(normalized, folder, language, services));
  }
  auto items = read_listed_folders(listings);
  const std::vector<std::string> roots{normalized};
  sort_library_items(items, &roots);
  return items;
}

std::vector<AddonInfo> scan_backup_candidates(const std::vector<std::string>& roots,
                                              std::optional<std::string_view> kind,
                                              std::optional<std::string_view> language,
                                              const LibraryScanServices& services) {
  const auto unique_roots = dedupe_paths(roots);
  std::vector<AddonInfo> items;
  for (const auto& root : unique_roots) {
    auto found = scan_addon_folders(root, kind, language, services);
    std::ranges::move(found, std::back_inserter(items));
  }
  drop_repeated_paths(items);
  sort_library_items(items, &unique_roots);
  return items;
}

WorldCardFields read_world_card_fields(const Json* level_root) {
  WorldCardFields fields;
  if (level_root == nullptr) return fields;
  const Json* entries = member(*level_root, "value");
  if (entries == nullptr || !entries->is_object()) return fields;

  auto int32_entry = [&](std::string_view name) -> std::optional<std::int32_t> {
    const Json* entry = member(*entries, name);
    const Json* value = entry ? member(*entry, "value") : nullptr;
    if (value == nullptr) return std::nullopt;
    auto number = json_int64(*value);
    if (!number) return std::nullopt;
    return low_32(*number);
  };
  fields.game_type = int32_entry("GameType");
  fields.difficulty = int32_entry("Difficulty");

  const Json* time_entry = member(*entries, "Time");
  const Json* time = time_entry ? member(*time_entry, "value") : nullptr;
  if (time != nullptr) {
    if (auto whole = json_int64(*time)) {
      fields.time_ticks = *whole;
    } else if (time->is_array() && time->size() == 2) {
      auto high = json_int64((*time)[0]);
      auto low = json_int64((*time)[1]);
      if (high && low) {
        // Wrapping arithmetic: the halves of a long, whatever their range.
        const auto value = static_cast<std::uint64_t>(*high) * (std::uint64_t{1} << 32) +
                           static_cast<std::uint64_t>(static_cast<std::uint32_t>(*low));
        fields.time_ticks = static_cast<std::int64_t>(value);
      }
    }
  }
  return fields;
}

}  // namespace tessaline

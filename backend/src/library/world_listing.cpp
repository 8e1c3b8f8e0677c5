#include "library/world_listing.hpp"

#include <sys/stat.h>

#include <filesystem>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <unordered_set>

#include "game/minecraft_paths.hpp"
#include "library/folder_size_cache.hpp"
#include "packs/pack_localization.hpp"
#include "support/game_json.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

using json::text_member;

// The packs a world carries in its own resource_packs and behavior_packs folders, in the order
// they are met: UUID, name and type.
std::vector<std::pair<std::string, PackLookupEntry>> read_world_packs(const fs::path& world) {
  constexpr std::pair<std::string_view, std::string_view> kFolders[] = {{"resource_packs", "resource"},
                                                                         {"behavior_packs", "behavior"}};
  std::vector<std::pair<std::string, PackLookupEntry>> packs;
  for (const auto& [name, type] : kFolders) {
    std::error_code ec;
    for (fs::directory_iterator it(world / name, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code status_ec;
      if (!it->is_directory(status_ec) || it->is_symlink(status_ec)) continue;
      const fs::path folder = it->path();
      std::optional<std::string> uuid;
      std::string pack_name;
      {
        // The manifest and its share of the game file budget go before the language files.
        MemoryBudget::Lease memory;
        auto manifest = read_json_file(folder / "manifest.json", &memory);
        if (!manifest || !manifest->is_object()) continue;
        auto header = manifest->find("header");
        if (header == manifest->end() || !header->is_object()) continue;
        uuid = text_member(*header, "uuid");
        if (!uuid) continue;
        pack_name = text_member(*header, "name").value_or("");
      }
      if (pack_name.empty()) pack_name = text::to_valid_utf8(folder.filename().native());
      if (looks_like_lang_key(pack_name))
        pack_name = std::move(resolve_pack_lang_texts(folder, pack_lang_file_candidates(std::nullopt), {pack_name})[0]);
      packs.emplace_back(std::move(*uuid), PackLookupEntry{std::move(pack_name), std::string(type)});
    }
  }
  return packs;
}

// Packs inside a world fill the gaps of the lookup; installed packs and earlier finds keep their
// names. The finds are kept apart from the lookup, which may be the cache's own.
void add_world_packs(std::vector<std::pair<std::string, PackLookupEntry>>& packs, const PackLookup& lookup,
                     PackLookup& found) {
  for (auto& [uuid, entry] : packs)
    if (!lookup.contains(uuid)) found.try_emplace(std::move(uuid), std::move(entry));
}

void name_applied_packs(AddonInfo& world, const PackLookup& lookup, const PackLookup& found) {
  if (!world.active_packs) return;
  for (auto& pack : *world.active_packs) {
    if (auto it = lookup.find(pack.pack_id); it != lookup.end()) pack.name = it->second.name;
    else if (auto in_world = found.find(pack.pack_id); in_world != found.end()) pack.name = in_world->second.name;
  }
}

std::shared_ptr<const PackLookup> obtain_lookup(const std::vector<std::string>& roots, const std::string& key,
                                                const std::vector<AddonInfo>* known_addons,
                                                const LibraryScanServices& services) {
  LibraryCache* cache = services.cache;
  if (cache)
    if (auto cached = cache->shared_pack_lookup(key)) return cached;
  auto keep = [&](PackLookup lookup) -> std::shared_ptr<const PackLookup> {
    if (cache) return cache->store_pack_lookup(key, std::move(lookup));
    return std::make_shared<const PackLookup>(std::move(lookup));
  };

  if (known_addons) {
    if (roots.size() > 1) {
      std::vector<AddonInfo> items = *known_addons;
      const std::vector<std::string> others(roots.begin() + 1, roots.end());
      auto scanned = scan_backup_candidates(others, std::nullopt, std::nullopt, services);
      std::ranges::move(scanned, std::back_inserter(items));
      return keep(build_pack_lookup(items));
    }
    return keep(build_pack_lookup(*known_addons));
  }

  if (cache) {
    if (auto cached = cache->shared_addons(key)) return keep(build_pack_lookup(*cached));
  }

  auto scanned = scan_backup_candidates(roots, std::nullopt, std::nullopt, services);
  PackLookup lookup = build_pack_lookup(scanned);
  if (cache) {
    cache->store_addons(key, scanned);
    if (services.sizes) cache->apply_sizes(sizes_measured_since(scanned, *services.sizes));
  }
  return keep(std::move(lookup));
}

}  // namespace

PackLookup build_pack_lookup(const std::vector<AddonInfo>& items) {
  PackLookup lookup;
  for (const auto& item : items) {
    if (item.uuid.empty()) continue;
    lookup.insert_or_assign(item.uuid, PackLookupEntry{item.name, item.type});
  }
  return lookup;
}

std::vector<AddonInfo> scan_worlds(const std::vector<std::string>& roots,
                                   const std::optional<std::vector<AddonInfo>>& known_addons,
                                   const LibraryScanServices& services) {
  return scan_worlds(roots, known_addons ? &*known_addons : nullptr, services);
}

std::vector<AddonInfo> scan_worlds(const std::vector<std::string>& roots, const std::vector<AddonInfo>* known_addons,
                                   const LibraryScanServices& services) {
  const auto unique_roots = dedupe_paths(roots);
  if (unique_roots.empty()) return {};
  const std::string key = library_roots_key(unique_roots);
  const std::shared_ptr<const PackLookup> lookup = obtain_lookup(unique_roots, key, known_addons, services);

  std::vector<AddonInfo> worlds;
  for (const auto& root : unique_roots) {
    struct stat st {};
    if (::stat(root.c_str(), &st) != 0) continue;
    auto found = scan_content_folder(root, kWorldsFolder, std::nullopt, services);
    std::ranges::move(found, std::back_inserter(worlds));
  }

  // The packs inside the worlds are read in parallel, then taken in order, so a pack inside one
  // world also names the packs of the worlds after it.
  std::vector<std::vector<std::pair<std::string, PackLookupEntry>>> inner(worlds.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, worlds.size()), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t i = r.begin(); i != r.end(); ++i) {
      try {
        inner[i] = read_world_packs(fs::path(worlds[i].path));
      } catch (const std::exception&) {
        // Packs that cannot be read name nothing.
      }
    }
  });
  PackLookup found;
  for (std::size_t i = 0; i < worlds.size(); ++i) {
    add_world_packs(inner[i], *lookup, found);
    name_applied_packs(worlds[i], *lookup, found);
  }

  std::unordered_set<std::string> seen;
  std::erase_if(worlds, [&](const AddonInfo& world) { return !seen.insert(world.path).second; });
  sort_library_items(worlds, &unique_roots);
  return worlds;
}

}  // namespace tessaline

#pragma once

// The library scan: the content folders of a game root read into library items, one per installed
// resource, behaviour or skin pack and per world, and the library order every list of items uses.
// A scan only reads: it measures no folder (sizes come from the folder-size cache, unknown ones are
// queued there) and reports nothing; whatever cannot be read is simply not listed.

#include <array>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/folder_size_records.hpp"
#include "records/library_records.hpp"
#include "support/json.hpp"

namespace tessaline {

class FolderSizeCache;
class LibraryCache;

// One row of the content folder table: the folder, the type of the items found in it (never the
// manifest's), and whether it holds packs under development.
struct LibraryContentFolder {
  std::string_view name;
  std::string_view type;
  bool is_development;
};

// In reading order: the four plain folders, then the three development folders.
inline constexpr std::array<LibraryContentFolder, 7> kLibraryContentFolders = {{
    {"resource_packs", "resource", false},
    {"behavior_packs", "behavior", false},
    {"skin_packs", "skin", false},
    {"minecraftWorlds", "world", false},
    {"development_resource_packs", "resource", true},
    {"development_behavior_packs", "behavior", true},
    {"development_skin_packs", "skin", true},
}};

inline constexpr LibraryContentFolder kWorldsFolder = kLibraryContentFolders[3];

// What a scan may use besides the file system. The listing commands give all of it; the backup
// candidate builders nothing (every size is then 0).
struct LibraryScanServices {
  FolderSizeCache* sizes = nullptr;
  // Whether queued sizes start the size worker; without, they wait for a listing that does.
  bool start_size_worker = false;
  // Where the world listing keeps its pack lookup and the add-on list it had to scan.
  LibraryCache* cache = nullptr;
};

// The items of one game root in the library order. `kind` keeps only the rows of that item type
// (exact text: any other text reads nothing). `language` picks the pack texts' language.
std::vector<AddonInfo> scan_addon_folders(std::string_view root, std::optional<std::string_view> kind,
                                          std::optional<std::string_view> language,
                                          const LibraryScanServices& services = {});

// The items of several game roots (de-duplicated) as one list in the library order; an item path
// met twice is listed once.
std::vector<AddonInfo> scan_backup_candidates(const std::vector<std::string>& roots,
                                              std::optional<std::string_view> kind = std::nullopt,
                                              std::optional<std::string_view> language = std::nullopt,
                                              const LibraryScanServices& services = {});

// The items of one content folder in listing order, unsorted; entries are read in parallel.
std::vector<AddonInfo> scan_content_folder(std::string_view root, const LibraryContentFolder& folder,
                                           std::optional<std::string_view> language,
                                           const LibraryScanServices& services = {});

// The settings a world card shows, from the typed NBT JSON of level.dat.
struct WorldCardFields {
  std::optional<std::int32_t> game_type;
  std::optional<std::int32_t> difficulty;
  std::optional<std::int64_t> time_ticks;
};
WorldCardFields read_world_card_fields(const Json* level_root);

// The library order: newest lastModified first; with `roots`, items under a later root first (items
// under none last); then name ignoring letter case, name exactly, path.
std::weak_ordering compare_library_items(const AddonInfo& a, const AddonInfo& b,
                                         const std::vector<std::string>* roots = nullptr);
// A stable sort in that order (the keys are computed once per item).
void sort_library_items(std::vector<AddonInfo>& items, const std::vector<std::string>* roots = nullptr);

// Sizes that the folder-size cache now holds for items listed without one. The size worker can
// announce a pass before a listing has stored its lists, so a listing looks again once it has
// stored them and applies these to the stored lists and to its reply.
std::vector<FolderSizeUpdate> sizes_measured_since(const std::vector<AddonInfo>& items, const FolderSizeCache& sizes);

// lastModified as milliseconds since 1970; 0 for a text that does not read.
std::int64_t library_item_millis(std::string_view last_modified);

}  // namespace tessaline

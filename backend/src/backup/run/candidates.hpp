#pragma once

// Everything on this PC that could be backed up, as one flat list: the packs (development packs
// included) and worlds of the game roots, then the user's own skin PNGs. Nothing is read beyond
// what the library scan reads, nothing is measured, and nothing fails: places that cannot be
// read add no items.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_items.hpp"
#include "records/library_records.hpp"

namespace tessaline::backup {

// The packs of the library scan of the roots in its order (items of any other type skipped),
// then the worlds of the world listing in its order, then the custom skins of the folder in
// listing order. Every item has other_root false.
std::vector<BackupScanItem> build_backup_candidates(const std::vector<std::string>& roots,
                                                    const std::optional<std::filesystem::path>& custom_skins_folder);

// The same from library items already scanned, whose texts move into the candidates.
std::vector<BackupScanItem> backup_candidates_from_library(std::vector<AddonInfo> pack_items,
                                                           std::vector<AddonInfo> worlds,
                                                           const std::optional<std::filesystem::path>& custom_skins_folder);

// The custom skins of the folder (not recursive): files, not folders or links, whose extension
// is "png" in any ASCII case; name without the extension, uuid "custom:{name}", category "skins".
std::vector<BackupScanItem> custom_skin_candidates(const std::filesystem::path& folder);

}  // namespace tessaline::backup

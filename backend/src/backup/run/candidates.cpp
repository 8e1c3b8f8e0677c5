#include "backup/run/candidates.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "backup/repository/keys.hpp"
#include "library/library_scan.hpp"
#include "library/world_listing.hpp"
#include "support/text.hpp"

namespace tessaline::backup {

namespace fs = std::filesystem;

namespace {

std::optional<BackupItemType> pack_type(std::string_view type) {
  if (type == "resource") return BackupItemType::resource;
  if (type == "behavior") return BackupItemType::behavior;
  if (type == "skin") return BackupItemType::skin;
  return std::nullopt;
}

// The last component of a path as text; empty when it has none.
std::string last_component(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  return text::to_valid_utf8(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

BackupScanItem from_library(AddonInfo& info, BackupItemType type, std::string container) {
  BackupScanItem item;
  item.name = std::move(info.name);
  item.container_folder = std::move(container);
  item.folder_name = last_component(info.path);
  item.root_path = std::move(info.path);
  item.uuid = std::move(info.uuid);
  item.icon_path = std::move(info.icon_path);
  item.is_development = type != BackupItemType::world && info.is_development;
  item.item_type = type;
  return item;
}

// The file name's stem when its extension is "png" in any ASCII case. A name that is only a
// leading dot and an extension (".png") has no extension.
std::optional<std::string> png_stem(std::string_view name) {
  if (name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  if (!text::ascii_iequals(name.substr(dot + 1), "png")) return std::nullopt;
  return std::string(name.substr(0, dot));
}

}  // namespace

std::vector<BackupScanItem> custom_skin_candidates(const fs::path& folder) {
  std::vector<BackupScanItem> out;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return out;
  while (const dirent* found = ::readdir(dir.get())) {
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = found->d_type;
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(::dirfd(dir.get()), found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR || type == DT_LNK) continue;
    auto stem = png_stem(name);
    if (!stem) continue;
    BackupScanItem item;
    item.name = text::to_valid_utf8(*stem);
    item.container_folder = "skins";
    item.folder_name = text::to_valid_utf8(name);
    item.root_path = text::to_valid_utf8((folder / std::string(name)).native());
    item.uuid = "custom:" + item.name;
    item.item_type = BackupItemType::skin;
    out.push_back(std::move(item));
  }
  return out;
}

std::vector<BackupScanItem> backup_candidates_from_library(std::vector<AddonInfo> pack_items,
                                                           std::vector<AddonInfo> worlds,
                                                           const std::optional<fs::path>& custom_skins_folder) {
  std::vector<BackupScanItem> out;
  out.reserve(pack_items.size() + worlds.size());
  for (auto& info : pack_items) {
    auto type = pack_type(info.type);
    if (!type) continue;
    std::string container = category_folder_for_path(info.path, *type);
    out.push_back(from_library(info, *type, std::move(container)));
  }
  for (auto& world : worlds) out.push_back(from_library(world, BackupItemType::world, "minecraftWorlds"));
  if (custom_skins_folder) {
    auto skins = custom_skin_candidates(*custom_skins_folder);
    std::move(skins.begin(), skins.end(), std::back_inserter(out));
  }
  return out;
}

std::vector<BackupScanItem> build_backup_candidates(const std::vector<std::string>& roots,
                                                    const std::optional<fs::path>& custom_skins_folder) {
  const std::vector<std::string> copied = roots;
  std::vector<AddonInfo> packs = scan_backup_candidates(copied);
  std::erase_if(packs, [](const AddonInfo& info) { return !pack_type(info.type); });
  std::vector<AddonInfo> worlds = scan_worlds(copied, packs);
  return backup_candidates_from_library(std::move(packs), std::move(worlds), custom_skins_folder);
}

}  // namespace tessaline::backup

#include "backup/restore/override_map.hpp"

#include <filesystem>

#include "backup/ports.hpp"
#include "backup/repository/scope_keys.hpp"
#include "backup/service.hpp"

namespace tessaline::backup {

ItemOverrides restore_task_step(const ByosService& service) {
  ItemOverrides overrides;
  for (auto& keyed : assign_backup_scope_keys(list_backup_candidates(service, service.minecraft_root_path()))) {
    // A custom skin is its file; the snapshot names that file relative to the folder holding it.
    std::string folder = keyed.item.container_folder == "skins"
                             ? std::filesystem::path(keyed.item.root_path).parent_path().string()
                             : std::move(keyed.item.root_path);
    overrides.insert_or_assign(std::move(keyed.scope_key), std::move(folder));
  }
  return overrides;
}

}  // namespace tessaline::backup

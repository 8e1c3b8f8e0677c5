#include "backup/restore/override_map.hpp"

#include "backup/ports.hpp"
#include "backup/repository/scope_keys.hpp"
#include "backup/service.hpp"

namespace tessaline::backup {

ItemOverrides restore_task_step(const ByosService& service) {
  ItemOverrides overrides;
  for (auto& keyed : assign_backup_scope_keys(list_backup_candidates(service, service.minecraft_root_path())))
    overrides.insert_or_assign(std::move(keyed.scope_key), std::move(keyed.item.root_path));
  return overrides;
}

}  // namespace tessaline::backup

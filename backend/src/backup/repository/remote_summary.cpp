#include "backup/repository/remote_summary.hpp"

#include "backup/repository/manifest_cache.hpp"
#include "backup/restore/listing.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/run/run_state.hpp"

namespace tessaline::backup {

Status refresh_remote_snapshot_summary(ByosService& service, const ProviderSource& provider) {
  const std::optional<ByosProvider> active = service.active_provider();
  if (!active) return {};
  if (!provider) return fail("No cloud storage is connected.");
  auto handle = provider();
  if (!handle) return fail(handle.error());
  const IndexCopies copies(index_copies_folder(service.state_store()->file()));
  auto index = load_backup_index(**handle, &copies);
  if (!index) return fail(index.error());
  auto v2_index = load_v2_backup_index(**handle, &copies);
  if (!v2_index) return fail(v2_index.error());

  const auto rows = merge_snapshot_listings(index->snapshots, v2_index->snapshots);
  std::uint32_t item_count = 0;
  if (!v2_index->item_histories.empty()) item_count = static_cast<std::uint32_t>(v2_index->item_histories.size());
  else if (!rows.empty()) item_count = rows.front().item_count;
  std::optional<std::string> newest_id;
  std::optional<std::string> newest_at;
  if (!rows.empty()) {
    newest_id = rows.front().snapshot_id;
    newest_at = rows.front().created_at;
  }
  record_snapshot_count_and_suggestion(service, *active, static_cast<std::uint32_t>(rows.size()), newest_id);
  record_remote_summary(service, *active, newest_at, item_count);
  return {};
}

}  // namespace tessaline::backup

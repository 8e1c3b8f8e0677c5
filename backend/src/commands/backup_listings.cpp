// The backup run, candidate and listing commands: a backup now, the local candidates with their
// scope keys and sizes, the backup state of chosen items, and the snapshot, item-history,
// item-version and storage-usage listings of the connected storage.

#include <algorithm>
#include <limits>

#include "app/app.hpp"
#include "app/backup_adapter.hpp"
#include "backup/restore/item_states.hpp"
#include "backup/restore/listing.hpp"
#include "backup/restore/override_map.hpp"
#include "backup/ports.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/restore/read_cache.hpp"
#include "backup/run/run.hpp"
#include "backup/run/run_state.hpp"
#include "backup/repository/scope_keys.hpp"
#include "backup/service.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "library/folder_size_cache.hpp"
#include "settings/settings.hpp"
#include "support/time.hpp"

namespace tessaline {
namespace {

// A measured storage usage is reused this long.
constexpr std::int64_t kStorageUsageReuseMs = 900'000;
constexpr std::string_view kBackupNowUnavailableText = "Backups are not available in this build.";

std::shared_ptr<backup::ByosService> byos_service(CommandContext& ctx) {
  return ctx.services.managed.state<backup::ByosService>();
}

// The effective game data folder becomes the service's game folder; read back as stored.
std::string store_game_folder(CommandContext& ctx, backup::ByosService& service) {
  // Without a settings store the folder the service already holds is kept and returned. Handlers
  // call this before they scan or start a run, so that a folder changed in the settings takes
  // effect at once.
  if (ctx.services.settings) service.set_minecraft_root_path(effective_minecraft_path(*ctx.services.settings));
  return service.minecraft_root_path();
}

Json encode_rows(const std::vector<backup::SnapshotListingRow>& rows) {
  Json out = Json::array();
  // The cast picks the encoder of the base type, so only the summary fields reach the page and
  // whatever the listing row adds is left out.
  for (const auto& row : rows) out.push_back(json::encode(static_cast<const backup::ByosSnapshotSummary&>(row)));
  return out;
}

// Each record keeps its first max(count, 1) versions: a count of 0 still shows the newest.
std::vector<backup::V2ItemHistoryRecord> cut_to_retention(std::vector<backup::V2ItemHistoryRecord> records,
                                                          std::uint32_t count) {
  const std::size_t keep = std::max<std::uint32_t>(count, 1);
  // Resizing drops from the end, so this relies on versions being ordered newest first: with a
  // count of 3 and five versions, the first three stay. The records are taken by value, so cutting
  // does not shorten the cached index.
  for (auto& record : records)
    if (record.versions.size() > keep) record.versions.resize(keep);
  return records;
}

// The common start of the remote listings: the provider handle and both indexes.
struct RemoteListing {
  // Kept beside the indexes because byos_list_snapshots records its results under the kind this
  // handle reports.
  std::shared_ptr<backup::RetryingProvider> provider;
  backup::RemoteIndexPair indexes;
};

// The provider has to be opened first, since the index read goes through it. A failure of either
// step is passed on, and the callers fail their command with it.
Result<RemoteListing> open_remote_listing(backup::ByosService& service) {
  auto provider = backup::with_provider_retry_read(service);
  if (!provider) return fail(std::move(provider.error()));
  auto indexes = backup::read_cached_remote_index(service, **provider);
  if (!indexes) return fail(std::move(indexes.error()));
  return RemoteListing{std::move(*provider), std::move(*indexes)};
}

// Without a provider the key is left out and not set to null. bytesUsed and calculatedAt are
// missing as well, so the page has to test success before reading them.
Json storage_usage_failure(std::string message, std::optional<ByosProvider> provider) {
  // Keys in alphabetical order.
  Json reply = Json::object();
  reply["message"] = std::move(message);
  if (provider) reply["provider"] = json::encode(*provider);
  reply["success"] = false;
  return reply;
}

// The stored usage, when its calculatedAt reads as an instant after 1970 less than 15 minutes
// before now (one in the future counts as fresh).
bool usage_is_fresh(const backup::BackupStorageUsage& usage, std::int64_t now_ms) {
  auto at = parse_rfc3339_unix_millis(usage.calculated_at);
  if (!at || *at <= 0) return false;
  const std::int64_t elapsed = now_ms > *at ? now_ms - *at : 0;
  // The limit itself is no longer fresh: measured at 200,000 and asked at 1,000,000, the 800,000
  // elapsed pass; measured at 100,000, the 900,000 do not. A time in the future gives 0, not a
  // negative value.
  return elapsed < kStorageUsageReuseMs;
}

}  // namespace

// Local scans go through run_blocking, and one that fails turns into an empty result. Trouble with
// the remote storage is reported instead: the listings fail the call, while the usage command
// answers with success false.
void register_backup_listing_commands(CommandTable& table) {
  table.bind("byos_backup_now", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto service = byos_service(ctx);
    store_game_folder(ctx, *service);
    auto port = ctx.services.managed.try_state<backup::BackupServicePort>();
    // The run ports are reached through the adapter type, not the general port. Casting an empty
    // pointer gives an empty one, so the test below covers a port that is not registered, a port
    // of another type and an adapter without run ports.
    auto adapter = std::dynamic_pointer_cast<BackupServiceAdapter>(port);
    if (!adapter || !adapter->run_ports())
      return json::encode(ByosBackupNowResult{.success = false, .message = std::string(kBackupNowUnavailableText)});
    // The reply carries a failure; no "byos:backup-failed" for a run the user started.
    return json::encode(backup::start_backup_run(*service, *adapter->run_ports(), "manual", false));
  });

  table.bind("byos_list_backup_candidates", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto include_sizes = args.get<bool>("includeSizes");
    if (!include_sizes) return fail(include_sizes.error());
    auto service = byos_service(ctx);
    const std::string root = store_game_folder(ctx, *service);
    // The task borrows the service and the folder by reference, so run_blocking must not return
    // while it is still running.
    auto items = run_blocking<std::vector<backup::BackupScanItem>>(
        ctx.services, [&] { return backup::list_backup_candidates(*service, root); });
    // A failed scan becomes an empty list, which keeps the dereferences below valid and gives the
    // page a reply instead of an error.
    if (!items) items = std::vector<backup::BackupScanItem>{};
    std::vector<std::uint64_t> sizes;
    if (*include_sizes) {
      std::vector<std::string> paths;
      paths.reserve(items->size());
      // The paths go out in item order, and position is the only link between a size and its item,
      // so the list must not be filtered or sorted between here and collect_backup_candidates.
      for (const auto& item : *items) paths.push_back(item.root_path);
      // A failed measuring task leaves every size unknown.
      auto measured = run_blocking<std::vector<std::uint64_t>>(ctx.services, [&] { return compute_path_sizes(paths); });
      if (measured) sizes = std::move(*measured);
    }
    const auto keyed = backup::assign_backup_scope_keys(*items);
    return json::encode(backup::collect_backup_candidates(*items, keyed, sizes));
  });

  table.bind("byos_item_backup_states", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto root_paths = args.get<std::vector<std::string>>("rootPaths");
    if (!root_paths) return fail(root_paths.error());
    auto service = byos_service(ctx);
    store_game_folder(ctx, *service);
    // An empty choice is answered without a scan, but after the game folder was stored, so the
    // service is up to date in this case too.
    if (root_paths->empty()) return Json::array();
    auto rows = run_blocking<std::vector<ByosItemBackupState>>(ctx.services, [&] {
      // Keys are assigned over all candidates and only then narrowed to the chosen ones.
      // byos_list_backup_candidates also keys the full list, so a key that depends on the
      // neighbouring items comes out alike in both commands.
      const auto keyed =
          backup::assign_backup_scope_keys(backup::list_backup_candidates(*service, service->minecraft_root_path()));
      const auto chosen = backup::select_items_by_root_paths(keyed, *root_paths);
      // The lambda returns a copy, so the records can be used after read_state has returned.
      const auto records = service->read_state([](const backup::BackupStoreState& state) { return state.backed_up_items; });
      return backup::build_item_backup_states(chosen, records);
    });
    if (!rows) return Json::array();
    return json::encode(*rows);
  });

  table.bind("byos_list_snapshots", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto service = byos_service(ctx);
    auto listing = open_remote_listing(*service);
    if (!listing) return fail(std::move(listing.error()));
    const auto& indexes = listing->indexes;
    const auto rows = backup::merge_snapshot_listings(indexes.v1->snapshots, indexes.v2->snapshots);
    const ByosProvider provider = listing->provider->kind();
    // Capped before narrowing, because a plain cast would wrap: 4,294,967,296 rows would become 0.
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(rows.size(), UINT32_MAX));
    std::optional<std::string> newest_id;
    std::optional<std::string> newest_at;
    if (!rows.empty()) {
      // Takes the first row as the newest, so it relies on merge_snapshot_listings putting the
      // newest first.
      newest_id = rows.front().snapshot_id;
      newest_at = rows.front().created_at;
    }
    // Recorded for an empty listing too, with count 0 and no id, so that an emptied storage
    // replaces what was noted before.
    backup::record_snapshot_listing(*service, provider, count, newest_id);
    std::uint32_t item_count = 0;
    // Item histories give the better count when there are any: 12 histories give 12. With none,
    // the newest snapshot's own count is used, say 7, and with no snapshots either it stays 0.
    if (!indexes.v2->item_histories.empty())
      item_count = static_cast<std::uint32_t>(std::min<std::size_t>(indexes.v2->item_histories.size(), UINT32_MAX));
    else if (!rows.empty())
      item_count = rows.front().item_count;
    backup::record_remote_summary(*service, provider, newest_at, item_count);
    return encode_rows(rows);
  });

  table.bind("byos_list_item_histories", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto service = byos_service(ctx);
    // The game folder in effect, so that local items carry their icons from the first call on.
    store_game_folder(ctx, *service);
    auto listing = open_remote_listing(*service);
    if (!listing) return fail(std::move(listing.error()));
    auto records = cut_to_retention(listing->indexes.v2->item_histories, service->byos_retention_count());
    auto overrides = run_blocking<backup::ItemOverrides>(ctx.services, [&] { return backup::restore_task_step(*service); });
    // A failed step costs only the overrides: the histories are still returned.
    if (!overrides) overrides = backup::ItemOverrides{};
    return json::encode(backup::with_item_icon_paths(records, *overrides));
  });

  table.bind("byos_list_item_versions", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto item_key = args.get<std::string>("itemKey");
    if (!item_key) return fail(item_key.error());
    // Answered before the remote index is opened, so an empty key costs no provider access and
    // cannot fail on it.
    if (item_key->empty()) return Json::array();
    auto service = byos_service(ctx);
    auto listing = open_remote_listing(*service);
    if (!listing) return fail(std::move(listing.error()));
    for (const auto& record : listing->indexes.v2->item_histories) {
      if (record.item_key != *item_key) continue;
      // The record is wrapped in a list of one to reuse the retention rule. The cut shortens
      // versions but never drops a record, so front() exists.
      auto cut = cut_to_retention({record}, service->byos_retention_count());
      return json::encode(cut.front().versions);
    }
    return Json::array();
  });

  table.bind("byos_storage_usage", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto service = byos_service(ctx);
    const auto active = service->active_provider();
    if (!active) return storage_usage_failure(std::string(backup::kNoCloudStorageText), std::nullopt);

    std::uint64_t bytes = 0;
    auto stored = service->storage_usage_for_provider(*active);
    // A fresh stored value is used without opening the provider, so this path also works when the
    // storage cannot be reached. A missing or unreadable time leads to a new measurement.
    if (stored && usage_is_fresh(*stored, service->byos_now_ms())) {
      bytes = stored->bytes_used;
    } else {
      auto provider = backup::with_provider_retry(*service);
      if (!provider) return storage_usage_failure(std::move(provider.error()), active);
      const ByosProvider kind = (*provider)->kind();
      auto measured = (*provider)->storage_usage();
      if (!measured) return storage_usage_failure(std::move(measured.error().message), active);
      bytes = *measured;
      backup::record_storage_usage(*service, kind,
                                   backup::BackupStorageUsage{.bytes_used = bytes, .calculated_at = service->byos_now_utc()});
    }
    // Read back after both branches, so calculatedAt is the stored time whether the value was
    // reused or just measured; it is empty if nothing is stored for the active provider.
    auto now_stored = service->storage_usage_for_provider(*active);
    Json reply = Json::object();
    reply["bytesUsed"] = bytes;
    reply["calculatedAt"] = now_stored ? now_stored->calculated_at : std::string();
    reply["message"] = "Backup storage usage ready.";
    reply["provider"] = json::encode(*active);
    reply["success"] = true;
    return reply;
  });
}

}  // namespace tessaline

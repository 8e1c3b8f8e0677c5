#include "backup/run/run.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "backup/repository/content.hpp"
#include "backup/repository/file_lists.hpp"
#include "backup/run/failure.hpp"
#include "backup/run/item_scan.hpp"
#include "backup/repository/keys.hpp"
#include "backup/repository/manifest_cache.hpp"
#include "backup/restore/listing.hpp"
#include "backup/run/operation_slot.hpp"
#include "backup/ports.hpp"
#include "backup/run/publish.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/run/run_state.hpp"
#include "backup/run/schedule.hpp"
#include "backup/state_store.hpp"
#include "backup/repository/snapshot_change.hpp"
#include "support/freed_memory.hpp"
#include "support/ids.hpp"

namespace tessaline::backup {

namespace {

ByosBackupNowResult refusal(std::string_view message) {
  return ByosBackupNowResult{.success = false, .message = std::string(message)};
}

SelectedBackupItem selected_item(KeyedBackupItem keyed) {
  return SelectedBackupItem{.item_key = std::move(keyed.scope_key),
                            .name = std::move(keyed.item.name),
                            .container_folder = std::move(keyed.item.container_folder),
                            .folder_name = std::move(keyed.item.folder_name),
                            .root_path = std::move(keyed.item.root_path),
                            .uuid = std::move(keyed.item.uuid),
                            .item_type = keyed.item.item_type};
}

class Run {
 public:
  Run(ByosService& service, const BackupRunPorts& ports) : service_(service), ports_(ports) {}

  ByosBackupNowResult execute() {
    Result<std::shared_ptr<CloudStorageProvider>> handle = fail("No cloud storage is connected.");
    if (ports_.provider) handle = ports_.provider();
    if (!handle) return failure(handle.error());
    provider_ = *handle;
    progress(progress_status("backup", "syncing", 0, 0, 0));

    // On a single device both indexes are as this device last wrote them: asked, not read.
    auto index = load_backup_index(*provider_, &index_copies_);
    if (!index) return failure(index.error());
    index_ = std::move(*index);
    auto v2_index = load_v2_backup_index(*provider_, &index_copies_);
    if (!v2_index) return failure(v2_index.error());
    v2_index_ = std::move(*v2_index);

    const auto listing = merge_snapshot_listings(index_.snapshots, v2_index_.snapshots);
    if (!listing.empty() && is_plain_snapshot_id(listing.front().snapshot_id)) {
      auto loaded = load_manifest(listing.front().snapshot_id);
      if (!loaded) return failure(loaded.error());
      if (*loaded) {
        previous_ = std::move((*loaded)->manifest);
        previous_tag_ = std::move((*loaded)->storage_tag);
      }
    }
    const SnapshotManifest* previous = previous_ ? &*previous_ : nullptr;

    const std::string snapshot_id = new_uuid_v4();
    const std::string created_at = service_.byos_now_utc();

    std::vector<SelectedBackupItem> selected;
    {
      std::vector<KeyedBackupItem> chosen;
      {
        const auto candidates = ports_.list_candidates ? ports_.list_candidates(service_.minecraft_root_path())
                                                       : std::vector<BackupScanItem>{};
        chosen = resolve_backup_scope(service_, candidates);
      }
      selected.reserve(chosen.size());
      for (auto& keyed : chosen) selected.push_back(selected_item(std::move(keyed)));
    }
    // What listing them took on the library's threads goes back before the scan.
    give_back_freed_memory();
    set_discovered_item_count(service_, static_cast<std::uint32_t>(selected.size()));

    if (auto found = find_item_baselines(selected); !found) return failure(found.error());
    const SnapshotManifest* baseline = baseline_ ? &*baseline_ : previous;

    ItemScanOptions scan_options;
    scan_options.progress = [this](const ByosProgressStatus& status) { progress(status); };
    scan_options.item_bytes = [this](const ByosProgressStatus& status, const ItemBytesProgress& item) {
      item_progress(status, item);
    };
    scan_options.archive = ports_.archive;
    scan_options.spawn = ports_.spawn;
    // The scan's records take the chosen items' texts: the run needs nothing more of them.
    ScanOutcome scan = committed_scan(scan_backup_items(std::move(selected), baseline, scan_options));
    const auto read_failures = static_cast<std::uint32_t>(scan.read_failures.size());
    const auto committed_items = static_cast<std::uint32_t>(scan.items.size());

    if (committed_items == 0) {
      if (read_failures > 0) return failure(std::string(kAllReadsFailedText));
      record_nothing_to_back_up(service_);
      return refusal(service_.load_item_selection().selected_scope ? kChosenItemsMissingText : kNoItemsFoundText);
    }

    SnapshotManifest manifest;
    manifest.version = 2;
    manifest.storage_format = "transparent";
    manifest.snapshot_id = snapshot_id;
    manifest.created_at = created_at;
    manifest.type = ByosBackupType::incremental;
    // Moved, not copied: the entries and their file lists are most of what a run holds.
    manifest.entries = std::move(scan.entries);
    manifest.items = std::move(scan.items);
    // An item that cannot be read now keeps its last good copy in the new snapshot, so retention
    // never prunes the only copy of something still on the PC.
    carry_previous_items(manifest, baseline, scan.failed_item_keys);
    assign_file_list_keys(manifest.entries);

    const bool unchanged = previous && !file_sets_differ(previous->entries, manifest.entries) &&
                           !item_sets_differ(previous->items, manifest.items, previous->entries, manifest.entries);
    if (unchanged) return no_change(manifest, scan, created_at, read_failures, committed_items);
    return commit(std::move(manifest), std::move(scan), baseline, created_at, read_failures, committed_items);
  }

 private:
  // What each chosen item is compared with, carried from and published against. Devices taking
  // turns each store a snapshot of their own library, so the newest snapshot may be another
  // device's: an item it lacks is compared with its newest stored entry, from the snapshot the
  // index's item history names as that item's newest version (usually this device's own, whose
  // manifest it keeps a copy of, so that costs no request). Items of the newest snapshot that
  // this device neither has nor stored in its last run are another device's: their entries stay
  // out, so that publication does not take their readable copies for ones this device removed.
  // Left empty when the newest snapshot serves as it is.
  Status find_item_baselines(const std::vector<SelectedBackupItem>& selected) {
    std::unordered_set<std::string> chosen_keys;
    for (const auto& item : selected) chosen_keys.insert(item.item_key);
    const auto stored_last = service_.read_state([](const BackupStoreState& state) {
      std::unordered_set<std::string> keys;
      for (const auto& [key, record] : state.backed_up_items) keys.insert(key);
      return keys;
    });
    auto ours = [&](const std::string& item_key) {
      return chosen_keys.contains(item_key) || stored_last.contains(item_key);
    };

    std::unordered_set<std::string_view> in_newest;
    bool foreign = false;
    if (previous_)
      for (const auto& entry : previous_->entries) {
        in_newest.insert(entry.file_key);
        foreign = foreign || !ours(entry.item_key);
      }
    std::unordered_map<std::string_view, std::string_view> listed;  // snapshot id → createdAt
    for (const auto& row : index_.snapshots) listed.emplace(row.snapshot_id, row.created_at);
    for (const auto& row : v2_index_.snapshots) listed.emplace(row.snapshot_id, row.created_at);
    std::unordered_map<std::string_view, const V2ItemHistoryRecord*> histories;
    for (const auto& record : v2_index_.item_histories) histories.emplace(record.item_key, &record);

    // Snapshot id → the file keys to take from it.
    std::map<std::string, std::unordered_set<std::string>> wanted;
    for (const auto& item : selected) {
      std::string file_key =
          item.item_key + "/" + item_archive_file_name(item.container_folder, item.folder_name, item.item_type);
      if (in_newest.contains(file_key)) continue;
      const auto record = histories.find(item.item_key);
      if (record == histories.end()) continue;
      const ByosItemVersionSummary* newest = nullptr;
      for (const auto& version : record->second->versions) {
        if ((previous_ && version.snapshot_id == previous_->snapshot_id) || !listed.contains(version.snapshot_id) ||
            !is_plain_snapshot_id(version.snapshot_id))
          continue;
        if (!newest || created_at_newer(version.created_at, newest->created_at)) newest = &version;
      }
      if (newest) wanted[newest->snapshot_id].insert(std::move(file_key));
    }
    if (wanted.empty() && !foreign) return {};

    SnapshotManifest baseline;
    if (previous_) {
      baseline.version = previous_->version;
      baseline.storage_format = previous_->storage_format;
      baseline.snapshot_id = previous_->snapshot_id;
      baseline.created_at = previous_->created_at;
      baseline.type = previous_->type;
      for (const auto& entry : previous_->entries)
        if (ours(entry.item_key)) baseline.entries.push_back(entry);
      // Every item record stays: the repository guide is written again when the items it lists
      // differ from these.
      baseline.items = previous_->items;
    }
    std::unordered_set<std::string> recorded;
    for (const auto& item : baseline.items) recorded.insert(item.item_key);
    for (auto& [snapshot_id, file_keys] : wanted) {
      auto loaded = load_manifest(snapshot_id);
      if (!loaded) return fail(std::move(loaded.error()));
      if (!*loaded) continue;
      SnapshotManifest& older = (*loaded)->manifest;
      if (!baseline.storage_format) baseline.storage_format = older.storage_format;
      std::unordered_set<std::string> found;
      for (auto& entry : older.entries)
        if (file_keys.contains(entry.file_key)) {
          found.insert(entry.item_key);
          baseline.entries.push_back(std::move(entry));
        }
      for (auto& item : older.items)
        if (found.contains(item.item_key) && recorded.insert(item.item_key).second)
          baseline.items.push_back(std::move(item));
    }
    baseline_ = std::move(baseline);
    return {};
  }

  // A listed snapshot's manifest: this device's copy while the index still names its hash, else
  // read from the storage and kept.
  Result<std::optional<LoadedManifest>> load_manifest(std::string_view snapshot_id) const {
    if (const auto hash = v2_index_.manifest_hashes.find(std::string(snapshot_id));
        hash != v2_index_.manifest_hashes.end())
      if (auto kept = cache_.find(snapshot_id, hash->second)) return std::optional<LoadedManifest>(std::move(*kept));
    std::string bytes;
    auto loaded = load_snapshot_manifest(*provider_, snapshot_id, [&](std::string_view read) { bytes = read; });
    if (loaded && *loaded) cache_.keep(snapshot_id, (*loaded)->storage_tag, bytes);
    return loaded;
  }

  RetentionSources prune_sources(std::optional<bool>* v2_index_saved = nullptr) const {
    return RetentionSources{.load_manifest = [this](std::string_view id) { return load_manifest(id); },
                            .v2_index_saved = v2_index_saved,
                            .index_copies = &index_copies_};
  }

  // Copies of snapshots no index lists any more go.
  void forget_unlisted_manifests() const {
    std::unordered_set<std::string> listed;
    for (const auto& row : index_.snapshots) listed.insert(row.snapshot_id);
    for (const auto& row : v2_index_.snapshots) listed.insert(row.snapshot_id);
    cache_.keep_only(listed);
  }

  // What a prune cut short left is finished by the next pass, which knows what stays.
  RetentionJournal prune_journal() { return retention_journal(service_); }

  std::vector<std::string> uncommitted_uploads() const {
    return service_.read_state([](const BackupStoreState& state) { return state.uncommitted_uploads; });
  }

  // Stores the lists the previous snapshot does not name, journaled first: until a listed
  // manifest names them they belong to no snapshot.
  Status store_lists(const std::vector<BackupFileEntry>& entries, const SnapshotManifest* previous) {
    const auto keys = file_lists_to_store(entries, previous);
    if (keys.empty()) return {};
    record_uncommitted_uploads(service_, keys);
    return store_file_lists(*provider_, entries, keys);
  }

  // A scan that found nothing new may still have learned what the newest manifest lacks (file
  // lists, times of folders touched without a change): without it on record every later run
  // would package those folders again. The manifest is rewritten in place; the snapshot and its
  // content stay as they are.
  Status record_scan_in_newest(const SnapshotManifest& manifest) {
    if (!previous_ || previous_tag_ != "v2" || previous_->storage_format != "transparent") return {};
    auto refreshed = refreshed_manifest(*previous_, manifest.entries);
    if (!refreshed) return {};
    const bool journal_was_empty = uncommitted_uploads().empty();
    if (auto stored = store_lists(manifest.entries, &*previous_); !stored) return stored;
    const std::string json = serialize_snapshot_manifest(*refreshed);
    if (auto sent = provider_->upload(manifest_key(kManifestPrefix, refreshed->snapshot_id), json, "application/json");
        !sent)
      return fail(std::move(sent.error().message));
    cache_.keep(refreshed->snapshot_id, previous_tag_, json);
    // The index names the manifest's new hash, or every later run would read it again.
    V2BackupIndex wanted = v2_index_;
    wanted.manifest_hashes[refreshed->snapshot_id] = sha256_hex(json);
    auto saved = save_v2_backup_index(*provider_, v2_index_, wanted, &index_copies_);
    if (!saved) return fail(std::move(saved.error()));
    v2_index_ = std::move(*saved);
    // The newest snapshot names every list just stored: nothing of this is left to clean up.
    if (journal_was_empty) clear_uncommitted_uploads(service_);
    previous_ = std::move(*refreshed);
    return {};
  }

  // The entries of the items this run read, in their order, before the others: what is recorded as
  // backed up now. Every other entry is an item's earlier copy carried in.
  static std::span<const BackupFileEntry> fresh_entries(std::vector<BackupFileEntry>& entries,
                                                        const ItemKeySet& failed) {
    const auto end = std::stable_partition(entries.begin(), entries.end(), [&](const BackupFileEntry& entry) {
      return !failed.contains(entry.item_key);
    });
    return {entries.begin(), end};
  }

  // The same entries with what recording them reads alone (item key, time and list digest), taken
  // from the manifest.
  static std::vector<BackupFileEntry> backed_up_records(SnapshotManifest manifest, const ItemKeySet& failed) {
    std::vector<BackupFileEntry> out;
    out.reserve(manifest.entries.size());
    for (auto& entry : manifest.entries) {
      if (failed.contains(entry.item_key)) continue;
      BackupFileEntry& record = out.emplace_back();
      record.item_key = std::move(entry.item_key);
      record.mtime_ms = entry.mtime_ms;
      record.files_digest = std::move(entry.files_digest);
    }
    return out;
  }

  ByosBackupNowResult no_change(SnapshotManifest& manifest, const ScanOutcome& scan, const std::string& created_at,
                                std::uint32_t read_failures, std::uint32_t committed_items) {
    if (auto recorded = record_scan_in_newest(manifest); !recorded) return failure(recorded.error());
    // Content a killed run stored for a snapshot it never listed goes with the next pass.
    const auto uncommitted = uncommitted_uploads();
    if (service_.is_retention_cleanup_pending() || !uncommitted.empty()) {
      auto pruned = commit_and_prune_repository(*provider_, index_, v2_index_, service_.byos_retention_count(),
                                                prune_journal(), uncommitted, prune_sources());
      if (!pruned) return failure("Backup files are up to date, but retention cleanup failed: " + pruned.error());
      v2_index_ = std::move(*pruned);
      forget_unlisted_manifests();
      clear_retention_cleanup_pending(service_);
      clear_uncommitted_uploads(service_);
    }
    if (auto prepared = provider_->prepare(); !prepared) return failure(prepared.error());

    const auto keys = backed_up_item_keys(manifest);
    const auto provider = service_.active_provider();
    const auto left_out = left_out_text(scan.left_out, scan.left_out_files);
    record_backed_up_items(service_, created_at, fresh_entries(manifest.entries, scan.failed_item_keys),
                           scan.failed_item_keys);
    const Status recorded = record_backup_up_to_date(service_, UpToDateRecord{.provider = provider,
                                                      .snapshot_count = row_count(),
                                                      .committed_item_count = committed_items,
                                                      .addon_keys = keys.addon_keys,
                                                      .world_uuids = keys.world_uuids,
                                                      .message = left_out});
    if (provider) {
      const auto listing = merge_snapshot_listings(index_.snapshots, v2_index_.snapshots);
      std::optional<std::string> newest;
      if (!listing.empty()) newest = listing.front().created_at;
      record_remote_summary(service_, *provider, newest, history_count());
    }
    set_schedule_markers(service_);
    if (!recorded) return not_recorded();
    // What the newest snapshot still lacks is said again, in the reply as in the status.
    return ByosBackupNowResult{
        .success = true, .message = left_out.value_or(std::string(kNoChangesText)), .failed = read_failures};
  }

  ByosBackupNowResult commit(SnapshotManifest manifest, ScanOutcome scan, const SnapshotManifest* baseline,
                             const std::string& created_at, std::uint32_t read_failures,
                             std::uint32_t committed_items) {
    if (auto stored = store_lists(manifest.entries, baseline); !stored) return failure(stored.error());
    // Stored now: what is left of the run holds no list of any item.
    drop_stored_file_lists(manifest.entries);
    give_back_freed_memory();
    PublishOptions options;
    options.progress = [this](const ByosProgressStatus& status) { progress(status); };
    options.item_bytes = [this](const ByosProgressStatus& status, const ItemBytesProgress& item) {
      item_progress(status, item);
    };
    options.archive = ports_.archive;
    options.journal = [this](const std::vector<std::string>& keys) { record_uncommitted_uploads(service_, keys); };
    options.manifest_written = [this](const std::string& id, const std::string& bytes) {
      cache_.keep(id, kStorageTagV2, bytes);
    };
    // The row is published by itself, and retention plans from the index as read back after it.
    options.index_copies = &index_copies_;
    ItemKeySet left_at_upload;
    options.left_out = [&](const LeftOutItem& item) {
      left_at_upload.insert(item.item_key);
      scan.left_out.push_back(item);
    };
    auto uploaded = publish_snapshot(*provider_, baseline, manifest, std::move(scan.pending_uploads), v2_index_, options);
    if (!uploaded) return failure(uploaded.error());
    // Items left out at upload time are committed as the publication wrote them: with their
    // previous entry, or not at all.
    if (!left_at_upload.empty()) {
      carry_previous_items(manifest, baseline, left_at_upload);
      for (const auto& key : left_at_upload) scan.failed_item_keys.insert(key);
      committed_items -= std::min<std::uint32_t>(committed_items, static_cast<std::uint32_t>(left_at_upload.size()));
    }
    const auto entry_count = static_cast<std::uint32_t>(manifest.entries.size());
    const std::uint32_t skipped = entry_count > *uploaded ? entry_count - *uploaded : 0;

    mark_retention_cleanup_pending(service_, progress_status("backup", "finishing", 98, 0, 1));
    // Retention reads every manifest it plans from, this one included, from this device's copies:
    // of its own the run keeps only what its records need after it, and what the publication held
    // goes back first.
    const auto keys = backed_up_item_keys(manifest);
    const std::string snapshot_id = std::move(manifest.snapshot_id);
    const std::vector<BackupFileEntry> backed_up = backed_up_records(std::move(manifest), scan.failed_item_keys);
    give_back_freed_memory();
    auto pruned = commit_and_prune_repository(*provider_, index_, v2_index_, service_.byos_retention_count(),
                                              prune_journal(), uncommitted_uploads(), prune_sources());
    if (!pruned) return failure("Backup snapshot saved, but retention cleanup failed: " + pruned.error());
    v2_index_ = std::move(*pruned);
    forget_unlisted_manifests();
    clear_retention_cleanup_pending(service_);
    clear_uncommitted_uploads(service_);
    if (auto prepared = provider_->prepare(); !prepared) return failure(prepared.error());

    const auto provider = service_.active_provider();
    const auto left_out = left_out_text(scan.left_out, scan.left_out_files);
    record_backed_up_items(service_, created_at, backed_up, scan.failed_item_keys);
    if (provider) record_remote_summary(service_, *provider, created_at, history_count());
    const Status recorded = record_backup_success(
        service_,
        BackupSuccessRecord{.provider = provider,
                            .snapshot_count = row_count(),
                            .backup_at = created_at,
                            .snapshot_id = snapshot_id,
                            .committed_item_count = committed_items,
                            .addon_keys = keys.addon_keys,
                            .world_uuids = keys.world_uuids,
                            .progress = progress_status("backup", "finishing", 100, 1, 1),
                            .message = left_out});
    set_schedule_markers(service_);
    if (!recorded) return not_recorded();
    return ByosBackupNowResult{.success = true,
                               .message = left_out.value_or(std::string(kBackupCompletedText)),
                               .snapshot_id = snapshot_id,
                               .uploaded = *uploaded,
                               .skipped = skipped,
                               .failed = read_failures + static_cast<std::uint32_t>(left_at_upload.size())};
  }

  // The outcome could not be saved: the status already says so (ByosService::change_state), and
  // so does the reply, whatever reached the storage.
  ByosBackupNowResult not_recorded() {
    return ByosBackupNowResult{.success = false, .message = std::string(kStateNotSavedText), .failed = 1};
  }

  ByosBackupNowResult failure(const std::string& text) { return record_backup_failure(service_, text); }
  ByosBackupNowResult failure(const ProviderError& error) { return record_backup_failure(service_, error.message, error.status); }
  void progress(const ByosProgressStatus& status) {
    // Each stage starts from what the run still holds: the allocator keeps what the last one
    // freed (the archives once uploaded, the manifest's text once sent) in the arenas of the
    // threads that held it, and the process would stay as large as every stage made it.
    if (status.stage != stage_) {
      stage_ = status.stage;
      give_back_freed_memory();
    }
    progress_(status);
  }
  void item_progress(const ByosProgressStatus& status, const ItemBytesProgress& item) { progress_.item_bytes(status, item); }
  std::uint32_t row_count() const { return static_cast<std::uint32_t>(v2_index_.snapshots.size()); }
  std::uint32_t history_count() const { return static_cast<std::uint32_t>(v2_index_.item_histories.size()); }

  ByosService& service_;
  const BackupRunPorts& ports_;
  std::shared_ptr<CloudStorageProvider> provider_;
  BackupIndex index_;
  V2BackupIndex v2_index_;
  std::optional<SnapshotManifest> previous_;
  std::string previous_tag_;
  std::optional<SnapshotManifest> baseline_;
  const ManifestCache cache_{manifest_cache_folder(service_.state_store()->file())};
  const IndexCopies index_copies_{index_copies_folder(service_.state_store()->file())};
  ThrottledProgress progress_{service_};
  std::string stage_;
};

}  // namespace

std::optional<std::string> left_out_text(const std::vector<LeftOutItem>& items, const std::vector<std::string>& files) {
  constexpr std::size_t kNamed = 5;
  if (items.empty() && files.empty()) return std::nullopt;
  const std::string item_count = fmt::format("{} item(s)", items.size());
  const std::string file_count = fmt::format("{} file(s)", files.size());
  std::string text = "Backup completed, but ";
  if (!items.empty() && !files.empty()) text += item_count + " and " + file_count;
  else text += items.empty() ? file_count : item_count;
  text += " were left out:";
  // One line each: a name or reason never runs into the next one's.
  auto name = [&](std::string_view line) {
    text += "\n- ";
    for (const char c : line) text += c == '\n' || c == '\r' ? ' ' : c;
  };
  for (std::size_t i = 0; i < items.size() && i < kNamed; ++i) name(items[i].reason);
  if (items.size() > kNamed) name(fmt::format("{} more item(s).", items.size() - kNamed));
  for (std::size_t i = 0; i < files.size() && i < kNamed; ++i) name(files[i]);
  if (files.size() > kNamed) name(fmt::format("{} more file(s).", files.size() - kNamed));
  return text;
}

BackedUpItemKeys backed_up_item_keys(const SnapshotManifest& manifest) {
  BackedUpItemKeys out;
  for (const auto& item : manifest.items) {
    if (item.item_type == BackupItemType::world) out.world_uuids.push_back(item.uuid);
    else out.addon_keys.push_back(item.item_key);
  }
  return out;
}

BackupRunPorts application_run_ports(const std::weak_ptr<ByosService>& service, ProviderSource provider,
                                     std::function<void()> stop_watcher, std::function<void()> restart_watcher,
                                     std::function<bool(std::function<void()>)> spawn) {
  BackupRunPorts ports;
  ports.provider = std::move(provider);
  ports.list_candidates = [service](const std::string& root) {
    auto live = service.lock();
    return live ? list_backup_candidates(*live, root) : std::vector<BackupScanItem>{};
  };
  ports.signed_in = [service] {
    auto live = service.lock();
    return live && current_cloud_session(*live).account.has_value();
  };
  ports.stop_watcher = std::move(stop_watcher);
  ports.restart_watcher = std::move(restart_watcher);
  ports.spawn = std::move(spawn);
  return ports;
}

ByosBackupNowResult run_backup(ByosService& service, const BackupRunPorts& ports) {
  try {
    return Run(service, ports).execute();
  } catch (const std::exception& error) {
    return record_backup_failure(service, std::string("Backup failed: ") + error.what());
  }
}

ByosBackupNowResult start_backup_run(ByosService& service, const BackupRunPorts& ports, std::string_view trigger,
                                     bool raise_failure_event) {
  auto result = [&]() -> ByosBackupNowResult {
    const ByosCloudSettings settings = service.load_settings();
    if (!settings.enabled) return refusal(kBackupsOffText);
    if (!has_backup_categories(service, settings))
      return refusal(service.load_item_selection().selected_scope ? kNoItemsChosenText : kNoCategoriesText);

    auto guard = begin_backup_attempt(service, trigger);
    if (!guard) return std::move(guard.error());
    if (!ports.signed_in || !ports.signed_in()) {
      set_last_error(service, std::string(kSignInForBackupText), ByosPausedReason::reauth_required);
      clear_retry_state(service);
      return refusal(kSignInForBackupText);
    }
    clear_errors(service);
    set_running(service, true);
    if (ports.stop_watcher) ports.stop_watcher();
    ByosBackupNowResult outcome = run_backup(service, ports);
    if (ports.restart_watcher) ports.restart_watcher();
    set_running(service, false);
    guard->release();
    return outcome;
  }();
  if (raise_failure_event && !result.success && service.should_emit_backup_failed())
    service.emit_backup_failed(result.message);
  return result;
}

}  // namespace tessaline::backup

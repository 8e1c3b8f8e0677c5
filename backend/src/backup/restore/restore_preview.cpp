#include "backup/restore/restore_preview.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <future>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "backup/repository/content.hpp"
#include "backup/restore/listing.hpp"
#include "backup/restore/override_map.hpp"
#include "backup/restore/read_cache.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/run/run_state.hpp"
#include "backup/repository/item_archive.hpp"
#include "backup/run/item_scan.hpp"
#include "platform/os_error.hpp"
#include "support/text.hpp"

namespace tessaline::backup {
namespace fs = std::filesystem;

RestorePorts application_restore_ports(const std::weak_ptr<ByosService>& service,
                                       std::shared_ptr<platform::RecycleBin> trash) {
  RestorePorts ports;
  ports.provider = [service](bool read_only) -> Result<std::shared_ptr<CloudStorageProvider>> {
    auto live = service.lock();
    if (!live) return fail(std::string(kServiceDroppedText));
    auto handle = read_only ? with_provider_retry_read(*live) : with_provider_retry(*live);
    if (!handle) return fail(handle.error());
    return std::shared_ptr<CloudStorageProvider>(*handle);
  };
  ports.overrides = [service]() -> ItemOverrides {
    auto live = service.lock();
    if (!live) return {};
    return restore_task_step(*live);
  };
  ports.trash = std::move(trash);
  return ports;
}

double modification_time_ms(const struct ::timespec& time) {
  if (time.tv_sec < 0) return 0;
  return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_nsec) / 1'000'000.0;
}


bool is_archive_entry(std::string_view relative_path, std::string_view container_folder) {
  return relative_path.ends_with(".mcpack") || relative_path.ends_with(".mcworld") ||
         (relative_path.ends_with(".zip") && container_folder != "skins");
}

namespace {

ByosRestorePreview failed(std::string message) { return failed_restore_preview(false, std::move(message)); }

struct IndexPair {
  BackupIndex v1;
  V2BackupIndex v2;
};

// Both indexes, downloaded together.
Result<IndexPair> load_index_pair(CloudStorageProvider& provider) {
  auto first = std::async(std::launch::async, [&provider] { return load_backup_index(provider); });
  auto second = load_v2_backup_index(provider);
  auto v1 = first.get();
  if (!v1) return fail(v1.error());
  if (!second) return fail(second.error());
  return IndexPair{std::move(*v1), std::move(*second)};
}

enum class Outcome { none, missing, in_sync, conflict };

struct Check {
  std::optional<std::string> failure;
  Outcome outcome = Outcome::none;
  std::string target;
  bool ran = false;
};

struct CheckContext {
  const std::unordered_map<std::string, SnapshotItemMetadata>& items;
  const ItemOverrides& overrides;
  fs::path game_root;
  fs::path world_root;
  // A folder item's file list by its key; none when it cannot be had.
  std::function<SharedFileList(const std::string& key)> file_list;
};

const fs::path& root_of(const CheckContext& context, const SnapshotItemMetadata& item) {
  return item.item_type == BackupItemType::world ? context.world_root : context.game_root;
}

std::optional<fs::path> item_folder(const CheckContext& context, const SnapshotItemMetadata& item) {
  if (auto found = context.overrides.find(item.item_key); found != context.overrides.end()) return fs::path(found->second);
  return local_target_for_item(root_of(context, item), item);
}

struct LocalFile {
  fs::path path;
  std::uint64_t size = 0;
  double mtime_ms = 0;
};

// The regular files below the folder by their archive names ("/"-separated, as the packaging
// names them); links are skipped as the packaging skips them. False when a folder cannot be read.
bool list_local_files(const fs::path& folder, const std::string& prefix, std::unordered_map<std::string, LocalFile>& out) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  struct Closer {
    DIR* dir;
    ~Closer() { ::closedir(dir); }
  } closer{dir};
  while (struct dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const fs::path path = folder / entry->d_name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    if (S_ISLNK(info.st_mode)) continue;
    std::string archived = prefix + text::to_valid_utf8(name);
    std::replace(archived.begin(), archived.end(), '\\', '/');
    if (S_ISDIR(info.st_mode)) {
      if (!list_local_files(path, archived + "/", out)) return false;
      continue;
    }
    out.insert_or_assign(std::move(archived),
                         LocalFile{path, info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0,
                                   modification_time_ms(info.st_mtim)});
  }
  return true;
}

// Whether the folder holds the same files with the same bytes as the item archive the entry
// names. With the archive's file list: names and sizes first, then a file whose time moved is
// hashed; a time alone never makes a file equal or different. Without it (older snapshots, a
// list that cannot be read): the walk's count and bytes first, then the archive the folder would
// package to.
bool folder_matches_entry(const fs::path& folder, const BackupFileEntry& entry, const std::vector<ArchivedFile>* files) {
  if (files) {
    std::unordered_map<std::string, LocalFile> local;
    if (!list_local_files(folder, "", local)) return false;
    if (local.size() != files->size()) return false;
    for (const ArchivedFile& recorded : *files) {
      auto found = local.find(recorded.path);
      if (found == local.end() || found->second.size != recorded.size) return false;
    }
    for (const ArchivedFile& recorded : *files) {
      const LocalFile& file = local.at(recorded.path);
      if (same_file_time(file.mtime_ms, recorded.mtime_ms)) continue;
      auto hash = sha256_file_hex(file.path);
      if (!hash || *hash != recorded.hash) return false;
    }
    return true;
  }
  if (entry.file_count && entry.total_bytes) {
    auto stats = newest_file_mtime_ms(folder);
    if (!stats || stats->file_count != *entry.file_count || stats->total_bytes != *entry.total_bytes) return false;
  }
  auto archive = package_item_archive(folder);
  return archive && archive->size() == entry.size && archive->sha256() == entry.hash;
}

// A pack folder the game cannot load (its manifest gone) is no copy of the item at all.
bool is_item_folder(const fs::path& folder, const SnapshotItemMetadata& item) {
  if (item.item_type == BackupItemType::world) return true;
  struct stat info {};
  return ::stat((folder / "manifest.json").c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void classify_restore_entry(const BackupFileEntry& entry, const CheckContext& context, Check& check) {
  check.ran = true;
  const SnapshotItemMetadata& item = context.items.at(entry.item_key);
  // Every relative path must be one a restore could write, whatever kind of entry it is.
  if (!safe_relative_segments(entry.relative_path)) {
    check.failure = std::string(kInvalidRestorePathsText);
    return;
  }
  struct stat info {};
  if (is_archive_entry(entry.relative_path, item.container_folder)) {
    auto folder = item_folder(context, item);
    if (!folder) {
      check.failure = std::string(kInvalidRestorePathsText);
      return;
    }
    check.target = folder->string();
    if (::stat(folder->c_str(), &info) != 0) {
      check.outcome = Outcome::missing;
      return;
    }
    if (S_ISDIR(info.st_mode)) {
      if (!is_item_folder(*folder, item)) {
        check.outcome = Outcome::missing;
        return;
      }
      // The list is fetched only for an item whose folder is there to compare.
      const std::vector<ArchivedFile>* files = entry.files ? &*entry.files : nullptr;
      SharedFileList fetched;
      if (!files && entry.files_key && context.file_list) {
        fetched = context.file_list(*entry.files_key);
        files = fetched.get();
      }
      if (folder_matches_entry(*folder, entry, files)) {
        check.outcome = Outcome::in_sync;
        return;
      }
    }
    check.outcome = Outcome::conflict;
    return;
  }
  auto file = find_entry_by_key(root_of(context, item), item, entry.relative_path, context.overrides);
  if (!file) {
    check.failure = std::string(kInvalidRestorePathsText);
    return;
  }
  check.target = file->string();
  if (::stat(file->c_str(), &info) != 0) {
    check.outcome = Outcome::missing;
    return;
  }
  if (!S_ISREG(info.st_mode)) return;
  if (static_cast<std::uint64_t>(info.st_size) == entry.size) {
    // A file rewritten within moments of its backup keeps nearly its time: only an equal time
    // spares the hash.
    if (same_file_time(modification_time_ms(info.st_mtim), entry.mtime_ms)) {
      check.outcome = Outcome::in_sync;
      return;
    }
    std::ifstream in(*file, std::ios::binary);
    if (in) {
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.bad() && verify_blob_hash(bytes, entry)) {
        check.outcome = Outcome::in_sync;
        return;
      }
    }
  }
  check.outcome = Outcome::conflict;
}

}  // namespace

ByosRestorePreview preview_restore(ByosService& service, const RestorePorts& ports,
                                   const std::optional<std::string>& snapshot_id,
                                   const std::optional<std::vector<std::string>>& item_keys, PreviewReads reads) {
  auto provider = ports.provider(reads == PreviewReads::cached);
  if (!provider) return failed(provider.error());

  std::string id;
  if (snapshot_id) {
    id = *snapshot_id;
  } else if (reads == PreviewReads::cached) {
    auto indexes = read_cached_remote_index(service, **provider);
    if (!indexes) return failed(indexes.error());
    auto rows = merge_snapshot_listings(indexes->v1->snapshots, indexes->v2->snapshots);
    if (rows.empty()) return failed(std::string(kNoSnapshotsAvailableText));
    id = rows.front().snapshot_id;
  } else {
    auto indexes = load_index_pair(**provider);
    if (!indexes) return failed(indexes.error());
    auto rows = merge_snapshot_listings(indexes->v1.snapshots, indexes->v2.snapshots);
    if (rows.empty()) return failed(std::string(kNoSnapshotsAvailableText));
    id = rows.front().snapshot_id;
  }

  std::shared_ptr<const LoadedManifest> loaded;
  std::optional<ReadCacheIdentity> identity;
  std::uint64_t noted_generation = 0;
  if (reads == PreviewReads::cached) {
    identity = connection_identity(service);
    noted_generation = service.read_cache()->generation();
    loaded = lookup_cached_manifest(service, *identity, id).manifest;
  }
  if (!loaded) {
    auto downloaded = load_snapshot_manifest(**provider, id);
    if (!downloaded) return failed(downloaded.error());
    if (!*downloaded) return failed(std::string(kManifestNotLoadedText));
    loaded = std::make_shared<const LoadedManifest>(std::move(**downloaded));
    if (identity) store_cached_manifest(service, *identity, noted_generation, id, loaded);
  }
  const SnapshotManifest& manifest = loaded->manifest;

  // The chosen items, in manifest order; a later item of one key replaces an earlier one.
  std::unordered_set<std::string> wanted;
  if (item_keys) wanted.insert(item_keys->begin(), item_keys->end());
  std::vector<const SnapshotItemMetadata*> chosen;
  std::unordered_map<std::string, SnapshotItemMetadata> by_key;
  for (const SnapshotItemMetadata& item : manifest.items) {
    if (item_keys && !wanted.contains(item.item_key)) continue;
    chosen.push_back(&item);
    by_key[item.item_key] = item;
  }
  std::vector<const BackupFileEntry*> entries;
  for (const BackupFileEntry& entry : manifest.entries)
    if (by_key.contains(entry.item_key)) entries.push_back(&entry);

  auto [game_root, world_root] = service.scan_minecraft_roots();
  const ItemOverrides overrides = ports.overrides ? ports.overrides() : ItemOverrides{};
  auto read_list = [&service, &provider, &identity](const std::string& key) -> SharedFileList {
    auto files = read_file_list(service, **provider, identity, key);
    return files ? *files : nullptr;
  };
  const CheckContext context{by_key, overrides, game_root, world_root, read_list};

  std::vector<Check> checks(entries.size());
  for_each_bounded(entries.size(), kPreviewParallelChecks, [&](std::size_t i) {
    try {
      classify_restore_entry(*entries[i], context, checks[i]);
    } catch (const std::exception&) {
      // A check that broke off counts nowhere.
      checks[i] = Check{};
    }
  });

  ByosRestorePreview preview;
  std::vector<std::string> item_list;
  std::vector<std::string> file_list;
  std::unordered_set<std::string> seen_items;
  std::unordered_set<std::string> seen_files;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    const Check& check = checks[i];
    if (check.failure) return failed(*check.failure);
    const BackupFileEntry& entry = *entries[i];
    switch (check.outcome) {
      case Outcome::none:
        continue;
      case Outcome::in_sync:
        ++preview.in_sync_count;
        continue;
      case Outcome::missing:
        ++preview.missing_count;
        break;
      case Outcome::conflict:
        preview.conflicts.push_back({check.target, entry.item_key, by_key.at(entry.item_key).name});
        break;
    }
    if (seen_items.insert(entry.item_key).second) item_list.push_back(entry.item_key);
    if (seen_files.insert(entry.file_key).second) file_list.push_back(entry.file_key);
  }
  record_restore_check(service);

  preview.success = true;
  preview.message = std::string(kPreviewReadyText);
  preview.snapshot_id = id;
  preview.total_files = static_cast<std::uint32_t>(entries.size());
  preview.conflict_count = static_cast<std::uint32_t>(preview.conflicts.size());
  preview.pending_restore_count = preview.missing_count + preview.conflict_count;
  preview.actionable_item_keys = std::move(item_list);
  preview.actionable_file_keys = std::move(file_list);
  for (const SnapshotItemMetadata* item : chosen) {
    ByosRestoreItem row{item->item_key, item->item_type, item->name, item->uuid, std::nullopt};
    if (auto folder = item_folder(context, *item)) row.icon_path = local_item_icon_path(*folder, item->item_type);
    preview.items.push_back(std::move(row));
  }
  return preview;
}

}  // namespace tessaline::backup

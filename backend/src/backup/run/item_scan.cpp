#include "backup/run/item_scan.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "backup/repository/content.hpp"
#include "backup/repository/keys.hpp"
#include "platform/os_error.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::backup {

namespace fs = std::filesystem;

namespace {

std::string path_text(const fs::path& path) { return text::to_valid_utf8(path.native()); }

double stat_time_ms(const struct stat& info) { return file_time_ms(info.st_mtim.tv_sec, info.st_mtim.tv_nsec); }

void add_file(ItemFileStats& stats, const struct stat& info) {
  stats.newest_mtime_ms = std::max(stats.newest_mtime_ms, stat_time_ms(info));
  if (stats.file_count < std::numeric_limits<std::uint32_t>::max()) ++stats.file_count;
  if (info.st_size > 0) stats.total_bytes += static_cast<std::uint64_t>(info.st_size);
}

Status directory_error(const fs::path& path, int error) {
  return fail(fmt::format("Failed to read directory '{}': {}", path_text(path), platform::os_error_text(error)));
}

// Walks the open folder (the descriptor is taken over). Entries are listed whole before any
// subfolder is entered, so one descriptor per level stays open.
Status walk_folder(UniqueFd folder_fd, const fs::path& path, ItemFileStats& stats) {
  UniqueFd list_fd(::dup(folder_fd.get()));
  if (!list_fd.valid()) return directory_error(path, errno);
  DIR* dir = ::fdopendir(list_fd.get());
  if (!dir) return directory_error(path, errno);
  list_fd.release();
  std::unique_ptr<DIR, int (*)(DIR*)> owned(dir, ::closedir);
  struct Listed {
    std::string name;
    unsigned char type;
  };
  std::vector<Listed> entries;
  while (true) {
    errno = 0;
    const dirent* found = ::readdir(dir);
    if (!found) {
      if (errno != 0) return directory_error(path, errno);
      break;
    }
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), found->d_type});
  }
  owned.reset();

  for (const auto& entry : entries) {
    if (entry.type == DT_LNK) continue;
    bool folder = entry.type == DT_DIR;
    if (!folder) {
      struct stat info {};
      // An entry gone or unreadable since the listing adds nothing.
      if (::fstatat(folder_fd.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISLNK(info.st_mode)) continue;
      if (S_ISREG(info.st_mode)) {
        add_file(stats, info);
        continue;
      }
      folder = S_ISDIR(info.st_mode);
      if (!folder) continue;
    }
    // O_NOFOLLOW: a link that replaced the folder since the listing is still not followed.
    UniqueFd child(::openat(folder_fd.get(), entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int error = errno;
    const fs::path child_path = path / entry.name;
    if (!child.valid()) {
      if (error == ELOOP) continue;
      return directory_error(child_path, error);
    }
    if (auto walked = walk_folder(std::move(child), child_path, stats); !walked) return walked;
  }
  return {};
}

Result<ItemFileStats> folder_stats(const fs::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return fail(directory_error(folder, errno).error());
  ItemFileStats stats;
  if (auto walked = walk_folder(std::move(fd), folder, stats); !walked) return fail(std::move(walked.error()));
  return stats;
}

}  // namespace

double file_time_ms(std::int64_t seconds, std::int64_t nanoseconds) {
  if (seconds < 0) return 0;
  return (static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9) * 1000.0;
}

bool same_file_time(double a, double b) { return std::fabs(a - b) <= 1.0; }

Result<ItemFileStats> newest_file_mtime_ms(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return fail(fmt::format("Failed to read metadata of '{}': {}", path_text(path), platform::os_error_text(errno)));
  if (S_ISDIR(info.st_mode)) return folder_stats(path);
  if (!S_ISREG(info.st_mode))
    return fail(fmt::format("Failed to read metadata of '{}': not a file or folder", path_text(path)));
  ItemFileStats stats;
  add_file(stats, info);
  return stats;
}

ScanOutcome scan_backup_items(const std::vector<SelectedBackupItem>& items, const SnapshotManifest* previous,
                              const ItemScanOptions& options) {
  remove_leftover_item_archives(options.archive.temp_dir);
  const auto package = options.package ? options.package : [](const fs::path& folder, const ItemArchiveOptions& o) {
    return package_item_archive(folder, o);
  };
  std::unordered_map<std::string, BackupFileEntry> previous_entries;
  if (previous) previous_entries = entries_by_file_key(previous->entries);

  ScanOutcome outcome;
  outcome.items = item_metadata_of_run(items);
  const auto total = static_cast<std::uint32_t>(items.size());
  std::uint32_t done = 0;

  for (const auto& item : items) {
    const std::string archive_name = item_archive_file_name(item.container_folder, item.folder_name, item.item_type);
    BackupFileEntry entry;
    entry.file_key = item.item_key + "/" + archive_name;
    entry.item_key = item.item_key;
    entry.relative_path = archive_name;
    entry.object_key = item_archive_object_key(item.container_folder, item.folder_name, item.item_type);
    const auto found = previous_entries.find(entry.file_key);
    const BackupFileEntry* prev = found == previous_entries.end() ? nullptr : &found->second;

    auto read_failure = [&] {
      outcome.read_failures.push_back(item.root_path);
      outcome.failed_item_keys.insert(item.item_key);
    };

    bool changed = true;
    std::optional<ItemArchive> archive;
    struct stat info {};
    if (::stat(item.root_path.c_str(), &info) != 0) {
      read_failure();
      continue;
    }
    if (S_ISREG(info.st_mode)) {
      entry.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
      entry.mtime_ms = stat_time_ms(info);
      if (prev && prev->size == entry.size && same_file_time(prev->mtime_ms, entry.mtime_ms) && !prev->hash.empty()) {
        entry.hash = prev->hash;
        changed = false;
      } else {
        auto hash = sha256_file_hex(item.root_path);
        if (!hash) {
          read_failure();
          continue;
        }
        entry.hash = std::move(*hash);
        changed = !prev || prev->hash != entry.hash;
      }
    } else if (S_ISDIR(info.st_mode)) {
      auto stats = folder_stats(item.root_path);
      if (!stats) {
        read_failure();
        continue;
      }
      entry.mtime_ms = stats->newest_mtime_ms;
      entry.file_count = stats->file_count;
      entry.total_bytes = stats->total_bytes;
      // A removed file or an older copy of another size moves the count or the bytes even when
      // the newest time stays; an entry without them counts as moved. An entry without its file
      // list is packaged once more to record it, uploaded only when the archive differs.
      if (prev && same_file_time(prev->mtime_ms, entry.mtime_ms) && prev->file_count == entry.file_count &&
          prev->total_bytes == entry.total_bytes && prev->files) {
        entry.hash = prev->hash;
        entry.size = prev->size;
        entry.files = prev->files;
        changed = false;
      } else {
        auto packaged = package(item.root_path, options.archive);
        if (!packaged) {
          read_failure();
          continue;
        }
        entry.size = packaged->size();
        entry.hash = packaged->sha256();
        entry.files = packaged->take_files();
        changed = !prev || prev->hash != entry.hash;
        if (changed) archive = std::move(*packaged);
      }
    } else {
      read_failure();
      continue;
    }

    entry.version_key = changed ? std::optional(version_object_key(entry.hash, archive_name)) : prev->version_key;
    if (changed) outcome.pending_uploads.push_back({entry, item.root_path, std::move(archive)});
    outcome.entries.push_back(std::move(entry));

    ++done;
    if (options.progress)
      options.progress(progress_status("backup", "syncing", total == 0 ? 100.0 : done * 100.0 / total, done, total));
  }
  return outcome;
}

// ------------------------------------------------------------------ the run's records

ScanOutcome committed_scan(ScanOutcome outcome) {
  const auto& failed = outcome.failed_item_keys;
  outcome.entries = entries_outside_items(outcome.entries, failed);
  outcome.items = items_outside_set(outcome.items, failed);
  outcome.pending_uploads = pending_uploads_outside_items(std::move(outcome.pending_uploads), failed);
  return outcome;
}

std::vector<PendingUpload> pending_uploads_outside_items(std::vector<PendingUpload> uploads, const ItemKeySet& keys) {
  std::erase_if(uploads, [&](const PendingUpload& upload) { return keys.contains(upload.entry.item_key); });
  return uploads;
}

std::vector<SnapshotItemMetadata> item_metadata_of_run(const std::vector<SelectedBackupItem>& items) {
  std::vector<SnapshotItemMetadata> out;
  out.reserve(items.size());
  for (const auto& item : items)
    out.push_back({item.item_key, item.item_type, item.name, item.container_folder, item.folder_name, item.uuid});
  return out;
}

}  // namespace tessaline::backup

#include "backup/run/item_scan.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>

#include "backup/repository/content.hpp"
#include "backup/repository/keys.hpp"
#include "platform/os_error.hpp"
#include "support/processors.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::backup {

namespace fs = std::filesystem;

namespace {
using text::path_text;

double stat_time_ms(const struct stat& info) { return file_time_ms(info.st_mtim.tv_sec, info.st_mtim.tv_nsec); }

void add_file(ItemFileStats& stats, const struct stat& info) {
  stats.newest_mtime_ms = std::max(stats.newest_mtime_ms, stat_time_ms(info));
  if (stats.file_count < std::numeric_limits<std::uint32_t>::max()) ++stats.file_count;
  if (info.st_size > 0) stats.total_bytes += static_cast<std::uint64_t>(info.st_size);
}

// One file's line of the list digest. A name holds no NUL, so the lines never run together.
void add_to_digest(Sha256& digest, std::string_view relative, const struct stat& info) {
  digest.update(relative);
  digest.update(fmt::format("{}{} {}.{:09}\n", '\0', static_cast<std::int64_t>(info.st_size),
                            static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::int64_t>(info.st_mtim.tv_nsec)));
}

// A folder, link or special file counts by its name alone: the archive holds the folder and
// leaves the others out, and a run names what it left out.
void add_kind_to_digest(Sha256& digest, std::string_view relative, std::string_view kind) {
  digest.update(relative);
  digest.update(fmt::format("{}{}\n", '\0', kind));
}

Status directory_error(const fs::path& path, int error) {
  return fail(fmt::format("Failed to read directory '{}': {}", path_text(path), platform::os_error_text(error)));
}

// Walks the open folder (the descriptor is taken over). Entries are listed whole before any
// subfolder is entered, so one descriptor per level stays open; they are taken in name order, so
// that the same files give the same digest whatever order the system lists them in.
Status walk_folder(UniqueFd folder_fd, const fs::path& path, const std::string& prefix, ItemFileStats& stats,
                   Sha256& digest, FolderState* state) {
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
  std::sort(entries.begin(), entries.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });

  for (const auto& entry : entries) {
    const std::string relative = prefix + entry.name;
    if (entry.type == DT_LNK) {
      add_kind_to_digest(digest, relative, "link");
      if (state) state->add_other(relative, 'l');
      continue;
    }
    bool folder = entry.type == DT_DIR;
    if (!folder) {
      struct stat info {};
      // An entry gone or unreadable since the listing adds nothing.
      if (::fstatat(folder_fd.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISLNK(info.st_mode)) {
        add_kind_to_digest(digest, relative, "link");
        if (state) state->add_other(relative, 'l');
        continue;
      }
      if (S_ISREG(info.st_mode)) {
        add_file(stats, info);
        add_to_digest(digest, relative, info);
        if (state) state->add_file(relative, info);
        continue;
      }
      folder = S_ISDIR(info.st_mode);
      if (!folder) {
        add_kind_to_digest(digest, relative, "special");
        if (state) state->add_other(relative, 's');
        continue;
      }
    }
    // O_NOFOLLOW: a link that replaced the folder since the listing is still not followed.
    UniqueFd child(::openat(folder_fd.get(), entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int error = errno;
    const fs::path child_path = path / entry.name;
    if (!child.valid()) {
      if (error == ELOOP) {
        add_kind_to_digest(digest, relative, "link");
        if (state) state->add_other(relative, 'l');
        continue;
      }
      // Deleted since the listing: not part of the folder any more.
      if (error == ENOENT) continue;
      return directory_error(child_path, error);
    }
    add_kind_to_digest(digest, relative, "folder");
    if (state) state->add_other(relative, 'd');
    if (auto walked = walk_folder(std::move(child), child_path, relative + "/", stats, digest, state); !walked)
      return walked;
  }
  return {};
}

// With `state`, the walk also sums what it finds the way packaging sums what it reads.
Result<ItemFileStats> folder_stats(const fs::path& folder, FolderState* state = nullptr) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return fail(directory_error(folder, errno).error());
  ItemFileStats stats;
  Sha256 digest;
  if (auto walked = walk_folder(std::move(fd), folder, "", stats, digest, state); !walked)
    return fail(std::move(walked.error()));
  stats.list_digest = digest.hex_digest();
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

namespace {

// How often a folder is packaged while its files move between the packaging and the walk after it.
constexpr int kPackagingAttempts = 3;

// One item's part of the scan, made on whichever thread packaged it.
struct ScannedItem {
  bool readable = false;
  bool changed = true;
  std::string error;  // why it could not be read
  // Not readable because it changed every time it was read: left out for a later run.
  bool changed_while_read = false;
  BackupFileEntry entry;
  std::optional<ItemArchive> archive;
  std::vector<LeftOutFile> left_out_files;
  bool packaged = false;  // a folder the scan packaged
};

using Packager = std::function<Result<ItemArchive>(const fs::path&, const ItemArchiveOptions&)>;

// A file's SHA-256 from one reading that saw it whole (the same size, times and inode before and
// after, and the path still naming it), with its state then; none when it changed every time.
struct SteadyHash {
  std::string hash;
  struct stat info {};
};
Result<std::optional<SteadyHash>> steady_file_hash(const fs::path& file,
                                                   const std::function<void(const fs::path&)>& after_read) {
  for (int attempt = 1; attempt <= kFileReadAttempts; ++attempt) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return fail(platform::os_error_text(errno));
    SteadyHash out;
    if (::fstat(fd.get(), &out.info) != 0) return fail(platform::os_error_text(errno));
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    Sha256 hash;
    std::string buffer(1 << 20, '\0');
    std::uint64_t read = 0;
    while (true) {
      const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(platform::os_error_text(errno));
      if (n == 0) break;
      read += static_cast<std::uint64_t>(n);
      hash.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    if (after_read) after_read(file);
    struct stat after {};
    struct stat named {};
    if (::fstat(fd.get(), &after) == 0 && same_file_state(out.info, after) &&
        read == static_cast<std::uint64_t>(std::max<off_t>(out.info.st_size, 0)) && ::stat(file.c_str(), &named) == 0 &&
        named.st_ino == out.info.st_ino && named.st_dev == out.info.st_dev) {
      out.hash = hash.hex_digest();
      return std::optional<SteadyHash>(std::move(out));
    }
  }
  return std::optional<SteadyHash>();
}
// Bytes of the folder read so far, of its total.
using PackagingProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

ScannedItem scan_item(const SelectedBackupItem& item, const BackupFileEntry* prev, const Packager& package,
                      ItemArchiveOptions archive_options, const PackagingProgress& packaging) {
  ScannedItem out;
  const std::string archive_name = item_archive_file_name(item.container_folder, item.folder_name, item.item_type);
  BackupFileEntry& entry = out.entry;
  entry.file_key = item.item_key + "/" + archive_name;
  entry.item_key = item.item_key;
  entry.relative_path = archive_name;
  entry.object_key = item_archive_object_key(item.container_folder, item.folder_name, item.item_type);

  struct stat info {};
  if (::stat(item.root_path.c_str(), &info) != 0) {
    out.error = fmt::format("Failed to read metadata of '{}': {}", item.root_path, platform::os_error_text(errno));
    return out;
  }
  if (S_ISREG(info.st_mode)) {
    entry.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    entry.mtime_ms = stat_time_ms(info);
    if (prev && prev->size == entry.size && same_file_time(prev->mtime_ms, entry.mtime_ms) && !prev->hash.empty()) {
      entry.hash = prev->hash;
      out.changed = false;
    } else {
      auto hashed = steady_file_hash(item.root_path, archive_options.after_file_read);
      if (!hashed) {
        out.error = std::move(hashed.error());
        return out;
      }
      if (!*hashed) {
        out.changed_while_read = true;
        return out;
      }
      // What was read is what the entry records.
      entry.size = (*hashed)->info.st_size > 0 ? static_cast<std::uint64_t>((*hashed)->info.st_size) : 0;
      entry.mtime_ms = stat_time_ms((*hashed)->info);
      entry.hash = std::move((*hashed)->hash);
      out.changed = !prev || prev->hash != entry.hash;
    }
  } else if (S_ISDIR(info.st_mode)) {
    auto stats = folder_stats(item.root_path);
    if (!stats) {
      out.error = std::move(stats.error());
      return out;
    }
    entry.mtime_ms = stats->newest_mtime_ms;
    entry.file_count = stats->file_count;
    entry.total_bytes = stats->total_bytes;
    entry.files_digest = stats->list_digest;
    // The list digest sees every rename, move and touch inside the folder. An entry recorded
    // before it existed is compared as before (a removed file or an older copy of another size
    // moves the count or the bytes; an entry without them counts as moved) and then carries the
    // digest. An entry without its file list is packaged once more to record it, uploaded only
    // when the archive differs.
    const bool same_files =
        prev && (prev->files_digest ? *prev->files_digest == stats->list_digest
                                    : same_file_time(prev->mtime_ms, entry.mtime_ms) &&
                                          prev->file_count == entry.file_count &&
                                          prev->total_bytes == entry.total_bytes);
    if (same_files && (prev->files || prev->files_key)) {
      entry.hash = prev->hash;
      entry.size = prev->size;
      entry.files_key = prev->files_key;
      entry.files = prev->files;
      entry.left_out = prev->left_out;
      if (prev->left_out) out.left_out_files = *prev->left_out;
      out.changed = false;
    } else {
      if (packaging) {
        const std::uint64_t total = stats->total_bytes;
        archive_options.on_bytes_read = [&packaging, total](std::uint64_t done) { packaging(done, total); };
      }
      // The archive is stored only when a walk after it finds the folder as the packaging read
      // it: files that moved meanwhile would give an archive of no one moment. The entry then
      // records that walk, which describes the archive.
      Result<ItemArchive> packaged = fail(std::string());
      for (int attempt = 1;; ++attempt) {
        packaged = package(item.root_path, archive_options);
        if (!packaged) {
          out.error = std::move(packaged.error());
          return out;
        }
        if (!packaged->changed_while_read().empty()) {
          out.changed_while_read = true;
          return out;
        }
        FolderState now;
        auto after = folder_stats(item.root_path, &now);
        if (!after) {
          out.error = std::move(after.error());
          return out;
        }
        if (now == packaged->read_state()) {
          entry.mtime_ms = after->newest_mtime_ms;
          entry.file_count = after->file_count;
          entry.total_bytes = after->total_bytes;
          entry.files_digest = std::move(after->list_digest);
          break;
        }
        if (attempt == kPackagingAttempts) {
          out.changed_while_read = true;
          return out;
        }
      }
      entry.size = packaged->size();
      entry.hash = packaged->sha256();
      entry.files = packaged->take_files();
      out.left_out_files = packaged->left_out();
      if (!out.left_out_files.empty()) entry.left_out = out.left_out_files;
      out.packaged = true;
      out.changed = !prev || prev->hash != entry.hash;
      if (out.changed) out.archive = std::move(*packaged);
    }
  } else {
    out.error = fmt::format("Failed to read metadata of '{}': not a file or folder", item.root_path);
    return out;
  }
  entry.version_key = out.changed ? std::optional(version_object_key(entry.hash, archive_name)) : prev->version_key;
  out.readable = true;
  return out;
}

SnapshotItemMetadata item_metadata(SelectedBackupItem item) {
  return {std::move(item.item_key), item.item_type,          std::move(item.name),
          std::move(item.container_folder), std::move(item.folder_name), std::move(item.uuid)};
}

// A finished archive waits for its upload in memory while the memory budget has room, else in a
// temporary file while the temporary budget has room, else as its hash alone.
void place_waiting_archive(std::optional<ItemArchive>& archive, const std::shared_ptr<SpaceBudget>& memory,
                           const std::shared_ptr<SpaceBudget>& temp, const fs::path& temp_dir) {
  if (!archive) return;
  if (!archive->stored()) {
    archive.reset();
    return;
  }
  if (!archive->in_memory() || archive->hold_in_budget(memory)) return;
  if (!archive->move_to_file(temp_dir, temp)) archive.reset();
}

// Jobs 0..n-1, up to `parallel` at once: the calling thread takes them in turn with helpers
// started through `spawn`, so the work goes on even when no helper ever starts. `ready(i)` runs
// on the calling thread, in index order, once job i and every job before it have finished. An
// exception of a job stops the handing out of jobs and is thrown here once the started ones end.
class OrderedJobs {
 public:
  static void run(std::size_t n, std::size_t parallel, const ScanSpawn& spawn, std::function<void(std::size_t)> job,
                  const std::function<void(std::size_t)>& ready) {
    if (n == 0) return;
    auto shared = std::make_shared<Shared>();
    shared->n = n;
    shared->finished.assign(n, 0);
    shared->job = std::move(job);
    const std::size_t helpers = spawn ? std::min(std::max<std::size_t>(parallel, 1), n) - 1 : 0;
    for (std::size_t i = 0; i < helpers; ++i)
      if (!spawn([shared] {
            while (take_one(*shared)) {
            }
          }))
        break;

    Shared& state = *shared;
    std::size_t reported = 0;
    try {
      while (true) {
        while (reported < n) {
          {
            std::lock_guard lock(state.mutex);
            if (state.error || !state.finished[reported]) break;
          }
          ready(reported++);
        }
        if (reported == n) break;
        if (take_one(state)) continue;
        std::unique_lock lock(state.mutex);
        state.changed.wait(lock, [&] { return state.error || state.finished[reported]; });
        if (state.error) std::rethrow_exception(state.error);
      }
    } catch (...) {
      // The jobs still running write into what the caller owns: nothing leaves before they end.
      std::unique_lock lock(state.mutex);
      if (!state.error) state.error = std::current_exception();
      state.changed.wait(lock, [&] { return state.running == 0; });
      throw;
    }
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t n = 0;
    std::size_t next = 0;
    std::size_t running = 0;
    std::vector<char> finished;
    std::exception_ptr error;
    std::function<void(std::size_t)> job;
  };

  // Takes the next job and runs it; false when there is none left to take.
  static bool take_one(Shared& state) {
    std::size_t index = 0;
    {
      std::lock_guard lock(state.mutex);
      if (state.error || state.next == state.n) return false;
      index = state.next++;
      ++state.running;
    }
    std::exception_ptr error;
    try {
      state.job(index);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard lock(state.mutex);
      if (error && !state.error) state.error = error;
      state.finished[index] = 1;
      --state.running;
    }
    state.changed.notify_all();
    return true;
  }
};

}  // namespace

std::size_t default_packaging_tasks() { return std::min<std::size_t>(usable_processors(), 8); }

std::optional<std::uint64_t> free_space_of(const fs::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

std::uint64_t temporary_space_budget(const fs::path& temp_dir, const FreeSpaceProbe& probe) {
  constexpr std::uint64_t kCeiling = 2ull << 30;
  constexpr std::uint64_t kLeastMargin = 16ull << 20;
  std::error_code ec;
  const fs::path folder = temp_dir.empty() ? fs::temp_directory_path(ec) : temp_dir;
  const auto free = probe ? probe(folder) : free_space_of(folder);
  if (!free) return 0;
  const std::uint64_t margin = std::max(kLeastMargin, *free / 10);
  return *free > margin ? std::min(kCeiling, *free - margin) : 0;
}

std::string temporary_space_text(std::string_view name) {
  return fmt::format("There is not enough free space in the temporary folder to package {}.", name);
}

ScanOutcome scan_backup_items(std::vector<SelectedBackupItem> items, const SnapshotManifest* previous,
                              const ItemScanOptions& options) {
  remove_leftover_item_archives(options.archive.temp_dir);
  const Packager package = options.package ? options.package : [](const fs::path& folder, const ItemArchiveOptions& o) {
    return package_item_archive(folder, o);
  };
  // Each item's previous entry, the later of two with its file key winning: pointed at, not copied.
  std::vector<const BackupFileEntry*> previous_of(items.size(), nullptr);
  if (previous) {
    std::unordered_map<std::string_view, const BackupFileEntry*> by_file_key;
    for (const auto& entry : previous->entries) by_file_key.insert_or_assign(entry.file_key, &entry);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const SelectedBackupItem& item = items[i];
      const std::string file_key =
          item.item_key + "/" + item_archive_file_name(item.container_folder, item.folder_name, item.item_type);
      if (const auto found = by_file_key.find(file_key); found != by_file_key.end()) previous_of[i] = found->second;
    }
  }

  ScanOutcome outcome;
  // Room for every list at once: grown by doubling, a list of thousands takes up to twice the room
  // it needs, and its old and new room together while it grows. Every item without a previous
  // entry is uploaded, as in a first backup.
  outcome.items.reserve(items.size());
  outcome.entries.reserve(items.size());
  outcome.pending_uploads.reserve(static_cast<std::size_t>(std::count(previous_of.begin(), previous_of.end(), nullptr)));
  const auto total = static_cast<std::uint32_t>(items.size());
  std::atomic<std::uint32_t> done = 0;

  // Every finished archive counts, in its turn or waiting for an earlier item: what waits stays
  // within both budgets whatever the order and sizes of the items.
  const auto memory_budget = std::make_shared<SpaceBudget>(options.memory_held_limit);
  const auto temp_budget = std::make_shared<SpaceBudget>(
      options.temp_space_limit ? *options.temp_space_limit
                               : temporary_space_budget(options.archive.temp_dir, options.free_space));
  ItemArchiveOptions archive_options = options.archive;
  archive_options.temp_budget = temp_budget;
  archive_options.hash_only_fallback = true;
  if (!archive_options.buffers) archive_options.buffers = std::make_shared<PackagingBuffers>();

  auto status_at = [total](double items_done) {
    return progress_status("backup", "syncing", total == 0 ? 100.0 : items_done * 100.0 / total,
                           static_cast<std::uint32_t>(items_done), total);
  };

  // Each item's part from its packaging to its turn: a slot holds it only in between.
  std::vector<std::unique_ptr<ScannedItem>> scanned(items.size());
  auto job = [&](std::size_t i) {
    const SelectedBackupItem& item = items[i];
    PackagingProgress packaging;
    if (options.item_bytes)
      packaging = [&](std::uint64_t bytes, std::uint64_t of) {
        const double part = of == 0 ? 0 : std::min(1.0, static_cast<double>(bytes) / static_cast<double>(of));
        options.item_bytes(status_at(done.load() + part), ItemBytesProgress{item.name, bytes, of});
      };
    auto result = std::make_unique<ScannedItem>(scan_item(item, previous_of[i], package, archive_options, packaging));
    place_waiting_archive(result->archive, memory_budget, temp_budget, options.archive.temp_dir);
    scanned[i] = std::move(result);
  };
  // The item's texts move into what the outcome keeps of it: no job reads them any more.
  auto ready = [&](std::size_t i) {
    SelectedBackupItem& item = items[i];
    const std::unique_ptr<ScannedItem> result = std::move(scanned[i]);
    const bool readable = result->readable;
    if (!readable) {
      outcome.failed_item_keys.insert(item.item_key);
      outcome.left_out.push_back({item.item_key, result->changed_while_read
                                                     ? fmt::format("{} changed while it was read.", item.name)
                                                     : fmt::format("{} could not be read: {}", item.name, result->error)});
      outcome.read_failures.push_back(std::move(item.root_path));
    } else {
      for (const auto& file : result->left_out_files)
        outcome.left_out_files.push_back(fmt::format("{}/{} ({})", item.name, file.name, file.reason));
      BackupFileEntry& entry = result->entry;
      if (result->changed) {
        const bool again = result->packaged && !result->archive;
        // The upload needs the entry's keys and hash, not its file list: the list stays with the
        // entry alone.
        auto files = std::move(entry.files);
        entry.files.reset();
        outcome.pending_uploads.push_back({entry, std::move(item.root_path), std::move(result->archive), item.name, again});
        entry.files = std::move(files);
      }
      outcome.entries.push_back(std::move(entry));
    }
    outcome.items.push_back(item_metadata(std::move(item)));
    if (!readable) return;
    const std::uint32_t now_done = done.fetch_add(1) + 1;
    if (options.progress) options.progress(status_at(now_done));
  };
  const std::size_t parallel = options.parallel > 0 ? options.parallel : default_packaging_tasks();
  OrderedJobs::run(items.size(), parallel, options.spawn, job, ready);
  return outcome;
}

// ------------------------------------------------------------------ the run's records

ScanOutcome committed_scan(ScanOutcome outcome) {
  const auto& failed = outcome.failed_item_keys;
  // In place: the lists are the largest things a run holds.
  std::erase_if(outcome.entries, [&](const BackupFileEntry& entry) { return failed.contains(entry.item_key); });
  std::erase_if(outcome.items, [&](const SnapshotItemMetadata& item) { return failed.contains(item.item_key); });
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
  for (const auto& item : items) out.push_back(item_metadata(item));
  return out;
}

}  // namespace tessaline::backup

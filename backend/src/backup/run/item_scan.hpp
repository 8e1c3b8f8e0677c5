#pragma once

// The item scan of a backup run: every selected item visited once, compared with the previous
// snapshot, and turned into one repository entry. Each item is stored as one file: a single
// file as it is, a folder as one ZIP archive. Metadata decides first (a file's size and time; a
// folder's list of files with their sizes and times, from one walk), bytes second: only an
// item whose metadata moved is read or packaged, and then the SHA-256 of the stored bytes
// decides. Nothing here makes a remote call, and nothing fails: an item that cannot be read is
// listed as a read failure and left out. Items are independent: several are read and packaged
// at once, and the outcome is the same as one after the other.
//
// What is hashed or archived is what one reading saw whole: a file that changes while it is read
// is read again, and a folder is packaged again while a walk after the packaging finds files
// other than the ones read. An item that keeps changing is left out like one that cannot be read
// ("… changed while it was read."), for a later run to store.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_items.hpp"
#include "backup/repository/item_archive.hpp"
#include "backup/repository/repository.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

// A file time as Unix milliseconds with fraction: (seconds + ns / 10^9) × 1000; 0 before 1970.
double file_time_ms(std::int64_t seconds, std::int64_t nanoseconds);
// Two times within 1.0 ms of each other.
bool same_file_time(double a, double b);

// What one walk of an item's path finds.
struct ItemFileStats {
  double newest_mtime_ms = 0;  // 0 when there is no file
  std::uint32_t file_count = 0;  // stops at the u32 maximum
  std::uint64_t total_bytes = 0;
  // A folder's: SHA-256 of the path below it, size and time of each of those files, in name
  // order. Empty for a single file.
  std::string list_digest;
};

// The path (links followed for the path itself): a regular file gives its own time, 1 and its
// size; a folder the newest time, count and bytes of the regular files anywhere below it
// (links inside are skipped, not followed; folders themselves count nothing). A folder that
// cannot be listed: "Failed to read directory '{path}': {system text}"; a path of another kind
// or that cannot be read: "Failed to read metadata of '{path}': {system text}".
Result<ItemFileStats> newest_file_mtime_ms(const std::filesystem::path& path);

// The free bytes of the folder's file system, or none when they cannot be read.
using FreeSpaceProbe = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;
std::optional<std::uint64_t> free_space_of(const std::filesystem::path& folder);

// What archives waiting for their upload may hold in the temporary folder: its free space less a
// margin (a tenth, at least 16 MiB), at most 2 GiB.
std::uint64_t temporary_space_budget(const std::filesystem::path& temp_dir, const FreeSpaceProbe& probe = {});

// "There is not enough free space in the temporary folder to package {name}."
std::string temporary_space_text(std::string_view name);

// Starts a task on a pool; false when the pool takes no more.
using ScanSpawn = std::function<bool(std::function<void()>)>;

// How many items a scan packages at once by default: the processors the process may run on, at
// most 8.
std::size_t default_packaging_tasks();

struct ItemScanOptions {
  // Gets "syncing" progress after every item that produced an entry.
  BackupProgress progress;
  // Where packaging spills archives past its memory limit, and the limit.
  ItemArchiveOptions archive;
  // Packages a folder; package_item_archive when empty.
  // May be called from several threads at once when `spawn` is given.
  std::function<Result<ItemArchive>(const std::filesystem::path&, const ItemArchiveOptions&)> package;
  // Helpers that package items next to the calling thread; without it the calling thread does
  // all the work.
  ScanSpawn spawn;
  // Items handled at once, the calling thread included; default_packaging_tasks() when 0.
  std::size_t parallel = 0;
  // What finished archives may hold in memory together, whether or not their turn has come; the
  // ones past it wait in temporary files.
  std::uint64_t memory_held_limit = 16ull << 20;
  // What they may hold in the temporary folder together; temporary_space_budget() when absent.
  // Archives past both keep their hash alone and are packaged again at upload time.
  std::optional<std::uint64_t> temp_space_limit;
  // Reads the temporary folder's free space (free_space_of when empty).
  FreeSpaceProbe free_space;
  // Gets the bytes packaged within an item while a large one is packaged.
  ItemBytesReport item_bytes;
};

// Scans the items, several at once with `spawn`; the outcome's lists and the progress follow the
// items' order all the same. Archives an earlier run left in the temporary folder are removed
// first. The outcome holds every readable item's entry, one item record per selected item, a
// pending upload per changed item (its entry without the file list, which the entry alone
// holds; a folder's with its archive when one was kept), the read failures with their reasons,
// and the files the archives left out. The items' texts move into the outcome.
ScanOutcome scan_backup_items(std::vector<SelectedBackupItem> items, const SnapshotManifest* previous,
                              const ItemScanOptions& options = {});

}  // namespace tessaline::backup

#pragma once

// What a restore of a snapshot would do on this PC, before anything is fetched or written: every
// backed-up file of the chosen items counts as missing, in sync or in conflict with its local
// copy. The preview only reads; its one lasting effect is the record of the last restore check.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backup/repository/keys.hpp"
#include "backup/providers/provider.hpp"
#include "backup/restore/restore_space.hpp"
#include "backup/service.hpp"
#include "records/backup_status_records.hpp"
#include "support/result.hpp"

namespace tessaline::platform {
class RecycleBin;
}

namespace tessaline::backup {

inline constexpr std::string_view kPreviewReadyText = "Restore preview ready.";
inline constexpr std::string_view kNoSnapshotsAvailableText = "No backup snapshots available.";
inline constexpr std::string_view kManifestNotLoadedText = "Snapshot manifest could not be loaded.";
inline constexpr std::string_view kInvalidRestorePathsText =
    "Snapshot contains invalid restore paths and was blocked for safety.";
// Files a preview checks at once.
inline constexpr std::size_t kPreviewParallelChecks = 24;

// What the preview, the restore and the export need from the rest of the application.
struct RestorePorts {
  // The retrying provider handle of the active provider (the listing variant when `read_only`),
  // or the text why there is none.
  std::function<Result<std::shared_ptr<CloudStorageProvider>>(bool read_only)> provider;
  // Item key → the folder where that item lies on this PC now.
  std::function<ItemOverrides()> overrides;
  // Where replaced copies go.
  std::shared_ptr<platform::RecycleBin> trash;
  // The file system of a folder and its free space, as a restore weighs where items fit (the
  // file systems themselves when empty).
  FolderSpaceProbe free_space;
};

// The application's ports: with_provider_retry / with_provider_retry_read, the overrides of the
// local library, and the trash given.
RestorePorts application_restore_ports(const std::weak_ptr<ByosService>& service,
                                       std::shared_ptr<platform::RecycleBin> trash);

// How the preview reads the repository: through the listings' read cache (the command), or with
// fresh downloads (the restore).
enum class PreviewReads { cached, direct };

ByosRestorePreview preview_restore(ByosService& service, const RestorePorts& ports,
                                   const std::optional<std::string>& snapshot_id,
                                   const std::optional<std::vector<std::string>>& item_keys, PreviewReads reads);

// A file's modification time in Unix milliseconds with its fraction; 0 before 1970.
double modification_time_ms(const struct ::timespec& time);

// Whether a snapshot file holds a whole item (an archive) rather than one file of it: ".mcpack",
// ".mcworld", or ".zip" outside the "skins" folder, compared exactly.
bool is_archive_entry(std::string_view relative_path, std::string_view container_folder);

// Runs fn(0) … fn(count - 1) on at most `limit` threads at a time; returns when all have ended.
template <class F>
void for_each_bounded(std::size_t count, std::size_t limit, F&& fn) {
  if (count == 0) return;
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) fn(i);
  };
  const std::size_t threads = std::min(count, limit);
  std::vector<std::jthread> pool;
  pool.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
}

}  // namespace tessaline::backup

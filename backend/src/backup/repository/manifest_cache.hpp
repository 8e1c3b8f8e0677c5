#pragma once

// This device's copies of the snapshot manifests it wrote or read, in a folder beside the backup
// state file. A committed manifest changes only when a run records in the newest one what its
// scan learned, and that run writes the copy too; a copy is used only while its SHA-256 is the
// one the index names for the snapshot, so a manifest changed elsewhere, or a damaged copy, is
// read from the storage again. After each retention pass the copies of snapshots the index no
// longer lists go, so the folder holds no more than retention keeps.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "backup/repository/repository_access.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kManifestCacheFolderName = "byos-manifests";

class ManifestCache {
 public:
  // Without a folder nothing is kept.
  explicit ManifestCache(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

  // The copy of the snapshot's manifest whose bytes have that SHA-256, or none.
  std::optional<LoadedManifest> find(std::string_view snapshot_id, std::string_view sha256) const;
  // Keeps the bytes as the snapshot's copy; a failed write loses only the copy.
  void keep(std::string_view snapshot_id, std::string_view storage_tag, std::string_view bytes) const;
  // Removes the copies of every snapshot not named.
  void keep_only(const std::unordered_set<std::string>& snapshot_ids) const;

 private:
  std::optional<std::filesystem::path> file(std::string_view snapshot_id, std::string_view storage_tag) const;

  std::optional<std::filesystem::path> folder_;
};

// The cache folder beside the state file; none for a state kept in memory.
std::optional<std::filesystem::path> manifest_cache_folder(const std::optional<std::filesystem::path>& state_file);

}  // namespace tessaline::backup

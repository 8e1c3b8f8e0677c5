#pragma once

// This device's copies of the repository documents it wrote or read, in folders beside the
// backup state file: the snapshot manifests, and the two indexes.
//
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

inline constexpr std::string_view kIndexCopiesFolderName = "byos-indexes";

// This device's copies of "index.json" and "v2/index.json" as it last wrote or read them, each
// with the version the storage named for those bytes. A copy stands in for a download only while
// the storage names that version still (one small metadata request), and only while its bytes
// have the SHA-256 recorded with it: an index another device changed, or a damaged copy, is read
// again. A read records the version it asked for before the download, so an index changed
// between the two is read again by the next run, never taken for the older one. Other keys, a
// storage that cannot tell versions and one whose versions were caught not changing with a
// write, are read as always.
class IndexCopies {
 public:
  // Without a folder nothing is kept and every read downloads.
  explicit IndexCopies(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

  // The object's bytes, from the copy or the storage, refused past `max_bytes`; none when no
  // object has the key.
  ProviderResult<std::optional<std::string>> read(CloudStorageProvider& provider, std::string_view key,
                                                  std::uint64_t max_bytes) const;
  // Keeps the bytes as read from the storage with the version it named for them; without a
  // version the copy goes. A failed write loses only the copy.
  void remember(CloudStorageProvider& provider, std::string_view key, const std::optional<std::string>& version,
                std::string_view bytes) const;
  // The storage named the same version for two different contents of one index: its versions
  // tell nothing, and from now on the indexes of that storage are always read.
  void distrust(CloudStorageProvider& provider) const;

 private:
  std::optional<std::filesystem::path> file(std::string_view key) const;
  std::optional<std::filesystem::path> distrust_marker(ByosProvider provider) const;
  void keep(std::string_view key, ByosProvider provider, std::string_view version, std::string_view bytes) const;
  void forget(std::string_view key) const;

  std::optional<std::filesystem::path> folder_;
};

// The copies' folder beside the state file; none for a state kept in memory.
std::optional<std::filesystem::path> index_copies_folder(const std::optional<std::filesystem::path>& state_file);

}  // namespace tessaline::backup

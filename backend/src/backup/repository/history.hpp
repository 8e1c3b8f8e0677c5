#pragma once

// Item histories of "v2/index.json" rebuilt from snapshot manifests, and the newest-first order
// of (row, manifest) pairs that retention works in.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "backup/restore/listing.hpp"
#include "backup/repository/repository.hpp"

namespace tessaline::backup {

// A listed snapshot with the manifest loaded for it.
struct SnapshotPair {
  SnapshotListingRow row;
  SnapshotManifest manifest;
};

// Stable, newest first by the row's createdAt (instants when both parse, else plain text).
void sort_snapshots_newest_first(std::vector<SnapshotPair>& pairs);

// Item key → copies of that item's entries, in manifest order.
std::unordered_map<std::string, std::vector<BackupFileEntry>> group_entries_by_item(
    const std::vector<BackupFileEntry>& entries);

// File keys in only one of the lists, plus file keys in both with another hash (the later of two
// entries with one file key counts).
std::uint32_t count_changed_files(const std::vector<BackupFileEntry>& previous,
                                  const std::vector<BackupFileEntry>& current);

// Replays the snapshots oldest first and gives one record per item with a version for every
// snapshot in which its files changed, newest version first; records ordered by their newest
// version, newest first, then by name.
std::vector<V2ItemHistoryRecord> rebuild_item_histories(const std::vector<SnapshotPair>& pairs);

}  // namespace tessaline::backup

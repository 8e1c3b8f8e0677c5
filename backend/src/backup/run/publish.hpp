#pragma once

// The commit path of a backup run: the changed items' bytes go to their version keys and their
// category folders, category copies the new snapshot no longer uses go, the manifest is written,
// and the snapshot is put at the head of "v2/index.json" with its manifest's hash.
// A snapshot is listed only once its content and manifest are all written; a run stopped
// earlier leaves archives and perhaps a manifest that no index lists. Provider calls are
// made one at a time.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backup/backup_items.hpp"
#include "backup/repository/item_archive.hpp"
#include "backup/providers/provider.hpp"
#include "backup/repository/repository.hpp"
#include "backup/repository/repository_access.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

struct PublishOptions {
  // Gets the "uploading" and "saving" progress.
  BackupProgress progress;
  // For a folder that has to be packaged at upload time (an item found as a file by the scan).
  ItemArchiveOptions archive;
  // Gets every key the publication may write for the new snapshot (content and manifests),
  // before the first of them is written.
  std::function<void(const std::vector<std::string>&)> journal;
  // Gets the bytes sent within an item while it uploads.
  ItemBytesReport item_bytes;
  // Gets each item left out at upload time: its folder no longer fits the temporary folder, it
  // changed since the scan, or the storage refused its name. The snapshot then keeps the item's previous entry, as for a read
  // failure.
  std::function<void(const LeftOutItem&)> left_out;
  // Gets the new manifest's bytes once they are stored.
  std::function<void(const std::string& snapshot_id, const std::string& bytes)> manifest_written;
  // False when the caller writes "v2/index.json" itself right after: the new row is then only
  // put into the index given.
  bool save_index = true;
  // Where the index written is kept as this device's copy; none kept when null.
  const IndexCopies* index_copies = nullptr;
};

// The manifest with the items of `keys` taken out and their entries and records of the previous
// snapshot carried in instead (when it has them), so that retention keeps their last good copy.
void carry_previous_items(SnapshotManifest& manifest, const SnapshotManifest* previous, const ItemKeySet& keys);

// Copies, for each changed item, the previous archive stored only under its category key
// (no versionKey, a removable key, another hash) to its version key before that key is
// overwritten; only bytes that match the previous entry's size and SHA-256 (as stored or
// inflated) are copied. Does nothing unless the previous manifest is "transparent".
Status preserve_superseded_archives(CloudStorageProvider& provider, const SnapshotManifest* previous,
                                    const std::vector<PendingUpload>& uploads);

// Deletes the category copies of previous entries that have a versionKey, lie under a removable
// key and are no objectKey of the new entries; delete errors are ignored. Does nothing unless
// the previous manifest is "transparent".
void remove_stale_archives(CloudStorageProvider& provider, const SnapshotManifest* previous,
                           const std::vector<BackupFileEntry>& new_entries);

// Publishes the committed manifest with its pending uploads into the repository, and its row
// into "v2/index.json" by the read-merge-write of save_v2_backup_index: `index` (as the run read
// it) becomes the index as read back from the storage after the write, which holds this
// snapshot and every snapshot another writer listed meanwhile. An unchanged entry whose readable
// key differs from the one its previous entry was stored under (after a transparent previous
// manifest) gets its bytes there first, copied within the storage from its version copy or
// downloaded and checked, from there or from its old key; when no copy holds them it stays
// recorded under the old key. Uploads whose archive the scan kept go first, so that the
// temporary folder is as empty as it gets when the others are packaged again. Returns the number of uploaded items, or the failing operation's text: "Failed to read file for backup '{path}':
// {system text}", "Failed to package archive '{path}': {text}", a provider's message, or the
// index save's text. Every temporary archive file is gone when this returns. Failures of the
// two guide files are ignored.
Result<std::uint32_t> publish_snapshot(CloudStorageProvider& provider, const SnapshotManifest* previous,
                                       const SnapshotManifest& manifest, std::vector<PendingUpload> uploads,
                                       V2BackupIndex& index, const PublishOptions& options = {});

}  // namespace tessaline::backup

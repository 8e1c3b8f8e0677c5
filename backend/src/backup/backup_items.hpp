#pragma once

// The records a backup run carries from the local listing to the repository: the items found on
// this PC, the same items with their scope keys, the items chosen for a run, and what the item
// scan hands to publication.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/repository/item_archive.hpp"
#include "backup/repository/keys.hpp"
#include "backup/repository/repository.hpp"
#include "records/backup_status_records.hpp"
#include "records/settings_records.hpp"

namespace tessaline::backup {

// One local item that could be backed up: a pack, a world or a custom skin.
struct BackupScanItem {
  std::string name;
  std::string container_folder;  // a repository category folder ("resource_packs", "skins", …)
  std::string folder_name;       // last component of the path; a custom skin's file name
  std::string root_path;         // the item's folder, or its file for a custom skin
  std::string uuid;              // "custom:{name}" for a custom skin
  std::optional<std::string> icon_path;
  bool is_development = false;
  // Found under a game root other than the home one; only the candidate listing sets it.
  bool other_root = false;
  BackupItemType item_type = BackupItemType::resource;

  bool operator==(const BackupScanItem&) const = default;
};

// A local item with the scope key that names it in the settings' item lists and, as itemKey, in
// every snapshot.
struct KeyedBackupItem {
  std::string scope_key;
  BackupScanItem item;

  bool operator==(const KeyedBackupItem&) const = default;
};

// An item chosen for a backup run.
struct SelectedBackupItem {
  std::string item_key;
  std::string name;
  std::string container_folder;
  std::string folder_name;
  std::string root_path;
  std::string uuid;
  BackupItemType item_type = BackupItemType::resource;

  bool operator==(const SelectedBackupItem&) const = default;
};

// A changed item whose bytes publication uploads: a folder's archive built by the scan (kept
// alive, with its temporary file, until it has been uploaded), or none for a single file, which
// is read again at upload time.
// A folder without an archive is packaged again at upload time: its bytes come out the same, so
// the hash the scan took still holds.
struct PendingUpload {
  BackupFileEntry entry;
  std::string root_path;
  std::optional<ItemArchive> archive;
  std::string name;  // the item's name, for the texts that speak of it
  // The scan packaged the folder and kept only the hash, which the new archive must match.
  bool packaged_again = false;
};

// A selected item that a run leaves out of its snapshot, and the sentence that says why.
struct LeftOutItem {
  std::string item_key;
  std::string reason;
};

// What the item scan found, every list in the order of the selected items.
struct ScanOutcome {
  std::vector<BackupFileEntry> entries;       // one per readable item
  std::vector<SnapshotItemMetadata> items;    // one per selected item
  std::vector<PendingUpload> pending_uploads;  // one per changed item
  std::vector<std::string> read_failures;     // rootPath of every item that could not be read
  ItemKeySet failed_item_keys;
  std::vector<LeftOutItem> left_out;           // one per failed item, with its reason
  // Files that packaged folders left out: "{item name}/{entry name} ({reason})".
  std::vector<std::string> left_out_files;
};

// The scan without the entries, items and pending uploads of failed item keys (order kept): the
// parts a run commits. Read failures and failed keys stay.
ScanOutcome committed_scan(ScanOutcome outcome);

// The pending uploads whose entry's item key is not in the set, in order.
std::vector<PendingUpload> pending_uploads_outside_items(std::vector<PendingUpload> uploads, const ItemKeySet& keys);

// One SnapshotItemMetadata per selected item, in order (rootPath is not kept).
std::vector<SnapshotItemMetadata> item_metadata_of_run(const std::vector<SelectedBackupItem>& items);

// Where a run reports its progress; the backup service stores it as the current progress.
using BackupProgress = std::function<void(const ByosProgressStatus&)>;

// How far the work on one large item is: bytes packaged or uploaded of its total.
struct ItemBytesProgress {
  std::string name;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};
// Progress inside an item; the status's percent already counts the item's part. May be called
// from several threads.
using ItemBytesReport = std::function<void(const ByosProgressStatus&, const ItemBytesProgress&)>;

}  // namespace tessaline::backup

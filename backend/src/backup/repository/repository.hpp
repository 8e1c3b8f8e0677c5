#pragma once

// The JSON documents of the backup repository in the user's cloud storage: the two index
// generations ("index.json", "v2/index.json"), the blob index ("v2/blob-index.json") and the
// snapshot manifests, with the rows they nest.
//
// Readers are strict: exactly one JSON value with white space around it (no byte-order mark),
// a repeated member fails, a required member must be there, integers fit their width, enum texts
// match exactly; unknown members are skipped and lost on the next write. Each record is also
// read from an array of its values in order. Writers give the indented form, members in their
// fixed order, the optional ones left out when absent.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/settings_records.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

// One file inside an item archive, as the backup found it: the way a later restore or preview
// tells an unchanged folder from a changed one without the archive.
struct ArchivedFile {
  std::string path;  // "/"-separated, as named in the archive
  std::uint64_t size = 0;
  double mtime_ms = 0;  // Unix milliseconds
  std::string hash;     // SHA-256, 64 lower-case hex digits

  bool operator==(const ArchivedFile&) const = default;
};

// A file of an item's folder that its archive leaves out, with the reason in words.
struct LeftOutFile {
  std::string name;    // the entry name it would have had
  std::string reason;  // "not a regular file", "a link", "larger than 4 GiB"

  bool operator==(const LeftOutFile&) const = default;
};

// One file of a snapshot.
struct BackupFileEntry {
  std::string file_key;
  std::string item_key;
  std::string relative_path;
  std::uint64_t size = 0;
  double mtime_ms = 0;  // Unix milliseconds
  std::string hash;     // SHA-256, 64 lower-case hex digits
  std::string object_key;
  std::optional<std::string> version_key;
  // What a folder item's walk found beside its newest time; absent in older manifests.
  std::optional<std::uint32_t> file_count;
  std::optional<std::uint64_t> total_bytes;
  // The files of a folder item's archive: held in memory between the scan and their upload, and
  // read from manifests written before lists had objects of their own. Never written into a
  // manifest any more.
  std::optional<std::vector<ArchivedFile>> files;
  // Key of the object holding that list ("versions/{sha256}.json"): the list stays out of the
  // manifest, which would otherwise grow with every file of the library.
  std::optional<std::string> files_key;
  // SHA-256 of a folder item's file list as its walk found it (each file's path, size and time):
  // a rename or a move inside the folder keeps the newest time, count and bytes, never this.
  // Absent in older manifests.
  std::optional<std::string> files_digest;
  // What the archive of this version left out: while the folder stays as it is, every run says
  // so again without packaging it.
  std::optional<std::vector<LeftOutFile>> left_out;

  bool operator==(const BackupFileEntry&) const = default;
};

// The object a folder item's file list is stored in, addressed by the SHA-256 of its bytes.
struct ItemFileList {
  std::uint32_t version = 1;
  std::vector<ArchivedFile> files;

  bool operator==(const ItemFileList&) const = default;
};

// One item of a snapshot.
struct SnapshotItemMetadata {
  std::string item_key;
  BackupItemType item_type = BackupItemType::resource;
  std::string name;
  std::string container_folder;
  std::string folder_name;
  std::string uuid;

  bool operator==(const SnapshotItemMetadata&) const = default;
};

struct SnapshotManifest {
  std::uint32_t version = 1;
  std::optional<std::string> storage_format;  // "transparent", "packed", or none in the first layout
  std::string snapshot_id;
  std::string created_at;
  ByosBackupType type = ByosBackupType::incremental;
  std::vector<BackupFileEntry> entries;
  std::vector<SnapshotItemMetadata> items;

  bool operator==(const SnapshotManifest&) const = default;
};

// A snapshot row of either index, and of the snapshot listing.
struct ByosSnapshotSummary {
  std::string snapshot_id;
  std::string created_at;
  ByosBackupType type = ByosBackupType::incremental;
  std::uint32_t file_count = 0;
  std::uint32_t item_count = 0;
  std::uint32_t changed_files = 0;
  std::uint64_t total_size_bytes = 0;

  bool operator==(const ByosSnapshotSummary&) const = default;
};

// One version of one item, and a row of the item version listing.
struct ByosItemVersionSummary {
  std::string item_key;
  std::string snapshot_id;
  std::string created_at;
  ByosBackupType type = ByosBackupType::incremental;
  std::uint32_t file_count = 0;
  std::uint32_t changed_files = 0;
  std::uint64_t total_size_bytes = 0;

  bool operator==(const ByosItemVersionSummary&) const = default;
};

struct V2ItemHistoryRecord {
  std::string item_key;
  BackupItemType item_type = BackupItemType::resource;
  std::string name;
  std::string uuid;
  std::vector<ByosItemVersionSummary> versions;

  bool operator==(const V2ItemHistoryRecord&) const = default;
};

// "index.json", the first layout's index.
struct BackupIndex {
  std::uint32_t version = 1;
  std::vector<ByosSnapshotSummary> snapshots;
  std::vector<std::string> object_hashes;

  bool operator==(const BackupIndex&) const = default;
};

// "v2/index.json": snapshots newest first, and the item histories.
struct V2BackupIndex {
  std::uint32_t version = 2;
  std::vector<ByosSnapshotSummary> snapshots;
  std::vector<V2ItemHistoryRecord> item_histories;
  // SHA-256 of each listed snapshot's manifest as last written or read ("manifestHashes", left
  // out when empty): a device's own copy of a manifest is used only while it still matches.
  std::map<std::string, std::string> manifest_hashes;

  bool operator==(const V2BackupIndex&) const = default;
};

// Where one blob lies inside a pack file.
struct V2BlobLocation {
  std::string pack_id;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::optional<std::string> compression;  // "deflate", or none when stored as is

  bool operator==(const V2BlobLocation&) const = default;
};

// "v2/blob-index.json": blob locations by content hash.
struct V2BlobIndex {
  std::uint32_t version = 1;
  std::unordered_map<std::string, V2BlobLocation> blobs;

  bool operator==(const V2BlobIndex&) const = default;
};

const json::Record<ArchivedFile>& json_record(json::Tag<ArchivedFile>);
const json::Record<LeftOutFile>& json_record(json::Tag<LeftOutFile>);
const json::Record<BackupFileEntry>& json_record(json::Tag<BackupFileEntry>);
const json::Record<ItemFileList>& json_record(json::Tag<ItemFileList>);
const json::Record<SnapshotItemMetadata>& json_record(json::Tag<SnapshotItemMetadata>);
const json::Record<SnapshotManifest>& json_record(json::Tag<SnapshotManifest>);
const json::Record<ByosSnapshotSummary>& json_record(json::Tag<ByosSnapshotSummary>);
const json::Record<ByosItemVersionSummary>& json_record(json::Tag<ByosItemVersionSummary>);
const json::Record<V2ItemHistoryRecord>& json_record(json::Tag<V2ItemHistoryRecord>);
const json::Record<BackupIndex>& json_record(json::Tag<BackupIndex>);
const json::Record<V2BackupIndex>& json_record(json::Tag<V2BackupIndex>);
const json::Record<V2BlobLocation>& json_record(json::Tag<V2BlobLocation>);
const json::Record<V2BlobIndex>& json_record(json::Tag<V2BlobIndex>);

// Whole documents: the reader's error text with its line and column when they do not read.
Result<BackupIndex> parse_backup_index(std::string_view bytes);
Result<V2BackupIndex> parse_v2_backup_index(std::string_view bytes);
Result<V2BlobIndex> parse_v2_blob_index(std::string_view bytes);
Result<SnapshotManifest> parse_snapshot_manifest(std::string_view bytes);
Result<ItemFileList> parse_item_file_list(std::string_view bytes);

std::string serialize_backup_index(const BackupIndex& index);
std::string serialize_v2_backup_index(const V2BackupIndex& index);
std::string serialize_v2_blob_index(const V2BlobIndex& index);
std::string serialize_snapshot_manifest(const SnapshotManifest& manifest);
// Compact: a list holds one row per file of the item, tens of thousands in a large world.
std::string serialize_item_file_list(const ItemFileList& list);

inline constexpr std::string_view kBackupIndexKey = "index.json";
inline constexpr std::string_view kV2BackupIndexKey = "v2/index.json";
inline constexpr std::string_view kV2BlobIndexKey = "v2/blob-index.json";

}  // namespace tessaline::backup

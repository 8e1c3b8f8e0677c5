#pragma once

// The repository's machine records read and written through a storage provider: a missing index
// is an empty index, a missing manifest is "not found", and a failed download or a corrupt
// document is an error with a fixed text. Nothing here retries or logs; the indexes come from
// this device's copies only where a caller hands them over (IndexCopies).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "backup/providers/provider.hpp"
#include "backup/repository/repository.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

// The most a document of each kind may be, far above what a backup writes for the largest
// library it supports (100,000 items: a manifest of about 100 MB, an index holding five versions
// of each item about 150 MB; a blob index of the older layout held a row of 150 bytes per file);
// a larger one is refused as it arrives and never held.
inline constexpr std::uint64_t kIndexDocumentLimit = 256ull << 20;
inline constexpr std::uint64_t kBlobIndexDocumentLimit = 256ull << 20;
inline constexpr std::uint64_t kManifestDocumentLimit = 256ull << 20;

// "{label} '{key}' is larger than {limit} MiB, far more than any backup writes, so it was not
// read." (the label capitalised, as it starts the sentence).
std::string oversized_document_text(std::string_view label, std::string_view key, std::uint64_t limit);

// Fetches and parses one document: "Failed to download {label} '{key}': {provider text}" when
// the download fails, oversized_document_text when it is larger than its kind may be, `missing`
// when there is no such object, "{label} '{key}' is corrupt and could not be parsed: {reader
// text}" when its bytes (even none at all) do not read.
template <class T>
Result<T> parse_repository_document(const ProviderResult<std::optional<std::string>>& bytes, std::string_view key,
                                    std::string_view label, T missing, std::uint64_t limit) {
  if (!bytes && bytes.error().too_large) return fail(oversized_document_text(label, key, limit));
  if (!bytes)
    return fail("Failed to download " + std::string(label) + " '" + std::string(key) + "': " + bytes.error().message);
  if (!*bytes) return missing;
  if ((*bytes)->size() > limit) return fail(oversized_document_text(label, key, limit));
  auto parsed = json::read_text<T>(**bytes);
  if (!parsed)
    return fail(std::string(label) + " '" + std::string(key) + "' is corrupt and could not be parsed: " + parsed.error());
  return parsed;
}
template <class T>
Result<T> load_repository_document(CloudStorageProvider& provider, std::string_view key, std::string_view label,
                                   T missing, std::uint64_t limit) {
  return parse_repository_document(provider.download_within(key, limit), key, label, std::move(missing), limit);
}

// A manifest's bytes read into its record one entry and one item at a time, so that no whole
// parsed tree of a large manifest is held beside its bytes and its record. What comes out is what
// parse_snapshot_manifest gives, texts included, except that a document past 16 MiB that does
// not read is told by the first fault found piece by piece (with its position in the document).
Result<SnapshotManifest> read_snapshot_manifest(std::string_view bytes);

class IndexCopies;


// "index.json" (missing: version 1), "v2/index.json" (missing: version 2), both "backup index";
// "v2/blob-index.json" (missing: version 1), "blob index". With copies, an index the storage
// says is unchanged since this device last wrote or read it comes from its copy.
Result<BackupIndex> load_backup_index(CloudStorageProvider& provider, const IndexCopies* copies = nullptr);
Result<V2BackupIndex> load_v2_backup_index(CloudStorageProvider& provider, const IndexCopies* copies = nullptr);
Result<V2BlobIndex> load_blob_index(CloudStorageProvider& provider);

// ------------------------------------------------------------------ index publication
//
// Every write of "index.json" or "v2/index.json" is a read-merge-write that cannot drop what
// another writer published: what changed from `base` (the index as this writer read it) to
// `wanted` is applied to the index the storage holds now, read from the storage itself:
//   - rows `wanted` adds or changes are put, rows of `base` that `wanted` lacks are removed, and
//     every other row the storage holds stays (a snapshot another device published since);
//   - item histories and manifest hashes likewise, per item key and per snapshot id; the first
//     layout's object hashes per hash.
// Where the storage writes conditionally (Dropbox's rev, OneDrive's eTag) the write names the
// version read and a refusal reads and merges again. Where it cannot (Google Drive), the version
// the write replaced is asked afterwards: when it is not the one read, another writer's index
// was overwritten, and what it held is merged in and written again. Either way the index is
// then read back from the storage and merged again until it holds this write's rows and every
// row the merge started from (less the rows removed on purpose). Other objects under the same
// key (twin files on Google Drive) are merged in, then removed.
//
// Returns the index as read back from the storage after the write: what a pass planning from it
// (retention) must protect includes every snapshot listed there. With nothing to change the
// storage's index is read and returned without a write. Failures: the provider's message, the
// read's texts of load_*_backup_index, or kIndexKeptChangingText. The copies, when given, keep
// what was read back.
inline constexpr std::string_view kIndexKeptChangingText =
    "The backup index kept changing while this backup was saved, as another device wrote it too. "
    "The next backup tries again.";
Result<BackupIndex> save_backup_index(CloudStorageProvider& provider, const BackupIndex& base,
                                      const BackupIndex& wanted, const IndexCopies* copies = nullptr);
Result<V2BackupIndex> save_v2_backup_index(CloudStorageProvider& provider, const V2BackupIndex& base,
                                           const V2BackupIndex& wanted, const IndexCopies* copies = nullptr);

// The merge itself: the change from `base` to `wanted` applied to `current`. Snapshot rows come
// out newest first.
BackupIndex merge_index_change(const BackupIndex& base, const BackupIndex& wanted, const BackupIndex& current);
V2BackupIndex merge_index_change(const V2BackupIndex& base, const V2BackupIndex& wanted, const V2BackupIndex& current);
// Whether `stored` holds the change from `base` to `wanted` and everything of `onto` the change
// does not remove.
bool holds_index_change(const BackupIndex& base, const BackupIndex& wanted, const BackupIndex& onto,
                        const BackupIndex& stored);
bool holds_index_change(const V2BackupIndex& base, const V2BackupIndex& wanted, const V2BackupIndex& onto,
                        const V2BackupIndex& stored);

// The manifest under the key; none when the object is absent or its version is not the one
// expected (such a document is ignored).
Result<std::optional<SnapshotManifest>> download_snapshot_manifest(CloudStorageProvider& provider,
                                                                   std::string_view key,
                                                                   std::uint32_t expected_version);

inline constexpr std::string_view kManifestPrefix = "v2/manifests";
inline constexpr std::string_view kStagingPrefix = "v2/staging";
inline constexpr std::string_view kV1ManifestPrefix = "snapshots";
// "{prefix}/{snapshotId}.json".
std::string manifest_key(std::string_view prefix, std::string_view snapshot_id);

struct LoadedManifest {
  SnapshotManifest manifest;
  std::string storage_tag;  // "v2" or "v1": the key it came from
  std::string sha256;       // of the bytes it was read from
};

// "v2/manifests/{id}.json" expecting version 2, else "snapshots/{id}.json" expecting version 1,
// else none; an error of the first request ends the lookup. The staging copy is never read.
Result<std::optional<LoadedManifest>> load_snapshot_manifest(CloudStorageProvider& provider,
                                                             std::string_view snapshot_id);
// The same, with the bytes it was read from handed to `read` (for a local copy).
Result<std::optional<LoadedManifest>> load_snapshot_manifest(CloudStorageProvider& provider,
                                                             std::string_view snapshot_id,
                                                             const std::function<void(std::string_view)>& read);

}  // namespace tessaline::backup

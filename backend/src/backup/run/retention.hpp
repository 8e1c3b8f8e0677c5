#pragma once

// Retention keeps the newest snapshots of the repository up to the retention count and removes
// what only the others needed. The pure steps (plan, candidate keys, new index records) are
// separate from the pass that loads manifests, writes the indexes and then deletes, so that a
// pass stopped anywhere leaves every listed snapshot whole and the next pass finishes the work.
//
// Keys read from remote documents are checked before they are deleted: content keys must lie in
// a content folder, hashes be 64 lower-case hex digits, pack and snapshot ids plain names. A
// listed snapshot whose manifest is absent is kept without counting towards the limit, and
// while one is kept no shared older-layout store ("objects", "v2/packs", the blob index) and no
// content key is deleted: its content is unknown. Nothing is deleted that a snapshot another
// writer listed while the pass ran names.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "backup/repository/history.hpp"
#include "backup/ports.hpp"
#include "backup/providers/provider.hpp"
#include "backup/repository/repository.hpp"
#include "backup/repository/repository_access.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

// The retention count, or 1 when it is 0.
std::uint32_t effective_retention_count(std::uint32_t count);

struct SnapshotRetentionPlan {
  std::vector<std::string> removed_v1_ids;
  std::vector<std::string> removed_v2_ids;
  std::vector<std::string> kept_v1_ids;
  std::vector<std::string> kept_v2_ids;
  std::vector<V2ItemHistoryRecord> item_histories;
  std::unordered_set<std::string> kept_ids;
  // Some kept row has no loaded manifest: shared stores stay as they are.
  bool kept_without_manifest = false;
};

// Keeps every listed row without a loaded manifest and the newest max(count, 1) rows with one;
// each index's ids split in its own order; the histories rebuilt from the kept snapshots, each
// record cut to its newest max(count, 1) versions.
SnapshotRetentionPlan plan_snapshot_retention(const std::vector<ByosSnapshotSummary>& v1_rows,
                                              const std::vector<ByosSnapshotSummary>& v2_rows, const TextTable& texts,
                                              const std::vector<ManifestDigest>& snapshots, std::uint32_t count);

// The objectKeys and version keys of the pruned "transparent" manifests that lie in a content
// folder and that no kept manifest names, once each, in ascending byte order.
std::vector<std::string> collect_prunable_transparent_keys(const TextTable& texts,
                                                           const std::vector<ManifestDigest>& snapshots,
                                                           const std::unordered_set<std::string>& kept_ids);

struct PrunedRepository {
  std::vector<std::string> removed_v1_ids;
  std::vector<std::string> removed_v2_ids;
  BackupIndex index;
  V2BackupIndex v2_index;
  V2BlobIndex blob_index;
  std::unordered_set<std::string> referenced_object_keys;
  std::unordered_set<std::string> packs_before;
  std::unordered_set<std::string> packs_after;
};

// The three documents as they stand after the plan: "index.json" keeps its version and the rows
// not removed, its object hashes only where a kept first-layout manifest names "objects/{hash}";
// the blob index keeps the blobs a kept second-layout manifest's hash names; "v2/index.json" the
// kept rows and the plan's histories. With a kept row lacking its manifest the object hashes
// and blobs all stay.
PrunedRepository rewrite_repository_indexes(const BackupIndex& index, const V2BackupIndex& v2_index,
                                            const SnapshotRetentionPlan& plan, const TextTable& texts,
                                            const std::vector<ManifestDigest>& snapshots,
                                            const V2BlobIndex& blob_index);

// The whole pass: the listed manifests loaded one at a time, each kept only as what retention
// needs of it, the plan, the blob index, "index.json", "v2/index.json", the blob index, then the
// deletions (manifests, objects 8 at a time, packs, category archives and version copies), whose
// failures are ignored. Returns "v2/index.json" as read back after it was saved
// (save_v2_backup_index), or the first failing load's or write's text; nothing is deleted before
// both indexes are written. Snapshots the indexes list once written that the pass had not read
// (another writer's) are read then, and what they name is not deleted; while one of them cannot
// be read, only the pruned snapshots' manifests are.
// `uncommitted` names keys a run wrote for a snapshot it may never have listed, and the journal's
// `pending` keys an earlier pass meant to delete: each that no kept snapshot names (its content,
// its manifests, the older-layout stores it uses) is deleted with the rest; while a kept
// snapshot's manifest is missing only manifest keys of unlisted snapshots are. What waits is
// handed to the journal's `finished`.
//
// Documents that the pass would write unchanged are not written: "index.json" when no row or
// hash of it goes, the blob index when no listed manifest is of a layout that used it.
// Where a pass keeps what it is about to delete until it is gone. Once an index no longer lists a
// snapshot nothing else names its keys, so they are recorded before the first index is written:
// a pass cut short anywhere after that leaves them to the next pass, which deletes those no
// snapshot it keeps names. A pass whose record fails writes and deletes nothing.
struct RetentionJournal {
  // What an earlier pass left.
  std::vector<std::string> pending;
  // Saves the keys about to be deleted.
  std::function<Status(const std::vector<std::string>&)> record;
  // After the deletions, with the keys that wait for a later pass (content a snapshot whose
  // manifest could not be read may name); a failure only leaves the journal as recorded.
  std::function<void(const std::vector<std::string>&)> finished;
};
struct RetentionSources {
  // How a listed snapshot's manifest is read (from a local copy, say); load_snapshot_manifest
  // when empty. Called once per listed snapshot, one at a time, in listing order.
  std::function<Result<std::optional<LoadedManifest>>(std::string_view snapshot_id)> load_manifest;
  // Set when the pass tries to write "v2/index.json": true once written, false when that write
  // failed; left alone when the pass stopped earlier.
  std::optional<bool>* v2_index_saved = nullptr;
  // Where the indexes written are kept as this device's copies; none kept when null.
  const IndexCopies* index_copies = nullptr;
};
Result<V2BackupIndex> commit_and_prune_repository(CloudStorageProvider& provider, const BackupIndex& index,
                                                  const V2BackupIndex& v2_index, std::uint32_t count,
                                                  const RetentionJournal& journal = {},
                                                  const std::vector<std::string>& uncommitted = {},
                                                  const RetentionSources& sources = {});

// Keys a pass may delete: content folders, snapshot manifests and the older-layout stores.
bool is_retention_deletion_key(std::string_view key);

// Where retention gets its provider: the retrying handle of the active provider, or the text
// why there is none.
using ProviderSource = std::function<Result<std::shared_ptr<CloudStorageProvider>>()>;

// The prune after a change of the retention count, for the settings follower (which holds the
// operation slot while it runs): fresh indexes of the active provider, then the whole pass.
// With a journal source, the pass keeps its deletions in that journal, as a run's does.
class RepositoryRetention final : public RetentionPort {
 public:
  explicit RepositoryRetention(ProviderSource provider, std::function<RetentionJournal()> journal = {})
      : provider_(std::move(provider)), journal_(std::move(journal)) {}
  Result<RetentionOutcome> prune_to_retention(std::uint32_t count) override;

 private:
  ProviderSource provider_;
  std::function<RetentionJournal()> journal_;
};

}  // namespace tessaline::backup

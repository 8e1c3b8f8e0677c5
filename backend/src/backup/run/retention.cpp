#include "backup/run/retention.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>

#include "backup/repository/keys.hpp"
#include "backup/restore/listing.hpp"
#include "backup/repository/repository_access.hpp"
#include "support/log.hpp"

namespace tessaline::backup {

namespace {

constexpr unsigned kParallelTasks = 8;

// Runs work(i) for every i below n on at most 8 threads; an exception ends only its own item.
template <class Work>
void for_each_on_threads(std::size_t n, Work work) {
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < n;) {
      try {
        work(i);
      } catch (...) {
        // A delete's failure is ignored.
      }
    }
  };
  const std::size_t width = std::min<std::size_t>(kParallelTasks, n);
  if (width <= 1) {
    worker();
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(width);
  for (std::size_t t = 0; t < width; ++t) threads.emplace_back(worker);
  for (auto& thread : threads) thread.join();
}

// Keys read from remote documents that were not deleted because they are unsafe.
class SkippedKeys {
 public:
  void add(std::string what) { skipped_.push_back(std::move(what)); }
  void log() const {
    if (skipped_.empty()) return;
    std::string shown;
    for (std::size_t i = 0; i < skipped_.size() && i < 5; ++i) shown += (i ? ", " : "") + fmt::format("'{}'", skipped_[i]);
    logf("[BYOS] retention skipped {} unsafe key(s) read from the repository: {}{}", skipped_.size(), shown,
         skipped_.size() > 5 ? ", …" : "");
  }

 private:
  std::vector<std::string> skipped_;
};

// Only keys a pass may delete ever reach the storage.
void delete_ignoring(CloudStorageProvider& provider, const std::string& key) {
  if (is_retention_deletion_key(key)) (void)provider.delete_object(key);
}

bool is_manifest_key(std::string_view key) {
  return key.starts_with("snapshots/") || key.starts_with("v2/manifests/") || key.starts_with("v2/staging/");
}

// The keys an entry names: its objectKey, its version key and its file list's key.
template <class Use>
void for_each_named_key(const ManifestDigest::Entry& entry, Use use) {
  use(entry.object_key);
  if (entry.version_key != kNoText) use(entry.version_key);
  if (entry.files_key != kNoText) use(entry.files_key);
}

// The deletions of a pass in their order; runs of keys that may go at once (objects) are
// deleted 8 at a time. Failures are ignored.
struct Deletions {
  std::vector<std::string> keys;
  std::vector<bool> together;

  void add(std::string key, bool at_once = false) {
    keys.push_back(std::move(key));
    together.push_back(at_once);
  }
  template <class Keep>
  void keep_if(Keep keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!keep(keys[i])) continue;
      if (kept != i) {
        keys[kept] = std::move(keys[i]);
        together[kept] = together[i];
      }
      ++kept;
    }
    keys.resize(kept);
    together.resize(kept);
  }
  void run(CloudStorageProvider& provider) const {
    for (std::size_t i = 0; i < keys.size();) {
      std::size_t end = i + 1;
      while (together[i] && end < keys.size() && together[end]) ++end;
      if (end - i == 1) {
        delete_ignoring(provider, keys[i]);
      } else {
        for_each_on_threads(end - i, [&](std::size_t n) { delete_ignoring(provider, keys[i + n]); });
      }
      i = end;
    }
  }
};

}  // namespace

std::uint32_t effective_retention_count(std::uint32_t count) { return count == 0 ? 1 : count; }

SnapshotRetentionPlan plan_snapshot_retention(const std::vector<ByosSnapshotSummary>& v1_rows,
                                              const std::vector<ByosSnapshotSummary>& v2_rows, const TextTable& texts,
                                              const std::vector<ManifestDigest>& snapshots, std::uint32_t count) {
  const std::uint32_t limit = effective_retention_count(count);
  std::unordered_set<std::string> loaded;
  for (const auto& snapshot : snapshots) loaded.insert(snapshot.row.snapshot_id);

  SnapshotRetentionPlan plan;
  std::uint32_t counted = 0;
  for (const auto& row : merge_snapshot_listings(v1_rows, v2_rows)) {
    if (!loaded.contains(row.snapshot_id)) {
      // Its content is unknown: keeping it loses nothing, pruning it might lose the last copy.
      plan.kept_ids.insert(row.snapshot_id);
      plan.kept_without_manifest = true;
    } else if (counted < limit) {
      plan.kept_ids.insert(row.snapshot_id);
      ++counted;
    }
  }
  for (const auto& row : v1_rows)
    (plan.kept_ids.contains(row.snapshot_id) ? plan.kept_v1_ids : plan.removed_v1_ids).push_back(row.snapshot_id);
  for (const auto& row : v2_rows)
    (plan.kept_ids.contains(row.snapshot_id) ? plan.kept_v2_ids : plan.removed_v2_ids).push_back(row.snapshot_id);

  std::vector<const ManifestDigest*> kept;
  for (const auto& snapshot : snapshots)
    if (plan.kept_ids.contains(snapshot.row.snapshot_id)) kept.push_back(&snapshot);
  plan.item_histories = rebuild_item_histories(texts, kept);
  for (auto& record : plan.item_histories)
    if (record.versions.size() > limit) record.versions.resize(limit);
  return plan;
}

std::vector<std::string> collect_prunable_transparent_keys(const TextTable& texts,
                                                           const std::vector<ManifestDigest>& snapshots,
                                                           const std::unordered_set<std::string>& kept_ids) {
  std::unordered_set<std::uint32_t> protected_keys;
  for (const auto& snapshot : snapshots) {
    if (!kept_ids.contains(snapshot.row.snapshot_id)) continue;
    for (const auto& entry : snapshot.entries)
      for_each_named_key(entry, [&](std::uint32_t key) { protected_keys.insert(key); });
  }
  std::set<std::string_view> candidates;
  for (const auto& snapshot : snapshots) {
    if (kept_ids.contains(snapshot.row.snapshot_id) || snapshot.storage_format != "transparent") continue;
    for (const auto& entry : snapshot.entries)
      for_each_named_key(entry, [&](std::uint32_t key) {
        if (!protected_keys.contains(key) && is_backup_content_key(texts.text(key))) candidates.insert(texts.text(key));
      });
  }
  return {candidates.begin(), candidates.end()};
}

PrunedRepository rewrite_repository_indexes(const BackupIndex& index, const V2BackupIndex& v2_index,
                                            const SnapshotRetentionPlan& plan, const TextTable& texts,
                                            const std::vector<ManifestDigest>& snapshots,
                                            const V2BlobIndex& blob_index) {
  PrunedRepository out;
  out.removed_v1_ids = plan.removed_v1_ids;
  out.removed_v2_ids = plan.removed_v2_ids;

  const std::unordered_set<std::string> kept_v1(plan.kept_v1_ids.begin(), plan.kept_v1_ids.end());
  const std::unordered_set<std::string> kept_v2(plan.kept_v2_ids.begin(), plan.kept_v2_ids.end());
  std::unordered_set<std::uint32_t> referenced_hashes;
  for (const auto& snapshot : snapshots) {
    const std::string& id = snapshot.row.snapshot_id;
    const bool v1 = kept_v1.contains(id), v2 = kept_v2.contains(id);
    for (const auto& entry : snapshot.entries) {
      if (v1) out.referenced_object_keys.insert(texts.text(entry.object_key));
      if (v2) referenced_hashes.insert(entry.hash);
    }
  }

  const std::unordered_set<std::string> removed_v1(plan.removed_v1_ids.begin(), plan.removed_v1_ids.end());
  out.index.version = index.version;
  for (const auto& row : index.snapshots)
    if (!removed_v1.contains(row.snapshot_id)) out.index.snapshots.push_back(row);
  for (const auto& hash : index.object_hashes)
    if (plan.kept_without_manifest || out.referenced_object_keys.contains("objects/" + hash))
      out.index.object_hashes.push_back(hash);

  for (const auto& [hash, location] : blob_index.blobs) {
    out.packs_before.insert(location.pack_id);
    const auto id = texts.find(hash);
    if (plan.kept_without_manifest || (id && referenced_hashes.contains(*id))) {
      out.blob_index.blobs.emplace(hash, location);
      out.packs_after.insert(location.pack_id);
    }
  }
  out.blob_index.version = 1;

  out.v2_index.version = 2;
  for (const auto& row : v2_index.snapshots)
    if (plan.kept_ids.contains(row.snapshot_id)) out.v2_index.snapshots.push_back(row);
  out.v2_index.item_histories = plan.item_histories;
  for (const auto& [id, hash] : v2_index.manifest_hashes)
    if (plan.kept_ids.contains(id)) out.v2_index.manifest_hashes.emplace(id, hash);
  return out;
}

Result<V2BackupIndex> commit_and_prune_repository(CloudStorageProvider& provider, const BackupIndex& index,
                                                  const V2BackupIndex& v2_index, std::uint32_t count,
                                                  const RetentionJournal& journal,
                                                  const std::vector<std::string>& uncommitted,
                                                  const RetentionSources& sources) {
  SkippedKeys skipped;
  auto load = [&](std::string_view id) -> Result<std::optional<LoadedManifest>> {
    try {
      return sources.load_manifest ? sources.load_manifest(id) : load_snapshot_manifest(provider, id);
    } catch (const std::exception& error) {
      return fail(std::string("Snapshot manifest loading failed: ") + error.what());
    } catch (...) {
      return fail(std::string("Snapshot manifest loading failed: unknown error"));
    }
  };

  // 1–2: every listed snapshot's manifest, one at a time, each kept only as what this pass needs
  // of it; an id that cannot name a key has none.
  const auto rows = merge_snapshot_listings(index.snapshots, v2_index.snapshots);
  TextTable texts;
  std::vector<ManifestDigest> snapshots;
  std::unordered_map<std::string, std::string> read_hashes;
  bool older_layout = false;
  for (const auto& row : rows) {
    if (!is_plain_snapshot_id(row.snapshot_id)) continue;
    auto loaded = load(row.snapshot_id);
    if (!loaded) return fail(std::move(loaded.error()));
    if (!*loaded) continue;
    const LoadedManifest& manifest = **loaded;
    if (!manifest.sha256.empty()) read_hashes[row.snapshot_id] = manifest.sha256;
    older_layout = older_layout || manifest.manifest.storage_format != "transparent";
    snapshots.push_back(digest_manifest(texts, row, manifest.manifest));
  }
  // 3–5.
  sort_snapshots_newest_first(snapshots);
  const auto plan = plan_snapshot_retention(index.snapshots, v2_index.snapshots, texts, snapshots, count);
  const auto transparent = collect_prunable_transparent_keys(texts, snapshots, plan.kept_ids);

  // 6–7. Only snapshots of the older layouts name blobs; without them the blob index is left
  // as it stands (pruning it then would at most free what nothing names).
  V2BlobIndex blobs;
  if (older_layout) {
    auto loaded = load_blob_index(provider);
    if (!loaded) return fail(loaded.error());
    blobs = std::move(*loaded);
  }
  auto pruned = rewrite_repository_indexes(index, v2_index, plan, texts, snapshots, blobs);
  for (auto& [id, hash] : read_hashes)
    if (plan.kept_ids.contains(id)) pruned.v2_index.manifest_hashes[id] = std::move(hash);

  // What goes, all decided before anything is written.
  Deletions deletions;
  const bool blob_index_goes = older_layout && pruned.blob_index.blobs.empty() && !plan.kept_without_manifest;
  if (blob_index_goes) deletions.add(std::string(kV2BlobIndexKey));

  // 11–12.
  for (const auto& id : pruned.removed_v1_ids) {
    if (!is_plain_snapshot_id(id)) {
      skipped.add("snapshot " + id);
      continue;
    }
    deletions.add(manifest_key(kV1ManifestPrefix, id));
  }
  for (const auto& id : pruned.removed_v2_ids) {
    if (!is_plain_snapshot_id(id)) {
      skipped.add("snapshot " + id);
      continue;
    }
    deletions.add(manifest_key(kManifestPrefix, id));
    deletions.add(manifest_key(kStagingPrefix, id));
  }

  // 13–14: the shared older-layout stores, unless a kept snapshot's content is unknown.
  if (!plan.kept_without_manifest) {
    if (!pruned.referenced_object_keys.empty()) {
      for (const auto& hash : index.object_hashes) {
        const std::string key = "objects/" + hash;
        if (pruned.referenced_object_keys.contains(key)) continue;
        if (!is_content_hash(hash)) {
          skipped.add("object " + hash);
          continue;
        }
        deletions.add(key, true);
      }
    } else if (!index.object_hashes.empty()) {
      deletions.add("objects");
    }
    for (const auto& pack : pruned.packs_before) {
      if (pruned.packs_after.contains(pack)) continue;
      if (!is_plain_pack_id(pack)) {
        skipped.add("pack " + pack);
        continue;
      }
      deletions.add("v2/packs/" + pack + ".pack");
      deletions.add("v2/packs/" + pack + ".index.json");
    }
  }

  // 15: content-folder keys only (checked when collected). While a kept snapshot's manifest
  // cannot be read, any of them may be its content: they wait for a later pass.
  std::vector<std::string> deferred;
  for (const auto& key : transparent) {
    if (plan.kept_without_manifest) deferred.push_back(key);
    else deletions.add(key);
  }

  // What a run stored for a snapshot it never listed, and what an earlier pass meant to delete,
  // unless a snapshot that stays needs it.
  if (!uncommitted.empty() || !journal.pending.empty()) {
    // Ids of the normalized keys the listed snapshots need: their manifests, and what the kept
    // ones name.
    std::unordered_set<std::uint32_t> named;
    auto name = [&](const std::string& key) { named.insert(texts.id(normalize_remote_key(key))); };
    bool names_objects = !pruned.index.object_hashes.empty();
    for (const auto& row : rows) {
      name(manifest_key(kManifestPrefix, row.snapshot_id));
      name(manifest_key(kStagingPrefix, row.snapshot_id));
      name(manifest_key(kV1ManifestPrefix, row.snapshot_id));
    }
    for (const auto& snapshot : snapshots) {
      if (!plan.kept_ids.contains(snapshot.row.snapshot_id)) continue;
      for (const auto& entry : snapshot.entries) {
        const std::string& object_key = texts.text(entry.object_key);
        name(object_key);
        names_objects = names_objects || normalize_remote_key(object_key).starts_with("objects/");
        if (entry.version_key != kNoText) name(texts.text(entry.version_key));
        if (entry.files_key != kNoText) name(texts.text(entry.files_key));
      }
    }
    auto is_named = [&](const std::string& normalized) {
      const auto id = texts.find(normalized);
      return id && named.contains(*id);
    };
    // An older-layout store stays while a kept snapshot uses it.
    auto used_store = [&](const std::string& key) {
      if (key == "objects") return names_objects;
      if (key == kV2BlobIndexKey) return older_layout && !pruned.blob_index.blobs.empty();
      for (const std::string_view suffix : {".index.json", ".pack"})
        if (key.starts_with("v2/packs/") && key.ends_with(suffix)) {
          const std::string pack = key.substr(9, key.size() - 9 - suffix.size());
          return older_layout && pruned.packs_after.contains(pack);
        }
      return false;
    };
    std::unordered_set<std::string> planned(deletions.keys.begin(), deletions.keys.end());
    auto consider = [&](const std::string& key) {
      const std::string normalized = normalize_remote_key(key);
      if (planned.contains(normalized) || is_named(normalized) || !is_retention_deletion_key(normalized) ||
          used_store(normalized))
        return;
      // Content whose keeper is unknown waits.
      if (plan.kept_without_manifest && !is_manifest_key(normalized)) {
        deferred.push_back(normalized);
        return;
      }
      planned.insert(normalized);
      deletions.add(normalized, normalized.starts_with("objects/"));
    };
    for (const auto& key : uncommitted) consider(key);
    for (const auto& key : journal.pending) consider(key);
  }
  skipped.log();

  // Once the indexes no longer list the pruned snapshots nothing else names these keys: they are
  // on record first, so that a pass cut short anywhere after this is finished later.
  const bool journaled = journal.record && (!deletions.keys.empty() || !journal.pending.empty());
  if (journaled) {
    std::vector<std::string> recorded = deletions.keys;
    recorded.insert(recorded.end(), deferred.begin(), deferred.end());
    if (auto saved = journal.record(recorded); !saved) return fail(std::move(saved.error()));
  }

  // 8–10: the indexes first; nothing is deleted unless all of them are written. Each write
  // merges into what the storage holds now and gives the index as read back after it.
  std::optional<BackupIndex> stored_index;
  if (pruned.index != index) {
    auto stored = save_backup_index(provider, index, pruned.index, sources.index_copies);
    if (!stored) return fail(std::move(stored.error()));
    stored_index = std::move(*stored);
  }
  auto saved = save_v2_backup_index(provider, v2_index, pruned.v2_index, sources.index_copies);
  if (sources.v2_index_saved) *sources.v2_index_saved = saved.has_value();
  if (!saved) return fail(saved.error());
  pruned.v2_index = std::move(*saved);

  // Snapshots another writer listed after this pass read the indexes: what their manifests name
  // stays. While one of them cannot be read, or is of a layout that uses the shared stores, only
  // the pruned snapshots' manifests go, the blob index stays as it is and the rest waits for a
  // later pass.
  bool unknown = false;
  {
    std::unordered_set<std::string> read_ids;
    for (const auto& row : rows) read_ids.insert(row.snapshot_id);
    std::unordered_set<std::uint32_t> needed;
    for (const auto& row : merge_snapshot_listings(stored_index ? stored_index->snapshots : index.snapshots,
                                                   pruned.v2_index.snapshots)) {
      if (read_ids.contains(row.snapshot_id)) continue;
      if (!is_plain_snapshot_id(row.snapshot_id)) {
        unknown = true;
        continue;
      }
      for (const auto prefix : {kManifestPrefix, kStagingPrefix, kV1ManifestPrefix})
        needed.insert(texts.id(manifest_key(prefix, row.snapshot_id)));
      auto loaded = load(row.snapshot_id);
      if (!loaded || !*loaded || (*loaded)->manifest.storage_format != "transparent") {
        unknown = true;
        continue;
      }
      for (const auto& entry : digest_manifest(texts, row, (*loaded)->manifest).entries)
        for_each_named_key(entry, [&](std::uint32_t key) {
          needed.insert(texts.id(normalize_remote_key(texts.text(key))));
        });
    }
    if (!needed.empty() || unknown)
      deletions.keep_if([&](const std::string& key) {
        const std::string normalized = normalize_remote_key(key);
        if (const auto id = texts.find(normalized); id && needed.contains(*id)) return false;
        if (unknown && !is_manifest_key(normalized)) {
          deferred.push_back(normalized);
          return false;
        }
        return true;
      });
  }
  if (older_layout && !pruned.blob_index.blobs.empty() && !unknown)
    if (auto stored = provider.upload(kV2BlobIndexKey, UploadSource(serialize_v2_blob_index(pruned.blob_index)),
                                      "application/json");
        !stored)
      return fail(stored.error().message);

  deletions.run(provider);
  if (journaled && journal.finished) journal.finished(deferred);
  return pruned.v2_index;
}

bool is_retention_deletion_key(std::string_view key) {
  if (is_backup_content_key(key) || key == kV2BlobIndexKey || key == "objects") return true;
  auto named = [&](std::string_view prefix, std::string_view suffix, auto plain) {
    if (!key.starts_with(prefix) || !key.ends_with(suffix) || key.size() < prefix.size() + suffix.size()) return false;
    return plain(key.substr(prefix.size(), key.size() - prefix.size() - suffix.size()));
  };
  return named("objects/", "", is_content_hash) || named("snapshots/", ".json", is_plain_snapshot_id) ||
         named("v2/manifests/", ".json", is_plain_snapshot_id) || named("v2/staging/", ".json", is_plain_snapshot_id) ||
         named("v2/packs/", ".pack", is_plain_pack_id) || named("v2/packs/", ".index.json", is_plain_pack_id);
}

Result<RetentionOutcome> RepositoryRetention::prune_to_retention(std::uint32_t count) {
  if (!provider_) return fail("No cloud storage is connected.");
  auto handle = provider_();
  if (!handle) return fail(handle.error());
  auto index = load_backup_index(**handle);
  if (!index) return fail(index.error());
  auto v2_index = load_v2_backup_index(**handle);
  if (!v2_index) return fail(v2_index.error());
  auto pruned = journal_ ? commit_and_prune_repository(**handle, *index, *v2_index, count, journal_())
                         : commit_and_prune_repository(**handle, *index, *v2_index, count);
  if (!pruned) return fail(pruned.error());
  return RetentionOutcome{.provider = (*handle)->kind(), .remaining = static_cast<std::uint32_t>(pruned->snapshots.size())};
}

}  // namespace tessaline::backup

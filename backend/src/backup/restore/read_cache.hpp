#pragma once

// The short-lived cache of remote index reads shared by the listings and the restore preview:
// the last pair of indexes read for the current storage connection, valid for 30 s on the
// service clock, up to four snapshot manifests and some file lists read while that pair is valid.
//
// Every provider call that stores or deletes invalidates it right before and right after it
// runs (the retrying provider does so), so a listing never shows a repository older than a
// write it could have seen; a load compares the generation before and after its download to
// know whether its result may be kept.
//
//   auto provider = with_provider_retry_read(service);
//   auto pair = read_cached_remote_index(service, **provider);   // downloads at most once per 30 s
//
// Locks: the load lock (one holder, first come first served) is held across a download of the
// pair; the entry lock only for a lookup, a store or an invalidation, never across a download.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/repository/keys.hpp"
#include "backup/providers/provider.hpp"
#include "backup/repository/repository.hpp"
#include "backup/repository/repository_access.hpp"
#include "records/backup_status_records.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

class ByosService;

// An entry is valid for this many milliseconds after its load began (29,999 ms, not 30,000).
inline constexpr std::int64_t kReadCacheLifetimeMs = 30'000;
// Manifests kept with one entry, oldest dropped first.
inline constexpr std::size_t kReadCacheManifests = 4;
// What the file lists kept with one entry may take in memory together, oldest dropped first.
inline constexpr std::uint64_t kReadCacheFileListBytes = 32ull << 20;

using SharedFileList = std::shared_ptr<const std::vector<ArchivedFile>>;

// The storage connection a pair was read through: the provider, the signed-in account the
// runtime is keyed to with the revision of that key, and the revision of the account's
// connection record. Absent parts equal only absent parts.
struct ReadCacheIdentity {
  std::optional<ByosProvider> provider;
  std::optional<std::string> key;
  std::uint64_t key_revision = 0;
  std::optional<std::uint64_t> connection_revision;

  bool operator==(const ReadCacheIdentity&) const = default;
};

// The identity of the service's connection now (the active provider and the runtime's key).
ReadCacheIdentity connection_identity(const ByosService& service);

// Both indexes, shared read-only between the cache and every caller that received them.
struct RemoteIndexPair {
  std::shared_ptr<const BackupIndex> v1;
  std::shared_ptr<const V2BackupIndex> v2;
};

struct CachedManifestLookup {
  bool valid = false;  // the entry was valid for the identity
  std::shared_ptr<const LoadedManifest> manifest;  // none when not cached (or not valid)
};

class RemoteReadCache {
 public:
  std::uint64_t generation() const;

  // A new generation, and no entry.
  void invalidate();

  // The entry's pair when the entry is valid for the identity at `now_ms`; otherwise the entry
  // is dropped, whatever the reason, and none is given.
  std::optional<RemoteIndexPair> lookup_index(const ReadCacheIdentity& identity, std::int64_t now_ms);
  // Replaces the entry with the pair, no manifests, when the generation is still `generation`;
  // true when it was kept.
  bool store_index(std::uint64_t generation, std::int64_t stored_at_ms, RemoteIndexPair pair,
                   ReadCacheIdentity identity);

  CachedManifestLookup lookup_manifest(const ReadCacheIdentity& identity, std::int64_t now_ms,
                                       std::string_view snapshot_id);
  // Keeps the manifest last in the entry's list (replacing one of the same id, dropping the
  // oldest beyond four) when the entry is valid and the generation is still `generation`, the
  // one noted before the manifest was downloaded; otherwise an invalid entry is dropped.
  void store_manifest(const ReadCacheIdentity& identity, std::int64_t now_ms, std::uint64_t generation,
                      std::string snapshot_id, std::shared_ptr<const LoadedManifest> manifest);

  // The list kept under its key, when the entry is valid for the identity. A list never changes
  // under its key (its name is its hash), so one read across a write is as good as any.
  SharedFileList lookup_file_list(const ReadCacheIdentity& identity, std::int64_t now_ms, std::string_view key);
  void store_file_list(const ReadCacheIdentity& identity, std::int64_t now_ms, std::string key, SharedFileList files);

  // The load lock: one holder at a time, waiters served in arrival order.
  class LoadTurn {
   public:
    explicit LoadTurn(RemoteReadCache& cache);
    ~LoadTurn();
    LoadTurn(const LoadTurn&) = delete;
    LoadTurn& operator=(const LoadTurn&) = delete;

   private:
    RemoteReadCache& cache_;
  };

 private:
  struct Entry {
    std::uint64_t generation = 0;
    std::int64_t stored_at_ms = 0;
    RemoteIndexPair pair;
    std::deque<std::pair<std::string, std::shared_ptr<const LoadedManifest>>> manifests;
    std::deque<std::pair<std::string, SharedFileList>> file_lists;
    std::uint64_t file_list_bytes = 0;
    ReadCacheIdentity identity;
  };
  // Under the entry lock.
  bool valid(const ReadCacheIdentity& identity, std::int64_t now_ms) const;

  mutable std::mutex entry_mutex_;
  std::uint64_t generation_ = 0;  // under the entry lock, so an advance and a store never cross
  std::optional<Entry> entry_;

  std::mutex load_mutex_;
  std::condition_variable load_turns_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
};

// The pair through the service's cache: a valid entry is given at once; otherwise one caller at
// a time downloads "index.json" and "v2/index.json" together and keeps them unless something
// was stored or deleted meanwhile. A failed download is the loader's text and is not kept.
Result<RemoteIndexPair> read_cached_remote_index(ByosService& service, CloudStorageProvider& provider);

// The manifest cached for the snapshot id, when the entry is valid for the identity.
CachedManifestLookup lookup_cached_manifest(ByosService& service, const ReadCacheIdentity& identity,
                                            std::string_view snapshot_id);
// Keeps a manifest downloaded after `noted_generation` was read (see RemoteReadCache).
void store_cached_manifest(ByosService& service, const ReadCacheIdentity& identity, std::uint64_t noted_generation,
                           std::string snapshot_id, std::shared_ptr<const LoadedManifest> manifest);
void invalidate_read_cache(ByosService& service);

// A folder item's file list (load_file_list): through the cache when an identity is given, else
// straight from the provider.
Result<SharedFileList> read_file_list(ByosService& service, CloudStorageProvider& provider,
                                      const std::optional<ReadCacheIdentity>& identity, std::string_view key);

// The icon file of an item's folder on this PC ("world_icon.jpeg" for a world, else
// "pack_icon.png"), when that file is there: the interface fetches every icon path it is given.
std::optional<std::string> local_item_icon_path(const std::filesystem::path& folder, BackupItemType type);

// One row per item history record, in order: the figures of the first (newest) version, and the
// local icon of the item's folder (local_item_icon_path) when the overrides know the item.
std::vector<ByosItemHistorySummary> with_item_icon_paths(const std::vector<V2ItemHistoryRecord>& records,
                                                         const ItemOverrides& overrides);

}  // namespace tessaline::backup

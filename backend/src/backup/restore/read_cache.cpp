#include "backup/restore/read_cache.hpp"

#include <atomic>
#include <future>
#include <system_error>

#include "backup/repository/file_lists.hpp"
#include "backup/service.hpp"

namespace tessaline::backup {

ReadCacheIdentity connection_identity(const ByosService& service) {
  auto snapshot = service.connection_access_snapshot([&] { return service.active_provider(); });
  return ReadCacheIdentity{
      .provider = snapshot.value,
      .key = std::move(snapshot.key),
      .key_revision = snapshot.key_revision,
      .connection_revision = snapshot.connection_revision,
  };
}

// ------------------------------------------------------------------ the cache

std::uint64_t RemoteReadCache::generation() const {
  std::lock_guard lock(entry_mutex_);
  return generation_;
}

void RemoteReadCache::invalidate() {
  std::lock_guard lock(entry_mutex_);
  ++generation_;
  entry_.reset();
}

bool RemoteReadCache::valid(const ReadCacheIdentity& identity, std::int64_t now_ms) const {
  if (!entry_) return false;
  if (!(entry_->identity == identity) || entry_->generation != generation_) return false;
  // A clock moved back before the load makes the entry as unusable as an old one.
  if (now_ms < entry_->stored_at_ms) return false;
  return now_ms - entry_->stored_at_ms < kReadCacheLifetimeMs;
}

std::optional<RemoteIndexPair> RemoteReadCache::lookup_index(const ReadCacheIdentity& identity, std::int64_t now_ms) {
  std::lock_guard lock(entry_mutex_);
  if (!valid(identity, now_ms)) {
    entry_.reset();
    return std::nullopt;
  }
  return entry_->pair;
}

bool RemoteReadCache::store_index(std::uint64_t generation, std::int64_t stored_at_ms, RemoteIndexPair pair,
                                  ReadCacheIdentity identity) {
  std::lock_guard lock(entry_mutex_);
  if (generation_ != generation) return false;
  entry_ = Entry{.generation = generation,
                 .stored_at_ms = stored_at_ms,
                 .pair = std::move(pair),
                 .manifests = {},
                 .identity = std::move(identity)};
  return true;
}

CachedManifestLookup RemoteReadCache::lookup_manifest(const ReadCacheIdentity& identity, std::int64_t now_ms,
                                                      std::string_view snapshot_id) {
  std::lock_guard lock(entry_mutex_);
  if (!valid(identity, now_ms)) {
    entry_.reset();
    return {};
  }
  CachedManifestLookup out{.valid = true, .manifest = nullptr};
  for (const auto& [id, manifest] : entry_->manifests)
    if (id == snapshot_id) out.manifest = manifest;
  return out;
}

void RemoteReadCache::store_manifest(const ReadCacheIdentity& identity, std::int64_t now_ms, std::uint64_t generation,
                                     std::string snapshot_id, std::shared_ptr<const LoadedManifest> manifest) {
  std::lock_guard lock(entry_mutex_);
  if (!valid(identity, now_ms)) {
    entry_.reset();
    return;
  }
  // Downloaded across a store or delete: it may already be stale.
  if (generation != generation_ || !manifest) return;
  auto& list = entry_->manifests;
  std::erase_if(list, [&](const auto& pair) { return pair.first == snapshot_id; });
  list.emplace_back(std::move(snapshot_id), std::move(manifest));
  while (list.size() > kReadCacheManifests) list.pop_front();
}

namespace {

// Roughly what a list holds in memory.
std::uint64_t list_bytes(const std::vector<ArchivedFile>& files) {
  std::uint64_t bytes = files.capacity() * sizeof(ArchivedFile);
  for (const auto& file : files) bytes += file.path.capacity() + file.hash.capacity();
  return bytes;
}

}  // namespace

SharedFileList RemoteReadCache::lookup_file_list(const ReadCacheIdentity& identity, std::int64_t now_ms,
                                                 std::string_view key) {
  std::lock_guard lock(entry_mutex_);
  if (!valid(identity, now_ms)) {
    entry_.reset();
    return nullptr;
  }
  for (const auto& [held, files] : entry_->file_lists)
    if (held == key) return files;
  return nullptr;
}

void RemoteReadCache::store_file_list(const ReadCacheIdentity& identity, std::int64_t now_ms, std::string key,
                                      SharedFileList files) {
  std::lock_guard lock(entry_mutex_);
  if (!valid(identity, now_ms)) {
    entry_.reset();
    return;
  }
  if (!files) return;
  const std::uint64_t bytes = list_bytes(*files);
  if (bytes > kReadCacheFileListBytes) return;
  auto& lists = entry_->file_lists;
  for (const auto& held : lists)
    if (held.first == key) return;
  lists.emplace_back(std::move(key), std::move(files));
  entry_->file_list_bytes += bytes;
  while (entry_->file_list_bytes > kReadCacheFileListBytes) {
    entry_->file_list_bytes -= list_bytes(*lists.front().second);
    lists.pop_front();
  }
}

RemoteReadCache::LoadTurn::LoadTurn(RemoteReadCache& cache) : cache_(cache) {
  std::unique_lock lock(cache_.load_mutex_);
  const std::uint64_t ticket = cache_.next_ticket_++;
  cache_.load_turns_.wait(lock, [&] { return cache_.serving_ == ticket; });
}

RemoteReadCache::LoadTurn::~LoadTurn() {
  {
    std::lock_guard lock(cache_.load_mutex_);
    ++cache_.serving_;
  }
  cache_.load_turns_.notify_all();
}

// ------------------------------------------------------------------ reads through the service

namespace {

struct PairDownload {
  Result<BackupIndex> v1 = fail(std::string());
  Result<V2BackupIndex> v2 = fail(std::string());
  std::uint64_t v1_done = 0;
  std::uint64_t v2_done = 0;
};

// Both loads at once; each result carries when it finished, so that the error that came first
// is the one reported.
PairDownload download_pair(CloudStorageProvider& provider) {
  PairDownload out;
  std::atomic<std::uint64_t> finished{0};
  std::future<void> first;
  try {
    first = std::async(std::launch::async, [&] {
      out.v1 = load_backup_index(provider);
      out.v1_done = finished.fetch_add(1) + 1;
    });
  } catch (const std::system_error&) {
    // No thread to be had: one after the other.
    out.v1 = load_backup_index(provider);
    out.v1_done = finished.fetch_add(1) + 1;
  }
  out.v2 = load_v2_backup_index(provider);
  out.v2_done = finished.fetch_add(1) + 1;
  if (first.valid()) first.get();
  return out;
}

}  // namespace

Result<RemoteIndexPair> read_cached_remote_index(ByosService& service, CloudStorageProvider& provider) {
  RemoteReadCache& cache = *service.read_cache();
  const ReadCacheIdentity identity = connection_identity(service);
  if (auto cached = cache.lookup_index(identity, service.byos_now_ms())) return *cached;

  RemoteReadCache::LoadTurn turn(cache);
  // Another caller may have filled the entry while this one waited.
  if (auto cached = cache.lookup_index(identity, service.byos_now_ms())) return *cached;

  const std::uint64_t generation = cache.generation();
  const std::int64_t started_at = service.byos_now_ms();
  PairDownload download = download_pair(provider);
  if (!download.v1 && (download.v2 || download.v1_done < download.v2_done)) return fail(std::move(download.v1.error()));
  if (!download.v2) return fail(std::move(download.v2.error()));

  RemoteIndexPair pair{
      .v1 = std::make_shared<const BackupIndex>(std::move(*download.v1)),
      .v2 = std::make_shared<const V2BackupIndex>(std::move(*download.v2)),
  };
  cache.store_index(generation, started_at, pair, identity);
  return pair;
}

CachedManifestLookup lookup_cached_manifest(ByosService& service, const ReadCacheIdentity& identity,
                                            std::string_view snapshot_id) {
  return service.read_cache()->lookup_manifest(identity, service.byos_now_ms(), snapshot_id);
}

void store_cached_manifest(ByosService& service, const ReadCacheIdentity& identity, std::uint64_t noted_generation,
                           std::string snapshot_id, std::shared_ptr<const LoadedManifest> manifest) {
  service.read_cache()->store_manifest(identity, service.byos_now_ms(), noted_generation, std::move(snapshot_id),
                                       std::move(manifest));
}

void invalidate_read_cache(ByosService& service) { service.read_cache()->invalidate(); }

Result<SharedFileList> read_file_list(ByosService& service, CloudStorageProvider& provider,
                                      const std::optional<ReadCacheIdentity>& identity, std::string_view key) {
  RemoteReadCache& cache = *service.read_cache();
  if (identity)
    if (auto held = cache.lookup_file_list(*identity, service.byos_now_ms(), key)) return held;
  auto loaded = load_file_list(provider, key);
  if (!loaded) return fail(std::move(loaded.error()));
  auto files = std::make_shared<const std::vector<ArchivedFile>>(std::move(*loaded));
  if (identity) cache.store_file_list(*identity, service.byos_now_ms(), std::string(key), files);
  return files;
}

// ------------------------------------------------------------------ item history rows

std::optional<std::string> local_item_icon_path(const std::filesystem::path& folder, BackupItemType type) {
  const std::filesystem::path icon = folder / (type == BackupItemType::world ? "world_icon.jpeg" : "pack_icon.png");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(icon, ec)) return std::nullopt;
  return icon.string();
}

std::vector<ByosItemHistorySummary> with_item_icon_paths(const std::vector<V2ItemHistoryRecord>& records,
                                                         const ItemOverrides& overrides) {
  std::vector<ByosItemHistorySummary> rows;
  rows.reserve(records.size());
  for (const auto& record : records) {
    ByosItemHistorySummary row;
    row.item_key = record.item_key;
    row.item_type = record.item_type;
    row.name = record.name;
    row.uuid = record.uuid;
    row.version_count = static_cast<std::uint32_t>(std::min<std::size_t>(record.versions.size(), UINT32_MAX));
    if (!record.versions.empty()) {
      const auto& latest = record.versions.front();
      row.latest_snapshot_id = latest.snapshot_id;
      row.latest_version_at = latest.created_at;
      row.total_size_bytes = latest.total_size_bytes;
    }
    if (auto found = overrides.find(record.item_key); found != overrides.end())
      row.icon_path = local_item_icon_path(found->second, record.item_type);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tessaline::backup

// The listings' read cache: one download of the index pair per 30 s on the service clock and
// connection, single-flight loads, no entry across a store or delete, no cached failures, the
// manifest list, and the item-history rows.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "backup/connection/provider_access.hpp"
#include "backup/restore/read_cache.hpp"
#include "backup/connection/retry.hpp"
#include "fakes/memory_provider.hpp"
#include "backup/service_fixture.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

using tessaline::testing::MemoryProvider;
using testing::ServiceFixture;
using tessaline::testing::write_file;

constexpr std::int64_t kStart = 1'800'000'000'000;

ByosSnapshotSummary cache_row(std::string id, std::string at) {
  ByosSnapshotSummary r;
  r.snapshot_id = std::move(id);
  r.created_at = std::move(at);
  return r;
}

// A service connected to Dropbox through state-held access, its provider client the in-memory
// store, its clock set by the test.
struct CacheRig {
  CacheRig() {
    ServiceFixture::Options options;
    options.state.active_provider = ByosProvider::dropbox;
    options.state.tokens_by_provider[ByosProvider::dropbox] =
        ProviderTokenSet{.access_token = "a", .expires_at = 253'402'300'000'000};
    options.state.tokens_by_provider[ByosProvider::google_drive] =
        ProviderTokenSet{.access_token = "g", .expires_at = 253'402'300'000'000};
    options.providers = ProviderClient::mock(memory, std::nullopt, sleeper);
    fixture.emplace(std::move(options));
    service().set_clock_override(kStart);
    BackupIndex v1;
    v1.snapshots = {cache_row("s1", "2025-01-01T00:00:00Z")};
    V2BackupIndex v2;
    v2.snapshots = {cache_row("s2", "2025-01-02T00:00:00Z")};
    memory->put("index.json", serialize_backup_index(v1));
    memory->put("v2/index.json", serialize_v2_backup_index(v2));
  }
  ByosService& service() { return *fixture->service; }
  std::shared_ptr<RetryingProvider> handle() {
    auto handle = with_provider_retry_read(service());
    if (!handle) throw std::runtime_error(handle.error());
    return *handle;
  }
  Result<RemoteIndexPair> read() { return read_cached_remote_index(service(), *handle()); }
  std::size_t downloads() const { return memory->calls("download").size(); }

  std::shared_ptr<MemoryProvider> memory = std::make_shared<MemoryProvider>(ByosProvider::dropbox);
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>(clock);
  std::optional<ServiceFixture> fixture;
};

TEST(ReadCache, AnEntryServesThe30SecondsOfItsConnection) {
  struct Case {
    const char* name;
    std::function<void(CacheRig&)> between;
    std::size_t downloads;  // after both reads
  };
  const std::vector<Case> cases = {
      {"29,999 ms later", [](CacheRig& t) { t.service().set_clock_override(kStart + 29'999); }, 2},
      {"30,000 ms later", [](CacheRig& t) { t.service().set_clock_override(kStart + 30'000); }, 4},
      {"the clock moved back", [](CacheRig& t) { t.service().set_clock_override(kStart - 1); }, 4},
      {"another provider",
       [](CacheRig& t) {
         (void)t.service().change_state([](BackupStoreState& s) { s.active_provider = ByosProvider::google_drive; });
       },
       4},
      {"another sign-in period",
       [](CacheRig& t) { t.service().with_connection_runtime([](ByosConnectionRuntime& r) { ++r.key_revision; }); },
       4},
      {"something stored", [](CacheRig& t) { ASSERT_TRUE(t.handle()->upload("x", UploadSource(std::string("1")), "a")); },
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CacheRig t;
    auto first = t.read();
    ASSERT_TRUE(first) << first.error();
    c.between(t);
    auto second = t.read();
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(t.downloads(), c.downloads);
    EXPECT_EQ(second->v1->snapshots, first->v1->snapshots);
    EXPECT_EQ(second->v2->snapshots.at(0).snapshot_id, "s2");
  }
}

TEST(ReadCache, ConcurrentListingsDownloadThePairOnce) {
  CacheRig t;
  auto latch = t.memory->hold("download", "v2/index.json");
  std::atomic<int> started{0};
  std::vector<std::future<Result<RemoteIndexPair>>> reads;
  for (int i = 0; i < 5; ++i)
    reads.push_back(std::async(std::launch::async, [&] {
      ++started;
      return t.read();
    }));
  latch->wait_reached();
  while (started.load() < 5) std::this_thread::yield();
  latch->release();
  for (auto& read : reads) {
    auto pair = read.get();
    ASSERT_TRUE(pair) << pair.error();
    EXPECT_EQ(pair->v2->snapshots.size(), 1u);
  }
  EXPECT_EQ(t.downloads(), 2u);
}

TEST(ReadCache, ADownloadAcrossAnUploadIsNotKept) {
  CacheRig t;
  auto latch = t.memory->hold("download", "v2/index.json");
  auto read = std::async(std::launch::async, [&] { return t.read(); });
  latch->wait_reached();
  ASSERT_TRUE(t.handle()->upload("v2/index.json", UploadSource(serialize_v2_backup_index({})), "application/json"));
  latch->release();
  ASSERT_TRUE(read.get());
  // The next listing sees the uploaded index, not the one read across the upload.
  auto next = t.read();
  ASSERT_TRUE(next) << next.error();
  EXPECT_TRUE(next->v2->snapshots.empty());
  EXPECT_EQ(t.downloads(), 4u);
}

TEST(ReadCache, AFailedDownloadIsNotKept) {
  CacheRig t;
  t.memory->fail("download", "v2/index.json", {"Dropbox download failed: HTTP 400", 400}, 1);
  auto failed = t.read();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Failed to download backup index 'v2/index.json': Dropbox download failed: HTTP 400");
  auto next = t.read();
  ASSERT_TRUE(next) << next.error();
  EXPECT_EQ(t.downloads(), 4u);
}

TEST(ReadCache, MissingIndexesAreAnEmptyRepositoryAndCached) {
  CacheRig t;
  auto empty = std::make_shared<MemoryProvider>(ByosProvider::dropbox);
  ASSERT_TRUE(read_cached_remote_index(t.service(), *empty));
  auto again = read_cached_remote_index(t.service(), *empty);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->v1->snapshots.empty());
  EXPECT_EQ(again->v2->version, 2u);
  EXPECT_EQ(empty->calls("download").size(), 2u);
}

std::shared_ptr<const LoadedManifest> manifest(std::string id) {
  auto out = std::make_shared<LoadedManifest>();
  out->manifest.snapshot_id = std::move(id);
  out->storage_tag = "v2";
  return out;
}

TEST(ReadCache, KeepsTheFourManifestsStoredLast) {
  RemoteReadCache cache;
  const ReadCacheIdentity identity{.provider = ByosProvider::dropbox, .key = "acc", .key_revision = 3};
  auto lookup = [&](std::string_view id) { return cache.lookup_manifest(identity, kStart, id); };
  EXPECT_FALSE(lookup("a").valid);  // no entry yet
  ASSERT_TRUE(cache.store_index(cache.generation(), kStart, {}, identity));

  const std::uint64_t noted = cache.generation();
  for (const char* id : {"a", "b", "c", "d"}) cache.store_manifest(identity, kStart, noted, id, manifest(id));
  cache.store_manifest(identity, kStart, noted, "a", manifest("a"));  // moves to the end
  cache.store_manifest(identity, kStart, noted, "e", manifest("e"));  // evicts "b", the oldest now
  EXPECT_TRUE(lookup("b").valid);
  EXPECT_EQ(lookup("b").manifest, nullptr);
  for (const char* id : {"a", "c", "d", "e"}) {
    auto found = lookup(id);
    ASSERT_NE(found.manifest, nullptr) << id;
    EXPECT_EQ(found.manifest->manifest.snapshot_id, id);
  }

  // A manifest downloaded across an invalidation is not kept, and the entry is gone.
  cache.invalidate();
  cache.store_manifest(identity, kStart, noted, "f", manifest("f"));
  EXPECT_FALSE(lookup("f").valid);
  // Another identity drops the entry.
  ASSERT_TRUE(cache.store_index(cache.generation(), kStart, {}, identity));
  auto other = identity;
  other.connection_revision = 1;
  EXPECT_FALSE(cache.lookup_manifest(other, kStart, "a").valid);
  EXPECT_FALSE(lookup("a").valid);
}

TEST(ReadCache, ItemHistoryRowsCarryTheNewestVersionAndALocalIcon) {
  auto version = [](std::string snapshot, std::string at, std::uint64_t size) {
    return ByosItemVersionSummary{.snapshot_id = std::move(snapshot), .created_at = std::move(at), .total_size_bytes = size};
  };
  const std::vector<V2ItemHistoryRecord> records = {
      {.item_key = "world:w", .item_type = BackupItemType::world, .name = "W", .uuid = "w",
       .versions = {version("s2", "2025-02-01T00:00:00Z", 20), version("s1", "2025-01-01T00:00:00Z", 10)}},
      {.item_key = "resource:r", .item_type = BackupItemType::resource, .name = "R", .uuid = "r", .versions = {}},
      {.item_key = "world:gone", .item_type = BackupItemType::world, .name = "G", .uuid = "gone",
       .versions = {version("s1", "2025-01-01T00:00:00Z", 5)}},
  };
  const TempDir game;
  const auto world = game.path() / "minecraftWorlds/w";
  const auto pack = game.path() / "resource_packs/r";
  write_file(world / "world_icon.jpeg", "jpeg");
  write_file(pack / "manifest.json", "{}");
  const ItemOverrides overrides = {{"world:w", world.string()}, {"resource:r", pack.string()}};
  const auto rows = with_item_icon_paths(records, overrides);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(json::encode(rows[0]).dump(),
            R"({"itemKey":"world:w","itemType":"world","name":"W","uuid":"w","versionCount":2,)"
            R"("latestSnapshotId":"s2","latestVersionAt":"2025-02-01T00:00:00Z","totalSizeBytes":20,)"
            R"("iconPath":)" + nlohmann::json((world / "world_icon.jpeg").string()).dump() + "}");
  // A pack on this PC without an icon file: no path the interface would ask for in vain.
  EXPECT_EQ(json::encode(rows[1]).dump(),
            R"({"itemKey":"resource:r","itemType":"resource","name":"R","uuid":"r","versionCount":0,)"
            R"("latestSnapshotId":null,"latestVersionAt":null,"totalSizeBytes":0})");
  EXPECT_FALSE(rows[2].icon_path);  // not on this PC, though its default folder could be named
}

}  // namespace
}  // namespace tessaline::backup

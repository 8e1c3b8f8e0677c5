#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "backup/repository/content.hpp"
#include "backup/repository/history.hpp"
#include "backup/repository/keys.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/run/retention.hpp"
#include "fakes/memory_provider.hpp"

namespace tessaline::backup {
namespace {

using tessaline::testing::MemoryProvider;

// Records every delete as asked, before any check of the provider's own, then passes it on.
class DeleteRecorder final : public CloudStorageProvider {
 public:
  explicit DeleteRecorder(std::shared_ptr<MemoryProvider> inner) : inner_(std::move(inner)) {}
  ByosProvider kind() const override { return inner_->kind(); }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view type) override {
    return inner_->upload(key, std::move(source), type);
  }
  ProviderResult<std::optional<std::string>> download(std::string_view key) override { return inner_->download(key); }
  ProviderStatus delete_object(std::string_view key) override {
    {
      std::lock_guard lock(mutex_);
      deletes_.emplace_back(key);
    }
    return inner_->delete_object(key);
  }
  ProviderStatus delete_all_backups() override { return inner_->delete_all_backups(); }
  ProviderResult<std::uint32_t> legacy_sweep(std::uint32_t limit) override { return inner_->legacy_sweep(limit); }
  ProviderResult<std::uint64_t> storage_usage() override { return inner_->storage_usage(); }

  std::set<std::string> deletes() const {
    std::lock_guard lock(mutex_);
    return {deletes_.begin(), deletes_.end()};
  }

 private:
  std::shared_ptr<MemoryProvider> inner_;
  mutable std::mutex mutex_;
  std::vector<std::string> deletes_;
};

std::string hex(char c) { return std::string(64, c); }

BackupFileEntry entry(std::string item, std::string hash, std::string object_key,
                      std::optional<std::string> version_key = std::nullopt) {
  BackupFileEntry e;
  e.item_key = item;
  e.file_key = item + "/" + item + ".mcpack";
  e.relative_path = item + ".mcpack";
  e.size = 10;
  e.hash = std::move(hash);
  e.object_key = std::move(object_key);
  e.version_key = std::move(version_key);
  return e;
}

SnapshotItemMetadata item_of(const std::string& key) {
  SnapshotItemMetadata item;
  item.item_key = key;
  item.name = key;
  item.container_folder = "resource_packs";
  item.folder_name = key;
  item.uuid = key + "-uuid";
  return item;
}

ByosSnapshotSummary row(std::string id, std::string created_at, std::uint32_t items = 1) {
  ByosSnapshotSummary r;
  r.snapshot_id = std::move(id);
  r.created_at = std::move(created_at);
  r.item_count = items;
  return r;
}

SnapshotManifest manifest(const ByosSnapshotSummary& r, std::vector<BackupFileEntry> entries,
                          std::optional<std::string> format = "transparent", std::uint32_t version = 2) {
  SnapshotManifest m;
  m.version = version;
  m.storage_format = std::move(format);
  m.snapshot_id = r.snapshot_id;
  m.created_at = r.created_at;
  std::set<std::string> seen;
  for (const auto& e : entries)
    if (seen.insert(e.item_key).second) m.items.push_back(item_of(e.item_key));
  m.entries = std::move(entries);
  return m;
}

// A repository in memory: rows and manifests of both layouts, the blob index and stored content.
struct Repo {
  std::shared_ptr<MemoryProvider> memory = std::make_shared<MemoryProvider>();
  DeleteRecorder provider{memory};
  BackupIndex index;
  V2BackupIndex v2;

  void add_v2(const ByosSnapshotSummary& r, const SnapshotManifest& m, bool store_manifest = true) {
    v2.snapshots.insert(v2.snapshots.begin(), r);
    if (store_manifest) {
      memory->put(manifest_key(kManifestPrefix, r.snapshot_id), serialize_snapshot_manifest(m));
      memory->put(manifest_key(kStagingPrefix, r.snapshot_id), serialize_snapshot_manifest(m));
    }
    for (const auto& e : m.entries) {
      memory->put(e.object_key, "content");
      if (auto version = entry_object_key(e)) memory->put(*version, "content");
    }
  }
  void add_v1(const ByosSnapshotSummary& r, const SnapshotManifest& m) {
    index.snapshots.insert(index.snapshots.begin(), r);
    memory->put(manifest_key(kV1ManifestPrefix, r.snapshot_id), serialize_snapshot_manifest(m));
    for (const auto& e : m.entries) {
      memory->put(e.object_key, "content");
      const std::string hash = e.object_key.substr(std::string("objects/").size());
      if (std::find(index.object_hashes.begin(), index.object_hashes.end(), hash) == index.object_hashes.end())
        index.object_hashes.push_back(hash);
    }
  }
  void save_indexes() {
    memory->put(std::string(kBackupIndexKey), serialize_backup_index(index));
    memory->put(std::string(kV2BackupIndexKey), serialize_v2_backup_index(v2));
  }
  Result<V2BackupIndex> prune(std::uint32_t count) {
    memory->clear_calls();
    return commit_and_prune_repository(provider, index, v2, count);
  }
  bool has(const std::string& key) const { return memory->object(key).has_value(); }
  std::vector<std::string> ids(const V2BackupIndex& pruned) const {
    std::vector<std::string> out;
    for (const auto& r : pruned.snapshots) out.push_back(r.snapshot_id);
    return out;
  }
};

std::vector<std::string> call_texts(const MemoryProvider& provider) {
  std::vector<std::string> out;
  for (const auto& call : provider.calls()) out.push_back(call.operation + " " + call.key);
  return out;
}

// A journal in memory: what a pass recorded, and what it left once it finished.
struct MemoryJournal {
  std::vector<std::string> pending;
  std::optional<std::vector<std::string>> recorded;
  std::optional<std::vector<std::string>> left;
  std::optional<std::string> refuse;  // the record fails with this text
  std::function<void()> on_record;

  RetentionJournal journal() {
    RetentionJournal out;
    out.pending = pending;
    out.record = [this](const std::vector<std::string>& keys) -> Status {
      if (on_record) on_record();
      if (refuse) return fail(*refuse);
      recorded = keys;
      return ok();
    };
    out.finished = [this](const std::vector<std::string>& keys) { left = keys; };
    return out;
  }
};

// A pass writes only what changes: the second index when its rows or rebuilt histories do (it
// is read from the storage either way), the first only when a row or hash of it goes, the blob
// index only for snapshots of the layouts that used it.
TEST(Retention, DocumentsThatWouldStayAsTheyAreAreNotWritten) {
  {
    SCOPED_TRACE("empty repository");
    Repo repo;
    repo.index.version = 3;
    auto pruned = repo.prune(10);
    ASSERT_TRUE(pruned) << pruned.error();
    EXPECT_EQ(call_texts(*repo.memory), (std::vector<std::string>{"download v2/index.json"}));
    EXPECT_FALSE(repo.memory->object("v2/index.json"));
    EXPECT_EQ(*pruned, V2BackupIndex{});
  }
  {
    SCOPED_TRACE("a first-layout row pruned");
    Repo repo;
    repo.index.version = 3;
    auto old_row = row("v1old", "2024-01-01T00:00:00Z");
    repo.add_v1(old_row, manifest(old_row, {entry("A", hex('a'), "objects/" + hex('a'))}, std::nullopt, 1));
    auto new_row = row("v2new", "2024-02-01T00:00:00Z");
    repo.add_v2(new_row, manifest(new_row, {entry("B", hex('b'), "resource_packs/B.mcpack")}));
    repo.save_indexes();
    auto pruned = repo.prune(1);
    ASSERT_TRUE(pruned) << pruned.error();
    auto index = parse_backup_index(*repo.memory->object("index.json"));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->version, 3u);
    EXPECT_TRUE(index->snapshots.empty());
    EXPECT_EQ(repo.memory->content_type("index.json"), "application/json");
    // The first-layout snapshot used the older stores: the blob index was read.
    const auto downloads = call_texts(*repo.memory);
    EXPECT_NE(std::find(downloads.begin(), downloads.end(), "download v2/blob-index.json"), downloads.end());
  }
}

// Three transparent snapshots: item A unchanged in s1 and s2 (one version copy shared), changed
// in s3; item B only in s1.
struct ThreeSnapshots : Repo {
  ByosSnapshotSummary s1 = row("s1", "2024-05-01T10:00:00.000Z");
  ByosSnapshotSummary s2 = row("s2", "2024-05-02T10:00:00.000Z");
  ByosSnapshotSummary s3 = row("s3", "2024-05-03T10:00:00.000Z");
  std::string a1 = "versions/" + hex('1') + ".mcpack";
  std::string a3 = "versions/" + hex('3') + ".mcpack";
  std::string b1 = "versions/" + hex('b') + ".mcpack";
  ThreeSnapshots() {
    add_v2(s1, manifest(s1, {entry("A", hex('1'), "resource_packs/A.mcpack", a1),
                             entry("B", hex('b'), "resource_packs/B.mcpack", b1)}));
    add_v2(s2, manifest(s2, {entry("A", hex('1'), "resource_packs/A.mcpack", a1)}));
    add_v2(s3, manifest(s3, {entry("A", hex('3'), "resource_packs/A.mcpack", a3)}));
    save_indexes();
  }
};

TEST(Retention, CountDecidesWhatStaysAndSharedCopiesSurvive) {
  struct Case {
    std::uint32_t count;
    std::vector<std::string> kept;
    std::set<std::string> deleted;  // besides the blob index
  };
  const ThreeSnapshots names;
  const std::vector<Case> cases = {
      {0, {"s3"},
       {"v2/manifests/s1.json", "v2/staging/s1.json", "v2/manifests/s2.json", "v2/staging/s2.json", names.a1,
        names.b1, "resource_packs/B.mcpack"}},
      {1, {"s3"},
       {"v2/manifests/s1.json", "v2/staging/s1.json", "v2/manifests/s2.json", "v2/staging/s2.json", names.a1,
        names.b1, "resource_packs/B.mcpack"}},
      // s1 goes; its copy of A is shared with the kept s2 and stays.
      {2, {"s3", "s2"}, {"v2/manifests/s1.json", "v2/staging/s1.json", names.b1, "resource_packs/B.mcpack"}},
      {3, {"s3", "s2", "s1"}, {}},
      {7, {"s3", "s2", "s1"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    ThreeSnapshots repo;
    auto pruned = repo.prune(c.count);
    ASSERT_TRUE(pruned) << pruned.error();
    EXPECT_EQ(repo.ids(*pruned), c.kept);
    auto deleted = repo.provider.deletes();
    deleted.erase("v2/blob-index.json");
    EXPECT_EQ(deleted, c.deleted);
    for (const auto& key : c.deleted) EXPECT_FALSE(repo.has(key)) << key;
    // The category archive of A is named by every snapshot and is never deleted.
    EXPECT_TRUE(repo.has("resource_packs/A.mcpack"));
    EXPECT_TRUE(repo.has(repo.a3));
    // Saved exactly as returned, and every history version points at a kept snapshot.
    EXPECT_EQ(*parse_v2_backup_index(*repo.memory->object("v2/index.json")), *pruned);
    const std::set<std::string> kept(c.kept.begin(), c.kept.end());
    for (const auto& record : pruned->item_histories) {
      EXPECT_LE(record.versions.size(), std::max<std::size_t>(c.count, 1));
      EXPECT_FALSE(record.versions.empty());
      for (const auto& version : record.versions) EXPECT_TRUE(kept.contains(version.snapshot_id));
    }
    // The second index is written even when nothing is pruned; the first, which lists nothing,
    // is left as it is.
    std::vector<std::string> uploads;
    for (const auto& call : repo.memory->calls("upload")) uploads.push_back(call.key);
    EXPECT_EQ(uploads, std::vector<std::string>{"v2/index.json"});
  }
}

TEST(Retention, HistoriesAreRebuiltFromKeptSnapshotsAndCutToTheCount) {
  ThreeSnapshots repo;
  auto pruned = repo.prune(2);
  ASSERT_TRUE(pruned) << pruned.error();
  ASSERT_EQ(pruned->item_histories.size(), 1u);  // B lived only in the pruned s1
  const auto& a = pruned->item_histories[0];
  EXPECT_EQ(a.item_key, "A");
  ASSERT_EQ(a.versions.size(), 2u);
  EXPECT_EQ(a.versions[0].snapshot_id, "s3");
  EXPECT_EQ(a.versions[0].changed_files, 1u);
  EXPECT_EQ(a.versions[1].snapshot_id, "s2");
}

TEST(Retention, LegacyObjectsGoOneByOneOrAsTheWholeFolder) {
  // v1 snapshot o1 uses objects h1, h2; o2 uses h1 only.
  auto build = [](Repo& repo) {
    auto o1 = row("o1", "2023-01-01T00:00:00Z");
    auto o2 = row("o2", "2023-02-01T00:00:00Z");
    repo.add_v1(o1, manifest(o1, {entry("A", hex('1'), "objects/" + hex('1')), entry("B", hex('2'), "objects/" + hex('2'))},
                             std::nullopt, 1));
    repo.add_v1(o2, manifest(o2, {entry("A", hex('1'), "objects/" + hex('1'))}, std::nullopt, 1));
  };
  {
    Repo repo;
    build(repo);
    repo.save_indexes();
    auto pruned = repo.prune(1);
    ASSERT_TRUE(pruned) << pruned.error();
    EXPECT_EQ(repo.provider.deletes(), (std::set<std::string>{"snapshots/o1.json", "objects/" + hex('2'),
                                                               "v2/blob-index.json"}));
    auto index = parse_backup_index(*repo.memory->object("index.json"));
    EXPECT_EQ(index->object_hashes, std::vector<std::string>{hex('1')});
    ASSERT_EQ(index->snapshots.size(), 1u);
    EXPECT_EQ(index->snapshots[0].snapshot_id, "o2");
  }
  {
    // A newer v2 snapshot takes the only place: no kept snapshot refers to any object.
    Repo repo;
    build(repo);
    auto s = row("s", "2024-01-01T00:00:00Z");
    repo.add_v2(s, manifest(s, {entry("A", hex('9'), "resource_packs/A.mcpack", "versions/" + hex('9') + ".mcpack")}));
    repo.save_indexes();
    auto pruned = repo.prune(1);
    ASSERT_TRUE(pruned) << pruned.error();
    auto deletes = repo.provider.deletes();
    EXPECT_TRUE(deletes.contains("objects"));
    for (const auto& key : deletes) EXPECT_FALSE(key.starts_with("objects/")) << key;
    EXPECT_TRUE(parse_backup_index(*repo.memory->object("index.json"))->object_hashes.empty());
  }
}

TEST(Retention, PacksNoKeptBlobNeedsAreDeletedAndTheBlobIndexRewritten) {
  Repo repo;
  auto old_row = row("p1", "2024-01-01T00:00:00Z");
  auto new_row = row("p2", "2024-02-01T00:00:00Z");
  repo.add_v2(old_row, manifest(old_row, {entry("A", hex('a'), "")}, "packed"));
  repo.add_v2(new_row, manifest(new_row, {entry("B", hex('b'), "")}, "packed"));
  repo.save_indexes();
  V2BlobIndex blobs;
  blobs.blobs[hex('a')] = V2BlobLocation{"packA", 0, 5, std::nullopt};
  blobs.blobs[hex('b')] = V2BlobLocation{"packB", 0, 5, "deflate"};
  repo.memory->put("v2/blob-index.json", serialize_v2_blob_index(blobs));
  auto pruned = repo.prune(1);
  ASSERT_TRUE(pruned) << pruned.error();
  EXPECT_EQ(repo.provider.deletes(), (std::set<std::string>{"v2/manifests/p1.json", "v2/staging/p1.json",
                                                             "v2/packs/packA.pack", "v2/packs/packA.index.json"}));
  auto stored = parse_v2_blob_index(*repo.memory->object("v2/blob-index.json"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->blobs.size(), 1u);
  EXPECT_EQ(stored->blobs.at(hex('b')).pack_id, "packB");
}

// Remote documents name keys; none of them may reach outside the content folders.
TEST(Retention, KeysFromRemoteDocumentsNeverDeleteOutsideContentFolders) {
  struct Case {
    const char* name;
    std::function<void(Repo&)> build;
  };
  const auto old_row = row("old", "2024-01-01T00:00:00Z");
  const auto new_row = row("new", "2024-02-01T00:00:00Z");
  auto keep_new = [new_row](Repo& repo) {
    repo.add_v2(new_row, manifest(new_row, {entry("K", hex('k'), "resource_packs/K.mcpack", "versions/" + hex('k'))}));
  };
  const std::vector<Case> cases = {
      {"objectKey empty, up and out, or an index",
       [&](Repo& repo) {
         auto m = manifest(old_row, {entry("A", "../x", ""), entry("B", "short", "../v2/index.json"),
                                     entry("C", "short", "v2/index.json"), entry("D", "short", "versions"),
                                     entry("E", "short", "resource_packs/../index.json")});
         repo.add_v2(old_row, m, true);
         keep_new(repo);
       }},
      {"object hash not a content hash",
       [&](Repo& repo) {
         auto o = row("o", "2023-01-01T00:00:00Z");
         repo.add_v1(o, manifest(o, {entry("A", hex('1'), "objects/" + hex('1'))}, std::nullopt, 1));
         auto o2 = row("o2", "2023-06-01T00:00:00Z");
         repo.add_v1(o2, manifest(o2, {entry("A", hex('2'), "objects/" + hex('2'))}, std::nullopt, 1));
         repo.index.object_hashes.push_back("../x");
         repo.index.object_hashes.push_back("index.json");
       }},
      {"pack id with a path",
       [&](Repo& repo) {
         repo.add_v2(old_row, manifest(old_row, {entry("A", hex('a'), "")}, "packed"));
         keep_new(repo);
         V2BlobIndex blobs;
         blobs.blobs[hex('a')] = V2BlobLocation{"a/../../v2/index", 0, 1, std::nullopt};
         repo.memory->put("v2/blob-index.json", serialize_v2_blob_index(blobs));
       }},
      {"snapshot id with a path",
       [&](Repo& repo) {
         auto bad = row("../index", "2023-01-01T00:00:00Z");
         repo.v2.snapshots.push_back(bad);
         repo.index.snapshots.push_back(row("../../x", "2023-01-01T00:00:00Z"));
         keep_new(repo);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Repo repo;
    c.build(repo);
    repo.save_indexes();
    auto pruned = repo.prune(1);
    ASSERT_TRUE(pruned) << pruned.error();
    for (const auto& key : repo.provider.deletes()) {
      const bool allowed = is_backup_content_key(key) || key == "v2/blob-index.json" ||
                           (key.starts_with("v2/manifests/") && key.find("..") == std::string::npos) ||
                           (key.starts_with("v2/staging/") && key.find("..") == std::string::npos) ||
                           (key.starts_with("snapshots/") && key.find("..") == std::string::npos) ||
                           (key.starts_with("v2/packs/") && key.find("..") == std::string::npos) ||
                           (key.starts_with("objects/") && is_content_hash(key.substr(8)));
      EXPECT_TRUE(allowed) << key;
    }
    EXPECT_TRUE(repo.has("v2/index.json"));
    EXPECT_TRUE(repo.has("index.json"));
    EXPECT_TRUE(repo.has("resource_packs/K.mcpack") || !repo.v2.snapshots.size());
  }
}

TEST(Retention, ARowWithoutManifestIsKeptAndProtectsSharedStores) {
  Repo repo;
  auto o = row("o", "2023-01-01T00:00:00Z");
  repo.add_v1(o, manifest(o, {entry("A", hex('1'), "objects/" + hex('1'))}, std::nullopt, 1));
  auto older = row("older", "2024-01-01T00:00:00Z");
  repo.add_v2(older, manifest(older, {entry("A", hex('a'), "resource_packs/A.mcpack", "versions/" + hex('a') + ".mcpack")}));
  auto newest = row("newest", "2024-02-01T00:00:00Z");
  repo.add_v2(newest, manifest(newest, {entry("A", hex('n'), "resource_packs/A.mcpack")}), false);
  repo.save_indexes();
  V2BlobIndex blobs;
  blobs.blobs[hex('p')] = V2BlobLocation{"pack1", 0, 1, std::nullopt};
  repo.memory->put("v2/blob-index.json", serialize_v2_blob_index(blobs));

  auto pruned = repo.prune(1);
  ASSERT_TRUE(pruned) << pruned.error();
  // The newest row lacks its manifest: it is kept and does not count, so "older" stays too.
  EXPECT_EQ(repo.ids(*pruned), (std::vector<std::string>{"newest", "older"}));
  EXPECT_TRUE(repo.has("v2/manifests/older.json"));
  EXPECT_TRUE(repo.has("versions/" + hex('a') + ".mcpack"));
  EXPECT_TRUE(repo.has("resource_packs/A.mcpack"));
  // The pruned v1 snapshot's manifest goes, but no shared store does.
  EXPECT_EQ(repo.provider.deletes(), std::set<std::string>{"snapshots/o.json"});
  EXPECT_TRUE(repo.has("objects/" + hex('1')));
  EXPECT_EQ(parse_backup_index(*repo.memory->object("index.json"))->object_hashes, std::vector<std::string>{hex('1')});
  auto blob_index = repo.memory->object("v2/blob-index.json");
  ASSERT_TRUE(blob_index);
  EXPECT_EQ(parse_v2_blob_index(*blob_index)->blobs.size(), 1u);

  // Content only pruned snapshots name may be the manifest-less one's too: it waits, while the
  // pruned snapshots' manifests go.
  ThreeSnapshots three;
  const auto unread = row("unread", "2024-06-01T00:00:00.000Z");
  three.v2.snapshots.insert(three.v2.snapshots.begin(), unread);
  three.save_indexes();
  MemoryJournal journal;
  ASSERT_TRUE(commit_and_prune_repository(three.provider, three.index, three.v2, 1, journal.journal()));
  EXPECT_EQ(three.provider.deletes(), (std::set<std::string>{"v2/manifests/s1.json", "v2/staging/s1.json",
                                                              "v2/manifests/s2.json", "v2/staging/s2.json"}));
  ASSERT_TRUE(journal.left);
  EXPECT_EQ(std::set<std::string>(journal.left->begin(), journal.left->end()),
            (std::set<std::string>{three.a1, three.b1, "resource_packs/B.mcpack"}));
}

TEST(Retention, FailuresBeforeTheIndexesAreWrittenDeleteNothing) {
  struct Case {
    const char* operation;
    const char* key;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"download", "v2/manifests/s2.json", "Failed to download snapshot manifest 'v2/manifests/s2.json': HTTP 503"},
      {"download", "v2/blob-index.json", "Failed to download blob index 'v2/blob-index.json': HTTP 503"},
      {"upload", "index.json", "HTTP 503"},
      {"upload", "v2/index.json", "HTTP 503"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + c.key);
    ThreeSnapshots repo;
    // An older first-layout snapshot: the pass rewrites "index.json" and reads the blob index.
    const auto old_row = row("o", "2023-01-01T00:00:00Z");
    repo.add_v1(old_row, manifest(old_row, {entry("Z", hex('9'), "objects/" + hex('9'))}, std::nullopt, 1));
    repo.save_indexes();
    repo.memory->fail(c.operation, c.key, {"HTTP 503", 503});
    auto pruned = repo.prune(1);
    ASSERT_FALSE(pruned);
    EXPECT_EQ(pruned.error(), c.expected);
    EXPECT_TRUE(repo.provider.deletes().empty());
    EXPECT_TRUE(repo.has("v2/manifests/s1.json"));
  }
  {
    SCOPED_TRACE("a manifest read that throws");
    ThreeSnapshots repo;
    RetentionSources sources;
    sources.load_manifest = [&](std::string_view id) -> Result<std::optional<LoadedManifest>> {
      if (id == "s2") throw std::runtime_error("bad_alloc");
      return load_snapshot_manifest(*repo.memory, id);
    };
    repo.memory->clear_calls();
    auto pruned = commit_and_prune_repository(repo.provider, repo.index, repo.v2, 1, {}, {}, sources);
    ASSERT_FALSE(pruned);
    EXPECT_EQ(pruned.error(), "Snapshot manifest loading failed: bad_alloc");
    EXPECT_TRUE(repo.memory->calls("upload").empty());
    EXPECT_TRUE(repo.provider.deletes().empty());
  }
  // Failed deletes change nothing in the result.
  ThreeSnapshots repo;
  repo.memory->fail("delete", "", {"HTTP 500", 500});
  auto pruned = repo.prune(1);
  ASSERT_TRUE(pruned) << pruned.error();
  EXPECT_EQ(repo.ids(*pruned), std::vector<std::string>{"s3"});
}

TEST(Retention, WhatAPassMeansToDeleteIsOnRecordBeforeItWritesAnIndex) {
  ThreeSnapshots repo;
  MemoryJournal journal;
  journal.on_record = [&] { EXPECT_TRUE(repo.memory->calls("upload").empty()); };
  repo.memory->clear_calls();
  ASSERT_TRUE(commit_and_prune_repository(repo.provider, repo.index, repo.v2, 1, journal.journal()));
  ASSERT_TRUE(journal.recorded);
  EXPECT_EQ(std::set<std::string>(journal.recorded->begin(), journal.recorded->end()),
            (std::set<std::string>{"v2/manifests/s1.json", "v2/staging/s1.json", "v2/manifests/s2.json",
                                   "v2/staging/s2.json", repo.a1, repo.b1, "resource_packs/B.mcpack"}));
  EXPECT_EQ(journal.left, std::vector<std::string>{});

  // A record that cannot be saved stops the pass before it writes or deletes anything.
  ThreeSnapshots refused;
  MemoryJournal failing;
  failing.refuse = "Could not save backup state.";
  refused.memory->clear_calls();
  auto pruned = commit_and_prune_repository(refused.provider, refused.index, refused.v2, 1, failing.journal());
  ASSERT_FALSE(pruned);
  EXPECT_EQ(pruned.error(), "Could not save backup state.");
  EXPECT_TRUE(refused.memory->calls("upload").empty());
  EXPECT_TRUE(refused.provider.deletes().empty());
  EXPECT_FALSE(failing.left);
}

// A pass cut short after its record, before or after the indexes were written: the next pass,
// given what was recorded, deletes what no snapshot it keeps needs, and nothing else.
TEST(Retention, ThePassAfterOneCutShortFinishesItWithoutTouchingWhatStays) {
  struct Case {
    const char* name;
    const char* failing_upload;  // the cut: this upload and every delete fail
    std::uint32_t next_count;
    std::vector<std::string> listed_after;
  };
  const std::vector<Case> cases = {
      {"cut after the indexes", "", 1, {"s3"}},
      {"cut before the indexes, then the count raised", "v2/index.json", 3, {"s3", "s2", "s1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThreeSnapshots repo;
    const auto before = repo.memory->keys();
    repo.memory->fail("delete", "", {"closed", std::nullopt});
    if (*c.failing_upload) repo.memory->fail("upload", c.failing_upload, {"closed", std::nullopt});
    MemoryJournal first;
    (void)commit_and_prune_repository(repo.provider, repo.index, repo.v2, 1, first.journal());
    ASSERT_TRUE(first.recorded);
    repo.memory->clear_failures();
    EXPECT_EQ(repo.memory->keys(), before);

    // The next pass reads the indexes as the cut pass left them; keys no pass deletes are left
    // alone even when the journal names them.
    auto index = load_backup_index(*repo.memory);
    auto v2 = load_v2_backup_index(*repo.memory);
    ASSERT_TRUE(index && v2);
    MemoryJournal next;
    next.pending = *first.recorded;
    next.pending.insert(next.pending.end(), {"", "v2/index.json", "index.json", "../v2/index.json",
                                             "v2/manifests/../index.json", "objects/../x", "README.txt",
                                             "v2/packs/a/../../v2/index.pack"});
    auto pruned = commit_and_prune_repository(repo.provider, *index, *v2, c.next_count, next.journal());
    ASSERT_TRUE(pruned) << pruned.error();
    EXPECT_EQ(repo.ids(*pruned), c.listed_after);
    EXPECT_EQ(next.left, std::vector<std::string>{});
    std::set<std::string> needed = {"v2/index.json"};
    for (const auto& id : c.listed_after) {
      needed.insert({"v2/manifests/" + id + ".json", "v2/staging/" + id + ".json"});
      auto kept = load_snapshot_manifest(*repo.memory, id);
      ASSERT_TRUE(kept && *kept) << id;
      for (const auto& e : (*kept)->manifest.entries) needed.insert({e.object_key, *e.version_key});
    }
    for (const auto& key : needed) EXPECT_TRUE(repo.has(key)) << key;
    for (const auto& key : *first.recorded)
      if (!needed.contains(key)) {
        EXPECT_FALSE(repo.has(key)) << key;
      }
    for (const auto& deleted : repo.provider.deletes()) {
      EXPECT_FALSE(needed.contains(deleted)) << deleted;
      EXPECT_TRUE(std::find(first.recorded->begin(), first.recorded->end(), deleted) != first.recorded->end())
          << deleted;
    }
  }
}

// Another writer lists a snapshot after this pass read the indexes, naming copies the pass would
// delete: they stay, and while its manifest cannot be read no content goes at all.
TEST(Retention, WhatASnapshotListedMeanwhileNamesStays) {
  for (const bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "its manifest read" : "its manifest not there yet");
    ThreeSnapshots repo;
    const BackupIndex read_index = repo.index;
    const V2BackupIndex read_v2 = repo.v2;
    const auto s4 = row("s4", "2024-05-04T10:00:00.000Z");
    const auto theirs = manifest(s4, {entry("B", hex('b'), "resource_packs/B.mcpack", repo.b1)});
    if (readable) repo.memory->put(manifest_key(kManifestPrefix, "s4"), serialize_snapshot_manifest(theirs));
    V2BackupIndex listed = repo.v2;
    listed.snapshots.insert(listed.snapshots.begin(), s4);
    repo.memory->put("v2/index.json", serialize_v2_backup_index(listed));

    MemoryJournal journal;
    auto pruned = commit_and_prune_repository(repo.provider, read_index, read_v2, 1, journal.journal());
    ASSERT_TRUE(pruned) << pruned.error();
    EXPECT_EQ(repo.ids(*pruned), (std::vector<std::string>{"s4", "s3"}));
    EXPECT_EQ(repo.ids(*load_v2_backup_index(*repo.memory)), repo.ids(*pruned));
    for (const auto& gone : {"v2/manifests/s1.json", "v2/staging/s1.json", "v2/manifests/s2.json"})
      EXPECT_FALSE(repo.has(gone)) << gone;
    EXPECT_TRUE(repo.has(repo.b1));
    EXPECT_TRUE(repo.has("resource_packs/B.mcpack"));
    ASSERT_TRUE(journal.left);
    const std::set<std::string> left(journal.left->begin(), journal.left->end());
    if (readable) {
      EXPECT_FALSE(repo.has(repo.a1));
      EXPECT_TRUE(left.empty());
    } else {
      // Left to the pass that can read it.
      EXPECT_TRUE(repo.has(repo.a1));
      EXPECT_EQ(left, (std::set<std::string>{repo.a1, repo.b1, "resource_packs/B.mcpack"}));
    }
  }
}

TEST(Retention, ThePruneAfterACountChangeReadsFreshIndexesAndReportsWhatRemains) {
  ThreeSnapshots repo;
  int provider_calls = 0;
  RepositoryRetention retention([&]() -> Result<std::shared_ptr<CloudStorageProvider>> {
    ++provider_calls;
    return std::shared_ptr<CloudStorageProvider>(repo.memory);
  });
  auto outcome = retention.prune_to_retention(2);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->provider, ByosProvider::google_drive);
  EXPECT_EQ(outcome->remaining, 2u);
  EXPECT_EQ(provider_calls, 1);
  EXPECT_EQ(load_v2_backup_index(*repo.memory)->snapshots.size(), 2u);

  // With a journal its deletions are on record as a run's are, and what an earlier pass left goes.
  MemoryJournal journal;
  journal.pending = {"v2/manifests/gone.json"};
  repo.memory->put("v2/manifests/gone.json", "{}");
  RepositoryRetention journaled([&]() -> Result<std::shared_ptr<CloudStorageProvider>> { return repo.memory; },
                                [&] { return journal.journal(); });
  ASSERT_TRUE(journaled.prune_to_retention(1));
  ASSERT_TRUE(journal.recorded);
  EXPECT_TRUE(std::find(journal.recorded->begin(), journal.recorded->end(), "v2/manifests/s2.json") !=
              journal.recorded->end());
  EXPECT_FALSE(repo.has("v2/manifests/gone.json"));
  EXPECT_FALSE(repo.has("v2/manifests/s2.json"));

  repo.memory->put("v2/index.json", "{");
  auto broken = retention.prune_to_retention(1);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("backup index 'v2/index.json' is corrupt")) << broken.error();

  RepositoryRetention unconnected([]() -> Result<std::shared_ptr<CloudStorageProvider>> {
    return fail("No cloud storage is connected.");
  });
  EXPECT_EQ(unconnected.prune_to_retention(1).error(), "No cloud storage is connected.");
}

// ---------------------------------------------------------------- history and ordering

// A listed snapshot with its manifest.
struct Listed {
  SnapshotListingRow row;
  SnapshotManifest manifest;
};

Listed pair(const std::string& id, const std::string& created_at, std::vector<BackupFileEntry> entries) {
  auto r = row(id, created_at);
  return Listed{SnapshotListingRow{r, "v2"}, manifest(r, std::move(entries))};
}

// What retention keeps of each listed snapshot, with the texts they share.
struct Digests {
  explicit Digests(const std::vector<Listed>& listed) {
    for (const auto& l : listed) list.push_back(digest_manifest(texts, l.row, l.manifest));
  }
  std::vector<V2ItemHistoryRecord> histories() const {
    std::vector<const ManifestDigest*> all;
    for (const auto& d : list) all.push_back(&d);
    return rebuild_item_histories(texts, all);
  }
  TextTable texts;
  std::vector<ManifestDigest> list;
};

BackupFileEntry file(const std::string& item, const std::string& name, char hash) {
  BackupFileEntry e = entry(item, hex(hash), "resource_packs/" + item);
  e.file_key = item + "/" + name;
  e.size = 100;
  return e;
}

TEST(ItemHistory, RebuildCases) {
  struct Version {
    std::string snapshot;
    std::uint32_t changed;
    std::uint32_t files;
  };
  struct Case {
    const char* name;
    std::vector<Listed> pairs;
    std::string item;
    std::vector<Version> versions;  // newest first
  };
  const std::vector<Case> cases = {
      {"unchanged files: one version from the oldest",
       {pair("s1", "2024-01-01T00:00:00Z", {file("A", "x", '1')}), pair("s2", "2024-01-02T00:00:00Z", {file("A", "x", '1')})},
       "A",
       {{"s1", 1, 1}}},
      {"a changed hash, then a gained file and a changed one",
       {pair("s1", "2024-01-01T00:00:00Z", {file("A", "x", '1')}),
        pair("s2", "2024-01-02T00:00:00Z", {file("A", "x", '2')}),
        pair("s3", "2024-01-03T00:00:00Z", {file("A", "x", '3'), file("A", "y", '4')})},
       "A",
       {{"s3", 2, 2}, {"s2", 1, 1}, {"s1", 1, 1}}},
      {"reordered entries are no change",
       {pair("s1", "2024-01-01T00:00:00Z", {file("A", "x", '1'), file("A", "y", '2')}),
        pair("s2", "2024-01-02T00:00:00Z", {file("A", "y", '2'), file("A", "x", '1')})},
       "A",
       {{"s1", 2, 2}}},
      {"absent in the middle: new again when it comes back",
       {pair("s3", "2024-01-03T00:00:00Z", {file("A", "x", '1')}),
        pair("s1", "2024-01-01T00:00:00Z", {file("A", "x", '1')}),
        pair("s2", "2024-01-02T00:00:00Z", {file("B", "x", '1')})},
       "A",
       {{"s3", 1, 1}, {"s1", 1, 1}}},
      {"a removed file alone still counts one",
       {pair("s1", "2024-01-01T00:00:00Z", {file("A", "x", '1'), file("A", "y", '2')}),
        pair("s2", "2024-01-02T00:00:00Z", {file("A", "x", '1')})},
       "A",
       {{"s2", 1, 1}, {"s1", 2, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto records = Digests(c.pairs).histories();
    auto found = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.item_key == c.item; });
    ASSERT_NE(found, records.end());
    ASSERT_EQ(found->versions.size(), c.versions.size());
    for (std::size_t i = 0; i < c.versions.size(); ++i) {
      EXPECT_EQ(found->versions[i].snapshot_id, c.versions[i].snapshot);
      EXPECT_EQ(found->versions[i].changed_files, c.versions[i].changed);
      EXPECT_EQ(found->versions[i].file_count, c.versions[i].files);
      EXPECT_EQ(found->versions[i].total_size_bytes, 100u * c.versions[i].files);
    }
  }
  EXPECT_TRUE(Digests({}).histories().empty());
}

TEST(ItemHistory, NamesComeFromTheNewestAndItemsWithoutEntriesGetNoRecord) {
  auto p1 = pair("s1", "2024-01-01T00:00:00Z", {file("A", "x", '1')});
  auto p2 = pair("s2", "2024-01-02T00:00:00Z", {file("A", "x", '1')});
  p2.manifest.items[0].name = "Renamed";
  p2.manifest.items.push_back(item_of("Empty"));
  auto records = Digests({p2, p1}).histories();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "Renamed");
  EXPECT_EQ(records[0].versions.size(), 1u);

  // Records whose newest versions share an instant are ordered by name; newer ones first.
  auto q1 = pair("s1", "2024-01-01T10:00:00Z", {file("b", "x", '1'), file("a", "x", '1')});
  auto q2 = pair("s2", "2024-01-02T10:00:00Z", {file("c", "x", '1'), file("a", "x", '1'), file("b", "x", '1')});
  q2.manifest.items[1].name = "Zed";    // a
  q2.manifest.items[2].name = "Alpha";  // b
  auto ordered = Digests({q1, q2}).histories();
  std::vector<std::string> keys;
  for (const auto& r : ordered) keys.push_back(r.item_key);
  EXPECT_EQ(keys, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(SnapshotOrder, InstantsAcrossOffsetsAndUnparsableTexts) {
  Digests digests({pair("ten-z", "2024-05-01T10:00:00.000Z", {}),
                   pair("noon-plus-two", "2024-05-01T12:00:00.000+02:00", {}),
                   pair("later", "2024-05-01T10:00:00.001Z", {}), pair("text", "zzz not a date", {})});
  sort_snapshots_newest_first(digests.list);
  std::vector<std::string> ids;
  for (const auto& d : digests.list) ids.push_back(d.row.snapshot_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"text", "later", "ten-z", "noon-plus-two"}));
}

TEST(RetentionPlan, CountIdsAcrossBothIndexesAndUnreferencedKeys) {
  std::vector<ByosSnapshotSummary> v1 = {row("both", "2024-01-05T00:00:00Z"), row("v1old", "2024-01-01T00:00:00Z")};
  std::vector<ByosSnapshotSummary> v2;
  std::vector<Listed> pairs;
  for (int i = 7; i >= 1; --i) {
    const std::string id = "s" + std::to_string(i);
    const std::string at = "2024-02-0" + std::to_string(i) + "T00:00:00Z";
    v2.push_back(row(id, at));
    pairs.push_back(pair(id, at, {file("A", "x", static_cast<char>('0' + i))}));
  }
  v2.push_back(row("both", "2024-01-05T00:00:00Z"));
  pairs.push_back(pair("both", "2024-01-05T00:00:00Z", {}));
  pairs.push_back(pair("v1old", "2024-01-01T00:00:00Z", {}));
  pairs[5].manifest.storage_format = "packed";  // s2
  const Digests digests(pairs);
  auto plan = plan_snapshot_retention(v1, v2, digests.texts, digests.list, 5);
  EXPECT_EQ(plan.kept_v2_ids, (std::vector<std::string>{"s7", "s6", "s5", "s4", "s3"}));
  EXPECT_EQ(plan.removed_v2_ids, (std::vector<std::string>{"s2", "s1", "both"}));
  EXPECT_EQ(plan.removed_v1_ids, (std::vector<std::string>{"both", "v1old"}));
  EXPECT_FALSE(plan.kept_without_manifest);
  // The pruned snapshots' version copies, never a kept one's; "packed" manifests give none.
  auto keys = collect_prunable_transparent_keys(digests.texts, digests.list, plan.kept_ids);
  EXPECT_EQ(keys, (std::vector<std::string>{"versions/" + hex('1') + ".mcpack"}));
}

}  // namespace
}  // namespace tessaline::backup

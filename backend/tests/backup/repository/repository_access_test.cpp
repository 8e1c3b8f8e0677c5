#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "backup/repository/repository_access.hpp"
#include "fakes/memory_provider.hpp"

namespace tessaline::backup {
namespace {

using testing::MemoryProvider;

std::vector<std::string> keys_of(const std::vector<MemoryProvider::Call>& calls) {
  std::vector<std::string> out;
  for (const auto& call : calls) out.push_back(call.key);
  return out;
}

std::string manifest_text(std::uint32_t version, const std::string& id) {
  return R"({"version": )" + std::to_string(version) + R"(, "snapshotId": ")" + id +
         R"(", "createdAt": "2026-01-01T00:00:00Z", "type": "incremental", "entries": [], "items": []})";
}

TEST(RepositoryAccess, MissingIndexesAreEmptyAndNothingIsWritten) {
  MemoryProvider provider;
  EXPECT_EQ(load_backup_index(provider), BackupIndex{});
  auto v2 = load_v2_backup_index(provider);
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->version, 2u);
  EXPECT_TRUE(v2->snapshots.empty() && v2->item_histories.empty());
  EXPECT_EQ(load_blob_index(provider), V2BlobIndex{});
  EXPECT_EQ(keys_of(provider.calls()), (std::vector<std::string>{"index.json", "v2/index.json", "v2/blob-index.json"}));
  EXPECT_TRUE(provider.calls("upload").empty());
}

TEST(RepositoryAccess, IndexTextsNameTheLabelKeyAndCause) {
  MemoryProvider provider;
  provider.put("index.json", "[1, [7]]");
  EXPECT_EQ(load_backup_index(provider).error(),
            "backup index 'index.json' is corrupt and could not be parsed: "
            "invalid type: integer `7`, expected struct ByosSnapshotSummary at line 1 column 6");
  // An object that exists but is empty is corrupt, not missing.
  provider.put("v2/index.json", "");
  EXPECT_EQ(load_v2_backup_index(provider).error(),
            "backup index 'v2/index.json' is corrupt and could not be parsed: "
            "EOF while parsing a value at line 1 column 0");
  provider.put("v2/blob-index.json", R"({"version": 3})");
  auto blobs = load_blob_index(provider);
  ASSERT_TRUE(blobs);
  EXPECT_EQ(blobs->version, 3u);
  EXPECT_TRUE(blobs->blobs.empty());
  provider.put("v2/blob-index.json", R"({"blobs": 1})");
  EXPECT_TRUE(load_blob_index(provider).error().starts_with("blob index 'v2/blob-index.json' is corrupt"));

  provider.fail("download", "v2/blob-index.json", {"Google Drive download failed: HTTP 500", 500, std::nullopt});
  EXPECT_EQ(load_blob_index(provider).error(),
            "Failed to download blob index 'v2/blob-index.json': Google Drive download failed: HTTP 500");
}

TEST(RepositoryAccess, ManifestLookupPrefersAVersion2ManifestAndFallsBackToVersion1) {
  struct Case {
    std::string name;
    std::optional<std::string> v2;
    std::optional<std::string> v1;
    std::optional<std::string> tag;
    std::vector<std::string> asked;
  };
  const std::vector<Case> cases = {
      {"v2 found", manifest_text(2, "S"), manifest_text(1, "S"), "v2", {"v2/manifests/S.json"}},
      {"v1 under the v2 key", manifest_text(1, "S"), manifest_text(1, "S"), "v1",
       {"v2/manifests/S.json", "snapshots/S.json"}},
      {"no version under the v2 key", R"({"snapshotId": "S", "createdAt": "c", "type": "full", "entries": [],
          "items": []})", manifest_text(1, "S"), "v1", {"v2/manifests/S.json", "snapshots/S.json"}},
      {"v2 under the v1 key", std::nullopt, manifest_text(2, "S"), std::nullopt,
       {"v2/manifests/S.json", "snapshots/S.json"}},
      {"neither", std::nullopt, std::nullopt, std::nullopt, {"v2/manifests/S.json", "snapshots/S.json"}},
  };
  for (const auto& c : cases) {
    MemoryProvider provider;
    if (c.v2) provider.put("v2/manifests/S.json", *c.v2);
    if (c.v1) provider.put("snapshots/S.json", *c.v1);
    provider.put("v2/staging/S.json", manifest_text(2, "S"));
    auto found = load_snapshot_manifest(provider, "S");
    ASSERT_TRUE(found) << c.name << ": " << found.error();
    EXPECT_EQ(found->has_value(), c.tag.has_value()) << c.name;
    if (*found && c.tag) {
      EXPECT_EQ((*found)->storage_tag, *c.tag) << c.name;
      EXPECT_EQ((*found)->manifest.snapshot_id, "S") << c.name;
    }
    EXPECT_EQ(keys_of(provider.calls()), c.asked) << c.name;
  }
}

TEST(RepositoryAccess, ManifestFailuresEndTheLookup) {
  MemoryProvider provider;
  provider.put("snapshots/S.json", manifest_text(1, "S"));
  provider.fail("download", "v2/manifests/S.json", {"Google Drive download failed: HTTP 503", 503, std::nullopt});
  EXPECT_EQ(load_snapshot_manifest(provider, "S").error(),
            "Failed to download snapshot manifest 'v2/manifests/S.json': Google Drive download failed: HTTP 503");
  EXPECT_EQ(keys_of(provider.calls()), std::vector<std::string>{"v2/manifests/S.json"});

  provider.clear_failures();
  provider.put("v2/manifests/S.json", R"({"snapshotId": "S"})");
  EXPECT_EQ(load_snapshot_manifest(provider, "S").error(),
            "Snapshot manifest 'v2/manifests/S.json' is corrupt and could not be parsed: "
            "missing field `createdAt` at line 1 column 18");
  auto none = download_snapshot_manifest(provider, "v2/staging/none.json", 2);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
}

TEST(RepositoryAccess, SavingTheIndexUploadsItOrReturnsTheProvidersMessage) {
  MemoryProvider provider;
  V2BackupIndex index;
  index.snapshots.push_back({"S", "2026-01-01T00:00:00Z", ByosBackupType::incremental, 1, 1, 1, 10});
  auto saved = save_v2_backup_index(provider, V2BackupIndex{}, index);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, index);
  EXPECT_EQ(provider.object("v2/index.json"), serialize_v2_backup_index(index));
  EXPECT_EQ(provider.content_type("v2/index.json"), "application/json");
  EXPECT_EQ(load_v2_backup_index(provider), index);

  V2BackupIndex more = index;
  more.snapshots.insert(more.snapshots.begin(), {"T", "2026-01-02T00:00:00Z", ByosBackupType::incremental, 1, 1, 1, 10});
  provider.fail("upload", "v2/index.json", {"Dropbox upload failed: HTTP 507: insufficient_space", 507, std::nullopt});
  EXPECT_EQ(save_v2_backup_index(provider, index, more).error(), "Dropbox upload failed: HTTP 507: insufficient_space");
}

ByosSnapshotSummary snapshot_row(const std::string& id, const std::string& created_at) {
  return {id, created_at, ByosBackupType::incremental, 1, 1, 1, 10};
}

V2BackupIndex rows(std::vector<ByosSnapshotSummary> snapshots) {
  V2BackupIndex index;
  index.snapshots = std::move(snapshots);
  return index;
}

std::vector<std::string> ids_of(const V2BackupIndex& index) {
  std::vector<std::string> out;
  for (const auto& row : index.snapshots) out.push_back(row.snapshot_id);
  return out;
}

// What this writer changed, from what it read to what it wants, goes into what the storage holds
// now; what another writer changed there meanwhile stays.
TEST(IndexMerge, TheChangeIsAppliedToWhatTheStorageHoldsNow) {
  const auto s1 = snapshot_row("s1", "2026-01-01T00:00:00Z");
  const auto s2 = snapshot_row("s2", "2026-01-02T00:00:00Z");
  const auto s3 = snapshot_row("s3", "2026-01-03T00:00:00Z");
  const auto s4 = snapshot_row("s4", "2026-01-04T00:00:00Z");
  struct Case {
    std::string name;
    V2BackupIndex base, wanted, current;
    std::vector<std::string> merged;
  };
  const std::vector<Case> cases = {
      {"nobody else wrote", rows({s1}), rows({s2, s1}), rows({s1}), {"s2", "s1"}},
      {"another writer added a row", rows({s1}), rows({s3, s1}), rows({s2, s1}), {"s3", "s2", "s1"}},
      {"both added, theirs newer", rows({s1}), rows({s2, s1}), rows({s3, s1}), {"s3", "s2", "s1"}},
      {"a prune here, a row there", rows({s2, s1}), rows({s2}), rows({s3, s2, s1}), {"s3", "s2"}},
      {"a prune there stays", rows({s2, s1}), rows({s4, s2, s1}), rows({s2}), {"s4", "s2"}},
      {"the index was made there", V2BackupIndex{}, rows({s2}), rows({s1}), {"s2", "s1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto merged = merge_index_change(c.base, c.wanted, c.current);
    EXPECT_EQ(ids_of(merged), c.merged);
    EXPECT_TRUE(holds_index_change(c.base, c.wanted, c.current, merged));
    // A row this writer adds is not held until it is written; a row it removes is no loss.
    const bool adds = std::any_of(c.wanted.snapshots.begin(), c.wanted.snapshots.end(), [&](const auto& row) {
      return std::none_of(c.current.snapshots.begin(), c.current.snapshots.end(),
                          [&](const auto& held) { return held.snapshot_id == row.snapshot_id; });
    });
    EXPECT_EQ(holds_index_change(c.base, c.wanted, c.current, c.current), !adds);
  }

  // Histories and manifest hashes by item key and snapshot id; the first layout's object hashes.
  V2BackupIndex base = rows({s1});
  base.manifest_hashes = {{"s1", "h1"}};
  V2BackupIndex wanted = base;
  wanted.manifest_hashes["s1"] = "h1b";
  wanted.item_histories.push_back({"pack:a", BackupItemType::resource, "A", "a", {}});
  V2BackupIndex current = rows({s2, s1});
  current.manifest_hashes = {{"s1", "h1"}, {"s2", "h2"}};
  current.item_histories.push_back({"pack:b", BackupItemType::resource, "B", "b", {}});
  const auto merged = merge_index_change(base, wanted, current);
  EXPECT_EQ(merged.manifest_hashes, (std::map<std::string, std::string>{{"s1", "h1b"}, {"s2", "h2"}}));
  ASSERT_EQ(merged.item_histories.size(), 2u);
  EXPECT_EQ(merged.item_histories[0].item_key, "pack:a");
  EXPECT_EQ(merged.item_histories[1].item_key, "pack:b");

  BackupIndex first;
  first.object_hashes = {"x", "y"};
  BackupIndex pruned;
  pruned.object_hashes = {"x"};
  BackupIndex theirs = first;
  theirs.object_hashes.push_back("z");
  EXPECT_EQ(merge_index_change(first, pruned, theirs).object_hashes, (std::vector<std::string>{"x", "z"}));
}

// A writer whose write is refused because another writer stored the index meanwhile reads it
// again, merges and writes: both rows are listed, and what is returned is what the storage holds.
TEST(IndexPublication, AWriteRefusedForAnotherWritersIndexIsMergedAndWrittenAgain) {
  MemoryProvider provider;
  const auto s1 = snapshot_row("s1", "2026-01-01T00:00:00Z");
  provider.put("v2/index.json", serialize_v2_backup_index(rows({s1})));
  const V2BackupIndex read = *load_v2_backup_index(provider);

  auto first_write = provider.hold("upload", "v2/index.json");
  Result<V2BackupIndex> ours;
  std::thread writer([&] {
    ours = save_v2_backup_index(provider, read, rows({snapshot_row("mine", "2026-01-02T00:00:00Z"), s1}));
  });
  first_write->wait_reached();
  auto theirs = save_v2_backup_index(provider, read, rows({snapshot_row("theirs", "2026-01-03T00:00:00Z"), s1}));
  ASSERT_TRUE(theirs) << theirs.error();
  first_write->release();
  writer.join();
  ASSERT_TRUE(ours) << ours.error();
  EXPECT_EQ(ids_of(*ours), (std::vector<std::string>{"theirs", "mine", "s1"}));
  EXPECT_EQ(load_v2_backup_index(provider), *ours);
  // Refused once, then written.
  EXPECT_EQ(provider.calls("upload").size(), 3u);
}

// A writer that never gets its write through gives up with a sentence.
TEST(IndexPublication, AnIndexThatKeepsChangingEndsTheWriteWithItsText) {
  class AlwaysRefused final : public MemoryProvider {
   public:
    ProviderResult<ConditionalUpload> upload_if(std::string_view, UploadSource, std::string_view,
                                                const std::optional<std::string>&) override {
      return ConditionalUpload{true, std::nullopt};
    }
  };
  AlwaysRefused provider;
  EXPECT_EQ(save_v2_backup_index(provider, V2BackupIndex{}, rows({snapshot_row("s", "2026-01-01T00:00:00Z")})).error(),
            std::string(kIndexKeptChangingText));
}

// Manifests are read an entry and an item at a time; what comes out, a record or the reader's
// text with its position, is what the reader of whole documents gives.
TEST(ManifestReading, PieceByPieceGivesWhatTheWholeReaderGives) {
  const std::string entry =
      R"({"fileKey": "k/a.mcpack", "itemKey": "k", "relativePath": "a.mcpack", "size": 3, "mtimeMs": 1.5,
        "hash": "h", "objectKey": "resource_packs/a.mcpack"})";
  const std::string item =
      R"({"itemKey": "k", "itemType": "resource", "name": "A", "containerFolder": "resource_packs",
        "folderName": "a", "uuid": "u"})";
  auto manifest = [&](std::string entries, std::string items, std::string tail = "") {
    return "{\n  \"version\": 2,\n  \"snapshotId\": \"S\",\n  \"createdAt\": \"2026-01-01T00:00:00Z\",\n"
           "  \"entries\": [" + entries + "],\n  \"items\": [" + items + "],\n  \"type\": \"incremental\"" + tail +
           "\n}";
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"whole", manifest(entry + ",\n" + entry, item)},
      {"empty arrays", manifest("", "")},
      {"an unknown member after the arrays", manifest(entry, item, ",\n  \"later\": [1, {\"x\": [2]}]")},
      {"array form", R"([2, "transparent", "S", "c", "full", [)" + entry + "], [" + item + "]]"},
      {"an entry lacking its hash", manifest(entry + ",\n" + R"({"fileKey": "f", "itemKey": "k", "relativePath": "r",
        "size": 1, "mtimeMs": 1, "objectKey": "o"})", item)},
      {"an item of an unknown type", manifest(entry, R"({"itemKey": "k", "itemType": "Resource", "name": "A",
        "containerFolder": "c", "folderName": "f", "uuid": "u"})")},
      {"a size that is no integer", manifest(R"({"fileKey": "f", "itemKey": "k", "relativePath": "r", "size": 1.5,
        "mtimeMs": 1, "hash": "h", "objectKey": "o"})", item)},
      {"entries twice", manifest(entry, item, ",\n  \"entries\": []")},
      {"a type after the arrays that does not read", manifest(entry, item, ",\n  \"type\": \"weekly\"")},
      {"a member the record lacks, after the arrays",
       "{\"snapshotId\": \"S\", \"entries\": [" + entry + "], \"items\": [], \"type\": \"full\"}"},
      {"broken inside an entry", manifest(R"({"fileKey": "f", "size": 1,, "x": 2})", item)},
      {"cut off", manifest(entry, item).substr(0, 200)},
      {"text after the document", manifest(entry, item) + " x"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const auto whole = parse_snapshot_manifest(text);
    const auto pieces = read_snapshot_manifest(text);
    ASSERT_EQ(pieces.has_value(), whole.has_value()) << (whole ? pieces.error() : whole.error());
    if (whole) EXPECT_EQ(*pieces, *whole);
    else EXPECT_EQ(pieces.error(), whole.error());
  }
}

// A document larger than its kind may be is refused with a sentence, not read.
TEST(ManifestReading, ADocumentPastItsLimitIsRefusedWithASentence) {
  class Oversized final : public MemoryProvider {
   public:
    ProviderResult<std::optional<std::string>> download_within(std::string_view, std::uint64_t max_bytes) override {
      return std::unexpected(too_large_error(max_bytes));
    }
    ProviderResult<VersionedObject> download_versioned(std::string_view, std::uint64_t max_bytes) override {
      return std::unexpected(too_large_error(max_bytes));
    }
  };
  Oversized provider;
  EXPECT_EQ(load_snapshot_manifest(provider, "S").error(),
            "Snapshot manifest 'v2/manifests/S.json' is larger than 256 MiB, far more than any backup writes, so it "
            "was not read.");
  EXPECT_EQ(load_v2_backup_index(provider).error(),
            "Backup index 'v2/index.json' is larger than 256 MiB, far more than any backup writes, so it was not read.");
  EXPECT_EQ(save_v2_backup_index(provider, V2BackupIndex{}, rows({snapshot_row("s", "c")})).error(),
            "Backup index 'v2/index.json' is larger than 256 MiB, far more than any backup writes, so it was not read.");
  EXPECT_TRUE(provider.calls("upload").empty());
}

}  // namespace
}  // namespace tessaline::backup

#include <gtest/gtest.h>

#include <string>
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
  ASSERT_TRUE(save_v2_backup_index(provider, index));
  EXPECT_EQ(provider.object("v2/index.json"), serialize_v2_backup_index(index));
  EXPECT_EQ(provider.content_type("v2/index.json"), "application/json");
  EXPECT_EQ(load_v2_backup_index(provider), index);

  provider.fail("upload", "v2/index.json", {"Dropbox upload failed: HTTP 507: insufficient_space", 507, std::nullopt});
  EXPECT_EQ(save_v2_backup_index(provider, index).error(), "Dropbox upload failed: HTTP 507: insufficient_space");
}

}  // namespace
}  // namespace tessaline::backup

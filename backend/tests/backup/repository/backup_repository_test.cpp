#include <gtest/gtest.h>

#include <map>

#include "backup/repository/repository.hpp"
#include "support/files.hpp"
#include "support/hostile_input.hpp"

namespace tessaline::backup {
namespace {
namespace fs = std::filesystem;

std::string fixture(const std::string& name) {
  return testing::read_file(fs::path(TESSALINE_FIXTURES_DIR) / "backup" / name);
}

const char* const kEntry =
    R"({"fileKey": "f", "itemKey": "i", "relativePath": "a.txt", "size": 1, "mtimeMs": 2, "hash": "h",
        "objectKey": "o")";

std::string manifest_with_entry(const std::string& extra) {
  return R"({"snapshotId": "s", "createdAt": "c", "type": "full", "items": [], "entries": [)" + std::string(kEntry) +
         extra + "}]}";
}

TEST(RepositoryDocuments, AnEmptyObjectIsTheDefaultDocumentWrittenBackWhole) {
  auto v1 = parse_backup_index("{}");
  ASSERT_TRUE(v1) << v1.error();
  EXPECT_EQ(*v1, BackupIndex{});
  EXPECT_EQ(v1->version, 1u);
  EXPECT_EQ(serialize_backup_index(*v1), "{\n  \"version\": 1,\n  \"snapshots\": [],\n  \"objectHashes\": []\n}");

  auto v2 = parse_v2_backup_index(" \t\r\n{}\n");
  ASSERT_TRUE(v2) << v2.error();
  EXPECT_EQ(v2->version, 2u);
  EXPECT_EQ(serialize_v2_backup_index(*v2), "{\n  \"version\": 2,\n  \"snapshots\": [],\n  \"itemHistories\": []\n}");

  auto blobs = parse_v2_blob_index("{}");
  ASSERT_TRUE(blobs) << blobs.error();
  EXPECT_EQ(blobs->version, 1u);
  EXPECT_EQ(serialize_v2_blob_index(*blobs), "{\n  \"version\": 1,\n  \"blobs\": {}\n}");

  // The version is kept as read, whatever it is.
  EXPECT_EQ(parse_v2_backup_index(R"({"version": 7})")->version, 7u);
  EXPECT_EQ(parse_snapshot_manifest(R"({"snapshotId": "s", "createdAt": "c", "type": "full", "entries": [],
                                        "items": [], "version": 0})")->version,
            0u);
}

TEST(RepositoryDocuments, AManifestRoundTripsThroughItsGoldenFile) {
  SnapshotManifest manifest;
  manifest.version = 2;
  manifest.storage_format = "transparent";
  manifest.snapshot_id = "0b7e4b1e-9f0a-4c8e-8d0e-2f6a7c1d9e55";
  manifest.created_at = "2025-01-31T09:05:07.123Z";
  manifest.type = ByosBackupType::incremental;
  BackupFileEntry world{"minecraftWorlds/Old.mcworld",
                        "world:w1",
                        "Old.mcworld",
                        18446744073709551615u,
                        5,
                        std::string(64, 'a'),
                        "minecraftWorlds/Old.mcworld",
                        std::nullopt,
                        4294967295u,
                        123456789};
  BackupFileEntry skin{"skins/s.png", "skin:s", "s.png", 0, -1738314307123.5, std::string(64, 'b'),
                       "skins/s.png", "versions/" + std::string(64, 'b') + ".png", std::nullopt, std::nullopt};
  manifest.entries = {world, skin};
  manifest.items = {{"world:w1", BackupItemType::world, "Old \"world\"", "minecraftWorlds", "Old", "w1"},
                    {"skin:s", BackupItemType::skin, "S", "skins", "s.png", ""}};
  EXPECT_EQ(serialize_snapshot_manifest(manifest), fixture("manifest.json"));
  auto reread = parse_snapshot_manifest(fixture("manifest.json"));
  ASSERT_TRUE(reread) << reread.error();
  EXPECT_EQ(*reread, manifest);
}

// A manifest is written entry by entry, and the index history by history; the text is the one
// the whole document written at once gives, with lists nested in entries, texts that look like
// members, and empty lists alike.
TEST(RepositoryDocuments, DocumentsWrittenRecordByRecordAreTheWholeDocumentsText) {
  SnapshotManifest manifest;
  manifest.version = 2;
  manifest.storage_format = "transparent";
  manifest.snapshot_id = "s\n  \"entries\": []";
  manifest.created_at = "2025-01-31T09:05:07.123Z";
  BackupFileEntry world{"minecraftWorlds/W.mcworld", "world:w", "W.mcworld", 10, 5.5, std::string(64, 'a'),
                        "minecraftWorlds/W.mcworld", "versions/" + std::string(64, 'a') + ".mcworld", 2, 30};
  world.files = std::vector<ArchivedFile>{{"db/a.ldb", 10, 1.5, std::string(64, 'c')}, {"level.dat", 20, 2, "d"}};
  world.files_key = "versions/" + std::string(64, 'e') + ".json";
  world.files_digest = std::string(64, 'f');
  world.left_out = std::vector<LeftOutFile>{{"db/pipe", "not a regular file"}};
  BackupFileEntry skin{"skins/s.png", "skin:s", "s.png", 0, 0, std::string(64, 'b'), "skins/s.png",
                       std::nullopt, std::nullopt, std::nullopt};
  for (const auto& [entries, items] :
       std::vector<std::pair<std::vector<BackupFileEntry>, std::vector<SnapshotItemMetadata>>>{
           {{world, skin}, {{"world:w", BackupItemType::world, "W \"x\"", "minecraftWorlds", "W", "w"}}},
           {{}, {{"skin:s", BackupItemType::skin, "S", "skins", "s.png", ""}}},
           {{skin}, {}},
           {{}, {}}}) {
    manifest.entries = entries;
    manifest.items = items;
    const std::string written = serialize_snapshot_manifest(manifest);
    EXPECT_EQ(written, json::to_indented(json::encode(manifest)));
    EXPECT_EQ(*parse_snapshot_manifest(written), manifest);
  }

  V2BackupIndex index;
  index.snapshots = {{"s1", "2025-01-31T09:05:07.123Z", ByosBackupType::incremental, 2, 1, 1, 30}};
  index.manifest_hashes = {{"s1", std::string(64, 'a')}};
  for (const auto& histories : std::vector<std::vector<V2ItemHistoryRecord>>{
           {}, {{"world:w", BackupItemType::world, "W\n  \"itemHistories\": []", "w",
                 {{"world:w", "s1", "2025-01-31T09:05:07.123Z", ByosBackupType::incremental, 1, 1, 30},
                  {"world:w", "s0", "2025-01-30T09:05:07.123Z", ByosBackupType::full, 1, 1, 20}}},
                {"skin:s", BackupItemType::skin, "S", "", {}}}}) {
    index.item_histories = histories;
    const std::string written = serialize_v2_backup_index(index);
    EXPECT_EQ(written, json::to_indented(json::encode(index)));
    EXPECT_EQ(*parse_v2_backup_index(written), index);
  }
}

TEST(RepositoryDocuments, OptionalAndDefaultedMembers) {
  // versionKey null reads as absent and is left out; an entry without fileCount and totalBytes
  // is written without them.
  auto manifest = parse_snapshot_manifest(manifest_with_entry(R"(, "versionKey": null)"));
  ASSERT_TRUE(manifest) << manifest.error();
  const BackupFileEntry& entry = manifest->entries.at(0);
  EXPECT_EQ(entry.version_key, std::nullopt);
  EXPECT_EQ(entry.file_count, std::nullopt);
  EXPECT_EQ(entry.mtime_ms, 2.0);
  EXPECT_EQ(manifest->storage_format, std::nullopt);
  const std::string written = serialize_snapshot_manifest(*manifest);
  for (const char* absent : {"versionKey", "fileCount", "totalBytes", "storageFormat"})
    EXPECT_EQ(written.find(absent), std::string::npos) << absent;
  EXPECT_NE(written.find("\"mtimeMs\": 2.0,"), std::string::npos) << written;
  EXPECT_EQ(*parse_snapshot_manifest(written), *manifest);

  // A row without totalSizeBytes reads as 0 and is written with 0; unknown members go.
  auto index = parse_v2_backup_index(R"({"snapshots": [{"snapshotId": "s", "createdAt": "c", "type": "incremental",
      "fileCount": 4294967295, "itemCount": 0, "changedFiles": 1, "storageFormat": "v2"}], "extra": 1,
      "itemHistories": [["k", "world", "n", "u", [["k", "s", "c", "full", 1, 1]]]]})");
  ASSERT_TRUE(index) << index.error();
  EXPECT_EQ(index->snapshots.at(0).total_size_bytes, 0u);
  EXPECT_EQ(index->item_histories.at(0).versions.at(0).type, ByosBackupType::full);
  EXPECT_EQ(serialize_v2_backup_index(*index), fixture("v2_index.json"));

  // Blobs: compression null is absent; a hash named twice keeps the later location.
  auto blobs = parse_v2_blob_index(R"({"blobs": {
      "h1": {"packId": "p", "offset": 0, "length": 18446744073709551615, "compression": null},
      "h2": ["p", 1, 2, "deflate"],
      "h1": {"packId": "q", "offset": 3, "length": 4}}})");
  ASSERT_TRUE(blobs) << blobs.error();
  EXPECT_EQ(blobs->blobs.at("h1"), (V2BlobLocation{"q", 3, 4, std::nullopt}));
  EXPECT_EQ(blobs->blobs.at("h2").compression, "deflate");
  EXPECT_EQ(*parse_v2_blob_index(serialize_v2_blob_index(*blobs)), *blobs);
}

TEST(RepositoryDocuments, DocumentsThatDoNotReadNameTheirFirstProblemAndItsPlace) {
  struct Case {
    std::string text;
    std::string error;
    Result<void> (*parse)(std::string_view);
  };
  const auto manifest = [](std::string_view text) -> Result<void> {
    auto read = parse_snapshot_manifest(text);
    if (!read) return fail(read.error());
    return ok();
  };
  const auto v2 = [](std::string_view text) -> Result<void> {
    auto read = parse_v2_backup_index(text);
    if (!read) return fail(read.error());
    return ok();
  };
  const auto blob = [](std::string_view text) -> Result<void> {
    auto read = parse_v2_blob_index(text);
    if (!read) return fail(read.error());
    return ok();
  };
  const std::string history = R"({"itemHistories": [{"itemKey": "k", "itemType": )";
  const Case cases[] = {
      {"{}", "missing field `snapshotId` at line 1 column 1", manifest},
      {R"({"snapshotId": "s", "createdAt": "c", "type": "full", "entries": []})",
       "missing field `items` at line 1 column 67", manifest},
      {R"({"snapshotId": "s", "createdAt": "c", "type": "full", "entries": [], "items": [], "items": []})",
       "duplicate field `items` at line 1 column 89", manifest},
      {manifest_with_entry(R"(, "versionKey": "a", "versionKey": null)"), "duplicate field `versionKey`", manifest},
      {manifest_with_entry(R"(, "fileCount": 4294967296)"),
       "invalid value: integer `4294967296`, expected u32 at line 2 column 49", manifest},
      {R"({"snapshots": [{"snapshotId": "s", "createdAt": "c", "type": "full", "fileCount": 4294967296,)"
       R"( "itemCount": 0, "changedFiles": 0}]})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 92", v2},
      {R"({"snapshotId": "s", "createdAt": "c", "type": "full", "items": [], "entries": [{"size": -1}]})",
       "invalid value: integer `-1`, expected u64 at line 1 column 90", manifest},
      {R"({"snapshotId": "s", "createdAt": "c", "type": "full", "items": [], "entries": [{"size": 1.0}]})",
       "invalid type: floating point `1.0`, expected u64 at line 1 column 91", manifest},
      {R"({"blobs": {"h": {"packId": "p", "offset": 1.5, "length": 1}}})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 45", blob},
      {R"({"blobs": {"h": {"packId": "p", "offset": 1e3, "length": 1}}})",
       "invalid type: floating point `1000.0`, expected u64 at line 1 column 45", blob},
      {R"({"snapshots": [{"snapshotId": "s", "createdAt": "c", "type": "full", "fileCount": 1, "itemCount": 0,)"
       R"( "changedFiles": 0, "totalSizeBytes": null}]})",
       "invalid type: null, expected u64 at line 1 column 142", v2},
      {history + R"("Skin", "name": "n", "uuid": "u", "versions": []}]})",
       "unknown variant `Skin`, expected one of `resource`, `behavior`, `skin`, `world` at line 1 column 54", v2},
      {history + R"("resource_pack", "name": "n", "uuid": "u", "versions": []}]})",
       "unknown variant `resource_pack`, expected one of", v2},
      {history + R"(3, "name": "n", "uuid": "u", "versions": []}]})", "expected value at line 1 column 49", v2},
      {R"({"snapshotId": "s", "createdAt": "c", "type": "Full", "entries": [], "items": []})",
       "unknown variant `Full`, expected `full` or `incremental` at line 1 column 52", manifest},
      {R"({"snapshotId": "s", "createdAt": "c", "type": null, "entries": [], "items": []})",
       "expected value at line 1 column 47", manifest},
      {R"({"version": null})", "invalid type: null, expected u32 at line 1 column 16", v2},
      {R"({"snapshots": null})", "invalid type: null, expected a sequence at line 1 column 18", v2},
      {R"({"blobs": {"h": "p"}})", "invalid type: string \"p\", expected struct V2BlobLocation", blob},
      {R"({"blobs": {"h": ["p", 1]}})", "invalid length 2, expected struct V2BlobLocation with 4 elements", blob},
      {R"({"blobs": {"h": ["p", 1, 2, null, 5]}})", "invalid length 5, expected fewer elements in array", blob},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1", v2},
      {"{} x", "trailing characters at line 1 column 4", v2},
      {"", "EOF while parsing a value at line 1 column 0", v2},
      {"[2, [], [], {}, []]", "invalid length 5, expected fewer elements in array", v2},
  };
  for (const auto& c : cases) {
    auto read = c.parse(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_TRUE(read.error().starts_with(c.error)) << c.text << "\n→ " << read.error();
  }
  // A manifest whose second entry lacks its hash gives nothing at all.
  auto second = parse_snapshot_manifest(R"({"snapshotId": "s", "createdAt": "c", "type": "full", "items": [],
      "entries": [)" + std::string(kEntry) + R"(}, {"fileKey": "f", "itemKey": "i",
      "relativePath": "b", "size": 1, "mtimeMs": -3, "objectKey": "o"}]})");
  ASSERT_FALSE(second);
  EXPECT_TRUE(second.error().starts_with("missing field `hash` at line 4")) << second.error();
}

TEST(RepositoryDocuments, HostileBytesGiveAnErrorOrADocumentThatRoundTrips) {
  const std::vector<std::string> seeds = {fixture("manifest.json"), fixture("v2_index.json"),
                                          R"({"version": 1, "blobs": {"h": ["p", 1, 2, "deflate"]}})"};
  testing::for_each_hostile_input(seeds, 3000, 29, [](const std::string& bytes) {
    if (auto manifest = parse_snapshot_manifest(bytes)) {
      EXPECT_EQ(*parse_snapshot_manifest(serialize_snapshot_manifest(*manifest)), *manifest);
    }
    if (auto index = parse_v2_backup_index(bytes)) {
      EXPECT_EQ(*parse_v2_backup_index(serialize_v2_backup_index(*index)), *index);
    }
    if (auto blobs = parse_v2_blob_index(bytes)) {
      EXPECT_EQ(*parse_v2_blob_index(serialize_v2_blob_index(*blobs)), *blobs);
    }
    (void)parse_backup_index(bytes);
  });
}

}  // namespace
}  // namespace tessaline::backup

// Item file lists as objects of their own: their keys, reading them back from storage, and
// bringing a manifest up to what a scan learned.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup/repository/content.hpp"
#include "backup/repository/file_lists.hpp"
#include "fakes/memory_provider.hpp"

namespace tessaline::backup {
namespace {

using tessaline::testing::MemoryProvider;

const std::vector<ArchivedFile> kFiles = {{"db/CURRENT", 16, 1'700'000'000'000.5, sha256_hex("current")},
                                          {"level.dat", 3, 1'700'000'001'000, sha256_hex("dat")}};

TEST(FileLists, AListIsStoredUnderTheHashOfItsBytesAndReadBackChecked) {
  const FileListObject object = file_list_object(kFiles);
  EXPECT_EQ(object.key, "versions/" + sha256_hex(object.bytes) + ".json");
  EXPECT_EQ(file_list_key_hash(object.key), sha256_hex(object.bytes));

  auto memory = std::make_shared<MemoryProvider>();
  memory->put(object.key, object.bytes);
  auto read = load_file_list(*memory, object.key);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, kFiles);

  struct Case {
    std::string name;
    std::string key;
    std::optional<std::string> stored;  // none: no object
    std::string error;
  };
  const std::string other = "versions/" + sha256_hex("[]") + ".json";
  const std::string garbage = "versions/" + sha256_hex("{\"files\":") + ".json";
  const std::vector<Case> cases = {
      {"absent", other, std::nullopt, "File list '" + other + "' was not found."},
      {"bytes of another list", object.key, file_list_object({}).bytes,
       "File list '" + object.key + "' does not match its hash."},
      {"bytes that do not read", garbage, "{\"files\":", "File list '" + garbage + "' could not be read: "},
      {"an archive's key", "minecraftWorlds/W.mcworld", "x",
       "File list 'minecraftWorlds/W.mcworld' is not a file list key."},
      {"a hash in capitals", "versions/" + std::string(64, 'A') + ".json", "x", "is not a file list key."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryProvider store;
    if (c.stored) store.put(c.key, *c.stored);
    auto loaded = load_file_list(store, c.key);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().find(c.error), std::string::npos) << loaded.error();
  }

  memory->fail("download", object.key, {"Google Drive download failed: HTTP 500", 500});
  auto failed = load_file_list(*memory, object.key);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Google Drive download failed: HTTP 500");
}

TEST(FileLists, HostileListsFailToRead) {
  for (const std::string& bytes : std::vector<std::string>{"", "[]", "{\"files\":{}}", "{\"files\":[{\"path\":1}]}", "{\"files\":[[\"a\",-1,0,\"h\"]]}",
        "{\"files\":[],\"files\":[]}", std::string(100'000, '['), "{\"version\":4294967296,\"files\":[]}"}) {
    SCOPED_TRACE(bytes.substr(0, 40));
    EXPECT_FALSE(parse_item_file_list(bytes));
  }
  // Rows also read as arrays of their values, and unknown members are skipped.
  auto rows = parse_item_file_list(R"({"files":[["a.txt",1,2.5,"h"]],"note":1})");
  ASSERT_TRUE(rows) << rows.error();
  EXPECT_EQ(rows->files, (std::vector<ArchivedFile>{{"a.txt", 1, 2.5, "h"}}));
}

TEST(FileLists, OnlyListsThePreviousSnapshotLacksAreStored) {
  BackupFileEntry kept{.file_key = "world:a/A.mcworld", .item_key = "world:a", .files = kFiles};
  BackupFileEntry changed{.file_key = "world:b/B.mcworld", .item_key = "world:b", .files = std::vector<ArchivedFile>{kFiles[0]}};
  BackupFileEntry single{.file_key = "skin:s/s.png", .item_key = "skin:s"};
  std::vector<BackupFileEntry> entries = {kept, changed, single, changed};
  assign_file_list_keys(entries);
  ASSERT_TRUE(entries[0].files_key && entries[1].files_key);
  EXPECT_FALSE(entries[2].files_key);

  SnapshotManifest previous;
  previous.entries.push_back(entries[0]);
  previous.entries[0].files.reset();
  EXPECT_EQ(file_lists_to_store(entries, &previous), std::vector<std::string>{*entries[1].files_key});
  EXPECT_EQ(file_lists_to_store(entries, nullptr), (std::vector<std::string>{*entries[0].files_key, *entries[1].files_key}));

  MemoryProvider memory;
  ASSERT_TRUE(store_file_lists(memory, entries, file_lists_to_store(entries, &previous)));
  ASSERT_EQ(memory.calls("upload").size(), 1u);
  EXPECT_EQ(memory.calls("upload")[0].content_type, "application/json");
  auto read = load_file_list(memory, *entries[1].files_key);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, std::vector<ArchivedFile>{kFiles[0]});

  drop_stored_file_lists(entries);
  for (const auto& entry : entries) EXPECT_FALSE(entry.files) << entry.file_key;
  EXPECT_EQ(serialize_snapshot_manifest(SnapshotManifest{.entries = entries}).find("\"files\""), std::string::npos);
}

TEST(FileLists, AManifestTakesWhatAScanLearnedOnlyForEntriesOfTheSameContent) {
  const std::string list_key = file_list_object(kFiles).key;
  const BackupFileEntry base{.file_key = "w:a/A.mcworld", .item_key = "w:a", .mtime_ms = 1000, .hash = "h1"};
  auto with = [&](std::function<void(BackupFileEntry&)> change) {
    BackupFileEntry entry = base;
    change(entry);
    return entry;
  };
  struct Case {
    std::string name;
    BackupFileEntry previous;
    BackupFileEntry scanned;
    std::optional<BackupFileEntry> recorded;  // none: no rewrite
  };
  const std::vector<Case> cases = {
      {"an inline list moves out", with([](auto& e) { e.files = kFiles; }),
       with([&](auto& e) { e.files = kFiles, e.files_key = list_key; }), with([&](auto& e) { e.files_key = list_key; })},
      {"a list recorded for the first time, with the walk's counts", base,
       with([&](auto& e) { e.files = kFiles, e.files_key = list_key, e.file_count = 2, e.total_bytes = 19; }),
       with([&](auto& e) { e.files_key = list_key, e.file_count = 2, e.total_bytes = 19; })},
      {"a later time of a folder touched without a change", with([&](auto& e) { e.files_key = list_key; }),
       with([&](auto& e) { e.files_key = list_key, e.mtime_ms = 5000; }),
       with([&](auto& e) { e.files_key = list_key, e.mtime_ms = 5000; })},
      {"a time within a millisecond is no news", with([&](auto& e) { e.files_key = list_key; }),
       with([&](auto& e) { e.files_key = list_key, e.mtime_ms = 1000.6; }), std::nullopt},
      {"another hash is not this snapshot's content", base,
       with([&](auto& e) { e.hash = "h2", e.files_key = list_key, e.mtime_ms = 5000; }), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SnapshotManifest previous{.snapshot_id = "s", .entries = {c.previous}};
    auto refreshed = refreshed_manifest(previous, {c.scanned});
    ASSERT_EQ(refreshed.has_value(), c.recorded.has_value());
    if (!refreshed) continue;
    EXPECT_EQ(refreshed->snapshot_id, "s");
    EXPECT_EQ(refreshed->entries, std::vector<BackupFileEntry>{*c.recorded});
  }
}

}  // namespace
}  // namespace tessaline::backup

// Backup runs over folder items with many files: each item's file list is an object of its own,
// the manifest stays small, retention removes lists with their snapshots, and repositories
// written before lists had objects (or before lists existed) stop costing a packaging per run.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backup/repository/content.hpp"
#include "backup/repository/file_lists.hpp"
#include "backup/repository/item_archive.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/restore/listing.hpp"
#include "backup/run/run.hpp"
#include "backup/service_fixture.hpp"
#include "fakes/memory_provider.hpp"
#include "support/files.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using tessaline::testing::MemoryProvider;
using tessaline::testing::write_file;

constexpr int kFilesPerWorld = 300;

struct ListRig {
  ListRig() : fixture(options()) {
    ByosCloudSettings settings;
    settings.enabled = true;
    fixture.settings->store_byos_settings(settings);
    fixture.service->set_minecraft_root_path(root().string());
    ports.provider = [this]() -> Result<std::shared_ptr<CloudStorageProvider>> {
      return std::shared_ptr<CloudStorageProvider>(memory);
    };
    ports.list_candidates = [this](const std::string&) { return candidates; };
    ports.signed_in = [] { return true; };
    ports.archive.temp_dir = fixture.dir.path() / "tmp";
    // Every packaging lists the item's folder first: that is what counts them.
    ports.archive.list_folder = [this](const fs::path& folder) {
      if (folder.parent_path() == root() / "minecraftWorlds") ++packaged[folder.filename().string()];
      return list_folder_entries(folder);
    };
  }

  static testing::ServiceFixture::Options options() {
    testing::ServiceFixture::Options o;
    o.state.active_provider = ByosProvider::google_drive;
    return o;
  }

  fs::path root() const { return fixture.dir.path() / "game"; }

  fs::path add_world(const std::string& name, int files = kFilesPerWorld) {
    const fs::path folder = root() / "minecraftWorlds" / name;
    for (int i = 0; i < files; ++i)
      write_file(folder / "db" / (std::to_string(i) + ".ldb"), name + " file " + std::to_string(i));
    BackupScanItem item;
    item.name = name;
    item.container_folder = "minecraftWorlds";
    item.folder_name = name;
    item.root_path = folder.string();
    item.uuid = name + "-uuid";
    item.item_type = BackupItemType::world;
    candidates.push_back(item);
    return folder;
  }

  ByosBackupNowResult run() {
    now_ms += 60'000;
    fixture.service->set_clock_override(now_ms);
    packaged.clear();
    memory->clear_calls();
    return start_backup_run(*fixture.service, ports, "manual", false);
  }

  V2BackupIndex index() const {
    auto loaded = load_v2_backup_index(*memory);
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded ? *loaded : V2BackupIndex{};
  }

  std::string newest_id() const {
    auto rows = index().snapshots;
    return rows.empty() ? std::string() : rows.front().snapshot_id;
  }

  SnapshotManifest manifest(const std::string& id) const {
    auto bytes = memory->object("v2/manifests/" + id + ".json");
    EXPECT_TRUE(bytes) << id;
    auto parsed = parse_snapshot_manifest(bytes.value_or(""));
    EXPECT_TRUE(parsed) << parsed.error();
    return parsed ? *parsed : SnapshotManifest{};
  }

  const BackupFileEntry* entry_of(const SnapshotManifest& m, const std::string& item_key) const {
    for (const auto& entry : m.entries)
      if (entry.item_key == item_key) return &entry;
    return nullptr;
  }

  std::vector<std::string> uploaded_lists() const {
    std::vector<std::string> keys;
    for (const auto& call : memory->calls("upload"))
      if (file_list_key_hash(call.key)) keys.push_back(call.key);
    return keys;
  }

  std::vector<std::string> stored_lists() const {
    std::vector<std::string> keys;
    for (const auto& key : memory->keys())
      if (file_list_key_hash(key)) keys.push_back(key);
    return keys;
  }

  // Writes the newest manifest back as an older program would have: lists inline, or none.
  void rewrite_newest(bool inline_lists) {
    const std::string id = newest_id();
    SnapshotManifest m = manifest(id);
    for (auto& entry : m.entries) {
      if (inline_lists) {
        auto files = load_file_list(*memory, entry.files_key.value_or(""));
        ASSERT_TRUE(files) << files.error();
        entry.files = std::move(*files);
      } else {
        entry.file_count.reset();
        entry.total_bytes.reset();
      }
      entry.files_key.reset();
      entry.files_digest.reset();
    }
    for (const auto& key : stored_lists()) ASSERT_TRUE(memory->delete_object(key));
    memory->put("v2/manifests/" + id + ".json", serialize_snapshot_manifest(m), "application/json");
    // The older program wrote its index too, without the manifests' hashes it never knew.
    V2BackupIndex older = index();
    older.manifest_hashes.clear();
    memory->put("v2/index.json", serialize_v2_backup_index(older), "application/json");
  }

  testing::ServiceFixture fixture;
  std::shared_ptr<MemoryProvider> memory = std::make_shared<MemoryProvider>();
  std::vector<BackupScanItem> candidates;
  std::map<std::string, int> packaged;
  std::int64_t now_ms = 1'750'000'000'000;
  BackupRunPorts ports;
};

class ListRuns : public ::testing::Test, public ListRig {};

TEST_F(ListRuns, AOneFileChangeUploadsOneArchiveOneListAndASmallManifest) {
  add_world("A");
  const fs::path b = add_world("B");
  add_world("C");
  ASSERT_TRUE(run().success);
  ASSERT_EQ(uploaded_lists().size(), 3u);

  write_file(b / "db" / "7.ldb", "B file 7, changed");
  auto changed = run();
  ASSERT_TRUE(changed.success) << changed.message;
  EXPECT_EQ(changed.uploaded, 1u);
  ASSERT_TRUE(changed.snapshot_id);

  // One list, the changed world's: addressed by its bytes, with every file and the new content.
  const auto lists = uploaded_lists();
  ASSERT_EQ(lists.size(), 1u);
  const SnapshotManifest m = manifest(*changed.snapshot_id);
  const BackupFileEntry* entry = entry_of(m, "world:B-uuid");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->files_key, lists[0]);
  EXPECT_FALSE(entry->files);
  auto list = load_file_list(*memory, lists[0]);
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list->size(), static_cast<std::size_t>(kFilesPerWorld));
  auto seven = std::find_if(list->begin(), list->end(), [](const ArchivedFile& f) { return f.path == "db/7.ldb"; });
  ASSERT_NE(seven, list->end());
  EXPECT_EQ(seven->hash, sha256_hex("B file 7, changed"));
  // The unchanged worlds keep naming the lists stored by the first run.
  for (const std::string key : {"world:A-uuid", "world:C-uuid"}) {
    ASSERT_TRUE(entry_of(m, key));
    EXPECT_TRUE(entry_of(m, key)->files_key) << key;
  }

  // The manifests sent hold no file rows: under 1.5 KiB per item, whatever the items hold (one
  // world's rows alone would be some 40 KiB).
  for (const auto& call : memory->calls("upload")) {
    if (!call.key.starts_with("v2/manifests/") && !call.key.starts_with("v2/staging/")) continue;
    EXPECT_LT(call.size, 3u * 1536u) << call.key;
  }
}

TEST_F(ListRuns, RetentionRemovesTheListsOnlyPrunedSnapshotsName) {
  fixture.settings->store_byos_retention_count(1);
  add_world("A");
  const fs::path b = add_world("B");
  ASSERT_TRUE(run().success);
  const SnapshotManifest first = manifest(newest_id());
  const std::string old_b = entry_of(first, "world:B-uuid")->files_key.value_or("");
  const std::string kept_a = entry_of(first, "world:A-uuid")->files_key.value_or("");

  write_file(b / "db" / "1.ldb", "B file 1, changed");
  ASSERT_TRUE(run().snapshot_id);
  ASSERT_EQ(index().snapshots.size(), 1u);
  const std::string new_b = entry_of(manifest(newest_id()), "world:B-uuid")->files_key.value_or("");

  const auto stored = stored_lists();
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), (std::set<std::string>{kept_a, new_b}));
  EXPECT_NE(old_b, new_b);
  EXPECT_FALSE(memory->object(old_b));
}

// Changes that keep a world's newest time, file count and bytes are still backed up, and the
// stored list names the files where they now are.
TEST(ListChanges, RenamesAndMovesInsideAnItemMakeANewSnapshot) {
  struct Case {
    std::string name;
    bool written_before_digest;  // the newest manifest as an older program wrote it
    std::string from;
    std::string to;
  };
  const std::vector<Case> cases = {
      {"a file renamed", false, "db/1.ldb", "db/1-renamed.ldb"},
      {"a file moved to another folder", false, "db/2.ldb", "lost/2.ldb"},
      {"a rename after an upgrade", true, "db/1.ldb", "db/1-renamed.ldb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListRig t;
    const fs::path world = t.add_world("A", 4);
    ASSERT_TRUE(t.run().success);
    if (c.written_before_digest) {
      t.rewrite_newest(true);
      // The first run on this version finds the figures it knows unchanged and records the digest.
      auto upgraded = t.run();
      ASSERT_TRUE(upgraded.success) << upgraded.message;
      EXPECT_FALSE(upgraded.snapshot_id);
      EXPECT_TRUE(t.manifest(t.newest_id()).entries.at(0).files_digest);
    }
    fs::create_directories((world / c.to).parent_path());
    fs::rename(world / c.from, world / c.to);

    auto changed = t.run();
    ASSERT_TRUE(changed.success) << changed.message;
    EXPECT_EQ(changed.message, "Backup completed. Cloud storage is in sync.");
    ASSERT_TRUE(changed.snapshot_id);
    EXPECT_EQ(changed.uploaded, 1u);
    const SnapshotManifest stored = t.manifest(*changed.snapshot_id);
    const BackupFileEntry* entry = t.entry_of(stored, "world:A-uuid");
    ASSERT_TRUE(entry && entry->files_key);
    auto list = load_file_list(*t.memory, *entry->files_key);
    ASSERT_TRUE(list) << list.error();
    std::set<std::string> paths;
    for (const auto& file : *list) paths.insert(file.path);
    EXPECT_TRUE(paths.contains(c.to));
    EXPECT_FALSE(paths.contains(c.from));

    auto again = t.run();
    ASSERT_TRUE(again.success) << again.message;
    EXPECT_FALSE(again.snapshot_id);
    EXPECT_TRUE(t.packaged.empty());
  }
}

TEST(ListUpgrade, AfterTheFirstRunOnThisVersionAnUnchangedLibraryPackagesNothing) {
  struct Case {
    std::string name;
    std::function<void(ListRig&)> before;
    int packaged_first;  // folders packaged by the first run after `before`
  };
  const std::vector<Case> cases = {
      {"entries written before file lists existed", [](ListRig& t) { t.rewrite_newest(false); }, 2},
      {"entries carrying their lists inline", [](ListRig& t) { t.rewrite_newest(true); }, 0},
      {"a world touched without a change",
       [](ListRig& t) {
         const fs::path file = t.root() / "minecraftWorlds" / "A" / "db" / "3.ldb";
         struct timespec times[2] = {{1'900'000'000, 0}, {1'900'000'000, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListRig t;
    t.add_world("A");
    t.add_world("B");
    ASSERT_TRUE(t.run().success);
    const std::string id = t.newest_id();
    c.before(t);

    auto first = t.run();
    ASSERT_TRUE(first.success) << first.message;
    EXPECT_FALSE(first.snapshot_id);
    int packaged = 0;
    for (const auto& [name, times] : t.packaged) packaged += times;
    EXPECT_EQ(packaged, c.packaged_first);
    // No archive goes up again and no snapshot is added: only what the manifest lacked.
    for (const auto& call : t.memory->calls("upload"))
      EXPECT_TRUE(file_list_key_hash(call.key) || call.key.starts_with("v2/")) << call.key;
    EXPECT_EQ(t.index().snapshots.size(), 1u);
    EXPECT_EQ(t.newest_id(), id);
    for (const auto& entry : t.manifest(id).entries) {
      ASSERT_TRUE(entry.files_key) << entry.item_key;
      EXPECT_TRUE(t.memory->object(*entry.files_key)) << entry.item_key;
      EXPECT_FALSE(entry.files);
    }
    EXPECT_TRUE(t.fixture.state().uncommitted_uploads.empty());

    auto second = t.run();
    ASSERT_TRUE(second.success) << second.message;
    EXPECT_TRUE(t.packaged.empty());
    EXPECT_TRUE(t.memory->calls("upload").empty());
  }
}

}  // namespace
}  // namespace tessaline::backup

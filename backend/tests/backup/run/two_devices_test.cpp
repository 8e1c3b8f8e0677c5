#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backup/providers/dropbox.hpp"
#include "backup/providers/google_drive.hpp"
#include "backup/providers/provider_rig.hpp"
#include "backup/repository/manifest_cache.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/run/run.hpp"
#include "backup/service_fixture.hpp"
#include "fakes/dropbox_fake.hpp"
#include "fakes/google_drive_fake.hpp"
#include "fakes/memory_provider.hpp"
#include "support/files.hpp"

// Two computers on one account, each with its own home (data folder and game folder), backing
// up into one storage. Their steps are set in order by holding requests at the fake.

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using tessaline::testing::DropboxFake;
using tessaline::testing::GateMatch;
using tessaline::testing::GoogleDriveFake;
using tessaline::testing::MemoryProvider;
using tessaline::testing::ProviderRig;
using tessaline::testing::write_file;

constexpr const char* kHomeTokenA = "token-a";
constexpr const char* kHomeTokenB = "token-b";

struct Home {
  Home(ByosProvider kind, std::function<std::shared_ptr<CloudStorageProvider>()> make) : fixture(options(kind)) {
    ByosCloudSettings settings;
    settings.enabled = true;
    fixture.settings->store_byos_settings(settings);
    fixture.service->set_minecraft_root_path(root().string());
    ports.provider = [make]() -> Result<std::shared_ptr<CloudStorageProvider>> { return make(); };
    ports.list_candidates = [this](const std::string&) { return candidates; };
    ports.signed_in = [] { return true; };
    ports.archive.temp_dir = fixture.dir.path() / "tmp";
  }

  static testing::ServiceFixture::Options options(ByosProvider kind) {
    testing::ServiceFixture::Options o;
    o.state.active_provider = kind;
    return o;
  }

  fs::path root() const { return fixture.dir.path() / "game"; }

  void add_pack(const std::string& name, const std::string& content) {
    const fs::path folder = root() / "resource_packs" / name;
    write_file(folder / "file.txt", content);
    BackupScanItem item;
    item.name = name;
    item.container_folder = "resource_packs";
    item.folder_name = name;
    item.root_path = folder.string();
    item.uuid = name + "-uuid";
    item.item_type = BackupItemType::resource;
    candidates.push_back(item);
  }

  void change(const std::string& name, const std::string& content) {
    write_file(root() / "resource_packs" / name / "file.txt", content);
  }

  ByosBackupNowResult run() {
    now_ms += 60'000;
    fixture.service->set_clock_override(now_ms);
    return start_backup_run(*fixture.service, ports, "manual", false);
  }

  testing::ServiceFixture fixture;
  BackupRunPorts ports;
  std::vector<BackupScanItem> candidates;
  std::int64_t now_ms = 1'750'000'000'000;
};

// The snapshots the storage lists, and the item names each one holds.
std::map<std::string, std::set<std::string>> snapshot_items(CloudStorageProvider& storage) {
  std::map<std::string, std::set<std::string>> out;
  auto index = load_v2_backup_index(storage);
  EXPECT_TRUE(index) << index.error();
  if (!index) return out;
  for (const auto& row : index->snapshots) {
    auto manifest = load_snapshot_manifest(storage, row.snapshot_id);
    EXPECT_TRUE(manifest && *manifest) << row.snapshot_id;
    if (!manifest || !*manifest) continue;
    for (const auto& item : (*manifest)->manifest.items) out[row.snapshot_id].insert(item.name);
  }
  return out;
}

// Runs both devices at once: each stops at its first request matching its gate (both have read
// what they publish onto by then); A is let go and finishes, then B.
void race_two_homes(Home& a, Home& b, GateMatch gate_a, GateMatch gate_b, tessaline::testing::ProviderFake& fake,
          ByosBackupNowResult& result_a, ByosBackupNowResult& result_b) {
  auto held_a = fake.hold(std::move(gate_a));
  auto held_b = fake.hold(std::move(gate_b));
  std::thread first([&] { result_a = a.run(); });
  std::thread second([&] { result_b = b.run(); });
  held_a->wait_reached();
  held_b->wait_reached();
  held_a->release();
  first.join();
  held_b->release();
  second.join();
}

struct SharedStorage {
  std::string name;
  ByosProvider kind;
  // The fake, a client of it for a token, and the gate of a device's next write of the index.
  std::function<std::shared_ptr<tessaline::testing::ProviderFake>()> fake;
  std::function<std::shared_ptr<CloudStorageProvider>(tessaline::testing::ProviderFake&, const ProviderRig&, std::string token)>
      client;
  std::function<GateMatch(std::string token, bool first_write)> index_write;
};

std::vector<SharedStorage> shared_storages() {
  return {
      {"Google Drive", ByosProvider::google_drive,
       [] { return std::make_shared<GoogleDriveFake>(std::vector<std::string>{kHomeTokenA, kHomeTokenB}); },
       [](tessaline::testing::ProviderFake& fake, const ProviderRig& rig, std::string token) -> std::shared_ptr<CloudStorageProvider> {
         return std::make_shared<GoogleDriveBackend>(tessaline::testing::fake_access(std::nullopt, token), rig.config(fake));
       },
       [](std::string token, bool first_write) {
         // A new index is made by a POST, an existing one updated by a PATCH of its file.
         return first_write ? GateMatch{"POST", "/upload/drive/v3/files", "index.json", token}
                            : GateMatch{"PATCH", "/upload/drive/v3/files/*", "index.json", token};
       }},
      {"Dropbox", ByosProvider::dropbox,
       [] { return std::make_shared<DropboxFake>(std::vector<std::string>{kHomeTokenA, kHomeTokenB}); },
       [](tessaline::testing::ProviderFake& fake, const ProviderRig& rig, std::string token) -> std::shared_ptr<CloudStorageProvider> {
         return std::make_shared<DropboxBackend>(tessaline::testing::fake_access(std::nullopt, token), rig.config(fake));
       },
       [](std::string token, bool) { return GateMatch{"POST", "/2/files/upload", "index.json", token}; }},
  };
}

// Both devices read the index, then write it one after the other: the second write must not
// drop the first one's snapshot, whether the index existed before or both made it at once.
TEST(TwoDevices, PublishingAtOnceListsBothSnapshotsWithTheirItems) {
  for (const auto& storage : shared_storages()) {
    for (const bool earlier_backups : {false, true}) {
      SCOPED_TRACE(storage.name + (earlier_backups ? ", with earlier backups" : ", first backups"));
      ProviderRig rig;
      auto fake = storage.fake();
      Home a(storage.kind, [&] { return storage.client(*fake, rig, kHomeTokenA); });
      Home b(storage.kind, [&] { return storage.client(*fake, rig, kHomeTokenB); });
      a.add_pack("PackA", "a, first");
      b.add_pack("PackB", "b, first");
      std::set<std::string> before;
      if (earlier_backups) {
        auto first = a.run();
        ASSERT_TRUE(first.success) << first.message;
        auto second = b.run();
        ASSERT_TRUE(second.success) << second.message;
        before = {*first.snapshot_id, *second.snapshot_id};
        a.change("PackA", "a, second");
        b.change("PackB", "b, second");
      }

      ByosBackupNowResult result_a, result_b;
      race_two_homes(a, b, storage.index_write(kHomeTokenA, !earlier_backups), storage.index_write(kHomeTokenB, !earlier_backups), *fake,
           result_a, result_b);
      ASSERT_TRUE(result_a.success) << result_a.message;
      ASSERT_TRUE(result_b.success) << result_b.message;

      auto reader = storage.client(*fake, rig, kHomeTokenA);
      const auto listed = snapshot_items(*reader);
      EXPECT_TRUE(listed.contains(*result_a.snapshot_id) && listed.at(*result_a.snapshot_id).contains("PackA"));
      EXPECT_TRUE(listed.contains(*result_b.snapshot_id) && listed.at(*result_b.snapshot_id).contains("PackB"));
      for (const auto& id : before) EXPECT_TRUE(listed.contains(id)) << id;
      EXPECT_EQ(listed.size(), before.size() + 2);
    }
  }
}

// One device prunes while the other publishes: what the other device's snapshot names stays,
// though the pruned snapshot named it too (the readable copy of a pack both devices have).
TEST(TwoDevices, APruneDeletesNothingASnapshotListedWhileItRanNames) {
  for (const auto& storage : shared_storages()) {
    SCOPED_TRACE(storage.name);
    ProviderRig rig;
    auto fake = storage.fake();
    Home a(storage.kind, [&] { return storage.client(*fake, rig, kHomeTokenA); });
    Home b(storage.kind, [&] { return storage.client(*fake, rig, kHomeTokenB); });
    a.fixture.settings->store_byos_retention_count(1);
    a.add_pack("PackA", "a, first");
    a.add_pack("Shared", "shared, as a had it");
    ASSERT_TRUE(a.run().success);
    // Shared leaves A, so its next backup prunes the first snapshot and that one's copy of Shared.
    a.candidates.pop_back();
    a.change("PackA", "a, second");
    b.add_pack("Shared", "shared, as b has it");

    // A is held at the prune's index write, after it planned; B publishes meanwhile.
    GateMatch prune_write = storage.index_write(kHomeTokenA, false);
    prune_write.nth = 2;  // the first is the publication's
    auto held = fake->hold(prune_write);
    ByosBackupNowResult ours;
    std::thread first([&] { ours = a.run(); });
    held->wait_reached();
    auto theirs = b.run();
    held->release();
    first.join();
    ASSERT_TRUE(theirs.success) << theirs.message;
    ASSERT_TRUE(ours.success) << ours.message;

    auto reader = storage.client(*fake, rig, kHomeTokenA);
    const auto listed = snapshot_items(*reader);
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed.contains(*ours.snapshot_id));
    ASSERT_TRUE(listed.contains(*theirs.snapshot_id));
    auto manifest = load_snapshot_manifest(*reader, *theirs.snapshot_id);
    ASSERT_TRUE(manifest && *manifest);
    for (const auto& entry : (*manifest)->manifest.entries) {
      for (const auto& key : {entry.object_key, entry.version_key.value_or(entry.object_key)}) {
        auto bytes = reader->download(key);
        ASSERT_TRUE(bytes) << key;
        EXPECT_TRUE(*bytes) << key;
      }
    }
  }
}

// Drive keeps two files of one name side by side: two first backups that both make
// "v2/index.json" leave one file, the older, holding both snapshots.
TEST(TwoDevices, GoogleDriveKeepsOneIndexFileWhenBothDevicesMakeIt) {
  ProviderRig rig;
  GoogleDriveFake drive({kHomeTokenA, kHomeTokenB});
  auto client = [&](const char* token) {
    return std::make_shared<GoogleDriveBackend>(tessaline::testing::fake_access(std::nullopt, token), rig.config(drive));
  };
  Home a(ByosProvider::google_drive, [&] { return client(kHomeTokenA); });
  Home b(ByosProvider::google_drive, [&] { return client(kHomeTokenB); });
  a.add_pack("PackA", "a");
  b.add_pack("PackB", "b");
  ByosBackupNowResult result_a, result_b;
  race_two_homes(a, b, {"POST", "/upload/drive/v3/files", "index.json", kHomeTokenA},
       {"POST", "/upload/drive/v3/files", "index.json", kHomeTokenB}, drive, result_a, result_b);
  ASSERT_TRUE(result_a.success) << result_a.message;
  ASSERT_TRUE(result_b.success) << result_b.message;
  std::size_t index_files = 0;
  for (const auto& item : drive.named("index.json")) index_files += item.trashed ? 0 : 1;
  EXPECT_EQ(index_files, 1u);
  EXPECT_EQ(snapshot_items(*client(kHomeTokenA)).size(), 2u);
}

// Both devices back up the same packs at once. Each stores the files of a folder it listed
// without a search for each name, and both listed the category folder before either made its
// 17th readable copy there (each is held at that copy until both are): those copies are made
// twice. Before either writes its manifest, the twin made second goes, so every name of the
// storage's content names one file, and both snapshots are listed with every pack.
TEST(TwoDevices, GoogleDriveKeepsOneFileOfEachNameWhenBothDevicesStoreTheSamePacks) {
  ProviderRig rig;
  GoogleDriveFake drive({kHomeTokenA, kHomeTokenB});
  auto client = [&](const char* token) {
    return std::make_shared<GoogleDriveBackend>(tessaline::testing::fake_access(std::nullopt, token), rig.config(drive));
  };
  Home a(ByosProvider::google_drive, [&] { return client(kHomeTokenA); });
  Home b(ByosProvider::google_drive, [&] { return client(kHomeTokenB); });
  std::set<std::string> packs;
  for (int i = 0; i < 24; ++i) {
    const std::string name = "Shared" + std::to_string(i);
    a.add_pack(name, "pack " + name);
    b.add_pack(name, "pack " + name);
    packs.insert(name);
  }
  ByosBackupNowResult result_a, result_b;
  race_two_homes(a, b, {"POST", "/drive/v3/files/*", "", kHomeTokenA, 17}, {"POST", "/drive/v3/files/*", "", kHomeTokenB, 17},
                 drive, result_a, result_b);
  ASSERT_TRUE(result_a.success) << result_a.message;
  ASSERT_TRUE(result_b.success) << result_b.message;

  std::map<std::pair<std::string, std::string>, int> files;  // (parent, name) → live files
  for (const auto& item : drive.items())
    if (!item.trashed && !item.is_folder()) ++files[{item.parents.at(0), item.name}];
  const std::string category = drive.named("resource_packs").at(0).id;
  int copies = 0;
  for (const auto& [where, count] : files) {
    EXPECT_EQ(count, 1) << where.second;
    copies += where.first == category;
  }
  EXPECT_EQ(copies, 24);
  const auto listed = snapshot_items(*client(kHomeTokenA));
  ASSERT_EQ(listed.size(), 2u);
  for (const auto& [snapshot, items] : listed) EXPECT_EQ(items, packs) << snapshot;
}

// A storage whose version answer stays the same across writes: another device's snapshot is
// kept, and this device stops standing its copy of the index in for reading it.
class SameVersionAlways final : public CloudStorageProvider {
 public:
  explicit SameVersionAlways(std::shared_ptr<MemoryProvider> inner) : inner_(std::move(inner)) {}
  ByosProvider kind() const override { return ByosProvider::onedrive; }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view type) override {
    return inner_->upload(key, std::move(source), type);
  }
  ProviderResult<std::optional<std::string>> upload_with_version(std::string_view key, UploadSource source,
                                                                 std::string_view type) override {
    if (auto stored = inner_->upload(key, std::move(source), type); !stored) return std::unexpected(stored.error());
    return std::optional<std::string>("1");
  }
  ProviderResult<std::optional<std::string>> object_version(std::string_view key) override {
    auto found = inner_->object_version(key);
    if (!found || !*found) return found;
    return std::optional<std::string>("1");
  }
  ProviderResult<VersionedObject> download_versioned(std::string_view key, std::uint64_t max_bytes) override {
    auto read = inner_->download_versioned(key, max_bytes);
    if (read && read->bytes) read->version = "1";
    return read;
  }
  ProviderResult<std::optional<std::string>> download(std::string_view key) override {
    if (key == kV2BackupIndexKey) ++plain_index_reads;
    return inner_->download(key);
  }
  ProviderStatus delete_object(std::string_view key) override { return inner_->delete_object(key); }
  ProviderStatus delete_all_backups() override { return inner_->delete_all_backups(); }
  ProviderResult<std::uint64_t> storage_usage() override { return inner_->storage_usage(); }

  // Reads of "v2/index.json" that are no part of a write of it: the run's own read at its start.
  int plain_index_reads = 0;

 private:
  std::shared_ptr<MemoryProvider> inner_;
};

TEST(TwoDevices, AVersionThatNeverChangesMakesNoDeviceTrustItsCopy) {
  auto memory = std::make_shared<MemoryProvider>();
  auto storage = std::make_shared<SameVersionAlways>(memory);
  Home a(ByosProvider::onedrive, [&] { return storage; });
  Home b(ByosProvider::onedrive, [&] { return storage; });
  a.add_pack("PackA", "a, first");
  b.add_pack("PackB", "b");
  ASSERT_TRUE(a.run().success);
  auto theirs = b.run();
  ASSERT_TRUE(theirs.success) << theirs.message;

  a.change("PackA", "a, second");
  auto ours = a.run();
  ASSERT_TRUE(ours.success) << ours.message;
  const auto listed = snapshot_items(*memory);
  EXPECT_EQ(listed.size(), 3u);
  EXPECT_TRUE(listed.contains(*theirs.snapshot_id));
  EXPECT_TRUE(listed.contains(*ours.snapshot_id));

  // The version told nothing when the index was written: the next run reads the index itself.
  a.change("PackA", "a, third");
  storage->plain_index_reads = 0;
  ASSERT_TRUE(a.run().success);
  EXPECT_EQ(storage->plain_index_reads, 1);
}

}  // namespace
}  // namespace tessaline::backup

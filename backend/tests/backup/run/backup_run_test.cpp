#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <random>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backup/repository/content.hpp"
#include "backup/run/item_scan.hpp"
#include "backup/restore/item_states.hpp"
#include "backup/restore/listing.hpp"
#include "backup/run/operation_slot.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/run/run.hpp"
#include "backup/run/run_state.hpp"
#include "backup/providers/dropbox.hpp"
#include "backup/providers/provider_rig.hpp"
#include "backup/state_store.hpp"
#include "fakes/dropbox_fake.hpp"
#include "fakes/memory_provider.hpp"
#include "backup/service_fixture.hpp"
#include "support/file_store.hpp"
#include "support/files.hpp"
#include "support/task_pool.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using tessaline::testing::MemoryProvider;
using tessaline::testing::write_file;

// Lets a test fail uploads whose key starts with a prefix, on top of the in-memory provider.
class PrefixFaults final : public CloudStorageProvider {
 public:
  explicit PrefixFaults(std::shared_ptr<MemoryProvider> inner) : inner_(std::move(inner)) {}
  ByosProvider kind() const override { return inner_->kind(); }
  ProviderStatus prepare() override { return inner_->prepare(); }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view type) override {
    return without_version(upload_with_version(key, std::move(source), type));
  }
  ProviderResult<std::optional<std::string>> upload_with_version(std::string_view key, UploadSource source,
                                                                 std::string_view type) override {
    if (upload_delay.count() > 0) std::this_thread::sleep_for(upload_delay);
    if (!failing_prefix.empty() && key.starts_with(failing_prefix)) {
      ++refused;
      ProviderError error{fault_text, fault_status, std::nullopt};
      error.name_refused = fault_name_refused;
      return std::unexpected(std::move(error));
    }
    if (dead) return provider_fail("killed");
    auto stored = inner_->upload_with_version(key, std::move(source), type);
    if (stored && after_upload) after_upload(key);
    // A process that was killed sees none of its later calls succeed.
    if (dead) return provider_fail("killed");
    return stored;
  }
  ProviderResult<std::optional<std::string>> object_version(std::string_view key) override {
    return inner_->object_version(key);
  }
  ProviderResult<VersionedObject> download_versioned(std::string_view key, std::uint64_t max_bytes) override {
    if (dead) return provider_fail("killed");
    return inner_->download_versioned(key, max_bytes);
  }
  bool writes_conditionally() const override { return inner_->writes_conditionally(); }
  ProviderResult<ConditionalUpload> upload_if(std::string_view key, UploadSource source, std::string_view type,
                                              const std::optional<std::string>& expected) override {
    if (upload_delay.count() > 0) std::this_thread::sleep_for(upload_delay);
    if (!failing_prefix.empty() && key.starts_with(failing_prefix)) {
      ++refused;
      ProviderError error{fault_text, fault_status, std::nullopt};
      error.name_refused = fault_name_refused;
      return std::unexpected(std::move(error));
    }
    if (dead) return provider_fail("killed");
    auto stored = inner_->upload_if(key, std::move(source), type, expected);
    if (stored && !stored->conflict && after_upload) after_upload(key);
    if (dead) return provider_fail("killed");
    return stored;
  }
  ProviderResult<std::optional<std::string>> download(std::string_view key) override {
    if (dead) return provider_fail("killed");
    return inner_->download(key);
  }
  ProviderStatus delete_object(std::string_view key) override {
    if (dead) return provider_fail("killed");
    return inner_->delete_object(key);
  }
  ProviderStatus delete_all_backups() override { return inner_->delete_all_backups(); }
  ProviderResult<std::uint32_t> legacy_sweep(std::uint32_t limit) override { return inner_->legacy_sweep(limit); }
  ProviderResult<std::uint64_t> storage_usage() override { return inner_->storage_usage(); }

  std::atomic<bool> dead{false};
  // Called after each upload the storage took, on the uploading thread.
  std::function<void(std::string_view key)> after_upload;
  std::string failing_prefix;
  std::string fault_text = "Google Drive upload failed: HTTP 503";
  std::optional<std::uint16_t> fault_status = 503;
  bool fault_name_refused = false;
  int refused = 0;
  std::chrono::milliseconds upload_delay{0};  // a slow connection

 private:
  std::shared_ptr<MemoryProvider> inner_;
};

// A temporary folder on a file system of its own, as small as asked; none where this process may
// not mount one.
class SmallFolder {
 public:
  SmallFolder(const fs::path& path, int mib) : path_(path) {
    fs::create_directories(path_);
    const std::string options = "size=" + std::to_string(mib) + "m,mode=0700";
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallFolder() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallFolder(const SmallFolder&) = delete;
  SmallFolder& operator=(const SmallFolder&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};


// Counts the writes of the state file, and the bytes written to it and to its journal.
class CountingFiles final : public StoreFileSystem {
 public:
  Status write_synced(const fs::path& file, std::string_view bytes) override {
    ++writes;
    count(file, bytes);
    return StoreFileSystem::write_synced(file, bytes);
  }
  Status append_synced(const fs::path& file, std::string_view bytes) override {
    count(file, bytes);
    return StoreFileSystem::append_synced(file, bytes);
  }
  std::atomic<int> writes{0};
  std::atomic<std::uint64_t> state_bytes{0};

 private:
  void count(const fs::path& file, std::string_view bytes) {
    if (file.filename().string().starts_with("byos-cloud-backup.")) state_bytes += bytes.size();
  }
};

struct RunHarness {
  explicit RunHarness(std::shared_ptr<StoreFileSystem> files = nullptr) : fixture_(options(std::move(files))) {
    ByosCloudSettings settings;
    settings.enabled = true;
    fixture_.settings->store_byos_settings(settings);
    fixture_.service->set_minecraft_root_path(root().string());
    fixture_.service->set_clock_override(now_ms_);
    ports_.provider = [this]() -> Result<std::shared_ptr<CloudStorageProvider>> {
      if (provider_error_) return fail(*provider_error_);
      return std::shared_ptr<CloudStorageProvider>(faults_);
    };
    ports_.list_candidates = [this](const std::string&) { return candidates_; };
    ports_.signed_in = [this] { return signed_in_; };
    ports_.stop_watcher = [this] { ++watcher_stops_; };
    ports_.restart_watcher = [this] { ++watcher_restarts_; };
    ports_.archive.temp_dir = fixture_.dir.path() / "tmp";
  }

  static testing::ServiceFixture::Options options(std::shared_ptr<StoreFileSystem> files) {
    testing::ServiceFixture::Options o;
    o.state.active_provider = ByosProvider::google_drive;
    o.fs = std::move(files);
    return o;
  }

  fs::path root() const { return fixture_.dir.path() / "game"; }

  // A pack folder or world folder with a file in it, listed as a candidate.
  fs::path add_item(const std::string& name, BackupItemType type, const std::string& content = "data") {
    const std::string container = type == BackupItemType::world ? "minecraftWorlds" : "resource_packs";
    const fs::path folder = root() / container / name;
    write_file(folder / "file.txt", content);
    BackupScanItem item;
    item.name = name;
    item.container_folder = container;
    item.folder_name = name;
    item.root_path = folder.string();
    item.uuid = name + "-uuid";
    item.item_type = type;
    candidates_.push_back(item);
    return folder;
  }

  ByosBackupNowResult run(std::string_view trigger = "manual", bool raise = false) {
    now_ms_ += 60'000;
    fixture_.service->set_clock_override(now_ms_);
    return start_backup_run(*fixture_.service, ports_, trigger, raise);
  }

  V2BackupIndex v2_index() const {
    auto index = load_v2_backup_index(*memory_);
    EXPECT_TRUE(index) << index.error();
    return index ? *index : V2BackupIndex{};
  }

  // From the statuses and the progress events between them, in order.
  std::vector<std::string> progress_stages() const {
    std::vector<std::string> out;
    for (const auto& [name, payload] : fixture_.events->events()) {
      if (name != "byos:status-changed" && name != "byos:progress") continue;
      const Json& progress = name == "byos:progress" ? payload : payload["currentProgress"];
      if (!progress.is_object()) continue;
      std::string text = progress["stage"].get<std::string>() + " " + std::to_string(progress["percent"].get<int>());
      if (out.empty() || out.back() != text) out.push_back(text);
    }
    return out;
  }

  testing::ServiceFixture fixture_;
  std::shared_ptr<MemoryProvider> memory_ = std::make_shared<MemoryProvider>();
  std::shared_ptr<PrefixFaults> faults_ = std::make_shared<PrefixFaults>(memory_);
  std::optional<std::string> provider_error_;
  std::vector<BackupScanItem> candidates_;
  bool signed_in_ = true;
  int watcher_stops_ = 0;
  int watcher_restarts_ = 0;
  std::int64_t now_ms_ = 1'750'000'000'000;
  BackupRunPorts ports_;
};

class BackupRun : public ::testing::Test, public RunHarness {};

// What a run that stores a snapshot reads of "v2/index.json" from the storage: its publication
// and its retention pass each read the index, merge into it, write it and read it back.
const std::multiset<std::string> kIndexWritesReads{"v2/index.json", "v2/index.json", "v2/index.json", "v2/index.json"};

std::multiset<std::string> with_index_reads(std::multiset<std::string> keys) {
  keys.insert(kIndexWritesReads.begin(), kIndexWritesReads.end());
  return keys;
}

TEST_F(BackupRun, FirstRunWritesTheWholeRepositoryAndASecondOneWritesNothing) {
  const fs::path world = add_item("World", BackupItemType::world);
  // Contents of their own: file lists are stored by their hash, and two equal ones are one object.
  const fs::path pack = add_item("Pack", BackupItemType::resource, "pack data");
  auto result = run();
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.message, "Backup completed. Cloud storage is in sync.");
  ASSERT_TRUE(result.snapshot_id);
  EXPECT_EQ(result.uploaded, 2u);
  EXPECT_EQ(result.failed, 0u);

  std::set<std::string> keys;
  for (const auto& key : memory_->keys()) keys.insert(key);
  for (const std::string& key :
       {std::string("minecraftWorlds/World.mcworld"), std::string("resource_packs/Pack.mcpack"),
        "v2/manifests/" + *result.snapshot_id + ".json", std::string("v2/index.json"), std::string("README.txt"),
        std::string("backup-manifest.json")})
    EXPECT_TRUE(keys.contains(key)) << key;
  // No copy aside of the manifest, and no first-layout index that would list nothing.
  EXPECT_FALSE(keys.contains("v2/staging/" + *result.snapshot_id + ".json"));
  EXPECT_FALSE(keys.contains("index.json"));
  // Each item's archive copy, and each folder's file list.
  EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const std::string& k) { return k.starts_with("versions/"); }), 4);
  EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const std::string& k) { return k.ends_with(".json") && k.starts_with("versions/"); }), 2);
  auto index = v2_index();
  ASSERT_EQ(index.snapshots.size(), 1u);
  EXPECT_EQ(index.snapshots[0].snapshot_id, *result.snapshot_id);
  EXPECT_EQ(index.item_histories.size(), 2u);

  EXPECT_EQ(progress_stages(), (std::vector<std::string>{"syncing 0", "syncing 50", "syncing 100", "uploading 0",
                                                          "uploading 50", "uploading 100", "saving 95", "finishing 98",
                                                          "finishing 100"}));
  auto state = fixture_.state();
  EXPECT_FALSE(state.running);
  EXPECT_FALSE(state.current_progress);
  EXPECT_TRUE(state.last_backup_at);
  EXPECT_TRUE(state.last_daily_marker);
  EXPECT_EQ(state.last_seen_snapshot_id, result.snapshot_id);
  EXPECT_FALSE(state.retention_cleanup_pending);
  EXPECT_EQ(state.cached_snapshot_count.at(ByosProvider::google_drive), 1u);
  EXPECT_EQ(state.cached_remote_item_count.at(ByosProvider::google_drive), 2u);
  EXPECT_EQ(state.backed_up_world_uuids, std::vector<std::string>{"World-uuid"});
  // Each backed-up item records the newest time of its own path, which is what marks it up to date.
  for (const auto& path : {world, pack}) {
    auto stats = newest_file_mtime_ms(path);
    ASSERT_TRUE(stats);
    bool found = false;
    for (const auto& [key, record] : state.backed_up_items) found |= record.mtime_ms == stats->newest_mtime_ms;
    EXPECT_TRUE(found) << path;
  }
  EXPECT_EQ(watcher_stops_, 1);
  EXPECT_EQ(watcher_restarts_, 1);

  memory_->clear_calls();
  auto again = run();
  ASSERT_TRUE(again.success) << again.message;
  EXPECT_EQ(again.message, "No changes detected. Existing backup snapshot is already up to date.");
  EXPECT_FALSE(again.snapshot_id);
  EXPECT_TRUE(memory_->calls("upload").empty());
  EXPECT_TRUE(memory_->calls("delete").empty());
  EXPECT_EQ(fixture_.state().last_run_message, "Files are already up to date. No new snapshot was created.");
  EXPECT_TRUE(fixture_.service->operation_slot_free());
}

TEST_F(BackupRun, ItemsPackagedOnThePoolStoreWhatOneThreadStores) {
  RunHarness pooled;
  TaskPool pool(4, 0);
  int spawned = 0;
  pooled.ports_.spawn = [&](std::function<void()> task) {
    ++spawned;
    return pool.post(std::move(task));
  };
  for (RunHarness* harness : {static_cast<RunHarness*>(this), &pooled}) {
    for (int i = 0; i < 5; ++i)
      harness->add_item("World" + std::to_string(i), BackupItemType::world,
                        std::string(3000 * (i + 1), static_cast<char>('a' + i)));
    harness->add_item("Pack", BackupItemType::resource);
  }
  const auto alone = run();
  const auto together = pooled.run();
  pool.shutdown();
  ASSERT_TRUE(alone.success) << alone.message;
  ASSERT_TRUE(together.success) << together.message;
  EXPECT_EQ(together.uploaded, 6u);
  if (default_packaging_tasks() > 1) { EXPECT_GT(spawned, 0); }

  auto content = [](MemoryProvider& memory) {
    std::map<std::string, std::string> out;
    for (const auto& key : memory.keys())
      // File lists carry the files' own times, which differ between the two libraries.
      if ((key.starts_with("versions/") && !key.ends_with(".json")) || key.starts_with("minecraftWorlds/") ||
          key.starts_with("resource_packs/"))
        out[key] = memory.download(key).value().value_or("");
    return out;
  };
  const auto stored = content(*memory_);
  EXPECT_EQ(stored.size(), 12u);
  EXPECT_EQ(content(*pooled.memory_), stored);
}

TEST_F(BackupRun, RefusalsComeInOrderAndNeverKeepTheSlot) {
  add_item("Pack", BackupItemType::resource);
  struct Case {
    const char* name;
    std::function<void(RunHarness&)> arrange;
    std::string trigger;
    std::string message;
    std::optional<std::string> last_run_message;
  };
  const std::vector<Case> cases = {
      {"backups off, nothing chosen either",
       [](RunHarness& t) {
         ByosCloudSettings s;
         s.include_worlds = s.include_resource_packs = s.include_behavior_packs = s.include_skins = false;
         t.fixture_.settings->store_byos_settings(s);
       },
       "manual", "Cloud Backup is turned off. Turn it on in Settings to back up.", std::nullopt},
      {"item scope \"selected\" with nothing chosen",
       [](RunHarness& t) { t.fixture_.settings->store_byos_item_scope(ByosItemScope{.scope = "selected"}); },
       "manual", "No items are chosen for backup. Choose items in Settings to back up.", std::nullopt},
      {"item scope \"Selected\" in another case, all categories off",
       [](RunHarness& t) {
         ByosCloudSettings s;
         s.enabled = true;
         s.include_worlds = s.include_resource_packs = s.include_behavior_packs = s.include_skins = false;
         t.fixture_.settings->store_byos_settings(s);
         t.fixture_.settings->store_byos_item_scope(ByosItemScope{.scope = "Selected"});
       },
       "manual", "Cannot create backup: No backup categories are selected in settings.", std::nullopt},
      {"game running, manual", [](RunHarness& t) { *t.fixture_.game = true; }, "manual",
       "Please close Minecraft before backing up so your worlds can be saved safely without corruption.",
       std::nullopt},
      {"game running, scheduled", [](RunHarness& t) { *t.fixture_.game = true; }, "scheduled",
       "Backup postponed: Minecraft is currently running. Will back up after the game closes.",
       "Backup postponed: Minecraft is currently running. Will back up after the game closes."},
      {"signed out", [](RunHarness& t) { t.signed_in_ = false; }, "manual",
       "Sign in to your Tessaline account before using Cloud Backup.", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunHarness& t = *this;
    ByosCloudSettings on;
    on.enabled = true;
    t.fixture_.settings->store_byos_settings(on);
    t.fixture_.settings->store_byos_item_scope({});
    *t.fixture_.game = false;
    t.signed_in_ = true;
    c.arrange(t);
    memory_->clear_calls();
    auto result = run(c.trigger);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, c.message);
    EXPECT_FALSE(result.snapshot_id);
    EXPECT_EQ(result.failed, 0u);
    EXPECT_TRUE(fixture_.service->operation_slot_free());
    EXPECT_TRUE(memory_->calls().empty());
    if (c.last_run_message) {
      EXPECT_EQ(fixture_.state().last_run_message, c.last_run_message);
    }
  }
  auto state = fixture_.state();
  EXPECT_EQ(state.last_error, "Sign in to your Tessaline account before using Cloud Backup.");
  EXPECT_EQ(state.paused_reason, ByosPausedReason::reauth_required);
  EXPECT_EQ(watcher_stops_, 0);
}

TEST_F(BackupRun, TheFailureEventGoesOutOnlyForAutomaticTriggersAndEarlyRetries) {
  add_item("Pack", BackupItemType::resource);
  provider_error_ = "No cloud storage is connected.";
  auto manual = run("manual", false);
  EXPECT_FALSE(manual.success);
  EXPECT_EQ(manual.failed, 1u);
  EXPECT_EQ(fixture_.count("byos:backup-failed"), 0u);
  // A failed run still restarts the watcher and clears running and progress.
  EXPECT_EQ(watcher_restarts_, 1);
  EXPECT_FALSE(fixture_.state().running);
  EXPECT_FALSE(fixture_.state().current_progress);

  // A fresh series of automatic failures: the first raises the event, the retries after it
  // stay silent.
  clear_retry_state(*fixture_.service);
  (void)run("scheduled", true);
  EXPECT_EQ(fixture_.count("byos:backup-failed"), 1u);
  for (int attempt = 0; attempt < 3; ++attempt) (void)run("retry", true);
  EXPECT_EQ(fixture_.count("byos:backup-failed"), 1u);
  EXPECT_EQ(fixture_.state().retry_attempt, 4u);
  EXPECT_TRUE(fixture_.service->operation_slot_free());

  provider_error_.reset();
  fixture_.events->clear();
  auto ok = run("scheduled", true);
  EXPECT_TRUE(ok.success) << ok.message;
  EXPECT_EQ(fixture_.count("byos:backup-failed"), 0u);
}

TEST_F(BackupRun, OutcomesOfReadFailuresAndEmptySelections) {
  add_item("A", BackupItemType::resource);
  add_item("B", BackupItemType::resource);
  const fs::path c = add_item("C", BackupItemType::resource);
  fs::remove_all(c);
  auto partial = run();
  ASSERT_TRUE(partial.success) << partial.message;
  // A completed backup that names what it left out and why, in its reply and its message; no
  // error: what was chosen and readable is backed up.
  EXPECT_EQ(partial.message, "Backup completed, but 1 item(s) were left out:\n- C could not be read: Failed to read "
                             "metadata of '" + c.string() + "': No such file or directory (os error 2)");
  EXPECT_EQ(partial.failed, 1u);
  EXPECT_EQ(fixture_.state().last_run_message, partial.message);
  EXPECT_EQ(fixture_.state().last_error, std::nullopt);

  for (auto& item : candidates_) fs::remove_all(item.root_path);
  auto none = run();
  EXPECT_FALSE(none.success);
  EXPECT_EQ(none.message, "Backup could not commit any item due to local file read errors.");
  EXPECT_EQ(none.failed, 1u);

  candidates_.clear();
  auto empty = run();
  EXPECT_FALSE(empty.success);
  EXPECT_EQ(empty.message, "Cannot create backup: No items found to back up.");
  EXPECT_EQ(empty.failed, 0u);
  EXPECT_EQ(fixture_.state().last_run_message, "No items found to back up.");
  EXPECT_FALSE(fixture_.state().last_error);

  fixture_.settings->store_byos_item_scope(ByosItemScope{.scope = "selected", .selected = {"@resource_packs/a"}});
  auto chosen = run();
  EXPECT_FALSE(chosen.success);
  EXPECT_EQ(chosen.message, "None of the items you chose for backup are on this PC.");
}

TEST_F(BackupRun, ARetentionFailureKeepsTheSnapshotAndTheNextUnchangedRunPrunesFirst) {
  add_item("A", BackupItemType::resource, "one");
  fixture_.settings->store_byos_retention_count(1);
  ASSERT_TRUE(run().success);
  // An older snapshot of the first layout, whose manifest the pass reads from the storage.
  SnapshotManifest old;
  old.snapshot_id = "old";
  old.created_at = "2020-01-01T00:00:00.000Z";
  BackupIndex first_layout;
  first_layout.snapshots.push_back(ByosSnapshotSummary{"old", old.created_at});
  memory_->put("index.json", serialize_backup_index(first_layout));
  memory_->put("snapshots/old.json", serialize_snapshot_manifest(old));
  const fs::path a = candidates_[0].root_path;
  write_file(a / "file.txt", "two, longer");
  // The pass stops before it writes the index; the run lists the snapshot itself.
  memory_->fail("download", "snapshots/old.json", {"Google Drive download failed: HTTP 500", 500}, 1);
  auto failed = run();
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.message,
            "Backup snapshot saved, but retention cleanup failed: Failed to download snapshot manifest "
            "'snapshots/old.json': Google Drive download failed: HTTP 500");
  EXPECT_FALSE(failed.snapshot_id);
  EXPECT_EQ(failed.failed, 1u);
  EXPECT_EQ(v2_index().snapshots.size(), 2u);  // committed and listed, not pruned
  EXPECT_TRUE(fixture_.state().retention_cleanup_pending);

  memory_->clear_failures();
  memory_->clear_calls();
  auto next = run();
  ASSERT_TRUE(next.success) << next.message;
  EXPECT_EQ(next.message, "No changes detected. Existing backup snapshot is already up to date.");
  EXPECT_EQ(v2_index().snapshots.size(), 1u);
  EXPECT_FALSE(memory_->object("snapshots/old.json"));
  EXPECT_FALSE(fixture_.state().retention_cleanup_pending);
}

// The index write itself failing leaves the snapshot unlisted, as before any retention.
TEST_F(BackupRun, AFailedIndexWriteListsNothing) {
  add_item("A", BackupItemType::resource, "one");
  ASSERT_TRUE(run().success);
  write_file(fs::path(candidates_[0].root_path) / "file.txt", "two, longer");
  memory_->fail("upload", "v2/index.json", {"Google Drive upload failed: HTTP 500", 500}, 1);
  auto failed = run();
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.message, "Google Drive upload failed: HTTP 500");
  EXPECT_EQ(v2_index().snapshots.size(), 1u);
  // Nothing lists what the failed run stored; the next run commits the change.
  auto next = run();
  ASSERT_TRUE(next.success) << next.message;
  ASSERT_TRUE(next.snapshot_id);
  EXPECT_EQ(v2_index().snapshots.size(), 2u);
}

TEST_F(BackupRun, DeletionsLeftByAPruneCutShortAreMadeByTheNextPassButNeverWhatTheNewestSnapshotUses) {
  add_item("A", BackupItemType::resource, "one");
  auto first = run();
  ASSERT_TRUE(first.success) << first.message;
  auto manifest = load_snapshot_manifest(*memory_, *first.snapshot_id);
  ASSERT_TRUE(manifest && *manifest);
  const BackupFileEntry used = (*manifest)->manifest.entries.at(0);
  ASSERT_TRUE(used.version_key);
  // The program closed while a prune deleted: its journal still names what was left.
  memory_->put("v2/manifests/gone.json", "{}");
  memory_->put("v2/staging/gone.json", "{}");
  (void)fixture_.service->change_state([&](BackupStoreState& state) {
    state.retention_cleanup_pending = true;
    state.retention_pending_deletes = {"v2/manifests/gone.json", "v2/staging/gone.json", used.object_key,
                                       *used.version_key, "v2/index.json"};
  });

  auto next = run();
  ASSERT_TRUE(next.success) << next.message;
  EXPECT_FALSE(memory_->object("v2/manifests/gone.json"));
  EXPECT_FALSE(memory_->object("v2/staging/gone.json"));
  EXPECT_TRUE(memory_->object(used.object_key));
  EXPECT_TRUE(memory_->object(*used.version_key));
  EXPECT_EQ(v2_index().snapshots.size(), 1u);
  EXPECT_FALSE(fixture_.state().retention_cleanup_pending);
  EXPECT_TRUE(fixture_.state().retention_pending_deletes.empty());
}

TEST_F(BackupRun, FailedManifestUploadsLeaveTheSnapshotUnlistedAndTheNextRunCommits) {
  add_item("A", BackupItemType::resource);
  faults_->failing_prefix = "v2/manifests/";
  auto failed = run("scheduled", true);
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.message, "Google Drive upload failed: HTTP 503");
  EXPECT_TRUE(v2_index().snapshots.empty());
  auto state = fixture_.state();
  EXPECT_EQ(state.paused_reason, ByosPausedReason::sync_error);
  ASSERT_TRUE(state.retry_next_at);
  EXPECT_EQ(*parse_rfc3339_unix_millis(*state.retry_next_at), now_ms_ + 60'000);
  EXPECT_EQ(fixture_.count("byos:backup-failed"), 1u);

  // The connection dropping while "v2/index.json" goes up keeps the old index as well.
  faults_->failing_prefix = "v2/index.json";
  faults_->fault_text = "Connection reset by peer";
  faults_->fault_status.reset();
  EXPECT_FALSE(run("retry", true).success);
  EXPECT_TRUE(v2_index().snapshots.empty());

  faults_->failing_prefix.clear();
  auto next = run("retry", true);
  ASSERT_TRUE(next.success) << next.message;
  ASSERT_EQ(v2_index().snapshots.size(), 1u);
  EXPECT_EQ(v2_index().snapshots[0].snapshot_id, *next.snapshot_id);
}

TEST_F(BackupRun, WhatARunStoppedBeforeItsCommitStoredIsGoneAfterTheNextRetentionPass) {
  add_item("A", BackupItemType::resource, "one");
  ASSERT_TRUE(run().success);
  const auto stored_before = memory_->keys();

  // B's archive, its version copy and the staging manifest go up; the commit never comes.
  add_item("B", BackupItemType::resource, "bee");
  faults_->failing_prefix = "v2/manifests/";
  ASSERT_FALSE(run().success);
  EXPECT_GT(memory_->keys().size(), stored_before.size());
  EXPECT_FALSE(fixture_.state().uncommitted_uploads.empty());

  // B is gone from this PC before the next run: nothing names what the stopped run stored.
  candidates_.pop_back();
  faults_->failing_prefix.clear();
  auto next = run();
  ASSERT_TRUE(next.success) << next.message;
  EXPECT_EQ(next.message, "No changes detected. Existing backup snapshot is already up to date.");
  EXPECT_EQ(memory_->keys(), stored_before);
  EXPECT_TRUE(fixture_.state().uncommitted_uploads.empty());

  // Stopped again, then committed by the next run: what it stored is kept.
  write_file(candidates_[0].root_path + "/file.txt", "two, longer");
  faults_->failing_prefix = "v2/index.json";
  ASSERT_FALSE(run().success);
  faults_->failing_prefix.clear();
  auto committed = run();
  ASSERT_TRUE(committed.success) << committed.message;
  auto manifest = load_snapshot_manifest(*memory_, *committed.snapshot_id);
  ASSERT_TRUE(manifest && *manifest);
  for (const auto& entry : (*manifest)->manifest.entries) {
    EXPECT_TRUE(memory_->object(entry.object_key)) << entry.object_key;
    EXPECT_TRUE(memory_->object(*entry.version_key)) << *entry.version_key;
  }
  EXPECT_TRUE(fixture_.state().uncommitted_uploads.empty());
}

TEST_F(BackupRun, AnItemUnreadableForManyRunsStaysRestorableFromTheNewestSnapshot) {
  fixture_.settings->store_byos_retention_count(1);
  const fs::path a = add_item("A", BackupItemType::resource, "a0");
  const fs::path b = add_item("B", BackupItemType::resource, "b0");
  ASSERT_TRUE(run().success);
  const auto first = load_snapshot_manifest(*memory_, v2_index().snapshots[0].snapshot_id);
  ASSERT_TRUE(first && *first);
  BackupFileEntry b_entry;
  for (const auto& e : (*first)->manifest.entries)
    if (e.relative_path == "B.mcpack") b_entry = e;
  fs::rename(b, fixture_.dir.path() / "B-away");

  for (int i = 1; i <= 3; ++i) {  // count + 2 runs, each with A changed
    write_file(a / "file.txt", "a" + std::to_string(i) + std::string(i, 'x'));
    auto result = run();
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.failed, 1u);
    EXPECT_TRUE(result.message.starts_with("Backup completed, but 1 item(s) were left out:\n- B could not be read: "))
        << result.message;
  }
  auto index = v2_index();
  ASSERT_EQ(index.snapshots.size(), 1u);
  auto newest = load_snapshot_manifest(*memory_, index.snapshots[0].snapshot_id);
  ASSERT_TRUE(newest && *newest);
  bool carried = false;
  for (const auto& e : (*newest)->manifest.entries) carried |= e == b_entry;
  EXPECT_TRUE(carried);
  ASSERT_TRUE(b_entry.version_key);
  auto bytes = memory_->object(*b_entry.version_key);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), b_entry.size);
}

// A world written to while it is packaged is stored as one reading saw each file whole, or left
// out and named while it keeps changing, never torn and called in sync; a file deleted before its
// turn leaves the world without it, and the world is stored.
TEST_F(BackupRun, AWorldChangedWhileItIsPackagedIsStoredWholeOrLeftOutAndNamed) {
  struct Case {
    std::string name;
    int changes;  // how many readings of db/000001.ldb see a change
    std::function<void(const fs::path& world)> change;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"rewritten in place once", 1,
       [](const fs::path& world) { write_file(world / "db" / "000001.ldb", std::string(70'000, 'n')); }, true},
      {"rewritten at every reading", 100,
       [](const fs::path& world) {
         static int generation = 0;
         write_file(world / "db" / "000001.ldb", std::string(50'000 + ++generation, 'g'));
       },
       false},
      {"a later file deleted before its turn", 1, [](const fs::path& world) { fs::remove(world / "level.dat"); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunHarness device;
    // With another item the run commits when the world is left out.
    device.add_item("Pack", BackupItemType::resource, "pack");
    const fs::path world = device.add_item("World", BackupItemType::world);
    write_file(world / "db" / "000001.ldb", std::string(60'000, 'o'));
    write_file(world / "level.dat", "level");
    auto sorted = [](const fs::path& folder) -> Result<std::vector<FolderEntry>> {
      auto entries = list_folder_entries(folder);
      if (entries)
        std::sort(entries->begin(), entries->end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
      return entries;
    };
    device.ports_.archive.list_folder = sorted;
    int changes = 0;
    device.ports_.archive.after_file_read = [&](const fs::path& file) {
      if (file == world / "db" / "000001.ldb" && changes < c.changes) {
        ++changes;
        c.change(world);
      }
    };
    auto result = device.run();
    ASSERT_TRUE(result.success) << result.message;
    const auto stored = device.memory_->object("minecraftWorlds/World.mcworld");
    if (!c.stored) {
      EXPECT_NE(result.message.find("World changed while it was read."), std::string::npos) << result.message;
      EXPECT_EQ(result.failed, 1u);
      EXPECT_FALSE(stored);
      // The next run, with the world at rest, stores it.
      device.ports_.archive.after_file_read = {};
      auto later = device.run();
      ASSERT_TRUE(later.success) << later.message;
      EXPECT_EQ(later.message, "Backup completed. Cloud storage is in sync.");
      EXPECT_TRUE(device.memory_->object("minecraftWorlds/World.mcworld"));
      continue;
    }
    EXPECT_EQ(result.message, "Backup completed. Cloud storage is in sync.");
    ASSERT_TRUE(stored);
    ItemArchiveOptions plain;
    plain.list_folder = sorted;
    auto now = package_item_archive(world, plain);
    ASSERT_TRUE(now) << now.error();
    EXPECT_EQ(sha256_hex(*stored), now->sha256());
  }
}

// Two devices on one account back up in turns, each its own library beside a pack both have:
// each run stores only what changed on that device since its own last copy, whichever device
// wrote the newest snapshot, reads nothing but the index and the other device's new manifest,
// and leaves the other device's readable copies where they are.
TEST_F(BackupRun, TwoDevicesTakingTurnsStoreOnlyWhatChangedOnEach) {
  RunHarness other;
  other.memory_ = memory_;
  other.faults_ = std::make_shared<PrefixFaults>(memory_);
  RunHarness* devices[] = {this, &other};
  for (RunHarness* device : devices) device->fixture_.settings->store_byos_retention_count(10);
  std::vector<fs::path> ours, theirs;
  for (int i = 0; i < 3; ++i)
    ours.push_back(add_item("A" + std::to_string(i), BackupItemType::resource, "a" + std::to_string(i)));
  ours.push_back(add_item("Home", BackupItemType::world, "world"));
  for (int i = 0; i < 2; ++i)
    theirs.push_back(other.add_item("B" + std::to_string(i), BackupItemType::resource, "b" + std::to_string(i)));
  // The same pack, byte for byte, on both: stored once.
  add_item("Shared", BackupItemType::resource, "shared");
  other.add_item("Shared", BackupItemType::resource, "shared");

  auto first = run();
  ASSERT_TRUE(first.success) << first.message;
  EXPECT_EQ(first.uploaded, 5u);
  auto theirs_first = other.run();
  ASSERT_TRUE(theirs_first.success) << theirs_first.message;
  EXPECT_EQ(theirs_first.uploaded, 2u);

  const std::vector<std::string> copies = {"resource_packs/A0.mcpack", "resource_packs/A1.mcpack",
                                           "resource_packs/A2.mcpack", "minecraftWorlds/Home.mcworld",
                                           "resource_packs/B0.mcpack", "resource_packs/B1.mcpack",
                                           "resource_packs/Shared.mcpack"};
  std::string newest = *theirs_first.snapshot_id;
  std::string last[2];
  for (int round = 1; round <= 3; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      SCOPED_TRACE("round " + std::to_string(round) + ", device " + std::to_string(turn));
      RunHarness& device = *devices[turn];
      const fs::path changed = (turn == 0 ? ours : theirs).at(round % 2);
      write_file(changed / "file.txt", "round " + std::to_string(round) + " on " + std::to_string(turn));
      memory_->clear_calls();
      auto result = device.run();
      ASSERT_TRUE(result.success) << result.message;
      EXPECT_EQ(result.message, "Backup completed. Cloud storage is in sync.");
      EXPECT_EQ(result.uploaded, 1u);
      std::multiset<std::string> downloads;
      for (const auto& call : memory_->calls("download")) downloads.insert(call.key);
      EXPECT_EQ(downloads, with_index_reads({"v2/index.json", "v2/manifests/" + newest + ".json"}));
      for (const auto& key : copies) EXPECT_TRUE(memory_->object(key)) << key;
      newest = last[turn] = result.snapshot_id.value_or("");
    }
  }
  // Each device's newest snapshot holds its whole library, every version of it in the storage.
  const std::size_t library[] = {ours.size() + 1, theirs.size() + 1};
  for (int turn = 0; turn < 2; ++turn) {
    auto manifest = load_snapshot_manifest(*memory_, last[turn]);
    ASSERT_TRUE(manifest && *manifest);
    EXPECT_EQ((*manifest)->manifest.entries.size(), library[turn]);
    for (const auto& entry : (*manifest)->manifest.entries) {
      ASSERT_TRUE(entry.version_key) << entry.file_key;
      const auto bytes = memory_->object(*entry.version_key);
      ASSERT_TRUE(bytes) << *entry.version_key;
      EXPECT_EQ(sha256_hex(*bytes), entry.hash) << entry.file_key;
    }
  }
  // An item of this device that cannot be read keeps its last copy, from this device's own
  // snapshot, in the next one, though the newest snapshot is the other device's.
  auto stored = load_snapshot_manifest(*memory_, last[0]);
  ASSERT_TRUE(stored && *stored);
  const auto own = std::find_if((*stored)->manifest.entries.begin(), (*stored)->manifest.entries.end(),
                                [](const BackupFileEntry& e) { return e.relative_path == "A2.mcpack"; });
  ASSERT_NE(own, (*stored)->manifest.entries.end());
  fs::rename(ours[2], fixture_.dir.path() / "A2-away");
  write_file(ours[0] / "file.txt", "after the rounds");
  auto partial = run();
  ASSERT_TRUE(partial.success) << partial.message;
  EXPECT_EQ(partial.failed, 1u);
  auto carried = load_snapshot_manifest(*memory_, partial.snapshot_id.value_or(""));
  ASSERT_TRUE(carried && *carried);
  EXPECT_NE(std::find((*carried)->manifest.entries.begin(), (*carried)->manifest.entries.end(), *own),
            (*carried)->manifest.entries.end());
}

TEST_F(BackupRun, ACountChangeDuringASlowRunKeepsTheNewSnapshotListed) {
  add_item("A", BackupItemType::resource, "one");
  ASSERT_TRUE(run().success);
  write_file(candidates_[0].root_path + "/file.txt", "two, longer");
  auto latch = memory_->hold("upload", "resource_packs/A.mcpack");
  std::optional<ByosBackupNowResult> second;
  std::thread worker([&] { second = run(); });
  latch->wait_reached();
  // The prune of a count change needs the slot; the run holds it, so the prune is left to the
  // run, which reads the new count when it prunes after its commit.
  EXPECT_FALSE(claim_slot_for_prune(*fixture_.service));
  fixture_.settings->store_byos_retention_count(1);
  latch->release();
  worker.join();
  ASSERT_TRUE(second && second->success) << (second ? second->message : "");
  auto index = v2_index();
  ASSERT_EQ(index.snapshots.size(), 1u);
  EXPECT_EQ(index.snapshots[0].snapshot_id, *second->snapshot_id);
}

TEST_F(BackupRun, AProgramKilledMidUploadLeavesTheLastSnapshotWholeAndTheNextRunCommits) {
  const fs::path a = add_item("A", BackupItemType::resource, "first");
  add_item("B", BackupItemType::world, "world");
  auto first = run();
  ASSERT_TRUE(first.success) << first.message;

  // Every entry of a snapshot matches its stored bytes, under its version key and its own key.
  auto check_whole = [&](const std::string& snapshot_id) {
    auto loaded = load_snapshot_manifest(*memory_, snapshot_id);
    ASSERT_TRUE(loaded && *loaded);
    for (const auto& e : (*loaded)->manifest.entries) {
      for (const auto& key : {*e.version_key, e.object_key}) {
        auto bytes = memory_->object(key);
        ASSERT_TRUE(bytes) << key;
        EXPECT_EQ(bytes->size(), e.size) << key;
        EXPECT_EQ(sha256_hex(*bytes), e.hash) << key;
      }
    }
  };

  write_file(a / "file.txt", "second, and longer");
  auto latch = memory_->hold("upload");
  std::thread worker([&] { (void)run(); });
  latch->wait_reached();
  // What a restart finds: the state file as it was at that moment.
  const fs::path copy = fixture_.dir.path() / "restart" / "byos-cloud-backup.json";
  fs::create_directories(copy.parent_path());
  fs::copy_file(fixture_.state_file(), copy);
  faults_->dead = true;
  latch->release();
  worker.join();

  ByosService::Parts parts;
  parts.state = load_byos_state(copy);
  parts.settings = fixture_.settings;
  auto restarted = ByosService::create(std::move(parts));
  restarted->set_minecraft_root_path(root().string());
  EXPECT_TRUE(restarted->state_snapshot().running);
  finish_interrupted_job(*restarted);
  auto state = restarted->state_snapshot();
  EXPECT_FALSE(state.running);
  EXPECT_FALSE(state.current_progress);
  EXPECT_EQ(state.last_run_message,
            "Previous backup was interrupted because the app was closed. Run backup again to continue.");
  ASSERT_EQ(v2_index().snapshots.size(), 1u);
  EXPECT_EQ(v2_index().snapshots[0].snapshot_id, *first.snapshot_id);
  check_whole(*first.snapshot_id);

  faults_->dead = false;
  auto next = start_backup_run(*restarted, ports_, "manual", false);
  ASSERT_TRUE(next.success) << next.message;
  ASSERT_TRUE(next.snapshot_id);
  EXPECT_EQ(v2_index().snapshots[0].snapshot_id, *next.snapshot_id);
  check_whole(*next.snapshot_id);
}

// A restart after a kill finds the data folder as it was at that moment: a service over a copy.
std::shared_ptr<ByosService> restarted_service(const fs::path& data, std::shared_ptr<ByosSettingsPort> settings,
                                               const fs::path& game) {
  ByosService::Parts parts;
  parts.state = load_byos_state(data / std::string(kStateFileName));
  parts.settings = std::move(settings);
  auto service = ByosService::create(std::move(parts));
  service->set_minecraft_root_path(game.string());
  return service;
}

// Killed right after the prune wrote the index that no longer lists the pruned snapshot: the
// restarted program's next run deletes that snapshot's manifests and content.
TEST_F(BackupRun, AProgramKilledRightAfterThePrunesIndexWriteLeavesNothingOfThePrunedSnapshot) {
  fixture_.settings->store_byos_retention_count(1);
  const fs::path a = add_item("A", BackupItemType::resource, "first");
  auto first = run();
  ASSERT_TRUE(first.success) << first.message;
  auto pruned = load_snapshot_manifest(*memory_, *first.snapshot_id);
  ASSERT_TRUE(pruned && *pruned);

  write_file(a / "file.txt", "second, and longer");
  const fs::path restart = fixture_.dir.path() / "restart";
  // The run writes the index twice: its publication lists the new snapshot, then the prune's
  // write no longer lists the old one.
  int index_writes = 0;
  faults_->after_upload = [&](std::string_view key) {
    if (key != "v2/index.json" || faults_->dead || ++index_writes < 2) return;
    fs::copy(fixture_.state_file().parent_path(), restart, fs::copy_options::recursive);
    faults_->dead = true;
  };
  (void)run();
  faults_->after_upload = nullptr;
  faults_->dead = false;
  const auto listed = v2_index().snapshots;
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_NE(listed[0].snapshot_id, *first.snapshot_id);
  auto kept = load_snapshot_manifest(*memory_, listed[0].snapshot_id);
  ASSERT_TRUE(kept && *kept);
  std::set<std::string> named = {"v2/manifests/" + listed[0].snapshot_id + ".json"};
  for (const auto& e : (*kept)->manifest.entries) named.insert({e.object_key, *e.version_key, *e.files_key});
  std::set<std::string> leftovers = {"v2/manifests/" + *first.snapshot_id + ".json",
                                     "v2/staging/" + *first.snapshot_id + ".json"};
  for (const auto& e : (*pruned)->manifest.entries)
    for (const auto& key : {*e.version_key, *e.files_key})
      if (!named.contains(key)) leftovers.insert(key);
  ASSERT_TRUE(memory_->object(*leftovers.begin()));

  auto restarted = restarted_service(restart, fixture_.settings, root());
  finish_interrupted_job(*restarted);
  auto next = start_backup_run(*restarted, ports_, "manual", false);
  ASSERT_TRUE(next.success) << next.message;
  EXPECT_EQ(next.message, "No changes detected. Existing backup snapshot is already up to date.");
  for (const auto& key : leftovers) EXPECT_FALSE(memory_->object(key)) << key;
  for (const auto& key : named) EXPECT_TRUE(memory_->object(key)) << key;
  EXPECT_EQ(v2_index().snapshots, listed);
  auto state = restarted->state_snapshot();
  EXPECT_FALSE(state.retention_cleanup_pending);
  EXPECT_TRUE(state.retention_pending_deletes.empty());
}

// A world whose archive cannot fit the temporary folder is left out, and the run says so in the
// run message and the reply; the others are stored.
TEST_F(BackupRun, AnItemTooLargeForTheTemporaryFolderIsLeftOutAndNamed) {
  SmallFolder temp(ports_.archive.temp_dir, 8);
  if (!temp.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  const fs::path small = add_item("Small", BackupItemType::world);
  write_file(small / "db" / "000001.ldb", tessaline::testing::incompressible_bytes(2u << 20, 1));
  const fs::path large = add_item("Large", BackupItemType::world);
  write_file(large / "db" / "000001.ldb", tessaline::testing::incompressible_bytes(10u << 20, 2));
  add_item("Pack", BackupItemType::resource);

  auto result = run();
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.uploaded, 2u);
  EXPECT_EQ(result.failed, 1u);
  const std::string reason = "There is not enough free space in the temporary folder to package Large.";
  EXPECT_EQ(result.message, "Backup completed, but 1 item(s) were left out:\n- " + reason);
  const auto state = fixture_.state();
  EXPECT_FALSE(state.last_error);
  EXPECT_EQ(state.last_run_message, result.message);
  EXPECT_TRUE(memory_->object("minecraftWorlds/Small.mcworld"));
  EXPECT_FALSE(memory_->object("minecraftWorlds/Large.mcworld"));
  EXPECT_TRUE(fs::is_empty(ports_.archive.temp_dir));
}

// Ten worlds that together are twice the temporary folder: the archives past its budget keep
// only their hash and are packaged again at upload time, with the same bytes.
TEST_F(BackupRun, ALibraryLargerThanTheTemporaryFolderIsStoredWhole) {
  SmallFolder temp(ports_.archive.temp_dir, 16);
  if (!temp.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  TaskPool pool(4, 0);
  ports_.spawn = [&](std::function<void()> task) { return pool.post(std::move(task)); };
  for (int i = 0; i < 10; ++i) {
    const fs::path world = add_item("World" + std::to_string(i), BackupItemType::world);
    write_file(world / "db" / "000001.ldb", tessaline::testing::incompressible_bytes(3u << 20, 10 + i));
  }
  auto result = run();
  pool.shutdown();
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.message, "Backup completed. Cloud storage is in sync.");
  EXPECT_EQ(result.uploaded, 10u);
  auto loaded = load_snapshot_manifest(*memory_, *result.snapshot_id);
  ASSERT_TRUE(loaded && *loaded);
  ASSERT_EQ((*loaded)->manifest.entries.size(), 10u);
  for (const auto& entry : (*loaded)->manifest.entries) {
    auto bytes = memory_->object(entry.object_key);
    ASSERT_TRUE(bytes) << entry.object_key;
    EXPECT_EQ(sha256_hex(*bytes), entry.hash) << entry.object_key;
  }
  EXPECT_FALSE(fixture_.state().last_error);
  EXPECT_TRUE(fs::is_empty(ports_.archive.temp_dir));
}

// A pipe in a world's folder is never read: the world is stored without it, and every run names
// it while it stays out, without packaging the world again.
TEST_F(BackupRun, SpecialFilesAreLeftOutAndNamedInEveryRunWhileTheyStayOut) {
  const fs::path world = add_item("World", BackupItemType::world);
  ASSERT_EQ(::mkfifo((world / "pipe").c_str(), 0600), 0);
  // One meaning in every run while it stays out: completed, with the file named; never an error.
  const std::string notice = "Backup completed, but 1 file(s) were left out:\n- World/pipe (not a regular file)";
  auto result = run();
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.uploaded, 1u);
  EXPECT_EQ(result.failed, 0u);
  EXPECT_EQ(result.message, notice);
  EXPECT_EQ(fixture_.state().last_run_message, notice);
  EXPECT_EQ(fixture_.state().last_error, std::nullopt);

  int packaged = 0;
  ports_.archive.list_folder = [&](const fs::path& folder) {
    if (folder == world) ++packaged;
    return list_folder_entries(folder);
  };
  auto again = run();
  ASSERT_TRUE(again.success) << again.message;
  EXPECT_FALSE(again.snapshot_id);
  EXPECT_EQ(packaged, 0);
  EXPECT_EQ(again.message, notice);
  EXPECT_EQ(fixture_.state().last_run_message, notice);
  EXPECT_EQ(fixture_.state().last_error, std::nullopt);

  // Once the pipe is gone nothing is left out: the same archive, and the notice goes.
  fs::remove(world / "pipe");
  auto gone = run();
  ASSERT_TRUE(gone.success) << gone.message;
  EXPECT_EQ(gone.message, "No changes detected. Existing backup snapshot is already up to date.");
  EXPECT_EQ(fixture_.state().last_run_message, "Files are already up to date. No new snapshot was created.");
  EXPECT_FALSE(fixture_.state().last_error);
  packaged = 0;
  ASSERT_EQ(run().message, "No changes detected. Existing backup snapshot is already up to date.");
  EXPECT_EQ(packaged, 0);
}

// What was left out, one line each: the first five of each kind named, the rest counted; a line
// break inside a name never starts a line of its own.
TEST(LeftOutText, NamesTheFirstFiveOfEachKindOneLineEach) {
  auto items = [](int n) {
    std::vector<LeftOutItem> out;
    for (int i = 1; i <= n; ++i) out.push_back({"k" + std::to_string(i), "I" + std::to_string(i) + " could not be read: x"});
    return out;
  };
  auto files = [](int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back("W/f" + std::to_string(i) + " (a link)");
    return out;
  };
  struct Case {
    std::vector<LeftOutItem> items;
    std::vector<std::string> files;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {{}, {}, std::nullopt},
      {items(1), {}, "Backup completed, but 1 item(s) were left out:\n- I1 could not be read: x"},
      {{}, files(2), "Backup completed, but 2 file(s) were left out:\n- W/f1 (a link)\n- W/f2 (a link)"},
      {items(1), files(1), "Backup completed, but 1 item(s) and 1 file(s) were left out:\n- I1 could not be read: x\n- W/f1 (a link)"},
      {items(7), {},
       "Backup completed, but 7 item(s) were left out:\n- I1 could not be read: x\n- I2 could not be read: x\n- I3 could "
       "not be read: x\n- I4 could not be read: x\n- I5 could not be read: x\n- 2 more item(s)."},
      {{}, {"W/a\nb (a link)", "W/c\r (a link)"}, "Backup completed, but 2 file(s) were left out:\n- W/a b (a link)\n- W/c  (a link)"},
  };
  for (const auto& c : cases) EXPECT_EQ(left_out_text(c.items, c.files), c.text);
  EXPECT_TRUE(left_out_text({}, files(6))->ends_with("\n- W/f5 (a link)\n- 1 more file(s)."));
}

// A storage that refuses one item's name leaves that item out, named with the reason; the
// others are stored, and recorded as backed up with the time and list of what was stored, and
// the run goes on.
TEST_F(BackupRun, AnItemWhoseNameTheStorageRefusesIsLeftOutAndNamed) {
  add_item("Odd", BackupItemType::resource);
  const fs::path plain = add_item("Plain", BackupItemType::resource, "plain data");
  faults_->failing_prefix = "resource_packs/Odd";
  faults_->fault_text = "Dropbox upload failed: HTTP 409: path/disallowed_name/..";
  faults_->fault_status = 409;
  faults_->fault_name_refused = true;
  auto result = run();
  ASSERT_TRUE(result.success) << result.message;
  ASSERT_TRUE(result.snapshot_id);
  EXPECT_EQ(result.uploaded, 1u);
  EXPECT_EQ(result.failed, 1u);
  const std::string reason = "Odd could not be stored: Dropbox upload failed: HTTP 409: path/disallowed_name/..";
  EXPECT_EQ(result.message, "Backup completed, but 1 item(s) were left out:\n- " + reason);
  EXPECT_FALSE(fixture_.state().last_error);
  EXPECT_TRUE(memory_->object("resource_packs/Plain.mcpack"));
  EXPECT_FALSE(memory_->object("resource_packs/Odd.mcpack"));
  auto loaded = load_snapshot_manifest(*memory_, *result.snapshot_id);
  ASSERT_TRUE(loaded && *loaded);
  ASSERT_EQ((*loaded)->manifest.entries.size(), 1u);
  const BackupFileEntry& stored = (*loaded)->manifest.entries[0];
  EXPECT_EQ(stored.object_key, "resource_packs/Plain.mcpack");
  const auto stats = newest_file_mtime_ms(plain);
  ASSERT_TRUE(stats && stored.files_digest);
  EXPECT_EQ(*stored.files_digest, stats->list_digest);
  const auto records = fixture_.state().backed_up_items;
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.begin()->first, stored.item_key);
  EXPECT_EQ(records.begin()->second,
            (BackedUpItemRecord{*fixture_.state().last_backup_at, stats->newest_mtime_ms, stored.files_digest}));

  // Any other refusal still ends the run.
  faults_->fault_name_refused = false;
  write_file(root() / "resource_packs" / "Odd" / "file.txt", "odd, changed");
  EXPECT_FALSE(run().success);
}

// A pack whose folder name holds an emoji goes to Dropbox under a name the service takes, beside
// the others, and comes back from there.
TEST_F(BackupRun, NamesDropboxRefusesAreStoredUnderNamesItTakes) {
  tessaline::testing::DropboxFake dropbox;
  tessaline::testing::ProviderRig rig;
  auto client = std::make_shared<DropboxBackend>(tessaline::testing::fake_access(), rig.config(dropbox));
  ports_.provider = [&]() -> Result<std::shared_ptr<CloudStorageProvider>> { return client; };
  add_item("Fun \xF0\x9F\x98\x80", BackupItemType::resource, "fun data");
  add_item("Plain", BackupItemType::resource, "plain data");
  auto result = run();
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.message, "Backup completed. Cloud storage is in sync.");
  EXPECT_EQ(result.uploaded, 2u);
  const std::string key = "resource_packs/Fun %F0%9F%98%80.mcpack";
  auto stored = client->download(key);
  ASSERT_TRUE(stored) << stored.error().message;
  ASSERT_TRUE(*stored);
  auto loaded = load_snapshot_manifest(*client, *result.snapshot_id);
  ASSERT_TRUE(loaded && *loaded);
  bool named = false;
  for (const auto& entry : (*loaded)->manifest.entries)
    if (entry.object_key == key) {
      named = true;
      EXPECT_EQ(sha256_hex(**stored), entry.hash);
      EXPECT_EQ(entry.relative_path, "Fun \xF0\x9F\x98\x80.mcpack");
    }
  EXPECT_TRUE(named);
}

// With the data folder full the run's outcome cannot be recorded: the reply and the status say
// so, and neither shows the last success as current.
TEST_F(BackupRun, AnOutcomeThatCannotBeRecordedIsNeverReportedAsTheLastSuccess) {
  struct Case {
    std::string name;
    std::function<void(RunHarness&)> arrange;
    std::optional<std::string> reply;  // the run's own text when it is not the state's
  };
  const std::vector<Case> cases = {
      {"a change committed",
       [](RunHarness& t) { write_file(t.root() / "resource_packs" / "Pack" / "file.txt", "changed"); }, std::nullopt},
      {"nothing changed", [](RunHarness&) {}, std::nullopt},
      {"the storage unreachable", [](RunHarness& t) { t.provider_error_ = "Tessaline could not reach Dropbox."; },
       "Tessaline could not reach Dropbox."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunHarness t;
    t.add_item("Pack", BackupItemType::resource);
    ASSERT_EQ(t.run().message, "Backup completed. Cloud storage is in sync.");
    c.arrange(t);
    t.fixture_.break_saves();
    auto result = t.run();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, c.reply.value_or(std::string(kStateNotSavedText)));
    const auto state = t.fixture_.state();
    EXPECT_EQ(state.last_error, kStateNotSavedText);
    EXPECT_FALSE(state.last_run_message);
    const auto statuses = t.fixture_.statuses();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back()["lastError"], kStateNotSavedText);
    EXPECT_TRUE(statuses.back()["lastRunMessage"].is_null());
  }
}

// A rename or a move inside a folder keeps its newest time, count and bytes; the item's state on
// the page still stops saying it is up to date, until the next backup stores the change.
TEST_F(BackupRun, ARenameOrMoveInsideAnItemEndsItsUpToDateState) {
  const fs::path renamed = add_item("Renamed", BackupItemType::world);
  const fs::path moved = add_item("Moved", BackupItemType::world);
  const fs::path untouched = add_item("Untouched", BackupItemType::resource);
  write_file(moved / "db" / "000005.ldb", "level");
  const auto up_to_date = [&] {
    std::map<std::string, bool> out;
    for (const auto& row : build_item_backup_states(assign_backup_scope_keys(candidates_), fixture_.state().backed_up_items))
      out[fs::path(row.root_path).filename().string()] = row.up_to_date;
    return out;
  };
  ASSERT_TRUE(run().success);
  EXPECT_EQ(up_to_date(), (std::map<std::string, bool>{{"Moved", true}, {"Renamed", true}, {"Untouched", true}}));

  fs::rename(renamed / "file.txt", renamed / "other.txt");
  fs::create_directory(moved / "old");
  fs::rename(moved / "db" / "000005.ldb", moved / "old" / "000005.ldb");
  EXPECT_EQ(up_to_date(), (std::map<std::string, bool>{{"Moved", false}, {"Renamed", false}, {"Untouched", true}}));

  auto again = run();
  ASSERT_TRUE(again.success) << again.message;
  EXPECT_EQ(again.uploaded, 2u);
  EXPECT_EQ(up_to_date(), (std::map<std::string, bool>{{"Moved", true}, {"Renamed", true}, {"Untouched", true}}));
}

// A library of several packs with retention at 2, backed up and changed until retention prunes.
struct ChangedLibrary : RunHarness {
  static constexpr int kPacks = 6;
  ChangedLibrary() {
    fixture_.settings->store_byos_retention_count(2);
    for (int i = 0; i < kPacks; ++i) add_item("Pack" + std::to_string(i), BackupItemType::resource, "first");
  }
  fs::path copies() const { return fixture_.state_file().parent_path() / "byos-manifests"; }
  // Changes one file of one pack and backs up: the new snapshot's id.
  std::string change(int pack) {
    write_file(fs::path(candidates_.at(pack).root_path) / "file.txt", "changed " + std::to_string(now_ms_));
    auto result = run();
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.uploaded, 1u);
    return result.snapshot_id.value_or("");
  }
  std::multiset<std::string> keys(std::string_view operation) const {
    std::multiset<std::string> out;
    for (const auto& call : memory_->calls(operation)) out.insert(call.key);
    return out;
  }
};

class OneFileChange : public ::testing::Test, public ChangedLibrary {};

TEST_F(OneFileChange, SendsItsArchiveItsListOneManifestAndTheIndexAndReadsOnlyTheIndex) {
  ASSERT_TRUE(run().success);
  change(0);
  change(1);
  const std::string pruned = v2_index().snapshots.back().snapshot_id;
  memory_->clear_calls();
  const std::string id = change(2);
  const auto uploads = keys("upload"), downloads = keys("download");

  auto manifest = load_snapshot_manifest(*memory_, id);
  ASSERT_TRUE(manifest && *manifest);
  const auto& entries = (*manifest)->manifest.entries;
  const auto entry = std::find_if(entries.begin(), entries.end(),
                                  [](const BackupFileEntry& e) { return e.object_key == "resource_packs/Pack2.mcpack"; });
  ASSERT_NE(entry, entries.end());
  ASSERT_TRUE(entry->version_key && entry->files_key);
  // This storage cannot copy: the archive goes to its version key and its category key. The
  // index is written by the publication, then by retention.
  EXPECT_EQ(uploads, (std::multiset<std::string>{*entry->version_key, entry->object_key, *entry->files_key,
                                                  "v2/manifests/" + id + ".json", "v2/index.json", "v2/index.json"}));
  // Both indexes are as this device left them: the storage is asked, and only the two writes of
  // the index read it, before and after writing.
  EXPECT_EQ(downloads, kIndexWritesReads);
  EXPECT_EQ(keys("version"), (std::multiset<std::string>{"index.json", "v2/index.json"}));
  // Retention still worked from the copies: the oldest snapshot is gone, the newest two listed.
  const auto index = v2_index();
  ASSERT_EQ(index.snapshots.size(), 2u);
  EXPECT_EQ(index.snapshots[0].snapshot_id, id);
  EXPECT_FALSE(memory_->object("v2/manifests/" + pruned + ".json"));
  EXPECT_EQ(index.manifest_hashes.size(), 2u);
  // No copy is kept of a snapshot no longer listed.
  std::set<std::string> kept;
  for (const auto& file : fs::directory_iterator(copies())) kept.insert(file.path().filename().string());
  EXPECT_EQ(kept, (std::set<std::string>{index.snapshots[0].snapshot_id + ".v2.json",
                                         index.snapshots[1].snapshot_id + ".v2.json"}));
}

// A device without its copies, or with a copy that no longer matches the index, reads those
// manifests once from the storage and prunes by what they say.
TEST_F(OneFileChange, ManifestsWithoutAMatchingCopyAreReadOnceFromTheStorage) {
  const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
      {"copies gone", [](const fs::path& folder) { fs::remove_all(folder); }},
      {"a copy altered",
       [](const fs::path& folder) {
         for (const auto& file : fs::directory_iterator(folder)) {
           auto manifest = parse_snapshot_manifest(tessaline::testing::read_file(file.path()));
           ASSERT_TRUE(manifest);
           // Still a manifest, but one that names no content: pruning by it would delete too much.
           manifest->entries.clear();
           write_file(file.path(), serialize_snapshot_manifest(*manifest));
         }
       }},
  };
  for (const auto& [name, spoil] : cases) {
    SCOPED_TRACE(name);
    ChangedLibrary library;
    ASSERT_TRUE(library.run().success);
    library.change(0);
    const auto listed = library.v2_index().snapshots;
    spoil(library.copies());
    library.memory_->clear_calls();
    const std::string id = library.change(1);
    std::multiset<std::string> expected;
    for (const auto& row : listed) expected.insert("v2/manifests/" + row.snapshot_id + ".json");
    EXPECT_EQ(library.keys("download"), with_index_reads(expected));
    // Nothing the two kept snapshots name went.
    for (const auto& row : library.v2_index().snapshots) {
      auto kept = load_snapshot_manifest(*library.memory_, row.snapshot_id);
      ASSERT_TRUE(kept && *kept);
      for (const auto& entry : (*kept)->manifest.entries) EXPECT_TRUE(library.memory_->object(entry.object_key));
    }

    library.memory_->clear_calls();
    library.change(2);
    EXPECT_EQ(library.keys("download"), kIndexWritesReads);
  }
}

// An index another writer changed after this device last wrote or read it, or whose copy here is
// damaged, is read, once, and what it lists counts: a stale copy would drop a snapshot from the
// listing, or keep an older snapshot retention should have pruned.
TEST_F(OneFileChange, AnIndexAnotherWriterChangedIsReadOnceAndWhatItListsCounts) {
  struct Case {
    std::string name;
    std::string key;
    // What the run reads of the indexes besides that: the writes' reads, and retention's of
    // "index.json" when it rewrites that too.
    std::multiset<std::string> writes_read;
    // Changes the index behind the device's back; what the device's next run must then show.
    std::function<std::function<void(RunHarness&)>(RunHarness& device)> change;
  };
  const std::vector<Case> cases = {
      {"another device backs up", "v2/index.json", kIndexWritesReads,
       [](RunHarness& device) {
         auto other = std::make_shared<RunHarness>();
         other->memory_ = device.memory_;
         other->faults_ = std::make_shared<PrefixFaults>(device.memory_);
         other->add_item("Elsewhere", BackupItemType::resource, "other device");
         auto theirs = other->run();
         EXPECT_TRUE(theirs.success) << theirs.message;
         const std::string id = theirs.snapshot_id.value_or("");
         return std::function<void(RunHarness&)>([id, other](RunHarness& after) {
           std::set<std::string> listed;
           for (const auto& row : after.v2_index().snapshots) listed.insert(row.snapshot_id);
           EXPECT_EQ(listed.size(), 3u);
           EXPECT_TRUE(listed.contains(id));
         });
       }},
      {"this device's copy is damaged", "v2/index.json", kIndexWritesReads,
       [](RunHarness& device) {
         // Still an index, but one listing nothing: its bytes no longer have the recorded hash.
         const fs::path copy = device.fixture_.state_file().parent_path() / "byos-indexes" / "v2-index.json";
         std::string text = tessaline::testing::read_file(copy);
         std::size_t header = 0;
         for (int line = 0; line < 3; ++line) header = text.find('\n', header) + 1;
         write_file(copy, text.substr(0, header) + serialize_v2_backup_index(V2BackupIndex{}));
         return std::function<void(RunHarness&)>(
             [](RunHarness& after) { EXPECT_EQ(after.v2_index().snapshots.size(), 2u); });
       }},
      {"an older snapshot is listed", "index.json", with_index_reads({"index.json", "index.json"}),
       [](RunHarness& device) {
         device.fixture_.settings->store_byos_retention_count(2);
         SnapshotManifest old;
         old.snapshot_id = "old";
         old.created_at = "2020-01-01T00:00:00.000Z";
         BackupIndex first_layout;
         first_layout.snapshots.push_back(ByosSnapshotSummary{"old", old.created_at});
         device.memory_->put("index.json", serialize_backup_index(first_layout));
         device.memory_->put("snapshots/old.json", serialize_snapshot_manifest(old));
         return std::function<void(RunHarness&)>([](RunHarness& after) {
           // Three snapshots with retention at two: the oldest, only listed there, is pruned.
           EXPECT_FALSE(after.memory_->object("snapshots/old.json"));
           auto index = load_backup_index(*after.memory_);
           ASSERT_TRUE(index);
           EXPECT_TRUE(index->snapshots.empty());
         });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunHarness device;
    device.fixture_.settings->store_byos_retention_count(10);
    // Both indexes exist and the device holds its copies of them.
    device.memory_->put("index.json", serialize_backup_index(BackupIndex{}));
    const fs::path pack = device.add_item("Pack", BackupItemType::resource, "first");
    ASSERT_TRUE(device.run().success);
    const auto check = c.change(device);

    device.memory_->clear_calls();
    write_file(pack / "file.txt", "second");
    auto result = device.run();
    ASSERT_TRUE(result.success) << result.message;
    std::multiset<std::string> read;
    for (const auto& call : device.memory_->calls("download"))
      if (call.key == "index.json" || call.key == "v2/index.json") read.insert(call.key);
    std::multiset<std::string> expected = c.writes_read;
    expected.insert(c.key);
    EXPECT_EQ(read, expected);
    check(device);

    // What the run wrote or read is now this device's copy.
    device.memory_->clear_calls();
    write_file(pack / "file.txt", "third");
    ASSERT_TRUE(device.run().success);
    std::multiset<std::string> downloads;
    for (const auto& call : device.memory_->calls("download")) downloads.insert(call.key);
    EXPECT_EQ(downloads, kIndexWritesReads);
  }
}

// The state file holds what grows with the library; a run writes it at its fixed points only,
// however many items it stores and however long their uploads take.
TEST_F(BackupRun, StateWritesOfARunGrowNeitherWithItsItemsNorWithItsLength) {
  auto writes_of = [](int items, std::chrono::milliseconds delay) {
    auto files = std::make_shared<CountingFiles>();
    RunHarness harness(files);
    for (int i = 0; i < items; ++i) harness.add_item("Pack" + std::to_string(i), BackupItemType::resource);
    harness.faults_->upload_delay = delay;
    files->writes = 0;
    auto result = harness.run();
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.uploaded, static_cast<std::uint32_t>(items));
    return files->writes.load();
  };
  const int few = writes_of(3, std::chrono::milliseconds(0));
  // About three seconds of uploads.
  EXPECT_EQ(writes_of(100, std::chrono::milliseconds(15)), few);
}

// What a run records of the items goes to the journal as what changed: a one-file change in a
// library twenty times larger writes about as much.
TEST_F(BackupRun, AOneFileChangeWritesTheStateItChangesWhateverTheLibrarySize) {
  auto bytes_of_a_change = [](int items) {
    auto files = std::make_shared<CountingFiles>();
    RunHarness harness(files);
    for (int i = 0; i < items; ++i) harness.add_item("Pack" + std::to_string(i), BackupItemType::resource);
    EXPECT_TRUE(harness.run().success);
    write_file(fs::path(harness.candidates_.front().root_path) / "file.txt", "changed");
    files->state_bytes = 0;
    auto result = harness.run();
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.uploaded, 1u);
    // Read back as written.
    const auto saved = harness.fixture_.saved();
    EXPECT_EQ(saved.backed_up_items.size(), static_cast<std::size_t>(items));
    EXPECT_EQ(saved.backed_up_items, harness.fixture_.service->read_state([](const BackupStoreState& state) {
      return state.backed_up_items;
    }));
    return files->state_bytes.load();
  };
  const std::uint64_t small = bytes_of_a_change(10);
  const std::uint64_t large = bytes_of_a_change(200);
  EXPECT_LT(large, small * 3 / 2) << "10 items: " << small << " bytes, 200 items: " << large << " bytes";
}

// The state file is written at the points a restart must find and about once a second between
// them; the page still gets every step of the progress.
TEST_F(BackupRun, ProgressReachesThePageWithoutAStateWritePerItem) {
  constexpr int kItems = 300;
  for (int i = 0; i < kItems; ++i) add_item("Pack" + std::to_string(i), BackupItemType::resource);
  const auto statuses_before = fixture_.count("byos:status-changed");
  auto result = run();
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.uploaded, static_cast<std::uint32_t>(kItems));
  // Each state change announces the status once: a fixed number of points and one a second,
  // far from two per item even on a slow machine.
  EXPECT_LT(fixture_.count("byos:status-changed") - statuses_before, static_cast<std::size_t>(kItems / 3));
  EXPECT_GE(fixture_.count("byos:progress"), 2u * kItems);
  EXPECT_EQ(progress_stages().back(), "finishing 100");
}

}  // namespace
}  // namespace tessaline::backup

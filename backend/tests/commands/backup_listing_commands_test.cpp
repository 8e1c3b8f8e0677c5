// The backup run, candidate and listing commands on a backup service whose storage is the
// in-memory provider and whose account is signed in.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/backup_adapter.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/repository/repository.hpp"
#include "backup/connection/retry.hpp"
#include "backup/run/run.hpp"
#include "backup/service_fixture.hpp"
#include "commands/commands.hpp"
#include "fakes/memory_provider.hpp"
#include "support/files.hpp"
#include "support/game_root_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/task_pool.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using backup::testing::ServiceFixture;
using testing::MemoryProvider;

// Calls the backup commands in process through a CommandTable, with no HTTP host between.
// CommandRig joins a backup service, an in-memory Dropbox, a signed-in session and the adapter
// that runs backups, all under one temporary directory. A test seeds the rig through the service's
// state, preset candidates or index objects in the storage, then calls a command by name. It
// checks the JSON reply and, where it matters, the saved state or the storage calls that were
// recorded. The clock stands at this constant, in milliseconds, so ages and timestamps come out
// the same on every run.
constexpr std::int64_t kNow = 1'800'000'000'000;

backup::ByosSnapshotSummary summary(std::string id, std::string at, std::uint32_t items = 0) {
  backup::ByosSnapshotSummary row;
  row.snapshot_id = std::move(id);
  row.created_at = std::move(at);
  row.item_count = items;
  return row;
}

// n must be a single digit, because the date is built by putting one zero before it: 8 gives id
// "s8", the date 2026-01-08 and a size of 8 bytes. The size and id therefore show which version a
// reply took.
backup::ByosItemVersionSummary version(int n) {
  return backup::ByosItemVersionSummary{.item_key = "world:w",
                                        .snapshot_id = "s" + std::to_string(n),
                                        .created_at = "2026-01-0" + std::to_string(n) + "T00:00:00.000Z",
                                        .total_size_bytes = static_cast<std::uint64_t>(n)};
}

// The members with initializers are set up in declaration order before the constructor body runs,
// so dir has to come before env and game, which take their paths from it. The table is declared
// last and is destroyed first, ahead of the services and pools it was built on.
struct CommandRig {
  CommandRig() {
    ServiceFixture::Options options;
    options.state.active_provider = ByosProvider::dropbox;
    // This expiry falls in the last hour of the year 9999, far beyond the rig's clock, so the
    // access token counts as current in these tests.
    options.state.tokens_by_provider[ByosProvider::dropbox] =
        backup::ProviderTokenSet{.access_token = "a", .expires_at = 253'402'300'000'000};
    options.session = backup::fixed_session_source(
        backup::CloudSession{.account = backup::CloudSessionAccount{"user-1", "u@example.test"},
                             .access_token = "t", .configured = true, .authenticated = true});
    options.providers = backup::ProviderClient::mock(memory);
    // The fixture is an optional because its options have to be complete before it can be built.
    // The settings, clock and game folder below need the service that it creates.
    fixture.emplace(std::move(options));
    ByosCloudSettings settings;
    settings.enabled = true;
    fixture->settings->store_byos_settings(settings);
    service().set_clock_override(kNow);
    // The service looks for items in the folder that pack() writes to, so a pack made by a test is
    // what a backup run picks up.
    service().set_minecraft_root_path(game.string());

    // The source holds the service weakly, so the ports that store it do not keep the service
    // alive. It dereferences the locked pointer directly, which requires the service to exist
    // whenever the source is called; the rig's fixture holds it for that time.
    backup::ProviderSource provider = [weak = std::weak_ptr(fixture->service)]()
        -> Result<std::shared_ptr<backup::CloudStorageProvider>> {
      auto handle = backup::with_provider_retry(*weak.lock());
      if (!handle) return fail(handle.error());
      return std::shared_ptr<backup::CloudStorageProvider>(std::move(*handle));
    };
    auto ports = backup::application_run_ports(fixture->service, provider, nullptr, nullptr);
    // Archives are built inside the rig's own directory and go away with it.
    ports.archive.temp_dir = dir.path() / "tmp";
    // The adapter gets the service's own state store, so what a run records is what the listing
    // commands read afterwards.
    stand_in = std::make_shared<BackupServiceAdapter>(BackupServiceAdapter::Parts{
        .service = fixture->service,
        .state = service().state_store(),
        .connection_backend = "hosted",
        .provider_client = http::Client(http::ClientOptions{}),
        .connection_client = std::nullopt,
        .clock = std::make_shared<FakeClock>(),
        .run_ports = ports,
        .synced_settings = nullptr,
    });
    services.managed.manage(fixture->service);
    // The explicit template argument registers the adapter under the port's type, next to the
    // concrete service registered on the line above. Commands can then find either one by type.
    services.managed.manage<backup::BackupServicePort>(stand_in);
    services.blocking = &blocking;
    table = std::make_unique<CommandTable>(services, pool);
    register_backup_listing_commands(*table);
  }
  // The destructor body runs before any member is destroyed, so both pools are shut down while the
  // table, the service and the temporary directory still exist.
  ~CommandRig() {
    pool.shutdown();
    blocking.shutdown();
  }
  backup::ByosService& service() { return *fixture->service; }
  Result<Json> call(std::string_view name, Json args = Json::object()) { return table->call(name, std::move(args)); }
  // For commands expected to succeed; tests of a failing command use call instead. On failure it
  // records the error and returns a null Json, since a function with a return value cannot use
  // ASSERT.
  Json ok(std::string_view name, Json args = Json::object()) {
    auto reply = call(name, std::move(args));
    EXPECT_TRUE(reply) << name << ": " << reply.error();
    return reply ? *reply : Json();
  }
  // Writes straight to the storage at the two places where the indexes are read, using the
  // program's own serializers. An empty index may be passed for either format.
  void put_indexes(const backup::BackupIndex& v1, const backup::V2BackupIndex& v2) {
    memory->put("index.json", backup::serialize_backup_index(v1));
    memory->put("v2/index.json", backup::serialize_v2_backup_index(v2));
  }
  // A resource pack folder of the game folder.
  fs::path pack(const std::string& name, const std::string& uuid) {
    return testing::GameRootFixture(game).pack("resource_packs", name, testing::pack_manifest(name, uuid));
  }

  TempDir dir;
  ScopedEnv env{{"APPDATA", (dir.path() / "appdata").string()}};
  fs::path game = dir.path() / "game";
  // The provider kind has to match the active provider set in the constructor.
  std::shared_ptr<MemoryProvider> memory = std::make_shared<MemoryProvider>(ByosProvider::dropbox);
  std::optional<ServiceFixture> fixture;
  std::shared_ptr<BackupServiceAdapter> stand_in;
  Services services;
  TaskPool blocking;
  TaskPool pool;
  std::unique_ptr<CommandTable> table;
};

TEST(BackupNowCommand, RepliesTheRunsOutcomeAndTheItemIsUpToDateAfter) {
  CommandRig t;
  const fs::path pack = t.pack("Pack", "11111111-1111-1111-1111-111111111111");
  const Json reply = t.ok("byos_backup_now");
  ASSERT_EQ(reply["success"], true) << reply.dump();
  std::vector<std::string> keys;
  for (const auto& [key, value] : reply.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"success", "message", "snapshotId", "uploaded", "skipped", "failed"}));
  EXPECT_EQ(reply["uploaded"], 1);

  // The trailing slash is added on purpose to the path asked for: the item must still be found.
  const Json states = t.ok("byos_item_backup_states", {{"rootPaths", {pack.string() + "/"}}});
  ASSERT_EQ(states.size(), 1u) << states.dump();
  EXPECT_EQ(states[0]["upToDate"], true);
  EXPECT_TRUE(states[0]["lastBackedUpAt"].is_string());

  // A newer file: no longer the copy that was backed up.
  testing::write_file(pack / "texts" / "en_US.lang", "x");
  // The two entries are access and modification time, both set 100 seconds past the rig's clock.
  // Without this the file would carry the machine's real time, and the outcome would depend on the
  // day the test runs.
  struct timespec later[2] = {{kNow / 1000 + 100, 0}, {kNow / 1000 + 100, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (pack / "texts" / "en_US.lang").c_str(), later, 0), 0);
  EXPECT_EQ(t.ok("byos_item_backup_states", {{"rootPaths", {pack.string()}}})[0]["upToDate"], false);
}

TEST(BackupNowCommand, ARefusalIsAReplyWithoutSnapshotOrFailureEvent) {
  struct Case {
    const char* name;
    std::function<void(CommandRig&)> arrange;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"busy", [](CommandRig& t) { t.stand_in->set_slot_free(false); }, nullptr},
      {"game running", [](CommandRig& t) { t.fixture->game->store(true); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new rig, so a taken slot or a running game does not carry over to the next.
    CommandRig t;
    // There is an item to back up, so the empty list of uploads below shows that the run was
    // refused and not that it had nothing to do.
    t.pack("Pack", "11111111-1111-1111-1111-111111111111");
    c.arrange(t);
    const Json reply = t.ok("byos_backup_now");
    EXPECT_EQ(reply["success"], false);
    EXPECT_FALSE(reply.contains("snapshotId")) << reply.dump();
    EXPECT_FALSE(reply["message"].get<std::string>().empty());
    EXPECT_EQ(t.fixture->count("byos:backup-failed"), 0u);
    EXPECT_TRUE(t.memory->calls("upload").empty());
  }
}

TEST(CandidateCommand, MeasuresSizesOnlyWhenAskedAndKeepsScanOrder) {
  CommandRig t;
  const fs::path root = t.dir.path() / "items";
  testing::write_file(root / "pack" / "a", "1");
  testing::write_file(root / "pack" / "b", "22");
  testing::write_file(root / "pack" / "sub" / "c", "333");
  testing::write_file(root / "skin.png", "12345");
  // The link's target is never created, which gives the "Link" item a path that exists but leads
  // nowhere.
  fs::create_symlink(root / "nowhere", root / "dangling");
  // The uuids repeat on purpose: U belongs to two items of the same root, V to one item here and
  // one marked other_root. The scope keys checked below depend on this.
  const std::vector<backup::BackupScanItem> items = {
      {.name = "P", .container_folder = "resource_packs", .folder_name = "a", .root_path = (root / "pack").string(),
       .uuid = "U"},
      {.name = "S", .container_folder = "skins", .folder_name = "skin.png", .root_path = (root / "skin.png").string(),
       .uuid = "custom:S", .item_type = BackupItemType::skin},
      {.name = "Gone", .container_folder = "resource_packs", .folder_name = "b", .root_path = (root / "gone").string(),
       .uuid = "U"},
      {.name = "Link", .container_folder = "resource_packs", .folder_name = "l", .root_path = (root / "dangling").string(),
       .uuid = "V"},
      {.name = "Other", .container_folder = "resource_packs", .folder_name = "o", .root_path = "/other/resource_packs/o",
       .uuid = "V", .other_root = true},
  };
  t.service().set_preset_candidates(items);

  const Json plain = t.ok("byos_list_backup_candidates", {{"includeSizes", false}});
  ASSERT_EQ(plain.size(), items.size());
  // Sizes that were not asked for are null, not 0, so they differ from the 0 of an item with
  // nothing to measure.
  for (const auto& row : plain) EXPECT_TRUE(row["sizeBytes"].is_null());

  const Json sized = t.ok("byos_list_backup_candidates", {{"includeSizes", true}});
  ASSERT_EQ(sized.size(), items.size());
  std::vector<std::string> names;
  std::vector<std::uint64_t> sizes;
  std::vector<std::string> keys;
  for (const auto& row : sized) {
    names.push_back(row["name"]);
    sizes.push_back(row["sizeBytes"]);
    keys.push_back(row["scopeKey"]);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"P", "S", "Gone", "Link", "Other"}));
  // The pack is summed through its subfolder, 1 + 2 + 3 = 6 bytes, and the skin is a single file
  // of 5. The missing folder, the dangling link and the path in the other root give 0 and keep
  // their rows instead of failing the command.
  EXPECT_EQ(sizes, (std::vector<std::uint64_t>{6, 5, 0, 0, 0}));
  // Two items share U, so each key gets its container and folder appended. The item in the other
  // root does not count as a double of "Link", which keeps the bare "resource:V"; the other one is
  // set apart by "#" and 12 characters.
  EXPECT_EQ(keys[0], "resource:U@resource_packs/a");
  EXPECT_EQ(keys[2], "resource:U@resource_packs/b");
  EXPECT_EQ(keys[3], "resource:V");
  EXPECT_EQ(keys[4].rfind("resource:V#", 0), 0u);
  EXPECT_EQ(keys[4].size(), std::string("resource:V#").size() + 12);
  EXPECT_EQ(plain[4]["scopeKey"], keys[4]);  // the same on every call

  // A string is not converted to a boolean; the command fails.
  EXPECT_EQ(t.call("byos_list_backup_candidates", {{"includeSizes", "yes"}}).has_value(), false);
}

TEST(ItemStatesCommand, SelectsByPathKeyAndReadsNothingForNoPaths) {
  CommandRig t;
  t.service().set_preset_candidates(std::vector<backup::BackupScanItem>{
      {.name = "X", .container_folder = "resource_packs", .folder_name = "x", .root_path = "/g/x", .uuid = "x"},
      {.name = "B", .container_folder = "resource_packs", .folder_name = "b", .root_path = "/g/a/b", .uuid = "b"},
  });
  (void)t.service().change_state([](backup::BackupStoreState& s) {
    // Only x has a backup record, so the rows below show one item with a date and one without.
    s.backed_up_items["resource:x"] = backup::BackedUpItemRecord{.at = "2026-01-01T00:00:00.000Z", .mtime_ms = 1};
  });
  EXPECT_EQ(t.ok("byos_item_backup_states", {{"rootPaths", Json::array()}}), Json::array());
  // Neither path matches: a backslash is not taken as a separator, so this is not /g/a/b, and
  // letter case counts, so /G/x is not /g/x. Unknown paths are left out of the reply without an
  // error.
  EXPECT_EQ(t.ok("byos_item_backup_states", {{"rootPaths", {"/g/a\\b", "/G/x"}}}), Json::array());
  // Slashes at the end are ignored when matching, and the row carries the item's own path, "/g/x",
  // not the text that was asked for.
  const Json rows = t.ok("byos_item_backup_states", {{"rootPaths", {"/g/x//", "/g/a/b"}}});
  EXPECT_EQ(rows.dump(),
            R"([{"rootPath":"/g/x","scopeKey":"resource:x","lastBackedUpAt":"2026-01-01T00:00:00.000Z","upToDate":false},)"
            R"({"rootPath":"/g/a/b","scopeKey":"resource:b","lastBackedUpAt":null,"upToDate":false}])");
  // A single string is refused, even for a known path; the argument has to be an array.
  EXPECT_FALSE(t.call("byos_item_backup_states", {{"rootPaths", "/g/x"}}).has_value());
}

TEST(SnapshotListCommand, MergesBothIndexesAndRecordsWhatItSaw) {
  CommandRig t;
  backup::BackupIndex v1;
  v1.snapshots = {summary("a", "2026-01-01T00:00:00.000Z", 1), summary("b", "2026-01-02T00:00:00.000Z", 1)};
  backup::V2BackupIndex v2;
  // Snapshot b stands in both indexes with different item counts, 1 and 7, so the merged row shows
  // which index it came from. The four entries become three rows, newest first.
  v2.snapshots = {summary("b", "2026-01-02T00:00:00.000Z", 7), summary("c", "2026-01-03T00:00:00.000Z", 3)};
  t.put_indexes(v1, v2);
  (void)t.service().change_state([](backup::BackupStoreState& s) { s.last_seen_snapshot_id = "b"; });

  const Json rows = t.ok("byos_list_snapshots");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["snapshotId"], "c");
  EXPECT_EQ(rows[1]["snapshotId"], "b");
  EXPECT_EQ(rows[1]["itemCount"], 7);  // the v2 row
  EXPECT_EQ(rows[2]["snapshotId"], "a");
  EXPECT_FALSE(rows[0].contains("storageFormat"));
  auto state = t.fixture->state();
  EXPECT_EQ(state.cached_snapshot_count[ByosProvider::dropbox], 3u);
  EXPECT_EQ(state.cached_latest_remote_backup_at[ByosProvider::dropbox], "2026-01-03T00:00:00.000Z");
  EXPECT_EQ(state.cached_remote_item_count[ByosProvider::dropbox], 3u);
  // The last snapshot seen was b and the newest is now c, so listing raises the restore
  // suggestion.
  EXPECT_TRUE(state.restore_suggestion_pending);
}

TEST(SnapshotListCommand, AnEmptyRepositoryClearsTheFiguresButNotTheSuggestion) {
  CommandRig t;
  (void)t.service().change_state([](backup::BackupStoreState& s) {
    s.restore_suggestion_pending = true;
    s.cached_snapshot_count[ByosProvider::dropbox] = 4;
    s.cached_latest_remote_backup_at[ByosProvider::dropbox] = "2026-01-01T00:00:00.000Z";
    s.cached_remote_item_count[ByosProvider::dropbox] = 2;
  });
  // Nothing was put into the storage, so both index objects are absent. That reads as an empty
  // repository, not as a failure.
  EXPECT_EQ(t.ok("byos_list_snapshots"), Json::array());
  auto state = t.fixture->state();
  EXPECT_EQ(state.cached_snapshot_count[ByosProvider::dropbox], 0u);
  // The date's entry is removed, while the two counts stay as entries with the value 0.
  EXPECT_FALSE(state.cached_latest_remote_backup_at.contains(ByosProvider::dropbox));
  EXPECT_EQ(state.cached_remote_item_count[ByosProvider::dropbox], 0u);
  EXPECT_TRUE(state.restore_suggestion_pending);

  (void)t.service().change_state([](backup::BackupStoreState& s) { s.active_provider.reset(); });
  for (const char* command : {"byos_list_snapshots", "byos_list_item_histories"}) {
    // Without a provider these two commands fail outright, unlike byos_storage_usage, which puts
    // the same message in a normal reply.
    auto failed = t.call(command);
    ASSERT_FALSE(failed) << command;
    EXPECT_EQ(failed.error(), "No cloud storage is connected.");
  }
}

TEST(HistoryCommands, CutVersionsToTheRetentionCount) {
  struct Case {
    std::uint32_t retention;
    std::size_t expected;
  };
  // With eight versions stored, a retention of 5 shows 5, 0 still shows 1, and 20 shows the 8
  // there are.
  for (const Case& c : {Case{5, 5}, Case{0, 1}, Case{20, 8}}) {
    SCOPED_TRACE(c.retention);
    CommandRig t;
    t.fixture->settings->store_byos_retention_count(c.retention);
    backup::V2BackupIndex v2;
    backup::V2ItemHistoryRecord world{.item_key = "world:w", .item_type = BackupItemType::world, .name = "W", .uuid = "w"};
    // Versions are stored newest first, s8 down to s1, so cutting the list keeps s8 under every
    // retention count.
    for (int n = 8; n >= 1; --n) world.versions.push_back(version(n));
    // The second item has no versions; it must still be listed, with a count of 0 and null for its
    // latest snapshot.
    v2.item_histories = {world, {.item_key = "resource:r", .name = "R", .uuid = "r"}};
    t.put_indexes({}, v2);

    const Json histories = t.ok("byos_list_item_histories");
    ASSERT_EQ(histories.size(), 2u);
    EXPECT_EQ(histories[0]["versionCount"], c.expected);
    EXPECT_EQ(histories[0]["latestSnapshotId"], "s8");
    EXPECT_EQ(histories[1].dump(),
              R"({"itemKey":"resource:r","itemType":"resource","name":"R","uuid":"r","versionCount":0,)"
              R"("latestSnapshotId":null,"latestVersionAt":null,"totalSizeBytes":0})");
    const Json versions = t.ok("byos_list_item_versions", {{"itemKey", "world:w"}});
    ASSERT_EQ(versions.size(), c.expected);
    EXPECT_EQ(versions[0].dump(),
              R"({"itemKey":"world:w","snapshotId":"s8","createdAt":"2026-01-08T00:00:00.000Z","type":"incremental",)"
              R"("fileCount":0,"changedFiles":0,"totalSizeBytes":8})");
  }
}

TEST(HistoryCommands, IconsForLocalItemsAndNoRequestForAnEmptyKey) {
  CommandRig t;
  // An icon is named only when its file is there.
  const std::filesystem::path world = t.dir.path() / "g" / "minecraftWorlds" / "w";
  testing::write_file(world / "world_icon.jpeg", "jpeg");
  // The candidate's key, world:w, ties the remote history to a local folder, and the icon is
  // looked up there. The history world:gone has no such candidate and gets no iconPath member at
  // all.
  t.service().set_preset_candidates(std::vector<backup::BackupScanItem>{
      {.name = "W", .container_folder = "minecraftWorlds", .folder_name = "w", .root_path = world.string(),
       .uuid = "w", .item_type = BackupItemType::world},
  });
  backup::V2BackupIndex v2;
  v2.item_histories = {{.item_key = "world:w", .item_type = BackupItemType::world, .name = "W", .uuid = "w"},
                       {.item_key = "world:gone", .item_type = BackupItemType::world, .name = "G", .uuid = "gone"}};
  t.put_indexes({}, v2);
  const Json histories = t.ok("byos_list_item_histories");
  ASSERT_EQ(histories.size(), 2u) << histories.dump();
  EXPECT_EQ(histories[0]["iconPath"], (world / "world_icon.jpeg").string());
  EXPECT_FALSE(histories[1].contains("iconPath"));

  // Listing the histories has already read from the storage, so the record is cleared to leave
  // only what the next command does.
  t.memory->clear_calls();
  EXPECT_EQ(t.ok("byos_list_item_versions", {{"itemKey", ""}}), Json::array());
  // Checked before the two lookups that follow, so it speaks for the empty key alone.
  EXPECT_TRUE(t.memory->calls().empty());
  EXPECT_EQ(t.ok("byos_list_item_versions", {{"itemKey", "world:unknown"}}), Json::array());
  EXPECT_EQ(t.ok("byos_list_item_versions", {{"itemKey", " "}}), Json::array());
}

TEST(StorageUsageCommand, MeasuresAtMostOncePer15Minutes) {
  CommandRig t;
  // The usage is the stored size, the 10 bytes of this text, which need not be a valid index.
  t.memory->put("v2/index.json", "0123456789");
  const Json first = t.ok("byos_storage_usage");
  EXPECT_EQ(first.dump(), R"({"bytesUsed":10,"calculatedAt":"2027-01-15T08:00:00.000Z","message":"Backup storage usage ready.","provider":"dropbox","success":true})");
  // One millisecond short of 15 minutes (900,000 ms): the saved reply is returned with its old
  // calculatedAt, and the storage has still been measured once.
  t.service().set_clock_override(kNow + 899'999);
  EXPECT_EQ(t.ok("byos_storage_usage"), first);
  EXPECT_EQ(t.memory->calls("storage_usage").size(), 1u);

  struct Case {
    const char* name;
    std::string calculated_at;
    std::size_t measurements;  // after one more call
  };
  // The clock stands at 08:00:00.000, so 07:45:00.000 is exactly 15 minutes old and is measured
  // again, while 07:45:00.001 is 899,999 ms old and is reused. A time that cannot be parsed counts
  // as stale, and one in the future as fresh.
  const std::vector<Case> cases = {
      {"not RFC 3339", "yesterday", 1},
      {"in the future", "2030-01-01T00:00:00.000Z", 0},
      {"15 minutes old", "2027-01-15T07:45:00.000Z", 1},
      {"14:59.999 old", "2027-01-15T07:45:00.001Z", 0},
      {"before 1970", "1960-01-01T00:00:00.000Z", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandRig u;
    (void)u.service().change_state([&](backup::BackupStoreState& s) {
      s.backup_storage_usage_by_provider[ByosProvider::dropbox] = backup::BackupStorageUsage{5, c.calculated_at};
    });
    (void)u.ok("byos_storage_usage");
    EXPECT_EQ(u.memory->calls("storage_usage").size(), c.measurements);
  }
}

TEST(StorageUsageCommand, FailuresAreReplies) {
  CommandRig t;
  // The provider's message reaches the reply unchanged. The command itself succeeds, and the
  // failure shows in the success member.
  t.memory->fail("storage_usage", "", {"Dropbox storage usage failed: HTTP 400", 400});
  EXPECT_EQ(t.ok("byos_storage_usage").dump(),
            R"({"message":"Dropbox storage usage failed: HTTP 400","provider":"dropbox","success":false})");
  (void)t.service().change_state([](backup::BackupStoreState& s) { s.active_provider.reset(); });
  // With no active provider the reply leaves out the provider member instead of setting it to
  // null.
  EXPECT_EQ(t.ok("byos_storage_usage").dump(), R"({"message":"No cloud storage is connected.","success":false})");
}

}  // namespace
}  // namespace tessaline

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "backup/state_store.hpp"
#include "support/failing_store_fs.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {
namespace fs = std::filesystem;
using tessaline::testing::FailingFileSystem;
using tessaline::testing::mode_of;
using tessaline::testing::read_file;
using tessaline::testing::write_file;

std::string fixture(const std::string& name) {
  return read_file(fs::path(TESSALINE_FIXTURES_DIR) / "backup" / name);
}

ProviderTokenSet token_set(std::string access, std::string refresh) {
  ProviderTokenSet set;
  set.access_token = std::move(access);
  set.refresh_token = std::move(refresh);
  set.expires_at = 1'738'314'307'123;
  set.connected_at = "2025-01-31T09:05:07.123Z";
  return set;
}

// Every member set, one entry per map, so the written text has one order.
BackupStoreState filled_state() {
  BackupStoreState s;
  s.credential_owner_account_id = "acct-1";
  s.connection_history_account_id = "acct-1";
  s.connection_history_subject = "subject-9";
  s.pending_account_disconnect = PendingAccountDisconnect{"acct-0", std::numeric_limits<std::uint64_t>::max()};
  ProviderTokenSet tokens = token_set("ya29.access", "1//refresh");
  tokens.expires_at = -1;
  s.tokens_by_provider[ByosProvider::google_drive] = tokens;
  s.active_provider = ByosProvider::google_drive;
  s.running = true;
  s.paused_reason = ByosPausedReason::sync_error;
  s.last_error = "HTTP 500: \"busy\"";
  s.last_run_message = "Backup failed";
  s.last_backup_at = "2025-01-30T02:00:00.000Z";
  s.last_backup_type = ByosBackupType::incremental;
  s.retry_attempt = 4294967295u;
  s.retry_next_at = "2025-01-31T09:06:07.123Z";
  s.retention_cleanup_pending = true;
  s.retention_pending_deletes = {"v2/manifests/s1.json", "versions/ab.mcpack"};
  s.last_daily_marker = "2025-01-31";
  s.last_weekly_marker = "2025-W05";
  s.backed_up_addon_keys = {"resource:abc", "behavior:def"};
  s.backed_up_world_uuids = {"world-1"};
  s.backed_up_items["world:world-1"] = {"2025-01-30T02:00:00.000Z", 5};
  s.restore_suggestion_pending = true;
  s.last_seen_snapshot_id = "0b7e4b1e-9f0a-4c8e-8d0e-2f6a7c1d9e55";
  s.last_discovered_item_count = 3;
  s.last_committed_item_count = 2;
  s.last_restore_check_at = "2025-01-29T10:00:00.000Z";
  s.current_progress = ByosProgressStatus{"backup", "uploading", 42, 5, 12};
  s.backup_storage_usage_by_provider[ByosProvider::google_drive] = {std::numeric_limits<std::uint64_t>::max(),
                                                                    "2025-01-31T09:00:00.000Z"};
  s.onboarding_prompt_pending = true;
  s.onboarding_prompt_provider = ByosProvider::dropbox;
  s.onboarding_dismissed_account_id = "acct-2";
  s.cached_snapshot_count[ByosProvider::google_drive] = 7;
  s.cached_latest_remote_backup_at[ByosProvider::google_drive] = "2025-01-30T02:00:00.000Z";
  s.cached_remote_item_count[ByosProvider::google_drive] = 3;
  s.history_provider = ByosProvider::google_drive;
  s.last_legacy_sweep_at = "2025-01-01T00:00:00.000Z";
  s.legacy_sweep_clean_runs = 2;
  return s;
}

// ------------------------------------------------------------------ the written file

TEST(BackupStateFile, TheDefaultAndAFilledStateMatchTheirGoldenFiles) {
  EXPECT_EQ(serialize_backup_store_state(BackupStoreState{}), fixture("default_state.json"));

  BackupStoreState filled = filled_state();
  filled.pending_connect = PendingConnectState{ByosProvider::dropbox, "state-1", 1, std::nullopt};
  // No e-mail: null; no root folder id: no key at all; mtimeMs 5 as 5.0; pendingConnect never.
  EXPECT_EQ(serialize_backup_store_state(filled), fixture("filled_state.json"));

  auto reread = deserialize_backup_store_state(fixture("filled_state.json"));
  ASSERT_TRUE(reread) << reread.error();
  EXPECT_EQ(*reread, filled_state());
}

TEST(BackupStateFile, OptionalTokenMembersAndTimesThatAreNotFinite) {
  BackupStoreState state;
  ProviderTokenSet with_folder = token_set("a", "r");
  with_folder.account_email = "me@example.org";
  with_folder.google_root_folder_id = "folder-1";
  state.tokens_by_provider[ByosProvider::google_drive] = with_folder;
  state.backed_up_items["nan"] = {"t", std::nan("")};
  state.backed_up_items["inf"] = {"t", -std::numeric_limits<double>::infinity()};
  state.backed_up_items["fraction"] = {"t", -1738314307123.5};
  state.backed_up_items["listed"] = {"t", 7, "0f3a"};

  const std::string text = serialize_backup_store_state(state);
  EXPECT_NE(text.find(R"("accountEmail": "me@example.org",
      "googleRootFolderId": "folder-1")"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("null,\n      \"mtimeMs\""), std::string::npos);

  // The file reloads whole; the times that were not finite come back as 0.
  auto reread = deserialize_backup_store_state(text);
  ASSERT_TRUE(reread) << reread.error();
  EXPECT_EQ(reread->backed_up_items.at("nan").mtime_ms, 0.0);
  EXPECT_EQ(reread->backed_up_items.at("inf").mtime_ms, 0.0);
  EXPECT_EQ(reread->backed_up_items.at("fraction").mtime_ms, -1738314307123.5);
  // A folder's list digest comes back; a record without one stays without (the golden file).
  EXPECT_EQ(reread->backed_up_items.at("listed"), state.backed_up_items.at("listed"));
  EXPECT_EQ(reread->tokens_by_provider, state.tokens_by_provider);

  // A folder id given as null reads as none and is not written back.
  auto null_folder = deserialize_backup_store_state(
      R"({"tokensByProvider": {"dropbox": {"accessToken": "a", "refreshToken": "r", "expiresAt": 0,
          "connectedAt": "t", "googleRootFolderId": null, "google_root_folder_id": "x"}}})");
  ASSERT_TRUE(null_folder) << null_folder.error();
  EXPECT_EQ(null_folder->tokens_by_provider.at(ByosProvider::dropbox).google_root_folder_id, std::nullopt);
  EXPECT_EQ(serialize_backup_store_state(*null_folder).find("oogleRootFolderId"), std::string::npos);
}

// ------------------------------------------------------------------ loading

struct LoadCase {
  std::string name;
  std::string text;
  std::function<void(const BackupStoreState&)> check;  // null: the file does not load
};

TEST(BackupStateStore, FilesThatLoadAndFilesThatGiveTheDefaultsKeptAside) {
  const auto token = [](std::string extra) {
    return R"({"tokensByProvider": {"onedrive": {"accessToken": "a", )" + extra + R"("expiresAt": 1,
              "connectedAt": "t"}}})";
  };
  const LoadCase cases[] = {
      {"empty object", "{}", [](const BackupStoreState& s) { EXPECT_EQ(s, BackupStoreState{}); }},
      {"only running", R"({"running": true})",
       [](const BackupStoreState& s) {
         BackupStoreState expected;
         expected.running = true;
         EXPECT_EQ(s, expected);
       }},
      {"widest counter", R"({"retryAttempt": 4294967295, "activeProvider": null})",
       [](const BackupStoreState& s) {
         EXPECT_EQ(s.retry_attempt, 4294967295u);
         EXPECT_EQ(s.active_provider, std::nullopt);
       }},
      {"a provider twice in a map", R"({"cachedSnapshotCount": {"onedrive": 1, "onedrive": 2}})",
       [](const BackupStoreState& s) { EXPECT_EQ(s.cached_snapshot_count.at(ByosProvider::onedrive), 2u); }},
      {"an item key twice", R"({"backedUpItems": {"k": {"at": "1", "mtimeMs": 1}, "k": {"at": "2", "mtimeMs": 2.5}}})",
       [](const BackupStoreState& s) { EXPECT_EQ(s.backed_up_items.at("k"), (BackedUpItemRecord{"2", 2.5})); }},
      {"item records as arrays, with and without the list digest",
       R"({"backedUpItems": {"a": ["1", 2.5], "b": ["2", 3, "0f3a"]}})",
       [](const BackupStoreState& s) {
         EXPECT_EQ(s.backed_up_items.at("a"), (BackedUpItemRecord{"1", 2.5}));
         EXPECT_EQ(s.backed_up_items.at("b"), (BackedUpItemRecord{"2", 3, "0f3a"}));
       }},
      {"names in other spellings are unknown members",
       R"({"active_provider": "dropbox", "Running": 5, "pending_connect": {}})",
       [](const BackupStoreState& s) { EXPECT_EQ(s, BackupStoreState{}); }},
      {"a pending connect", R"({"pendingConnect": {"provider": "dropbox", "state": "s", "createdAt": -5}})",
       [](const BackupStoreState& s) {
         EXPECT_EQ(s.pending_connect, (PendingConnectState{ByosProvider::dropbox, "s", -5, std::nullopt}));
       }},
      {"running null", R"({"running": null})", nullptr},
      {"a key twice", R"({"lastError": "a", "lastError": "a"})", nullptr},
      {"a key twice, null first", R"({"lastError": null, "lastError": "a"})", nullptr},
      {"negative counter", R"({"retryAttempt": -1})", nullptr},
      {"fractional counter", R"({"retryAttempt": 1.5})", nullptr},
      {"exponent counter", R"({"retryAttempt": 1e2})", nullptr},
      {"counter too large", R"({"retryAttempt": 4294967296})", nullptr},
      {"provider in other case", R"({"activeProvider": "Dropbox"})", nullptr},
      {"map key not a provider", R"({"cachedSnapshotCount": {"GoogleDrive": 1}})", nullptr},
      {"token set without refresh token", token(""), nullptr},
      {"expiry as a float", token(R"("refreshToken": "r", "expiresAt": 1.7e12, )"), nullptr},
      {"null in a text map", R"({"cachedLatestRemoteBackupAt": {"dropbox": null}})", nullptr},
      {"null list", R"({"backedUpAddonKeys": null})", nullptr},
      {"a number in a list", R"({"backedUpWorldUuids": ["a", 1]})", nullptr},
      {"progress without total",
       R"({"currentProgress": {"operation": "backup", "stage": "s", "percent": 1, "completed": 1}})", nullptr},
      {"a disconnect as a one-element array", R"({"pendingAccountDisconnect": ["acct"]})", nullptr},
      {"top-level null", "null", nullptr},
      {"byte order mark", "\xEF\xBB\xBF{}", nullptr},
      {"trailing text", "{} {}", nullptr},
      {"cut short", R"({"running": tr)", nullptr},
      {"empty file", "", nullptr},
      {"not UTF-8", "{\"lastError\": \"\xC3\x28\"}", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "byos-cloud-backup.json";
    write_file(file, c.text);
    ::testing::internal::CaptureStderr();
    auto store = load_byos_state(file);
    ASSERT_TRUE(store);
    const BackupStoreState loaded = store->snapshot();
    if (c.check) c.check(loaded);
    else EXPECT_EQ(loaded, BackupStoreState{});
    EXPECT_EQ(read_file(file), c.text);  // loading writes nothing

    ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState& s) { s.last_daily_marker = "2025-02-01"; }));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::exists(file.string() + ".corrupt"), !c.check);
    if (c.check) {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_EQ(read_file(file.string() + ".corrupt"), c.text);
      EXPECT_EQ(mode_of(file.string() + ".corrupt"), 0600u);
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
      EXPECT_NE(log.find("byos-cloud-backup.json.corrupt"), std::string::npos) << log;
    }
    auto reread = deserialize_backup_store_state(read_file(file));
    ASSERT_TRUE(reread) << reread.error();
    EXPECT_EQ(reread->last_daily_marker, "2025-02-01");
  }
}

TEST(BackupStateStore, WhatIsReadButNotKeptIsGoneAfterTheNextSave) {
  TempDir dir;
  const fs::path file = dir.path() / "byos-cloud-backup.json";
  write_file(file, R"({"pendingConnect": {"provider": "onedrive", "state": "s", "createdAt": 1, "redirectUri": "u"},
                      "futureMember": {"deep": [1, 2]}, "running": true})");
  auto store = load_byos_state(file);
  EXPECT_TRUE(store->snapshot().pending_connect.has_value());
  ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState& s) { s.running = false; }));
  EXPECT_EQ(read_file(file), fixture("default_state_file.json"));
  // The pending connect still lives in memory.
  EXPECT_EQ(store->snapshot().pending_connect->redirect_uri, "u");
}

TEST(BackupStateStore, AFileThatTellsItsTokensAwayIsNeverQuotedInTheLog) {
  TempDir dir;
  const fs::path file = dir.path() / "byos-cloud-backup.json";
  write_file(file, R"({"tokensByProvider": {"dropbox": {"accessToken": "sl.secret-access", "refreshToken": "r",
                      "expiresAt": "sl.secret-expiry", "connectedAt": "t"}}})");
  ::testing::internal::CaptureStderr();
  auto store = load_byos_state(file);
  ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState& s) { s.running = true; }));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("invalid type"), std::string::npos) << log;
  EXPECT_EQ(log.find("sl.secret"), std::string::npos) << log;
}

// ------------------------------------------------------------------ saving

TEST(BackupStateStore, TheFirstChangeCreatesAnOwnerOnlyFolderAndFile) {
  TempDir dir;
  const fs::path folder = dir.path() / "roaming" / "com.tessaline.app";
  auto store = load_byos_state(folder / "byos-cloud-backup.json");
  EXPECT_FALSE(fs::exists(folder));
  ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState&) {}));
  EXPECT_EQ(read_file(folder / "byos-cloud-backup.json"), fixture("default_state_file.json"));
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(folder / "byos-cloud-backup.json"), 0600u);
  EXPECT_FALSE(fs::exists(folder / "byos-cloud-backup.json.tmp"));
}

TEST(BackupStateStore, AFailedSaveKeepsTheOldStateInMemoryAndOnDisk) {
  TempDir dir;
  const fs::path file = dir.path() / "data" / "byos-cloud-backup.json";
  auto fs = std::make_shared<FailingFileSystem>();
  auto store = load_byos_state(file, nullptr, fs);
  ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState& s) { s.last_error = "old"; }));
  const std::string before = read_file(file);

  fs->fail_rename = true;
  ::testing::internal::CaptureStderr();
  auto failed = update_byos_state(*store, [](BackupStoreState& s) {
    s.last_error = "new";
    s.retry_attempt = 3;
  });
  (void)::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Could not save backup state.");
  EXPECT_EQ(store->snapshot().last_error, "old");
  EXPECT_EQ(store->read([](const BackupStoreState& s) { return s.retry_attempt; }), 0u);
  EXPECT_EQ(read_file(file), before);
  // The temporary file stays behind, owner-only like the file, in an owner-only folder.
  EXPECT_EQ(mode_of(file.string() + ".tmp"), 0600u);
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(mode_of(file.parent_path()), 0700u);

  fs->fail_rename = false;
  ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState& s) { s.retry_attempt += 1; }));
  EXPECT_EQ(deserialize_backup_store_state(read_file(file))->retry_attempt, 1u);
}

TEST(BackupStateStore, AFileThatCannotBeReadIsNotOverwritten) {
  TempDir dir;
  const fs::path file = dir.path() / "byos-cloud-backup.json";
  write_file(file, R"({"running": true})");
  auto fs = std::make_shared<FailingFileSystem>();
  fs->fail_read = true;
  ::testing::internal::CaptureStderr();
  auto store = load_byos_state(file, nullptr, fs);
  auto failed = update_byos_state(*store, [](BackupStoreState& s) { s.running = false; });
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(failed, Status(fail("Could not save backup state.")));
  EXPECT_EQ(store->snapshot(), BackupStoreState{});
  EXPECT_EQ(read_file(file), R"({"running": true})");
}

TEST(BackupStateStore, ConcurrentChangesAllReachTheFile) {
  TempDir dir;
  const fs::path file = dir.path() / "byos-cloud-backup.json";
  auto store = load_byos_state(file);
  constexpr int kPerThread = 50;
  std::vector<std::thread> threads;
  for (const char* prefix : {"a", "b"}) {
    threads.emplace_back([&, prefix] {
      for (int i = 0; i < kPerThread; ++i)
        ASSERT_TRUE(update_byos_state(*store, [&](BackupStoreState& s) {
          s.backed_up_addon_keys.push_back(prefix + std::to_string(i));
          s.retry_attempt += 1;
        }));
    });
  }
  for (auto& thread : threads) thread.join();
  const auto saved = std::optional(load_byos_state(file)->snapshot());
  EXPECT_EQ(saved->retry_attempt, 2u * kPerThread);
  ASSERT_EQ(saved->backed_up_addon_keys.size(), 2u * kPerThread);
  std::vector<std::string> keys = saved->backed_up_addon_keys;
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
  EXPECT_EQ(*saved, store->snapshot());
}

TEST(BackupStateStore, AStoreWithoutAFileKeepsItsStateInMemory) {
  auto store = load_byos_state(std::nullopt);
  ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState& s) { s.running = true; }));
  EXPECT_TRUE(store->snapshot().running);
  EXPECT_EQ(store->file(), std::nullopt);
}

// ------------------------------------------------------------------ tokens in the secret store

// A memory secret store whose writes can be refused.
class ScriptedSecretStore final : public platform::SecretStore {
 public:
  platform::SecretStoreKind kind() const override { return platform::SecretStoreKind::Memory; }
  Result<std::optional<std::string>> get(const std::string& key) override {
    if (fail_reads) return fail("the keyring is locked");
    return inner.get(key);
  }
  Status set(const std::string& key, const std::string& value) override {
    ++writes;
    if (fail_writes_after >= 0 && writes > fail_writes_after) return fail("the keyring refused the item");
    return inner.set(key, value);
  }
  Status remove(const std::string& key) override { return inner.remove(key); }

  platform::MemorySecretStore inner;
  bool fail_reads = false;
  int writes = 0;
  int fail_writes_after = -1;
};

// Every byte of every file below the folder, to look for token texts.
std::string all_file_bytes(const fs::path& folder) {
  std::string out;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) out += read_file(entry.path());
  return out;
}

TEST(BackupStateStore, TokensLiveInTheSecretStoreAndComeBackOnLoad) {
  TempDir dir;
  const fs::path file = dir.path() / "byos-cloud-backup.json";
  auto secrets = std::make_shared<ScriptedSecretStore>();
  auto store = load_byos_state(file, secrets);
  ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState& s) {
    s.tokens_by_provider[ByosProvider::google_drive] = token_set("ya29.drive-access", "1//drive-refresh");
    s.tokens_by_provider[ByosProvider::dropbox] = token_set("sl.dropbox-access", "dropbox-refresh");
    s.active_provider = ByosProvider::dropbox;
  }));
  const std::string bytes = all_file_bytes(dir.path());
  for (const char* token : {"ya29.drive-access", "1//drive-refresh", "sl.dropbox-access", "dropbox-refresh"})
    EXPECT_EQ(bytes.find(token), std::string::npos) << token;
  // The file keeps the token sets' shape.
  auto on_disk = deserialize_backup_store_state(read_file(file));
  ASSERT_TRUE(on_disk) << on_disk.error();
  EXPECT_EQ(on_disk->tokens_by_provider.at(ByosProvider::dropbox), token_set("", ""));
  EXPECT_EQ(store->snapshot().tokens_by_provider.at(ByosProvider::dropbox).access_token, "sl.dropbox-access");

  // Changes that leave the tokens alone do not touch the secret store.
  const int writes = secrets->writes;
  ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState& s) { s.retry_attempt = 2; }));
  EXPECT_EQ(secrets->writes, writes);

  auto reloaded = load_byos_state(file, secrets);
  EXPECT_EQ(reloaded->snapshot(), store->snapshot());

  // A disconnect removes the provider's secret.
  ASSERT_TRUE(update_byos_state(*reloaded, [](BackupStoreState& s) {
    s.tokens_by_provider.erase(ByosProvider::google_drive);
  }));
  EXPECT_EQ(secrets->inner.contents().count(provider_token_secret_key(ByosProvider::google_drive)), 0u);
  EXPECT_EQ(secrets->inner.contents().count(provider_token_secret_key(ByosProvider::dropbox)), 1u);
}

TEST(BackupStateStore, TokensAnOlderCopyWroteInTheClearMoveToTheSecretStore) {
  TempDir dir;
  const fs::path file = dir.path() / "byos-cloud-backup.json";
  BackupStoreState old;
  old.tokens_by_provider[ByosProvider::onedrive] = token_set("EwB.clear-access", "M.clear-refresh");
  write_file(file, serialize_backup_store_state(old));
  auto secrets = std::make_shared<ScriptedSecretStore>();
  auto store = load_byos_state(file, secrets);
  EXPECT_EQ(store->snapshot(), old);
  ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState& s) { s.running = true; }));
  EXPECT_EQ(read_file(file).find("clear-"), std::string::npos);
  EXPECT_EQ(load_byos_state(file, secrets)->snapshot().tokens_by_provider, old.tokens_by_provider);
}

TEST(BackupStateStore, ASecretStoreThatFailsNeitherLosesNorLeaksTokens) {
  TempDir dir;
  const fs::path file = dir.path() / "byos-cloud-backup.json";
  auto secrets = std::make_shared<ScriptedSecretStore>();
  auto store = load_byos_state(file, secrets);
  ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState& s) {
    s.tokens_by_provider[ByosProvider::dropbox] = token_set("first-access", "first-refresh");
  }));
  const std::string before = read_file(file);

  // A refused write fails the change; the file, the live state and the stored tokens stay.
  secrets->fail_writes_after = secrets->writes;
  ::testing::internal::CaptureStderr();
  auto refused = update_byos_state(*store, [](BackupStoreState& s) {
    s.tokens_by_provider[ByosProvider::dropbox] = token_set("second-access", "second-refresh");
  });
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(refused, Status(fail("Could not save backup state.")));
  EXPECT_EQ(log.find("second-"), std::string::npos) << log;
  EXPECT_EQ(read_file(file), before);
  EXPECT_EQ(store->snapshot().tokens_by_provider.at(ByosProvider::dropbox).access_token, "first-access");
  secrets->fail_writes_after = -1;

  // A file save that fails after the secret was written puts the old secret back.
  auto fs = std::make_shared<FailingFileSystem>();
  auto failing = load_byos_state(file, secrets, fs);
  fs->fail_rename = true;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(update_byos_state(*failing, [](BackupStoreState& s) {
    s.tokens_by_provider[ByosProvider::dropbox] = token_set("third-access", "third-refresh");
  }));
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(load_byos_state(file, secrets)->snapshot().tokens_by_provider.at(ByosProvider::dropbox).access_token,
            "first-access");

  // A locked keyring at start leaves the tokens empty but does not wipe them at the next save.
  secrets->fail_reads = true;
  ::testing::internal::CaptureStderr();
  auto locked = load_byos_state(file, secrets);
  EXPECT_EQ(locked->snapshot().tokens_by_provider.at(ByosProvider::dropbox).access_token, "");
  ASSERT_TRUE(update_byos_state(*locked, [](BackupStoreState& s) { s.running = true; }));
  (void)::testing::internal::GetCapturedStderr();
  secrets->fail_reads = false;
  EXPECT_EQ(load_byos_state(file, secrets)->snapshot().tokens_by_provider.at(ByosProvider::dropbox).refresh_token,
            "first-refresh");
}

// ------------------------------------------------------------------ the journal

// A run's kind of changes: uploads journaled then cleared, items recorded with one time for all,
// a few changed, one gone.
void run_like_change(BackupStoreState& s, int run) {
  const std::string at = "2025-02-01T00:00:" + std::to_string(10 + run % 50) + ".000Z";
  for (auto& [key, record] : s.backed_up_items) record.at = at;
  for (int i = 0; i < 120; ++i) {
    const std::string key = "resource:" + std::string(80, 'k') + std::to_string(run * 120 + i);
    s.backed_up_items[key] = BackedUpItemRecord{at, static_cast<double>(run), std::string(64, 'd')};
    s.uncommitted_uploads.push_back("resource_packs/" + key + ".mcpack");
  }
  if (!s.backed_up_items.empty() && run % 3 == 0) s.backed_up_items.erase(s.backed_up_items.begin());
  if (run % 4 == 3) s.uncommitted_uploads.clear();
  s.backed_up_addon_keys.push_back("addon-" + std::to_string(run));
  // Keys that go from the middle, and an order that moves.
  if (run % 5 == 4) s.backed_up_addon_keys.erase(s.backed_up_addon_keys.begin() + run / 5);
  s.backed_up_world_uuids.push_back("world-" + std::to_string(run));
  if (run % 6 == 5) std::rotate(s.backed_up_world_uuids.begin(), s.backed_up_world_uuids.begin() + 1,
                                s.backed_up_world_uuids.end());
  s.retry_attempt = static_cast<std::uint32_t>(run);
}

TEST(BackupStateJournal, WhatGrowsWithTheLibraryIsKeptBesideTheFileAndReadBack) {
  TempDir dir;
  const fs::path file = dir.path() / "byos-cloud-backup.json";
  const fs::path journal = dir.path() / "byos-cloud-backup.journal";
  auto store = load_byos_state(file);
  std::uintmax_t largest_journal = 0;
  // About 2.2 MB of records: the journal is written whole again more than once.
  for (int run = 0; run < 60; ++run) {
    ASSERT_TRUE(update_byos_state(*store, [&](BackupStoreState& s) { run_like_change(s, run); }));
    largest_journal = std::max(largest_journal, fs::file_size(journal));
    // The state file holds none of it, however many items are recorded.
    EXPECT_LT(fs::file_size(file), 4096u);
    if (run % 13 == 0 || run == 59) {
      SCOPED_TRACE(run);
      EXPECT_EQ(load_byos_state(file)->snapshot(), store->snapshot());
    }
  }
  const auto items = store->snapshot().backed_up_items.size();
  EXPECT_GT(items, 7000u);
  // The journal stays within about twice what it holds.
  EXPECT_LT(largest_journal, 2 * items * 300 + (1u << 20));
  EXPECT_FALSE(fs::exists(journal.string() + ".tmp"));
  // It was written whole again: its first record holds everything.
  const std::string text = read_file(journal);
  EXPECT_NE(text.substr(0, text.find('\n')).find(R"("whole":)"), std::string::npos);
}

// A file system whose writes of the journal can be made to fail, apart from the state file's.
class JournalFaults final : public StoreFileSystem {
 public:
  bool fail_append = false;
  bool fail_journal_rename = false;
  bool fail_truncate = false;  // as when the program ends before it cuts a record off
  Status truncate_synced(const fs::path& file, std::uint64_t size) override {
    if (fail_truncate) return fail("cannot truncate " + file.string());
    return StoreFileSystem::truncate_synced(file, size);
  }
  Status append_synced(const fs::path& file, std::string_view bytes) override {
    if (fail_append) {
      // A full disk: part of the record reaches the file.
      (void)StoreFileSystem::append_synced(file, bytes.substr(0, bytes.size() / 2));
      return fail("cannot write " + file.string() + ": No space left on device (os error 28)");
    }
    return StoreFileSystem::append_synced(file, bytes);
  }
  Status rename(const fs::path& from, const fs::path& to) override {
    if (fail_journal_rename && to.filename() == "byos-cloud-backup.journal") return fail("cannot replace");
    return StoreFileSystem::rename(from, to);
  }
};

// Whatever is cut short, loading gives the state of the last change that was reported saved.
TEST(BackupStateJournal, ACutOrAFailedSaveGivesBackTheLastSavedChange) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder, JournalFaults& faults, FailingFileSystem& failing)> before;
    bool change_saved;
  };
  const std::vector<Case> cases = {
      {"a record cut short by the end of the program",
       [](const fs::path& folder, JournalFaults&, FailingFileSystem&) {
         std::ofstream(folder / "byos-cloud-backup.journal", std::ios::app) << R"({"sequence":3,"changes":{"backedUp)";
       },
       true},
      {"a record cut short by a full disk",
       [](const fs::path&, JournalFaults& faults, FailingFileSystem&) { faults.fail_append = true; }, false},
      {"a record whose state file did not land",
       [](const fs::path&, JournalFaults&, FailingFileSystem& failing) { failing.fail_rename = true; }, false},
      // The record stays in the journal, past the sequence the state file names.
      {"a record whose state file did not land, left in the journal",
       [](const fs::path&, JournalFaults& faults, FailingFileSystem& failing) {
         failing.fail_rename = true;
         faults.fail_truncate = true;
       },
       false},
      {"a journal written whole whose rename did not land",
       [](const fs::path& folder, JournalFaults& faults, FailingFileSystem&) {
         faults.fail_journal_rename = true;
         // Written by an older copy: the next change writes the journal whole.
         auto old = load_byos_state(folder / "byos-cloud-backup.json")->snapshot();
         write_file(folder / "byos-cloud-backup.json", serialize_backup_store_state(old));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "byos-cloud-backup.json";
    BackupStoreState saved;
    {
      auto store = load_byos_state(file);
      for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(update_byos_state(*store, [&](BackupStoreState& s) { run_like_change(s, run); }));
      saved = store->snapshot();
    }
    auto faults = std::make_shared<JournalFaults>();
    auto failing = std::make_shared<FailingFileSystem>();
    c.before(dir.path(), *faults, *failing);
    // Both fault layers at once: the journal's faults over the state file's.
    struct Both final : StoreFileSystem {
      std::shared_ptr<JournalFaults> journal;
      std::shared_ptr<FailingFileSystem> state;
      Status append_synced(const fs::path& f, std::string_view b) override { return journal->append_synced(f, b); }
      Status truncate_synced(const fs::path& f, std::uint64_t size) override { return journal->truncate_synced(f, size); }
      Status rename(const fs::path& from, const fs::path& to) override {
        if (to.filename() == "byos-cloud-backup.json") return state->rename(from, to);
        return journal->rename(from, to);
      }
    };
    auto both = std::make_shared<Both>();
    both->journal = faults;
    both->state = failing;
    ::testing::internal::CaptureStderr();
    auto store = load_byos_state(file, nullptr, both);
    EXPECT_EQ(store->snapshot(), saved);
    const bool changed = static_cast<bool>(update_byos_state(*store, [](BackupStoreState& s) { run_like_change(s, 7); }));
    EXPECT_EQ(changed, c.change_saved);
    if (changed) saved = store->snapshot();
    EXPECT_EQ(load_byos_state(file)->snapshot(), saved);
    // Once the faults are gone every later change is read back too.
    *faults = JournalFaults{};
    failing->fail_rename = false;
    ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState& s) { run_like_change(s, 8); }));
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(load_byos_state(file)->snapshot(), store->snapshot());
    EXPECT_EQ(store->snapshot().retry_attempt, 8u);
  }
}

// A state file written before the journal holds the items itself: they are read, and move to the
// journal with the next change.
TEST(BackupStateJournal, ItemsAnOlderFileHeldMoveToTheJournal) {
  TempDir dir;
  const fs::path file = dir.path() / "byos-cloud-backup.json";
  write_file(file, fixture("filled_state.json"));
  auto store = load_byos_state(file);
  const BackupStoreState old = store->snapshot();
  ASSERT_EQ(old.backed_up_items.size(), 1u);
  ASSERT_TRUE(update_byos_state(*store, [](BackupStoreState& s) { s.retry_attempt = 5; }));
  EXPECT_EQ(read_file(file).find("backedUpItems"), std::string::npos);
  EXPECT_EQ(read_file(file).find("world:world-1"), std::string::npos);
  const BackupStoreState reread = load_byos_state(file)->snapshot();
  EXPECT_EQ(reread.backed_up_items, old.backed_up_items);
  EXPECT_EQ(reread.uncommitted_uploads, old.uncommitted_uploads);
  EXPECT_EQ(reread.backed_up_addon_keys, old.backed_up_addon_keys);
  EXPECT_EQ(reread.retry_attempt, 5u);
}

}  // namespace
}  // namespace tessaline::backup

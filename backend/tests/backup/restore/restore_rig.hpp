#pragma once

// A backup repository built by hand in the in-memory provider (items, files, a manifest and the
// index row), a game folder, a trash folder and a backup service connected to Dropbox through a
// substitute client, for the restore, preview and export tests.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup/repository/content.hpp"
#include "backup/repository/keys.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/repository/repository.hpp"
#include "backup/restore/restore_preview.hpp"
#include "backup/connection/retry.hpp"
#include "fakes/memory_provider.hpp"
#include "platform/recycle_bin.hpp"
#include "backup/service_fixture.hpp"
#include "support/files.hpp"
#include "support/scoped_env.hpp"

namespace tessaline::backup::testing {

// 2026-12-13 12:00 UTC.
inline constexpr std::int64_t kRestoreDay = 1'797'163'200'000;

struct RestoreRig {
  // With clients, the restore reaches them one after another through one retrying handle of the
  // service; otherwise it talks to the in-memory store directly.
  explicit RestoreRig(std::vector<std::shared_ptr<CloudStorageProvider>> clients = {})
      : env({{"APPDATA", (temp.path() / "appdata").string()}, {"TMPDIR", tmp_dir.string()}}),
        through_retrying_handle(!clients.empty()),
        fixture(options(memory, sleeper, std::move(clients))) {
    std::filesystem::create_directories(game);
    fixture.service->set_minecraft_root_path(game.string());
    fixture.service->set_clock_override(kRestoreDay);
    ports.provider = [this](bool) -> Result<std::shared_ptr<CloudStorageProvider>> {
      if (through_retrying_handle) {
        if (!handle) {
          auto made = with_provider_retry(*fixture.service);
          if (!made) return fail(made.error());
          handle = *made;
        }
        return std::shared_ptr<CloudStorageProvider>(handle);
      }
      return std::shared_ptr<CloudStorageProvider>(memory);
    };
    ports.overrides = [this] { return overrides; };
    ports.trash = trash;
    manifest.version = 2;
    manifest.storage_format = "transparent";
    manifest.created_at = "2026-12-01T00:00:00.000Z";
    manifest.type = ByosBackupType::full;
  }

  static ServiceFixture::Options options(const std::shared_ptr<tessaline::testing::MemoryProvider>& memory,
                                         const std::shared_ptr<FakeSleeper>& sleeper,
                                         std::vector<std::shared_ptr<CloudStorageProvider>> clients) {
    ServiceFixture::Options o;
    o.state.active_provider = ByosProvider::dropbox;
    o.state.tokens_by_provider[ByosProvider::dropbox] =
        ProviderTokenSet{.access_token = "access", .refresh_token = "refresh", .expires_at = 253'402'300'799'000,
                         .connected_at = "2026-01-01T00:00:00.000Z", .account_email = std::nullopt};
    o.providers = clients.empty() ? ProviderClient::mock(memory, "me@example.test", sleeper)
                                  : ProviderClient::scripted(std::move(clients), "me@example.test", sleeper);
    return o;
  }

  // An item of the snapshot; its folder under the game folder's category.
  SnapshotItemMetadata& add_item(const std::string& key, BackupItemType type, const std::string& container,
                                 const std::string& folder, const std::string& name) {
    manifest.items.push_back({key, type, name, container, folder, key + "-uuid"});
    return manifest.items.back();
  }

  // A file of an item, stored at its item path.
  BackupFileEntry& add_file(const std::string& item_key, const std::string& relative_path, const std::string& bytes,
                            double mtime_ms = 1'000'000) {
    const SnapshotItemMetadata* item = nullptr;
    for (const auto& i : manifest.items)
      if (i.item_key == item_key) item = &i;
    BackupFileEntry entry;
    entry.file_key = item_key + "/" + relative_path;
    entry.item_key = item_key;
    entry.relative_path = relative_path;
    entry.size = bytes.size();
    entry.mtime_ms = mtime_ms;
    entry.hash = sha256_hex(bytes);
    if (item) memory->put(item_archive_key(item->container_folder, item->folder_name, relative_path), bytes);
    manifest.entries.push_back(entry);
    return manifest.entries.back();
  }

  // The manifest under "v2/manifests" and its row in "v2/index.json".
  void publish(const std::string& id = "snap-1") {
    manifest.snapshot_id = id;
    memory->put("v2/manifests/" + id + ".json", serialize_snapshot_manifest(manifest));
    V2BackupIndex index;
    index.snapshots.push_back({id, manifest.created_at, manifest.type, static_cast<std::uint32_t>(manifest.entries.size()),
                               static_cast<std::uint32_t>(manifest.items.size()), 0, 0});
    memory->put("v2/index.json", serialize_v2_backup_index(index));
    memory->clear_calls();
  }

  std::vector<std::string> downloads() const {
    std::vector<std::string> keys;
    for (const auto& call : memory->calls("download")) keys.push_back(call.key);
    return keys;
  }

  std::vector<std::string> trashed() const {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(trash_root / "files", error); !error && it != std::filesystem::directory_iterator();
         it.increment(error))
      names.push_back(it->path().filename().string());
    return names;
  }

  // Nothing of a restore stays behind: no temporary folders, not even their empty parent, and
  // no restore area.
  bool nothing_staged_left() const {
    std::error_code error;
    for (std::filesystem::directory_iterator it(tmp_dir, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error))
      if (it->path().filename().string().starts_with("tessaline-restore")) return false;
    return !std::filesystem::exists(game / ".tessaline-restore");
  }

  TempDir temp;
  std::filesystem::path tmp_dir = [this] {
    std::filesystem::create_directories(temp.path() / "tmp");
    return temp.path() / "tmp";
  }();
  ScopedEnv env;
  std::shared_ptr<tessaline::testing::MemoryProvider> memory =
      std::make_shared<tessaline::testing::MemoryProvider>(ByosProvider::dropbox);
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>(clock);
  bool through_retrying_handle = false;
  std::shared_ptr<RetryingProvider> handle;
  ServiceFixture fixture;
  std::filesystem::path game = temp.path() / "game";
  std::filesystem::path trash_root = temp.path() / "trash";
  std::shared_ptr<platform::FreedesktopTrash> trash = std::make_shared<platform::FreedesktopTrash>(trash_root);
  ItemOverrides overrides;
  RestorePorts ports;
  SnapshotManifest manifest;
};

}  // namespace tessaline::backup::testing

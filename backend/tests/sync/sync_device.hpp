#pragma once

// One computer as cloud sync sees it: its own data folder, profile store, clock, settings,
// account state and installed packs, around a cloud-sync service over a back end the test picks.
// `restart` builds the service and the profile store again from the files, as a new launch does.

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/event_sink.hpp"
#include "profiles/profile_store.hpp"
#include "support/failing_store_fs.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "sync/flush.hpp"
#include "sync/pack_metadata_sync.hpp"
#include "sync/pull.hpp"
#include "sync/sync_service.hpp"

namespace tessaline::sync::testing {

struct DeviceSettings final : CloudSyncSettings {
  std::atomic<bool> enabled = true, profiles = true, packs = true;
  std::atomic<CloudSyncTrigger> trigger = 1;  // no wake-ups: these tests run every step themselves
  bool sync_enabled() override { return enabled; }
  bool profiles_enabled() override { return profiles; }
  bool packs_enabled() override { return packs; }
  CloudSyncTrigger sync_trigger() override { return trigger; }
};

struct DeviceAuth final : CloudSyncAuth {
  std::mutex mutex;
  std::optional<std::string> user = "user-1";
  CloudAuthState auth_state() override {
    std::lock_guard lock(mutex);
    CloudAuthState state{.configured = true, .authenticated = user.has_value(), .profile = {}, .error = {}};
    if (user) {
      state.profile = CloudAccountProfile{};
      state.profile->id = *user;
    }
    return state;
  }
  void sign_out() {
    std::lock_guard lock(mutex);
    user.reset();
  }
};

struct DevicePacks final : CloudSyncPackSource {
  std::mutex mutex;
  std::vector<LocalPackMetadata> packs;
  int reads = 0;
  std::vector<LocalPackMetadata> installed_packs() override {
    std::lock_guard lock(mutex);
    ++reads;
    return packs;
  }
};

// The profile store's port with a hook that runs right after the list was read for a change
// (inside the store's lock when the caller reads and replaces in one hold).
struct HookedProfilePort final : CloudSyncProfileStore {
  explicit HookedProfilePort(std::shared_ptr<ProfileStore> store) : inner(std::move(store)) {}
  ProfileStoreSyncPort inner;
  std::function<void()> after_read;

  std::vector<SyncProfile> profiles() override { return inner.profiles(); }
  Status replace_profiles(std::vector<SyncProfile> profiles) override {
    return inner.replace_profiles(std::move(profiles));
  }
  Status update_profiles(const std::function<std::optional<std::vector<SyncProfile>>(const std::vector<SyncProfile>&)>&
                             decide) override {
    return inner.update_profiles([&](const std::vector<SyncProfile>& current) {
      if (after_read) std::exchange(after_read, nullptr)();
      return decide(current);
    });
  }
};

inline LocalPackMetadata local_pack(std::string uuid, std::string type, std::string updated_at) {
  return {.uuid = std::move(uuid),
          .name = "Pack",
          .description = "",
          .type = std::move(type),
          .version = {1, 0, 0},
          .dependencies = {{"dep", {2, 0, 0}}},
          .updated_at = std::move(updated_at),
          .manifest_version = {2}};
}

// The memory back end, down (every call refused) while `down` is set.
class SwitchableBackend final : public CloudSyncBackend {
 public:
  explicit SwitchableBackend(std::shared_ptr<MemorySyncBackend> inner) : inner_(std::move(inner)) {}
  std::atomic<bool> down = false;
  std::atomic<int> refused_listings = 0;
  // The deletion call with this number (from 1) fails.
  std::atomic<int> failing_delete = 0;
  std::atomic<int> deletes = 0;

  Result<std::optional<SyncedProfileMeta>> get_profile_meta(std::string_view user, std::string_view id) override {
    if (down) return std::unexpected(std::string("offline"));
    return inner_->get_profile_meta(user, id);
  }
  Status upsert_profile(Json row) override {
    if (down) return std::unexpected(std::string("offline"));
    return inner_->upsert_profile(std::move(row));
  }
  Result<std::vector<SyncedProfileRow>> list_profiles(std::string_view user) override {
    if (down) {
      ++refused_listings;
      return std::unexpected(std::string("offline"));
    }
    return inner_->list_profiles(user);
  }
  Result<std::vector<SyncedPackMetadataBrief>> list_pack_metadata_brief(std::string_view user) override {
    if (down) return std::unexpected(std::string("offline"));
    return inner_->list_pack_metadata_brief(user);
  }
  Status upsert_pack_metadata(std::vector<Json> rows) override {
    if (down) return std::unexpected(std::string("offline"));
    return inner_->upsert_pack_metadata(std::move(rows));
  }
  Result<std::vector<SyncedPackMetadataRow>> list_pack_metadata(std::string_view user) override {
    if (down) return std::unexpected(std::string("offline"));
    return inner_->list_pack_metadata(user);
  }
  Result<std::uint32_t> delete_pack_metadata(std::string_view user, std::string_view uuid,
                                             std::string_view type) override {
    if (down || ++deletes == failing_delete) return std::unexpected(std::string("offline"));
    return inner_->delete_pack_metadata(user, uuid, type);
  }

 private:
  std::shared_ptr<MemorySyncBackend> inner_;
};

struct Device {
  Device(std::shared_ptr<CloudSyncBackend> backend_, SystemTime start)
      : clock(std::make_shared<FakeClock>(start)), backend(std::move(backend_)) {
    restart();
  }

  TempDir dir;
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<CloudSyncBackend> backend;
  std::shared_ptr<DeviceSettings> settings = std::make_shared<DeviceSettings>();
  std::shared_ptr<DeviceAuth> auth = std::make_shared<DeviceAuth>();
  std::shared_ptr<DevicePacks> packs = std::make_shared<DevicePacks>();
  std::shared_ptr<RecordingEventSink> events = std::make_shared<RecordingEventSink>();
  std::shared_ptr<::tessaline::testing::FailingFileSystem> fs =
      std::make_shared<::tessaline::testing::FailingFileSystem>();
  std::shared_ptr<ProfileStore> store;
  std::shared_ptr<HookedProfilePort> port;
  std::shared_ptr<CloudSyncService> service;

  void restart() {
    store = ProfileStore::load_profiles(dir.path(), {.fs = fs, .clock = clock});
    port = std::make_shared<HookedProfilePort>(store);
    service = std::make_shared<CloudSyncService>(CloudSyncService::Ports{
        .events = events,
        .backend = backend,
        .state = CloudSyncFileStore::load(dir.path()),
        .settings = settings,
        .profiles = port,
        .auth = auth,
        .clock = std::make_shared<SystemSyncClock>(clock),
        .packs = packs,
    });
  }

  std::filesystem::path profiles_file() const { return dir.path() / kProfilesFileName; }

  // What the profile commands do: change the store, then queue the change.
  std::string create(const std::string& name) {
    auto created = store->create_addon_profile(name, "", {}, 1);
    if (!created) return {};
    service->enqueue_sync_operation(SyncQueueOperationType::upsert, created->id);
    return created->id;
  }
  void edit(const std::string& id, const std::string& name) {
    auto updated = store->update_addon_profile(id, {.name = name});
    if (updated && *updated) service->enqueue_sync_operation(SyncQueueOperationType::upsert, id);
  }
  void remove(const std::string& id) {
    auto removed = store->delete_addon_profile(id);
    if (removed && *removed) service->enqueue_profile_delete(id, (*removed)->updated_at);
  }

  CloudPullOutcome pull(std::string_view reason = "manual") { return pull_cloud_profiles(*service, reason); }
  void flush() { flush_sync_queue(*service); }
  void sync() {
    pull();
    flush();
  }

  // "id name" of each local profile, by id.
  std::vector<std::string> profiles() const {
    std::vector<std::string> out;
    for (const auto& profile : store->list_profiles()) out.push_back(profile.id + " " + profile.name);
    std::ranges::sort(out);
    return out;
  }
  std::vector<SyncQueueOperation> queue() const { return service->state().queue(); }
  std::vector<std::string> event_names() const { return events->names(); }
};

}  // namespace tessaline::sync::testing

// A backup run through the retrying provider handle while the storage refuses: a refused access
// mid-run and a rate limit with Retry-After; the run completes and nothing is lost.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backup/connection/connection.hpp"
#include "backup/repository/content.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/connection/retry.hpp"
#include "backup/run/run.hpp"
#include "backup/connection_stub.hpp"
#include "fakes/memory_provider.hpp"
#include "backup/service_fixture.hpp"
#include "support/files.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using tessaline::testing::MemoryProvider;

constexpr std::int64_t kNow = 1'800'000'000'000;
constexpr std::string_view kAccount = "account-1";

ConnectionReply connected_reply(std::string token) {
  ConnectionReply reply;
  reply.success = true;
  reply.connection = AccountConnection{.provider = ByosProvider::dropbox,
                                       .provider_subject = "subject-1",
                                       .revision = 7,
                                       .status = "connected",
                                       .connected_at = "2026-01-01T00:00:00.000Z"};
  reply.credentials = AccessCredentials{std::move(token), kNow + 3'600'000};
  return reply;
}

// One client of the shared storage, whose n-th upload (counted over all clients) fails once.
class Client final : public CloudStorageProvider {
 public:
  Client(std::shared_ptr<MemoryProvider> storage, std::shared_ptr<std::atomic<int>> uploads, int failing_upload,
         ProviderError error)
      : storage_(std::move(storage)), uploads_(std::move(uploads)), failing_(failing_upload), error_(std::move(error)) {}
  ByosProvider kind() const override { return ByosProvider::dropbox; }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view type) override {
    if (++*uploads_ == failing_) return std::unexpected(error_);
    return storage_->upload(key, std::move(source), type);
  }
  ProviderResult<std::optional<std::string>> download(std::string_view key) override { return storage_->download(key); }
  ProviderStatus delete_object(std::string_view key) override { return storage_->delete_object(key); }
  ProviderStatus delete_all_backups() override { return storage_->delete_all_backups(); }
  ProviderResult<std::uint32_t> legacy_sweep(std::uint32_t limit) override { return storage_->legacy_sweep(limit); }
  ProviderResult<std::uint64_t> storage_usage() override { return storage_->storage_usage(); }

 private:
  std::shared_ptr<MemoryProvider> storage_;
  std::shared_ptr<std::atomic<int>> uploads_;
  int failing_;
  ProviderError error_;
};

struct Rig {
  explicit Rig(int failing_upload, ProviderError error) {
    auto uploads = std::make_shared<std::atomic<int>>(0);
    first = std::make_shared<Client>(storage, uploads, failing_upload, error);
    second = std::make_shared<Client>(storage, uploads, failing_upload, error);
    stub->set_account(std::string(kAccount));
    providers = ProviderClient::scripted({first, second}, "me@example.test", sleeper);
    fixture.emplace(testing::ServiceFixture::Options{.client = stub, .start_account = std::string(kAccount),
                                                     .providers = providers});
    auto& service = *fixture->service;
    service.set_clock_override(kNow);
    auto operation = begin_connection_operation(service);
    if (!operation) throw std::runtime_error(operation.error());
    if (auto applied = refresh_connection_identity(service, *operation, connected_reply("old-access")); !applied)
      throw std::runtime_error(applied.error());
    (void)service.change_state([](BackupStoreState& s) { s.active_provider = ByosProvider::dropbox; });
    ByosCloudSettings settings;
    settings.enabled = true;
    fixture->settings->store_byos_settings(settings);

    for (const char* name : {"A", "B", "C"}) {
      const fs::path folder = fixture->dir.path() / "game" / "resource_packs" / name;
      tessaline::testing::write_file(folder / "f.txt", std::string("content of ") + name);
      candidates.push_back(BackupScanItem{.name = name,
                                          .container_folder = "resource_packs",
                                          .folder_name = name,
                                          .root_path = folder.string(),
                                          .uuid = name});
    }
    ports.provider = [this]() -> Result<std::shared_ptr<CloudStorageProvider>> {
      auto handle = run_with_provider_access(*fixture->service, ByosProvider::dropbox);
      if (!handle) return fail(handle.error());
      return std::shared_ptr<CloudStorageProvider>(*handle);
    };
    ports.list_candidates = [this](const std::string&) { return candidates; };
    ports.signed_in = [] { return true; };
    ports.archive.temp_dir = fixture->dir.path() / "tmp";
  }

  ByosBackupNowResult run() { return start_backup_run(*fixture->service, ports, "scheduled", true); }

  // Every entry of the listed snapshot is stored whole.
  void expect_committed_whole(const std::string& snapshot_id) {
    auto index = load_v2_backup_index(*storage);
    ASSERT_TRUE(index);
    ASSERT_EQ(index->snapshots.size(), 1u);
    EXPECT_EQ(index->snapshots[0].snapshot_id, snapshot_id);
    auto manifest = load_snapshot_manifest(*storage, snapshot_id);
    ASSERT_TRUE(manifest && *manifest);
    EXPECT_EQ((*manifest)->manifest.entries.size(), 3u);
    for (const auto& e : (*manifest)->manifest.entries) {
      auto bytes = storage->object(e.object_key);
      ASSERT_TRUE(bytes) << e.object_key;
      EXPECT_EQ(sha256_hex(*bytes), e.hash);
    }
  }

  std::shared_ptr<MemoryProvider> storage = std::make_shared<MemoryProvider>(ByosProvider::dropbox);
  std::shared_ptr<Client> first;
  std::shared_ptr<Client> second;
  std::shared_ptr<testing::StubConnectionService> stub = std::make_shared<testing::StubConnectionService>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>(clock);
  std::shared_ptr<ProviderClient> providers;
  std::optional<testing::ServiceFixture> fixture;
  std::vector<BackupScanItem> candidates;
  BackupRunPorts ports;
};

TEST(BackupRunFaults, ARefusedAccessOnTheThirdUploadIsRefreshedOnceAndTheRunCompletes) {
  Rig rig(3, ProviderError{"Dropbox upload failed: HTTP 401", 401, std::nullopt});
  rig.stub->answer(connected_reply("new-access"));
  auto result = rig.run();
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.uploaded, 3u);
  EXPECT_EQ(rig.stub->bodies().size(), 1u);  // one refresh
  EXPECT_EQ(rig.fixture->service->cached_provider_access(ByosProvider::dropbox)->access_token, "new-access");
  EXPECT_EQ(rig.fixture->count("byos:backup-failed"), 0u);
  rig.expect_committed_whole(*result.snapshot_id);
}

TEST(BackupRunFaults, ARateLimitWithRetryAfterIsWaitedOutAndTheRunCompletes) {
  Rig rig(2, ProviderError{"Dropbox upload failed: HTTP 429", 429, std::chrono::seconds(3)});
  auto result = rig.run();
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_TRUE(rig.stub->bodies().empty());
  const auto sleeps = rig.sleeper->sleeps();
  ASSERT_EQ(sleeps.size(), 1u);
  EXPECT_EQ(sleeps[0], std::chrono::seconds(3));
  rig.expect_committed_whole(*result.snapshot_id);
}

}  // namespace
}  // namespace tessaline::backup

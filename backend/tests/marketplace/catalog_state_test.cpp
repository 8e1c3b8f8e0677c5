#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <thread>

#include "fakes/catalog_host_fake.hpp"
#include "marketplace/catalog_integrity.hpp"
#include "marketplace/catalog_state.hpp"
#include "marketplace/catalog_store.hpp"
#include "marketplace/catalog_update.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::marketplace {
namespace {

using namespace std::chrono_literals;

// Counts reads of the saved catalogue and can hold them until the test lets them go.
class GatedFileSystem : public StoreFileSystem {
 public:
  std::atomic<int> reads{0};

  // The bytes are read first, then held: what happens meanwhile does not change them.
  ReadResult read(const std::filesystem::path& file) override {
    ReadResult result = StoreFileSystem::read(file);
    std::unique_lock lock(mutex_);
    ++reads;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    return result;
  }
  void hold() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void release() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool wait_for_reads(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return reads >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
};

StoredCatalog stored(std::uint64_t version, std::vector<std::string> ids) {
  StoredCatalog out{.schema_version = 1, .version = version};
  for (auto& id : ids) out.projects.push_back({.id = id, .name = "Project " + id});
  out.checksum = catalog_checksum(out.projects);
  return out;
}

class CatalogState : public ::testing::Test {
 protected:
  CatalogState() { catalog = make(nullptr); }

  std::shared_ptr<MarketplaceCatalog> make(std::shared_ptr<CatalogSource> source) {
    return std::make_shared<MarketplaceCatalog>(MarketplaceCatalog::Options{
        .saved_path = dir.path() / "marketplace-catalog.json",
        .source = std::move(source),
        .clock = clock,
        .blocking = &pool,
        .fs = fs,
    });
  }

  TempDir dir;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<GatedFileSystem> fs = std::make_shared<GatedFileSystem>();
  TaskPool pool;
  std::shared_ptr<MarketplaceCatalog> catalog;
};

TEST_F(CatalogState, ConcurrentFirstCallsReadTheFileOnce) {
  ASSERT_TRUE(save_catalog(catalog->saved_path, stored(5, {"2", "1"})));
  fs->hold();
  auto first = std::async(std::launch::async, [&] { return catalog->current_catalog(); });
  ASSERT_TRUE(fs->wait_for_reads(1));
  // The second caller arrives while the first is still reading.
  clock->advance(1s);
  auto second = std::async(std::launch::async, [&] { return catalog->current_catalog(); });
  while (catalog->last_used_ms != catalog->now_ms()) std::this_thread::yield();
  fs->release();
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->version, 5u);
  EXPECT_EQ(a->projects.id(0), "1");
  EXPECT_EQ(fs->reads, 1);
  EXPECT_EQ(catalog->current_catalog(), a);
  EXPECT_EQ(fs->reads, 1);
}

TEST_F(CatalogState, AnInstallDuringASlowFirstLoadWins) {
  ASSERT_TRUE(save_catalog(catalog->saved_path, stored(5, {"1"})));
  fs->hold();
  auto reader = std::async(std::launch::async, [&] { return catalog->current_catalog(); });
  ASSERT_TRUE(fs->wait_for_reads(1));
  install_catalog(*catalog, stored(9, {"1", "2"}));  // its save does not read
  fs->release();
  auto index = reader.get();
  ASSERT_TRUE(index);
  EXPECT_EQ(index->version, 9u);
  EXPECT_EQ(catalog->current_catalog()->version, 9u);
}

TEST_F(CatalogState, NoLoadWhileSwitchedOffOrAfterAMissingFile) {
  catalog->local_browsing = false;
  clock->advance(5s);
  EXPECT_FALSE(catalog->current_catalog());
  EXPECT_EQ(catalog->last_used_ms, 0u);
  EXPECT_EQ(fs->reads, 0);

  catalog->local_browsing = true;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(catalog->current_catalog());
  EXPECT_EQ(fs->reads, 1);  // a failed first load is not tried again
  EXPECT_EQ(catalog->last_used_ms, catalog->now_ms());
}

TEST_F(CatalogState, IdleReleaseAfterTenMinutesUnlessBusyOrUnsaved) {
  ASSERT_TRUE(save_catalog(catalog->saved_path, stored(5, {"3", "1"})));
  auto first = catalog->current_catalog();
  ASSERT_TRUE(first);

  clock->advance(599'999ms);
  EXPECT_FALSE(catalog->release_idle_catalog());
  clock->advance(1ms);
  catalog->persisted = false;
  EXPECT_FALSE(catalog->release_idle_catalog());
  catalog->persisted = true;
  for (std::mutex* busy : {&catalog->update_lock, &catalog->load_lock}) {
    std::lock_guard held(*busy);
    EXPECT_FALSE(std::async(std::launch::async, [&] { return catalog->release_idle_catalog(); }).get());
  }
  EXPECT_EQ(catalog->read_index(), first);
  EXPECT_TRUE(catalog->release_idle_catalog());
  EXPECT_FALSE(catalog->read_index());
  EXPECT_FALSE(catalog->release_idle_catalog());  // nothing left to release

  auto again = catalog->current_catalog();
  ASSERT_TRUE(again);
  EXPECT_NE(again, first);
  EXPECT_EQ(fs->reads, 2);
  EXPECT_EQ(again->projects.to_vector(), first->projects.to_vector());
  EXPECT_EQ(again->version, first->version);
  EXPECT_EQ(again->popularity_order, first->popularity_order);
  EXPECT_EQ(first->projects.size(), 2u);  // the released index stayed whole for its holder
}

TEST_F(CatalogState, DuePageRequestsStartOneRun) {
  testing::CatalogHostFake host;
  auto manifest = host.publish({.version = 5, .projects = {{.id = "1", .name = "one"}}});
  host.reply(manifest.snapshot.path, testing::Reply::stalled());
  catalog = make(std::make_shared<HttpCatalogSource>(host.base_url(), CatalogSourceLimits{.request_timeout = 300ms}));

  ::testing::internal::CaptureStderr();
  int started = 0;
  for (int i = 0; i < 50; ++i) started += start_catalog_update_if_due(catalog);
  ASSERT_TRUE(host.server().wait_for_requests(2));  // manifest, then the stalled snapshot
  for (int i = 0; i < 50; ++i) started += start_catalog_update_if_due(catalog);
  pool.shutdown();  // waits for the run
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(host.server().requests("GET", "/v1/manifest.json").size(), 1u);
  EXPECT_TRUE(log.starts_with("[MarketplaceService] catalog update failed: ")) << log;
  // The failed run made the next one due in five minutes, not sooner.
  EXPECT_FALSE(start_catalog_update_if_due(catalog));
  clock->advance(std::chrono::milliseconds(kFailedUpdateDelayMs));
  std::lock_guard lock(catalog->next_update_lock);
  EXPECT_TRUE(catalog_update_due(catalog->now_ms(), catalog->next_update_ms));
  EXPECT_FALSE(catalog->update_started);
}

TEST(CatalogSetUp, OriginComesFromTheEndpointTable) {
  TempDir dir;
  EXPECT_EQ(create_marketplace_catalog(dir.path(), Endpoints(), {}), nullptr);  // no host: no requests

  testing::CatalogHostFake host;
  host.publish({.version = 3, .projects = {{.id = "1", .name = "one"}}});
  std::ofstream(dir.path() / "endpoints.json") << R"({"catalog": ")" << host.base_url() << "/\"}";
  auto endpoints = Endpoints::from_file(dir.path() / "endpoints.json");
  ASSERT_TRUE(endpoints) << endpoints.error();
  auto catalog = create_marketplace_catalog(dir.path(), *endpoints, {.clock = std::make_shared<FakeClock>()});
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->saved_path, dir.path() / "marketplace-catalog.json");
  EXPECT_TRUE(start_catalog_update_if_due(catalog));  // no pool: runs here
  EXPECT_EQ(host.fetched(), (std::vector<std::string>{"v1/manifest.json", "v1/snapshots/3.json.gz"}));
  EXPECT_EQ(catalog->current_catalog()->version, 3u);
  EXPECT_TRUE(std::filesystem::exists(catalog->saved_path));
}

}  // namespace
}  // namespace tessaline::marketplace

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "fakes/catalog_host_fake.hpp"
#include "marketplace/catalog_integrity.hpp"
#include "marketplace/catalog_store.hpp"
#include "marketplace/catalog_update.hpp"
#include "support/failing_store_fs.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::marketplace {
namespace {

using namespace std::chrono_literals;
using testing::CatalogHostFake;

const std::string kFailed = "[MarketplaceService] catalog update failed: ";
const std::string kDeltaFailed = "[MarketplaceCatalog] delta update failed, downloading the full catalog: ";
const std::string kSwitchedOff = "[MarketplaceCatalog] local browsing is switched off by the catalog manifest\n";

std::string read_saved_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

CatalogProject make_project(std::string id, std::uint64_t downloads = 1) {
  return CatalogProject{.id = id, .name = "Project " + id, .downloads_count = downloads};
}

// Version 5: five projects, not in id order.
std::vector<CatalogProject> version5() {
  return {make_project("b"), make_project("10"), make_project("9", 3), make_project("1"), make_project("2")};
}

class CatalogUpdate : public ::testing::Test {
 protected:
  CatalogUpdate() {
    catalog = std::make_shared<MarketplaceCatalog>(MarketplaceCatalog::Options{
        .saved_path = dir.path() / "marketplace-catalog.json",
        .source = std::make_shared<HttpCatalogSource>(host.base_url()),
        .clock = clock,
        .fs = fs,
    });
  }

  // One run, made due first; gives what it logged.
  std::string run() {
    clock->advance(31min);
    host.server().clear_requests();
    ::testing::internal::CaptureStderr();
    update_catalog(catalog);
    return ::testing::internal::GetCapturedStderr();
  }

  std::uint64_t version() {
    auto index = catalog->current_catalog();
    return index ? index->version : 0;
  }

  std::uint64_t next_delay() {
    std::lock_guard lock(catalog->next_update_lock);
    return catalog->next_update_ms - catalog->now_ms();
  }

  // Serves a delta file between two versions; gives its manifest entry.
  CatalogDeltaRef put_delta(const CatalogDeltaFile& delta) {
    const std::string path = "v1/deltas/" + std::to_string(delta.from) + "-" + std::to_string(delta.to) + ".json.gz";
    return {delta.from, delta.to, path, host.put_gzip(path, json::to_compact(json::encode(delta)))};
  }

  void install_version5() {
    host.publish({.version = 5, .projects = version5()});
    ASSERT_EQ(run(), "");
    ASSERT_EQ(version(), 5u);
  }

  TempDir dir;
  CatalogHostFake host;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<testing::FailingFileSystem> fs = std::make_shared<testing::FailingFileSystem>();
  std::shared_ptr<MarketplaceCatalog> catalog;
};

TEST_F(CatalogUpdate, EmptyFolderTakesTheSnapshotThenOnlyReadsTheManifest) {
  const auto manifest = host.publish({.version = 5, .projects = version5()});
  EXPECT_EQ(run(), "");
  EXPECT_EQ(host.fetched(), (std::vector<std::string>{"v1/manifest.json", "v1/snapshots/5.json.gz"}));
  // Saved as the snapshot gave it; indexed in id order.
  EXPECT_EQ(read_saved_file(catalog->saved_path),
            write_stored_catalog({.schema_version = 1, .version = 5, .checksum = manifest.checksum, .projects = version5()}));
  auto index = catalog->current_catalog();
  ASSERT_TRUE(index);
  EXPECT_EQ(index->version, 5u);
  EXPECT_EQ(index->projects.size(), 5u);
  EXPECT_EQ(index->projects.id(0), "1");
  EXPECT_TRUE(catalog->persisted);
  EXPECT_EQ(next_delay(), kUpdateDelayMs);

  EXPECT_EQ(run(), "");
  EXPECT_EQ(host.fetched(), (std::vector<std::string>{"v1/manifest.json"}));
  EXPECT_EQ(catalog->current_catalog(), index);  // not replaced
}

TEST_F(CatalogUpdate, DeltaChainIsAppliedInOrderAndSavedInIdOrder) {
  install_version5();
  CatalogDeltaFile first{.schema_version = 1, .from = 5, .to = 6, .upserts = {make_project("3")}, .removed = {"b"}};
  CatalogDeltaFile second{.schema_version = 1, .from = 6, .to = 8, .downloads = {{"3", 40}}, .removed = {"9"}};
  const auto expected = apply_catalog_delta(apply_catalog_delta(build_catalog_index(version5(), 5).projects.to_vector(), first), second);
  const auto manifest = host.publish({.version = 8, .projects = expected, .deltas = {put_delta(first), put_delta(second)}});

  EXPECT_EQ(run(), "");
  EXPECT_EQ(host.fetched(), (std::vector<std::string>{"v1/manifest.json", "v1/deltas/5-6.json.gz", "v1/deltas/6-8.json.gz"}));
  EXPECT_EQ(version(), 8u);
  EXPECT_EQ(read_saved_file(catalog->saved_path),
            write_stored_catalog({.schema_version = 1, .version = 8, .checksum = manifest.checksum, .projects = expected}));
  EXPECT_EQ(catalog->current_catalog()->projects.to_vector(), expected);
}

TEST_F(CatalogUpdate, NoChainTakesTheSnapshotSilently) {
  install_version5();
  CatalogDeltaFile first{.schema_version = 1, .from = 5, .to = 6};
  CatalogDeltaFile gap{.schema_version = 1, .from = 7, .to = 8};
  host.publish({.version = 8, .projects = {make_project("1")}, .deltas = {put_delta(first), put_delta(gap)}});
  EXPECT_EQ(run(), "");
  EXPECT_EQ(host.fetched(), (std::vector<std::string>{"v1/manifest.json", "v1/snapshots/8.json.gz"}));
  EXPECT_EQ(version(), 8u);
}

TEST_F(CatalogUpdate, FailedDeltaRouteFallsBackToTheSnapshotWithOneLine) {
  struct Case {
    std::string what;
    std::function<CatalogDeltaRef(CatalogDeltaRef)> entry;  // changes the manifest entry
    CatalogDeltaFile delta;
    std::string error;
  };
  const CatalogDeltaFile good{.schema_version = 1, .from = 5, .to = 6, .upserts = {make_project("77")}};
  CatalogDeltaFile wrong_to = good;
  wrong_to.to = 7;
  CatalogDeltaFile wrong_count = good;
  wrong_count.downloads = {{"77", 2}};
  auto same = [](CatalogDeltaRef ref) { return ref; };
  const Case cases[] = {
      {"path", [](CatalogDeltaRef ref) { ref.path = "v1/deltas/../5-6.json.gz"; return ref; }, good,
       "catalog manifest names an unexpected delta path"},
      {"digest", [](CatalogDeltaRef ref) { ref.sha256[3] = ref.sha256[3] == 'a' ? 'b' : 'a'; return ref; }, good,
       "v1/deltas/5-6.json.gz failed its integrity check"},
      {"to", same, wrong_to, "catalog delta does not match its manifest entry"},
      {"checksum", same, wrong_count, "catalog checksum does not match its manifest"},
      {"missing", [](CatalogDeltaRef ref) { ref.path = "v1/deltas/gone.json.gz"; return ref; }, good,
       "v1/deltas/gone.json.gz not found"},
  };
  auto target = build_catalog_index(version5(), 5).projects.to_vector();
  target = apply_catalog_delta(target, good);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.publish({.version = 5, .projects = version5()});
    catalog = std::make_shared<MarketplaceCatalog>(MarketplaceCatalog::Options{
        .saved_path = dir.path() / (c.what + ".json"), .source = catalog->source, .clock = clock, .fs = fs});
    ASSERT_EQ(run(), "");
    CatalogDeltaRef ref = put_delta(c.delta);
    ref.to = 6;
    host.publish({.version = 6, .projects = target, .deltas = {c.entry(ref)}});
    EXPECT_EQ(run(), kDeltaFailed + c.error + "\n");
    EXPECT_EQ(host.fetched().back(), "v1/snapshots/6.json.gz");
    EXPECT_EQ(version(), 6u);
    EXPECT_EQ(next_delay(), kUpdateDelayMs);
  }
}

// A host announcing more projects than the program carries is not asked for the snapshot, and
// the catalogue held stays; a delta past its limit is left for the snapshot.
TEST_F(CatalogUpdate, CataloguesPastTheirLimitsAreNotTaken) {
  install_version5();
  CatalogManifest manifest = host.publish({.version = 6, .projects = version5()});
  manifest.count = kCatalogProjectLimit + 1;
  host.put_manifest(manifest);
  EXPECT_EQ(run(), kFailed + std::string(kTooManyCatalogProjects) + "\n");
  EXPECT_EQ(host.fetched(), std::vector<std::string>{"v1/manifest.json"});
  EXPECT_EQ(version(), 5u);

  // Removed ids of 16 bytes, 19 with their quotes and comma: just past the limit.
  CatalogDeltaFile large{.schema_version = 1, .from = 5, .to = 6};
  for (std::size_t i = 0; i < kDeltaDecompressedByteLimit / 19 + 1; ++i)
    large.removed.push_back(fmt::format("gone-{:011}", i));
  ASSERT_GT(json::to_compact(json::encode(large)).size(), kDeltaDecompressedByteLimit);
  host.publish({.version = 6, .projects = version5(), .deltas = {put_delta(large)}});
  EXPECT_EQ(run(), kDeltaFailed + "catalog file is larger than allowed\n");
  EXPECT_EQ(host.fetched().back(), "v1/snapshots/6.json.gz");
  EXPECT_EQ(version(), 6u);
}

TEST_F(CatalogUpdate, FailedRunsKeepTheCatalogueAndRetrySooner) {
  install_version5();
  const std::string saved = read_saved_file(catalog->saved_path);

  // A snapshot of another version than the manifest announces.
  auto manifest = host.publish({.version = 7, .projects = {make_project("1")}});
  CatalogSnapshotFile wrong{.schema_version = 1, .version = 6, .projects = {make_project("1")}};
  manifest.snapshot.sha256 = host.put_gzip(manifest.snapshot.path, json::to_compact(json::encode(wrong)));
  host.put_manifest(manifest);
  struct Case {
    std::string what;
    std::function<void()> prepare;
    std::string error;
  };
  const Case cases[] = {
      {"snapshot version", [] {}, "catalog snapshot does not match its manifest"},
      {"manifest missing", [&] { host.remove("v1/manifest.json"); }, "catalog manifest not found"},
      {"manifest status", [&] { host.reply("v1/manifest.json", testing::Reply::text(503, "")); },
       "HTTP 503 for v1/manifest.json"},
      {"manifest text", [&] { host.server().on("GET", "/v1/manifest.json", testing::Reply::text(200, "{")); },
       "invalid catalog manifest: EOF while parsing an object at line 1 column 1"},
      {"schema before switch-off",
       [&] {
         host.server().on("GET", "/v1/manifest.json", [&](const testing::RecordedRequest&) {
           CatalogManifest m{.schema_version = 2, .version = 9, .count = 1, .checksum = "x", .local_browsing = false};
           return testing::Reply::text(200, json::to_compact(json::encode(m)));
         });
       },
       "unsupported catalog schema 2"},
      {"snapshot path",
       [&] {
         CatalogManifest m = manifest;
         m.snapshot.path = "v1/snapshots/7.json";
         host.server().on("GET", "/v1/manifest.json", testing::Reply::text(200, json::to_compact(json::encode(m))));
       },
       "catalog manifest names an unexpected snapshot path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    EXPECT_EQ(run(), kFailed + c.error + "\n");
    EXPECT_EQ(version(), 5u);
    EXPECT_TRUE(catalog->local_browsing);
    EXPECT_EQ(read_saved_file(catalog->saved_path), saved);
    EXPECT_EQ(next_delay(), kFailedUpdateDelayMs);
  }
}

TEST_F(CatalogUpdate, ManifestSwitchesLocalBrowsingOffAndOnAgain) {
  install_version5();
  auto held = catalog->current_catalog();
  host.publish({.version = 5, .projects = version5(), .local_browsing = false});
  EXPECT_EQ(run(), kSwitchedOff);
  EXPECT_FALSE(catalog->current_catalog());
  EXPECT_FALSE(std::filesystem::exists(catalog->saved_path));
  EXPECT_EQ(held->version, 5u);  // a reader that holds the old index keeps it
  EXPECT_EQ(next_delay(), kUpdateDelayMs);

  EXPECT_EQ(run(), "");  // nothing to delete, no second line
  EXPECT_EQ(next_delay(), kUpdateDelayMs);
  EXPECT_EQ(host.fetched(), (std::vector<std::string>{"v1/manifest.json"}));

  host.publish({.version = 5, .projects = version5()});
  EXPECT_EQ(run(), "");
  EXPECT_EQ(host.fetched(), (std::vector<std::string>{"v1/manifest.json", "v1/snapshots/5.json.gz"}));
  EXPECT_EQ(version(), 5u);
  EXPECT_TRUE(std::filesystem::exists(catalog->saved_path));
}

TEST_F(CatalogUpdate, HostGoingBackAndFailedSavesStillInstall) {
  host.publish({.version = 8, .projects = {make_project("1"), make_project("2")}});
  ASSERT_EQ(run(), "");
  ASSERT_EQ(version(), 8u);
  // A host that went back is followed to its version through the snapshot.
  host.publish({.version = 5, .projects = version5(), .deltas = {{8, 5, "v1/deltas/8-5.json.gz", "x"}}});
  EXPECT_EQ(run(), "");
  EXPECT_EQ(host.fetched(), (std::vector<std::string>{"v1/manifest.json", "v1/snapshots/5.json.gz"}));
  EXPECT_EQ(version(), 5u);

  const std::string saved = read_saved_file(catalog->saved_path);
  fs->fail_rename = true;
  host.publish({.version = 6, .projects = {make_project("4")}});
  EXPECT_EQ(run(), "[MarketplaceCatalog] could not save the catalog to disk: cannot replace " +
                       catalog->saved_path.string() + ": No space left on device (os error 28)\n");
  EXPECT_EQ(version(), 6u);
  EXPECT_FALSE(catalog->persisted);
  EXPECT_EQ(read_saved_file(catalog->saved_path), saved);
  EXPECT_EQ(next_delay(), kUpdateDelayMs);  // the run succeeded
  fs->fail_rename = false;
  host.publish({.version = 7, .projects = {make_project("4")}});
  EXPECT_EQ(run(), "");
  EXPECT_TRUE(catalog->persisted);
}

TEST(CatalogUpdateDue, ClockSetBackCountsAsDue) {
  struct Case {
    std::uint64_t now, next;
    bool due;
  };
  const Case cases[] = {
      {1000, 0, true},
      {1000, 1000, true},
      {1000, 1001, false},
      {1000, 1000 + kUpdateDelayMs, false},
      {1000, 1001 + kUpdateDelayMs, true},  // more than one delay ahead: the clock went back
      {0, 86'400'000, true},
  };
  for (const auto& c : cases) EXPECT_EQ(catalog_update_due(c.now, c.next), c.due) << c.now << " " << c.next;
}

}  // namespace
}  // namespace tessaline::marketplace

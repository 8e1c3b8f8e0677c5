#include <gtest/gtest.h>

#include <future>

#include "fakes/catalog_host_fake.hpp"
#include "marketplace/catalog_fetcher.hpp"
#include "marketplace/catalog_integrity.hpp"
#include "marketplace/catalog_records.hpp"

namespace tessaline::marketplace {
namespace {

using namespace std::chrono_literals;
using testing::CatalogHostFake;
using testing::Reply;

TEST(CatalogFetcher, TrailingSlashesOfTheBaseGiveOneUrl) {
  CatalogHostFake host;
  host.put("v1/manifest.json", "{}");
  for (const std::string suffix : {"", "/", "//"}) {
    HttpCatalogSource source(host.base_url() + suffix);
    EXPECT_EQ(source.base_url(), host.base_url());
    auto fetched = source.fetch(kManifestPath, kManifestByteLimit);
    ASSERT_TRUE(fetched && *fetched) << suffix;
    EXPECT_EQ(**fetched, "{}");
  }
  auto requests = host.server().requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.path, "/v1/manifest.json");
    EXPECT_EQ(request.header("User-Agent"), "tessaline/1.0");
  }
}

TEST(CatalogFetcher, StatusesBecomeAbsentOrErrorsNamingThePath) {
  CatalogHostFake host;
  HttpCatalogSource source(host.base_url());
  // 404 is absent; an empty success is empty bytes, not absent.
  auto missing = source.fetch("v1/deltas/1.json.gz", kDeltaByteLimit);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  host.reply("v1/manifest.json", Reply::empty(200));
  auto empty = source.fetch(kManifestPath, kManifestByteLimit);
  ASSERT_TRUE(empty && *empty);
  EXPECT_EQ(**empty, "");

  for (int status : {403, 410, 500, 503, 304}) {
    host.reply("v1/manifest.json", Reply::text(status, "body"));
    auto fetched = source.fetch(kManifestPath, kManifestByteLimit);
    ASSERT_FALSE(fetched) << status;
    EXPECT_EQ(fetched.error(), "HTTP " + std::to_string(status) + " for v1/manifest.json");
  }

  // A redirect is not followed: the manifest is trusted through its origin only.
  CatalogHostFake elsewhere;
  elsewhere.put("v1/manifest.json", "{}");
  Reply redirect = Reply::empty(302);
  redirect.headers = {{"Location", elsewhere.server().url("/v1/manifest.json")}};
  host.reply("v1/manifest.json", redirect);
  auto redirected = source.fetch(kManifestPath, kManifestByteLimit);
  ASSERT_FALSE(redirected);
  EXPECT_EQ(redirected.error(), "HTTP 302 for v1/manifest.json");
  EXPECT_TRUE(elsewhere.server().requests().empty());
}

TEST(CatalogFetcher, ByteLimitHoldsForDeclaredAndStreamedBodies) {
  CatalogHostFake host;
  HttpCatalogSource source(host.base_url());

  // A declared length above the limit ends the transfer before the body: the fake sends the
  // start of it and then stalls, so waiting for the body would not return.
  Reply slow = Reply::text(200, std::string(kManifestByteLimit + 1, 'x'));
  slow.stall_after = 1000;
  host.reply("v1/manifest.json", slow);
  auto declared = source.fetch(kManifestPath, kManifestByteLimit);
  ASSERT_FALSE(declared);
  EXPECT_EQ(declared.error(), "v1/manifest.json is larger than allowed");

  struct Case {
    std::size_t size;
    bool passes;
  };
  for (const Case c : {Case{kManifestByteLimit, true}, Case{kManifestByteLimit + 1, false}}) {
    Reply chunked = Reply::text(200, std::string(c.size, 'y'));
    chunked.chunked = true;
    host.reply("v1/manifest.json", chunked);
    auto fetched = source.fetch(kManifestPath, kManifestByteLimit);
    if (c.passes) {
      ASSERT_TRUE(fetched && *fetched) << c.size;
      EXPECT_EQ((*fetched)->size(), c.size);
    } else {
      ASSERT_FALSE(fetched) << c.size;
      EXPECT_EQ(fetched.error(), "v1/manifest.json is larger than allowed");
    }
  }
}

TEST(CatalogFetcher, StalledHostEndsAtTheRequestLimit) {
  CatalogHostFake host;
  host.reply("v1/manifest.json", Reply::stalled());
  HttpCatalogSource source(host.base_url(), {.connect_timeout = 1s, .request_timeout = 300ms});
  const auto started = std::chrono::steady_clock::now();
  auto fetched = source.fetch(kManifestPath, kManifestByteLimit);
  ASSERT_FALSE(fetched);
  EXPECT_NE(fetched.error().find("timed out"), std::string::npos) << fetched.error();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(CatalogFetcher, ConcurrentFetchesBothComplete) {
  CatalogHostFake host;
  host.put("v1/snapshots/1.json.gz", "snapshot");
  Reply slow = Reply::text(200, "manifest");
  slow.delay = 200ms;  // still answering when the second request arrives
  host.reply("v1/manifest.json", slow);
  const HttpCatalogSource source(host.base_url());
  auto first = std::async(std::launch::async, [&] { return source.fetch(kManifestPath, kManifestByteLimit); });
  ASSERT_TRUE(host.server().wait_for_requests(1));
  auto second = source.fetch("v1/snapshots/1.json.gz", kSnapshotByteLimit);
  ASSERT_TRUE(second && *second);
  EXPECT_EQ(**second, "snapshot");
  auto manifest = first.get();
  ASSERT_TRUE(manifest && *manifest);
  EXPECT_EQ(**manifest, "manifest");
}

TEST(CatalogHostFakeControl, PublishesACatalogueForBrowserTests) {
  CatalogHostFake host;
  http::Client client;
  auto published = client.send(http::post(host.server().url("/__fake/catalog"))
                                   .json({{"version", 4}, {"projects", {{{"id", "9"}, {"name", "Nine"}}}}}));
  ASSERT_TRUE(published);
  EXPECT_EQ(published->status, 204);
  auto detail = client.send(http::post(host.server().url("/__fake/file"))
                                .json({{"path", "v1/details/9.json"}, {"body", {{"id", "9"}, {"name", "Nine"}}}}));
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->status, 204);
  EXPECT_TRUE(host.server().requests().empty());  // control requests are not recorded

  HttpCatalogSource source(host.base_url());
  auto manifest = read_catalog_manifest(**source.fetch(kManifestPath, kManifestByteLimit));
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, 4u);
  EXPECT_EQ(manifest->count, 1u);
  auto snapshot = download_catalog_file(source, manifest->snapshot.path, manifest->snapshot.sha256, kSnapshotByteLimit);
  ASSERT_TRUE(snapshot) << snapshot.error();
  auto file = read_catalog_snapshot(*snapshot);
  ASSERT_TRUE(file) << file.error();
  EXPECT_TRUE(verify_catalog(file->projects, *manifest));
  EXPECT_EQ(**source.fetch("v1/details/9.json", kManifestByteLimit), R"({"id":"9","name":"Nine"})");
}

}  // namespace
}  // namespace tessaline::marketplace

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "backup/providers/dropbox.hpp"
#include "backup/providers/google_drive.hpp"
#include "backup/providers/onedrive.hpp"
#include "fakes/dropbox_fake.hpp"
#include "fakes/google_drive_fake.hpp"
#include "fakes/onedrive_fake.hpp"
#include "provider_rig.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

using testing::ProviderFault;
using testing::ProviderRig;
using Drop = ProviderFault::Drop;

constexpr std::size_t kChunk = 512 * 1024;
constexpr std::size_t kObject = 3 * kChunk;  // 1.5 MiB: two whole chunks and a last one
// Graph takes whole multiples of 320 KiB: two of them, so that the object also makes three.
constexpr std::size_t kGraphChunk = 640 * 1024;

std::string object_bytes(std::size_t size = kObject) {
  std::mt19937 random(11);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// One provider's client on its fake, with the session thresholds lowered.
struct Road {
  std::string name;
  std::unique_ptr<testing::ProviderFake> fake;
  std::shared_ptr<CloudStorageProvider> client;
  std::string chunk_method;
  std::string chunk_path;                               // where the middle chunks go
  std::function<std::optional<std::string>()> stored;  // the object "big.bin" on the fake
  std::function<std::size_t()> sessions_opened;
  std::string simple_method;  // the single request of a small upload
  std::string simple_path;
};

std::vector<Road> roads(ProviderRig& rig, std::optional<http::Limits> limits = std::nullopt) {
  std::vector<Road> out;
  auto tune = [&](const testing::ProviderFake& fake) {
    ProviderConfig config = rig.config(fake, limits);
    config.google_drive = {1u << 20, kChunk};
    config.onedrive = {1u << 20, kGraphChunk};
    config.dropbox = {1u << 20, kChunk};
    return config;
  };
  {
    auto fake = std::make_unique<testing::GoogleDriveFake>();
    auto* drive = fake.get();
    drive->add_folder("TessalineBackups", "root", "ROOT");
    Road road{"Google Drive", std::move(fake), nullptr, "PUT", "/upload/drive/v3/files", nullptr, nullptr,
              "POST", "/upload/drive/v3/files"};
    road.client = std::make_shared<GoogleDriveBackend>(testing::fake_access("ROOT"), tune(*drive));
    road.stored = [drive] { return drive->content_at("TessalineBackups/big.bin"); };
    road.sessions_opened = [drive] {
      std::size_t opened = 0;
      for (const auto& request : drive->requests("POST", "/upload/drive/v3/files"))
        opened += request.query == "uploadType=resumable&fields=id,headRevisionId" ? 1 : 0;
      return opened;
    };
    out.push_back(std::move(road));
  }
  {
    auto fake = std::make_unique<testing::OneDriveFake>();
    auto* graph = fake.get();
    Road road{"OneDrive", std::move(fake), nullptr, "PUT", "/upload-session/*", nullptr, nullptr,
              "PUT", "/v1.0/me/drive/root:/*"};
    road.client = std::make_shared<OneDriveBackend>(testing::fake_access(), tune(*graph));
    road.stored = [graph] { return graph->content_at("TessalineBackups/big.bin"); };
    road.sessions_opened = [graph] {
      return graph->requests("POST", "/v1.0/me/drive/root:/TessalineBackups/big.bin:/createUploadSession").size();
    };
    out.push_back(std::move(road));
  }
  {
    auto fake = std::make_unique<testing::DropboxFake>();
    auto* dropbox = fake.get();
    Road road{"Dropbox", std::move(fake), nullptr, "POST", "/2/files/upload_session/append_v2", nullptr, nullptr,
              "POST", "/2/files/upload"};
    road.client = std::make_shared<DropboxBackend>(testing::fake_access(), tune(*dropbox));
    road.stored = [dropbox] { return dropbox->content_at("/TessalineBackups/big.bin"); };
    road.sessions_opened = [dropbox] { return dropbox->requests("POST", "/2/files/upload_session/start").size(); };
    out.push_back(std::move(road));
  }
  return out;
}

TEST(UploadSessions, LargeObjectsCrossEachSessionWhole) {
  ProviderRig rig;
  const std::string bytes = object_bytes();
  for (auto& road : roads(rig)) {
    auto result = road.client->upload("big.bin", bytes, "application/zip");
    ASSERT_TRUE(result) << road.name << ": " << result.error().message;
    EXPECT_EQ(road.stored(), bytes) << road.name;
    EXPECT_EQ(road.sessions_opened(), 1u) << road.name;
    EXPECT_TRUE(rig.waits().empty()) << road.name;
  }
}

TEST(UploadSessions, SessionRequestsOfEachProvider) {
  ProviderRig rig;
  auto all = roads(rig);
  const std::string bytes = object_bytes();
  for (auto& road : all) ASSERT_TRUE(road.client->upload("big.bin", bytes, "application/zip")) << road.name;

  // Drive: metadata and size first, then Content-Range chunks to the session address.
  const auto drive = all[0].fake->requests();
  // find_file, open, three chunks, then the look for a twin another device made meanwhile.
  ASSERT_EQ(drive.size(), 6u);
  EXPECT_EQ(drive[1].target, "/upload/drive/v3/files?uploadType=resumable&fields=id,headRevisionId");
  EXPECT_EQ(drive[1].body, R"({"name":"big.bin","parents":["ROOT"]})");
  EXPECT_EQ(drive[1].header("x-upload-content-length"), std::to_string(kObject));
  EXPECT_EQ(drive[1].header("x-upload-content-type"), "application/zip");
  EXPECT_EQ(drive[2].header("content-range"), "bytes 0-524287/1572864");
  EXPECT_EQ(drive[4].header("content-range"), "bytes 1048576-1572863/1572864");

  // Graph: the session asks to replace, and its address gets no token.
  auto* graph = static_cast<testing::OneDriveFake*>(all[1].fake.get());
  ASSERT_EQ(graph->session_requests().size(), 1u);
  EXPECT_EQ(graph->session_requests()[0], Json::parse(R"({"item":{"@microsoft.graph.conflictBehavior":"replace"}})"));
  const auto graph_requests = graph->requests();
  ASSERT_EQ(graph_requests.size(), 4u);
  EXPECT_EQ(graph_requests[0].header("authorization"), "Bearer test-access-token");
  for (std::size_t i = 1; i < graph_requests.size(); ++i) {
    EXPECT_TRUE(graph_requests[i].path.starts_with("/upload-session/")) << graph_requests[i].path;
    EXPECT_FALSE(graph_requests[i].header("authorization")) << i;
  }

  // Dropbox: start, append_v2, finish with the plain upload's commit members.
  const auto dropbox = all[2].fake->requests();
  ASSERT_EQ(dropbox.size(), 4u);
  EXPECT_EQ(dropbox[0].path, "/2/files/upload_session/start");
  EXPECT_EQ(dropbox[1].path, "/2/files/upload_session/append_v2");
  EXPECT_EQ(dropbox[2].header("dropbox-api-arg").value_or("").find(R"({"close":false,"cursor":{"offset":524288,)"), 0u);
  EXPECT_EQ(dropbox[3].path, "/2/files/upload_session/finish");
  const std::string finish = dropbox[3].header("dropbox-api-arg").value_or("");
  EXPECT_TRUE(finish.starts_with(
      R"({"commit":{"autorename":false,"mode":"overwrite","mute":true,"path":"/TessalineBackups/big.bin"},"cursor":{"offset":1048576,)"))
      << finish;
  for (const auto& request : dropbox) EXPECT_EQ(request.header("content-type"), "application/octet-stream");
}

TEST(UploadSessions, SmallObjectsKeepTheSingleRequest) {
  ProviderRig rig;
  for (auto& road : roads(rig)) {
    ASSERT_TRUE(road.client->upload("big.bin", object_bytes(1u << 20), "application/zip")) << road.name;  // at the threshold
    EXPECT_EQ(road.sessions_opened(), 0u) << road.name;
    EXPECT_EQ(road.stored(), object_bytes(1u << 20)) << road.name;
  }
}

TEST(UploadSessions, ChunkFailuresResumeFromTheConfirmedOffset) {
  struct Case {
    std::string name;
    std::function<ProviderFault(const Road&)> fault;
    std::vector<double> waits;
  };
  const std::vector<Case> cases = {
      {"503 asking for 2 s",
       [](const Road& r) {
         return ProviderFault::reply(r.chunk_method, r.chunk_path, 503).at(2).with_header("Retry-After", "2");
       },
       {2}},
      {"429", [](const Road& r) { return ProviderFault::reply(r.chunk_method, r.chunk_path, 429).at(2); }, {1}},
      {"dropped before storing",
       [](const Road& r) { return ProviderFault::dropped(r.chunk_method, r.chunk_path, Drop::before_store).at(2); }, {1}},
      {"dropped after storing",
       [](const Road& r) { return ProviderFault::dropped(r.chunk_method, r.chunk_path, Drop::after_store).at(2); }, {1}},
      {"fewer bytes kept than sent",
       [](const Road& r) { return ProviderFault::short_chunk(r.chunk_method, r.chunk_path, 1000).at(2); }, {}},
  };
  const std::string bytes = object_bytes();
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < 3; ++i) {
      ProviderRig rig;
      auto all = roads(rig);
      Road& road = all[i];
      road.fake->inject(c.fault(road));
      auto result = road.client->upload("big.bin", bytes, "application/zip");
      ASSERT_TRUE(result) << road.name << ", " << c.name << ": " << result.error().message;
      EXPECT_EQ(road.stored(), bytes) << road.name << ", " << c.name;  // no byte lost or doubled
      EXPECT_EQ(road.sessions_opened(), 1u) << road.name << ", " << c.name;
      EXPECT_EQ(rig.waits(), c.waits) << road.name << ", " << c.name;
    }
  }
}

TEST(UploadSessions, FiveFailedTriesOfAChunkEndTheUpload) {
  ProviderRig rig;
  for (auto& road : roads(rig)) {
    road.fake->inject(ProviderFault::reply(road.chunk_method, road.chunk_path, 500).repeated(0));
    auto result = road.client->upload("big.bin", object_bytes(), "application/zip");
    ASSERT_FALSE(result) << road.name;
    EXPECT_EQ(result.error().status, 500) << road.name;
    EXPECT_TRUE(result.error().message.starts_with(road.name + " upload failed: HTTP 500")) << result.error().message;
    EXPECT_FALSE(road.stored()) << road.name;
  }
  EXPECT_EQ(rig.waits(), (std::vector<double>{1, 2, 4, 8, 1, 2, 4, 8, 1, 2, 4, 8}));
}

TEST(UploadSessions, AnExpiredSessionStartsOverOnce) {
  const std::string bytes = object_bytes();
  {
    ProviderRig rig;
    for (auto& road : roads(rig)) {
      road.fake->inject(ProviderFault::expired_session(road.chunk_method, road.chunk_path).at(2));
      auto result = road.client->upload("big.bin", bytes, "application/zip");
      ASSERT_TRUE(result) << road.name << ": " << result.error().message;
      EXPECT_EQ(road.stored(), bytes) << road.name;
      EXPECT_EQ(road.sessions_opened(), 2u) << road.name;
    }
  }
  {
    ProviderRig rig;
    for (auto& road : roads(rig)) {
      road.fake->inject(ProviderFault::expired_session(road.chunk_method, road.chunk_path).at(2));
      road.fake->inject(ProviderFault::expired_session(road.chunk_method, road.chunk_path).at(4));
      auto result = road.client->upload("big.bin", bytes, "application/zip");
      ASSERT_FALSE(result) << road.name;
      EXPECT_TRUE(result.error().message.starts_with(road.name + " upload failed: HTTP ")) << result.error().message;
      EXPECT_EQ(road.sessions_opened(), 2u) << road.name;
      EXPECT_FALSE(road.stored()) << road.name;
    }
  }
}

TEST(UploadSessions, FileSourcesHoldAtMostTwoChunks) {
  TempDir temp;
  const auto path = temp.path() / "world.mcworld";
  const std::string bytes = object_bytes(5 * kChunk + 123);
  std::ofstream(path, std::ios::binary) << bytes;
  ProviderRig rig;
  for (auto& road : roads(rig)) {
    UploadSource source = UploadSource::file(path);
    const UploadSource probe = source;  // shares the count of live chunks
    ASSERT_TRUE(road.client->upload("big.bin", std::move(source), "application/zip")) << road.name;
    EXPECT_EQ(road.stored(), bytes) << road.name;
    EXPECT_GT(probe.peak_chunk_bytes(), 0u) << road.name;
    EXPECT_LE(probe.peak_chunk_bytes(), 2 * kChunk) << road.name;
  }
  // A file that went away fails with its name, before any byte is sent.
  ProviderRig other;
  auto road = std::move(roads(other)[2]);
  auto gone = road.client->upload("big.bin", UploadSource::file(temp.path() / "gone.bin"), "application/zip");
  ASSERT_FALSE(gone);
  EXPECT_NE(gone.error().message.find("gone.bin"), std::string::npos) << gone.error().message;
}

TEST(UploadSessions, AStalledUploadEndsByTheStallGuardWithoutStatusOrToken) {
  ProviderRig rig;
  http::Limits limits;
  limits.connect_timeout = std::chrono::milliseconds(2000);
  limits.stall_window = std::chrono::seconds(1);
  ::testing::internal::CaptureStderr();
  auto stalled = roads(rig, limits);
  std::vector<std::optional<ProviderStatus>> results(stalled.size());
  std::vector<std::thread> uploads;
  for (std::size_t i = 0; i < stalled.size(); ++i) {
    stalled[i].fake->inject(ProviderFault::stalled(stalled[i].simple_method, stalled[i].simple_path));
    uploads.emplace_back([&, i] { results[i] = stalled[i].client->upload("small.json", std::string("{}"), "application/json"); });
  }
  for (auto& upload : uploads) upload.join();
  for (std::size_t i = 0; i < stalled.size(); ++i) {
    const auto& result = *results[i];
    ASSERT_FALSE(result) << stalled[i].name;
    EXPECT_FALSE(result.error().status) << stalled[i].name << ": " << result.error().message;
    EXPECT_EQ(result.error().message.find(testing::kFakeAccessToken), std::string::npos) << result.error().message;
  }
  // A token the service refuses: its 401 reaches the caller, the token itself does not.
  for (auto& road : roads(rig)) {
    auto refused = make_provider(road.client->kind(), testing::fake_access(std::nullopt, "secret-token-4711"),
                                 rig.config(*road.fake));
    for (auto result : {refused->upload("a.json", std::string("{}"), "application/json"),
                        refused->upload("big.bin", object_bytes(), "application/zip")}) {
      ASSERT_FALSE(result) << road.name;
      EXPECT_EQ(result.error().status, 401) << road.name;
      EXPECT_EQ(result.error().message.find("secret-token-4711"), std::string::npos) << result.error().message;
    }
  }
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(logged.find(testing::kFakeAccessToken), std::string::npos) << logged;
  EXPECT_EQ(logged.find("secret-token-4711"), std::string::npos) << logged;
}

// Each client's versions on its fake, for small uploads and sessions alike: what an upload's
// reply names is what the metadata call names, every write changes it, a missing object has
// none, and a folder under the key cannot stand for any content.
TEST(ObjectVersions, AnUploadNamesTheVersionTheMetadataCallGivesAndEveryWriteChangesIt) {
  ProviderRig rig;
  for (auto& road : roads(rig)) {
    SCOPED_TRACE(road.name);
    CloudStorageProvider& client = *road.client;
    auto absent = client.object_version("v2/index.json");
    ASSERT_TRUE(absent) << absent.error().message;
    EXPECT_FALSE(*absent);
    std::set<std::string> seen;
    for (const std::string& bytes : {std::string("small"), object_bytes(), std::string("small")}) {
      auto stored = client.upload_with_version("v2/index.json", bytes, "application/json");
      ASSERT_TRUE(stored) << stored.error().message;
      ASSERT_TRUE(*stored);
      auto asked = client.object_version("v2/index.json");
      ASSERT_TRUE(asked) << asked.error().message;
      EXPECT_EQ(*asked, *stored);
      EXPECT_TRUE(seen.insert(**stored).second) << **stored;
    }
    auto folder = client.object_version("v2");
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().message, kVersionUnknownText);
  }
}

// A document larger than its kind may be is refused as it arrives, by its declared length, and
// never held whole; one of exactly the limit is read.
TEST(DocumentLimits, DownloadsStopAtTheLimitTheyAreGiven) {
  ProviderRig rig;
  const std::string bytes = object_bytes(2000);
  for (auto& road : roads(rig)) {
    SCOPED_TRACE(road.name);
    ASSERT_TRUE(road.client->upload("big.bin", bytes, "application/json"));
    auto refused = road.client->download_within("big.bin", bytes.size() - 1);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().too_large) << refused.error().message;
    EXPECT_TRUE(refused.error().retried);  // asking again would bring the same bytes
    auto versioned = road.client->download_versioned("big.bin", bytes.size() - 1);
    ASSERT_FALSE(versioned);
    EXPECT_TRUE(versioned.error().too_large) << versioned.error().message;
    auto taken = road.client->download_within("big.bin", bytes.size());
    ASSERT_TRUE(taken) << taken.error().message;
    EXPECT_EQ(taken->value_or(""), bytes);
  }
}

// A listing answered with empty pages, each with a next page, is given up with a sentence.
TEST(ListingBounds, EndlessEmptyPagesEndTheListing) {
  ProviderRig rig;
  {
    testing::GoogleDriveFake drive;
    drive.add_folder("TessalineBackups", "root", "ROOT");
    drive.set_leading_empty_pages(100'000);
    GoogleDriveBackend client(testing::fake_access("ROOT"), rig.config(drive));
    auto usage = client.storage_usage();
    ASSERT_FALSE(usage);
    EXPECT_EQ(usage.error().message, "Google Drive kept answering the listing with more pages. Please try again.");
    EXPECT_LE(drive.requests("GET", "/drive/v3/files").size(), 60u);
  }
  {
    testing::DropboxFake dropbox;
    dropbox.put_folder("/TessalineBackups");
    dropbox.inject(ProviderFault::reply("POST", "/2/files/list_folder/continue", 200,
                                        R"({"entries":[],"cursor":"AAFakeCursorMore","has_more":true})")
                       .repeated(0));
    DropboxBackend client(testing::fake_access(), rig.config(dropbox));
    dropbox.set_page_size(1);
    dropbox.put_file("/TessalineBackups/a", "a");
    dropbox.put_file("/TessalineBackups/b", "b");
    auto usage = client.storage_usage();
    ASSERT_FALSE(usage);
    EXPECT_EQ(usage.error().message, "Dropbox kept answering the listing with more pages. Please try again.");
    EXPECT_LE(dropbox.requests("POST", "/2/files/list_folder/continue").size(), 60u);
  }
  {
    testing::OneDriveFake graph;
    graph.put_file("TessalineBackups/a", "a");
    OneDriveBackend client(testing::fake_access(), rig.config(graph));
    const std::string again = graph.url("/v1.0/me/drive/items/again/children");
    graph.inject(ProviderFault::reply("GET", "/v1.0/me/drive/items/*", 200,
                                      json::to_compact(Json{{"value", Json::array()}, {"@odata.nextLink", again}}))
                     .repeated(0));
    auto usage = client.storage_usage();
    ASSERT_FALSE(usage);
    EXPECT_EQ(usage.error().message, "OneDrive kept answering the listing with more pages. Please try again.");
  }
}

}  // namespace
}  // namespace tessaline::backup

// The streaming download of each storage client against its loopback fake: bytes arrive in
// pieces, missing objects and error replies never reach the sink, and a sink that refuses ends
// the download for good.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "backup/providers/dropbox.hpp"
#include "backup/providers/google_drive.hpp"
#include "backup/providers/onedrive.hpp"
#include "fakes/dropbox_fake.hpp"
#include "fakes/google_drive_fake.hpp"
#include "fakes/onedrive_fake.hpp"
#include "provider_rig.hpp"

namespace tessaline::backup {
namespace {

using testing::ProviderFault;
using testing::ProviderRig;

class RecordingSink final : public DownloadSink {
 public:
  bool reset() override {
    ++resets;
    bytes.clear();
    return true;
  }
  bool write(std::string_view piece) override {
    if (refuse) return false;
    ++pieces;
    largest = std::max(largest, piece.size());
    bytes.append(piece);
    return true;
  }
  bool refuse = false;
  int resets = 0;
  int pieces = 0;
  std::size_t largest = 0;
  std::string bytes;
};

struct StorageRig {
  std::string name;
  std::unique_ptr<testing::ProviderFake> fake;
  std::unique_ptr<CloudStorageProvider> client;
  // The request that fetches "w/x.mcworld", for injected failures.
  std::string method;
  std::string path;
};

std::vector<StorageRig> storages(const ProviderRig& rig) {
  std::vector<StorageRig> out;
  {
    auto fake = std::make_unique<testing::GoogleDriveFake>();
    auto client = std::make_unique<GoogleDriveBackend>(testing::fake_access(), rig.config(*fake));
    out.push_back({"Google Drive", std::move(fake), std::move(client), "GET", "/drive/v3/files/*"});
  }
  {
    auto fake = std::make_unique<testing::OneDriveFake>();
    auto client = std::make_unique<OneDriveBackend>(testing::fake_access(), rig.config(*fake));
    out.push_back({"OneDrive", std::move(fake), std::move(client), "GET",
                   "/v1.0/me/drive/root:/TessalineBackups/w/x.mcworld:/content"});
  }
  {
    auto fake = std::make_unique<testing::DropboxFake>();
    auto client = std::make_unique<DropboxBackend>(testing::fake_access(), rig.config(*fake));
    out.push_back({"Dropbox", std::move(fake), std::move(client), "POST", "/2/files/download"});
  }
  return out;
}

std::string random_bytes(std::size_t size) {
  std::mt19937_64 random(3);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(ProviderStream, ObjectsArriveInPiecesAndMissingOnesGiveNothing) {
  ProviderRig rig;
  const std::string object = random_bytes(3 << 20);
  for (auto& storage : storages(rig)) {
    SCOPED_TRACE(storage.name);
    ASSERT_TRUE(storage.client->upload("w/x.mcworld", object, "application/zip"));
    RecordingSink sink;
    auto got = storage.client->download_to("w/x.mcworld", sink);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_TRUE(*got);
    EXPECT_TRUE(sink.bytes == object);
    EXPECT_EQ(sink.resets, 1);
    EXPECT_GT(sink.pieces, 1);
    EXPECT_LE(sink.largest, std::size_t{1} << 20);

    RecordingSink none;
    auto missing = storage.client->download_to("w/none.mcworld", none);
    ASSERT_TRUE(missing) << missing.error().message;
    EXPECT_FALSE(*missing);
    EXPECT_EQ(none.pieces, 0);
  }
}

TEST(ProviderStream, ErrorRepliesAndRefusingSinks) {
  ProviderRig rig;
  for (auto& storage : storages(rig)) {
    SCOPED_TRACE(storage.name);
    ASSERT_TRUE(storage.client->upload("w/x.mcworld", std::string("archive bytes"), "application/zip"));

    // The error body is read for the message, never handed to the sink.
    storage.fake->inject(ProviderFault::reply(storage.method, storage.path, 500, R"({"error_summary":"busy"})"));
    RecordingSink sink;
    auto failed = storage.client->download_to("w/x.mcworld", sink);
    ASSERT_FALSE(failed);
    // Drive keeps the body's detail: its rate-limit reasons travel there.
    EXPECT_EQ(failed.error().message,
              storage.name + " download failed: HTTP 500" + (storage.name == "Google Drive" ? ": busy" : ""));
    EXPECT_EQ(failed.error().status, 500);
    EXPECT_EQ(sink.pieces, 0);
    EXPECT_TRUE(sink.bytes.empty());

    // A sink that cannot keep the bytes (a full disk) is not worth another attempt.
    RecordingSink refusing;
    refusing.refuse = true;
    auto unwritten = storage.client->download_to("w/x.mcworld", refusing);
    ASSERT_FALSE(unwritten);
    EXPECT_EQ(unwritten.error().message, kDownloadNotWrittenText);
    EXPECT_TRUE(unwritten.error().retried);
  }
}

}  // namespace
}  // namespace tessaline::backup

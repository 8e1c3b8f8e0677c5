#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/providers/google_drive.hpp"
#include "fakes/google_drive_fake.hpp"
#include "provider_rig.hpp"

namespace tessaline::backup {
namespace {

using testing::GoogleDriveFake;
using testing::ProviderFault;
using testing::ProviderRig;

struct UsageRig {
  ProviderRig rig;
  GoogleDriveFake drive;
  std::string root = drive.add_folder("TessalineBackups");
  GoogleDriveBackend client{testing::fake_access(root), rig.config(drive)};
};

TEST(DriveStorageUsage, SumsTheSizesBelowTheRootLeniently) {
  UsageRig t;
  const std::string folder = t.drive.add_folder("v2", t.root);
  const std::string deeper = t.drive.add_folder("manifests", folder);
  const std::vector<std::pair<std::string, Json>> sizes = {
      {t.root, "1024"}, {folder, "+5"}, {deeper, "-1"}, {t.root, "abc"}, {folder, 7}, {deeper, 2.5}};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string id = t.drive.add_file("f" + std::to_string(i), sizes[i].first, "ignored");
    t.drive.set_listed_size(id, sizes[i].second);
  }
  // Trashed entries are neither counted nor entered; an entry without id is skipped.
  const std::string binned = t.drive.add_file("binned", t.root, std::string(100, 'b'));
  t.drive.trash(binned);
  const std::string binned_folder = t.drive.add_folder("old", t.root);
  t.drive.add_file("inside", binned_folder, std::string(50, 'i'));
  t.drive.trash(binned_folder);
  const std::string anonymous = t.drive.add_file("anonymous", t.root, std::string(40, 'a'));
  t.drive.leave_out(anonymous, "id");
  const std::string hidden = t.drive.add_folder("hidden", t.root);
  t.drive.add_file("in-hidden", hidden, std::string(30, 'h'));
  t.drive.leave_out(hidden, "id");

  t.drive.set_page_size_cap(2);
  auto total = t.client.storage_usage();
  ASSERT_TRUE(total) << total.error().message;
  EXPECT_EQ(*total, 1036u);

  const auto listing = t.drive.requests("GET", "/drive/v3/files").at(0);
  EXPECT_EQ(listing.target, "/drive/v3/files?q=%27" + t.root +
                                "%27%20in%20parents%20and%20trashed%3Dfalse&fields=nextPageToken,files(id,mimeType,size)"
                                "&pageSize=1000");
  EXPECT_EQ(listing.header("authorization"), "Bearer test-access-token");
}

TEST(DriveStorageUsage, WithoutARootFolderOneIsMadeAndMeasured) {
  ProviderRig rig;
  GoogleDriveFake drive;
  GoogleDriveBackend client(testing::fake_access(), rig.config(drive));
  EXPECT_EQ(client.storage_usage(), 0u);
  EXPECT_EQ(drive.named("TessalineBackups").size(), 1u);
}

TEST(DriveStorageUsage, RepliesThatEndTheWalk) {
  {
    UsageRig t;
    t.drive.add_file("f", t.root, "12345");
    t.drive.inject(ProviderFault::reply("GET", "/drive/v3/files", 200, "[1, 2]"));
    EXPECT_EQ(t.client.storage_usage(), 0u);  // an empty folder
  }
  {
    UsageRig t;
    const std::string folder = t.drive.add_folder("v2", t.root);
    t.drive.add_file("f", t.root, "12345");
    t.drive.inject(ProviderFault::reply("GET", "/drive/v3/files", 500, R"({"error":{"message":"Backend Error"}})").at(2));
    auto total = t.client.storage_usage();
    ASSERT_FALSE(total);
    EXPECT_EQ(total.error(),
              (ProviderError{"Google Drive storage usage files query failed: HTTP 500: Backend Error", 500, std::nullopt}));
    EXPECT_TRUE(t.drive.item(folder));
  }
  {
    UsageRig t;
    const std::string folder = t.drive.add_folder("v2", t.root);
    t.drive.add_file("f", folder, "12345");
    t.drive.repeat_page_token(folder);
    auto total = t.client.storage_usage();
    ASSERT_FALSE(total);
    EXPECT_EQ(total.error(),
              (ProviderError{"Google Drive repeated a storage usage page. Please try again.", std::nullopt, std::nullopt}));
  }
}

}  // namespace
}  // namespace tessaline::backup

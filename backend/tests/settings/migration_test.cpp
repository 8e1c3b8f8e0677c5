/*
 * Runs migrate_legacy_data on a temporary tree in which older application folders lie beside the
 * current one. It checks which files are copied, which copy wins, what is deleted and what is
 * printed. A test writes files, calls run() and inspects the disk, sometimes several times in a
 * row, because the migration carries its state from run to run on disk. The .migration_done marker
 * stops later runs, and it appears only once no copy has failed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "settings/migration.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

struct Output {
  std::string out;
  std::string err;
};

// GoogleTest creates a new fixture object for each test, so every test starts with its own TempDir
// and no files from another.
class Migration : public ::testing::Test {
 protected:
  // Only forms the path. In the fresh install test nothing creates this folder beforehand, so the
  // migration has to.
  fs::path target() const { return dir_.path() / "com.tessaline.app"; }
  fs::path legacy(const char* folder) const { return dir_.path() / folder; }

  // Both captures must start before the migration and are ended by reading them, which lets a test
  // call run() again.
  Output run() {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    migrate_legacy_data(target());
    Output output;
    output.out = ::testing::internal::GetCapturedStdout();
    output.err = ::testing::internal::GetCapturedStderr();
    return output;
  }

  TempDir dir_;
};

TEST_F(Migration, AFreshInstallOnlyWritesTheMarker) {
  Output output = run();
  EXPECT_EQ(output.out, "");
  EXPECT_EQ(output.err, "");
  EXPECT_EQ(read_file(target() / ".migration_done"), "1");
  // The progress file must be gone once the migration is complete.
  EXPECT_FALSE(fs::exists(target() / ".migration_progress"));
}

// Tessaline and tessaline are two folders only on a case-sensitive file system, and the expected
// output relies on that.
TEST_F(Migration, OlderFilesReplaceMissingOrFirstStartFilesAndAreThenDeleted) {
  const std::string old_config = R"({"theme": "light"})";
  write_file(legacy("tessaline") / "config.json", old_config);
  // An empty list of recent skins marks this as a first-start file, so the older config may
  // replace it.
  write_file(target() / "config.json", "{\n  \"skinEditorRecentSkins\": [],\n  \"theme\": \"dark\"\n}");
  // A signed-in account in the current folder is kept; the older one is still removed.
  write_file(legacy("tessaline") / "cloud-auth.json", R"({"tessaline_cloud_auth": "old"})");
  write_file(target() / "cloud-auth.json", R"({"tessaline_cloud_auth": "current"})");
  // The first folder that has a file wins; the later copy is only deleted.
  write_file(legacy("Tessaline") / "addon-profiles.json", R"({"profiles": [{"id": "a"}]})");
  write_file(legacy("minecraft-tessaline") / "addon-profiles.json", R"({"profiles": [{"id": "b"}]})");
  write_file(legacy("Tessaline") / "marketplace-cache.json", "old cache");
  // The current cache has content of its own and still gives way to the older one on a first run.
  write_file(target() / "marketplace-cache.json", "new cache");
  write_file(legacy("tessaline") / "byos-cloud-backup.json", R"({"connected":true})");
  // A backup file that is not connected holds nothing to keep, so the older connected one replaces
  // it.
  write_file(target() / "byos-cloud-backup.json", R"({"connected": false})");
  // Not one of the migrated names, so it must be neither copied nor deleted, and its folder has to
  // stay.
  write_file(legacy("tessaline") / "skin.png", "keep me");

  Output output = run();
  EXPECT_EQ(read_file(target() / "config.json"), old_config);
  EXPECT_EQ(read_file(target() / "cloud-auth.json"), R"({"tessaline_cloud_auth": "current"})");
  EXPECT_EQ(read_file(target() / "addon-profiles.json"), R"({"profiles": [{"id": "a"}]})");
  EXPECT_EQ(read_file(target() / "marketplace-cache.json"), "old cache");
  EXPECT_EQ(read_file(target() / "byos-cloud-backup.json"), R"({"connected":true})");
  EXPECT_EQ(read_file(target() / ".migration_done"), "1");

  const std::string l = dir_.path().string();
  const std::string t = target().string();
  // The whole text is compared, so order counts. All copies come before the first deletion; copies
  // go file by file, deletions folder by folder. cloud-auth.json has no copy line because the
  // current account was kept, yet its older file is removed.
  EXPECT_EQ(output.out,
            "[migration] successfully migrated " + l + "/tessaline/config.json to " + t + "/config.json\n"
            "[migration] successfully migrated " + l + "/Tessaline/addon-profiles.json to " + t +
                "/addon-profiles.json\n"
            "[migration] successfully migrated " + l + "/tessaline/byos-cloud-backup.json to " + t +
                "/byos-cloud-backup.json\n"
            "[migration] successfully migrated " + l + "/Tessaline/marketplace-cache.json to " + t +
                "/marketplace-cache.json\n"
            "[migration] cleaned up migrated legacy file " + l + "/Tessaline/addon-profiles.json\n"
            "[migration] cleaned up migrated legacy file " + l + "/Tessaline/marketplace-cache.json\n"
            "[migration] cleaned up migrated legacy file " + l + "/tessaline/config.json\n"
            "[migration] cleaned up migrated legacy file " + l + "/tessaline/cloud-auth.json\n"
            "[migration] cleaned up migrated legacy file " + l + "/tessaline/byos-cloud-backup.json\n"
            "[migration] cleaned up migrated legacy file " + l + "/minecraft-tessaline/addon-profiles.json\n");
  EXPECT_EQ(output.err, "");
  EXPECT_EQ(read_file(legacy("tessaline") / "skin.png"), "keep me");

  // Once marked, nothing more happens.
  write_file(legacy("tessaline") / "config.json", R"({"theme": "stale"})");
  output = run();
  EXPECT_EQ(output.out + output.err, "");
  EXPECT_EQ(read_file(target() / "config.json"), old_config);
}

TEST_F(Migration, ConfigWithRecentSkinsIsKept) {
  // One recent skin is enough to show that the config is in use. It then stays as it is, and the
  // older file with its different theme is only deleted.
  const std::string current = R"({"skinEditorRecentSkins": [{"id": "1"}]})";
  write_file(legacy("tessaline") / "config.json", R"({"theme": "light"})");
  write_file(target() / "config.json", current);
  run();
  EXPECT_EQ(read_file(target() / "config.json"), current);
  EXPECT_FALSE(fs::exists(legacy("tessaline") / "config.json"));
}

TEST_F(Migration, AFailedCopyIsRetriedWithoutCopyingAgainWhatWasCopied) {
  write_file(legacy("tessaline") / "cloud-profile-sync.json", "old queue");
  write_file(legacy("tessaline") / "folder-size-cache.json", "old sizes");
  fs::create_directories(legacy("tessaline") / "addon-profiles.json");  // cannot be copied

  Output output = run();
  // The check ends at the colon, since the reason after it comes from the system and may vary.
  EXPECT_NE(output.err.find("[migration] failed to copy " + (legacy("tessaline") / "addon-profiles.json").string() +
                            " to " + (target() / "addon-profiles.json").string() + ": "),
            std::string::npos)
      << output.err;
  EXPECT_TRUE(output.err.ends_with(
      "[migration] One or more files failed to migrate. Aborting cleanup to prevent data loss.\n"));
  EXPECT_FALSE(fs::exists(target() / ".migration_done"));
  // One failed copy holds back every deletion, so even a file that was copied well keeps its
  // original.
  EXPECT_EQ(read_file(legacy("tessaline") / "cloud-profile-sync.json"), "old queue");
  EXPECT_EQ(read_file(target() / "cloud-profile-sync.json"), "old queue");

  // The application ran in between and changed its files.
  write_file(target() / "cloud-profile-sync.json", "current queue");
  write_file(target() / "folder-size-cache.json", "current sizes");
  // Leaves a gap that the older file could fill, to show that an earlier copy is remembered even
  // when its result is gone.
  fs::remove(target() / "folder-size-cache.json");
  write_file(target() / "marketplace-cache.json", "current catalogue");
  write_file(legacy("tessaline") / "marketplace-cache.json", "old catalogue");

  // The folder named addon-profiles.json is still there, so this run fails as well and writes no
  // marker.
  output = run();
  EXPECT_EQ(read_file(target() / "cloud-profile-sync.json"), "current queue");
  // Copied before: not again, although the current file is gone.
  EXPECT_FALSE(fs::exists(target() / "folder-size-cache.json"));
  // Present since the first run: an older copy does not replace it any more.
  EXPECT_EQ(read_file(target() / "marketplace-cache.json"), "current catalogue");
  EXPECT_FALSE(fs::exists(target() / ".migration_done"));

  // Once the file can be copied, the migration completes.
  fs::remove(legacy("tessaline") / "addon-profiles.json");
  write_file(legacy("tessaline") / "addon-profiles.json", R"({"profiles": [{"id": "a"}]})");
  output = run();
  EXPECT_EQ(output.err, "");
  EXPECT_EQ(read_file(target() / "addon-profiles.json"), R"({"profiles": [{"id": "a"}]})");
  EXPECT_EQ(read_file(target() / "cloud-profile-sync.json"), "current queue");
  EXPECT_EQ(read_file(target() / ".migration_done"), "1");
  EXPECT_FALSE(fs::exists(target() / ".migration_progress"));
  // The cleanup held back by the failed runs now also covers files copied in the first of them.
  EXPECT_FALSE(fs::exists(legacy("tessaline") / "cloud-profile-sync.json"));
}

// The data folder bears one of the older names, so source and target of config.json are the same
// file. The cleanup must not delete it, while files from the other older folder still move in.
TEST(MigrationFallback, ADataFolderWithAnOlderFoldersNameKeepsItsFiles) {
  TempDir dir;
  const fs::path data = dir.path() / "tessaline";
  write_file(data / "config.json", R"({"theme": "light"})");
  write_file(dir.path() / "Tessaline" / "addon-profiles.json", R"({"profiles": []})");
  ::testing::internal::CaptureStdout();
  migrate_legacy_data(data);
  (void)::testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_file(data / "config.json"), R"({"theme": "light"})");
  EXPECT_EQ(read_file(data / "addon-profiles.json"), R"({"profiles": []})");
  EXPECT_EQ(read_file(data / ".migration_done"), "1");
}

}  // namespace
}  // namespace tessaline

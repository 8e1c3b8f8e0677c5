#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "account/auth_service.hpp"
#include "backup/ports.hpp"
#include "fakes/memory_auth_storage.hpp"
#include "service_fixture.hpp"
#include "support/files.hpp"
#include "support/game_root_fixture.hpp"
#include "support/scoped_env.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using tessaline::testing::GameRootFixture;
using tessaline::testing::pack_manifest;
using testing::ServiceFixture;
using tessaline::testing::write_file;

struct Listed {
  std::string name;
  bool other_root;
  bool operator==(const Listed&) const = default;
  friend void PrintTo(const Listed& l, std::ostream* os) { *os << l.name << (l.other_root ? " (other)" : ""); }
};

std::vector<Listed> listed(const std::vector<BackupScanItem>& items) {
  std::vector<Listed> out;
  for (const auto& item : items) out.push_back({item.name, item.other_root});
  return out;
}

// Game folders laid out as the game keeps them: <Users>/Shared/games/com.mojang plus per-user
// folders beside it, each with one pack, and a custom skins folder with one skin.
class BackupCandidateListing : public ::testing::Test {
 protected:
  void SetUp() override {
    shared_.pack("resource_packs", "SharedRP", pack_manifest("Shared RP", "s-1"));
    alice_.pack("behavior_packs", "AliceBP", pack_manifest("Alice BP", "a-1"));
    bob_.world("w", "Bob World");
    write_file(skins_ / "Steve.png", "png");
  }
  std::vector<Listed> list(const std::string& path) {
    return listed(list_backup_candidates(*fixture_.service, path, skins_));
  }

  TempDir dir_;
  fs::path users_ = dir_.path() / "Minecraft Bedrock" / "Users";
  GameRootFixture shared_{users_ / "Shared" / "games" / "com.mojang"};
  GameRootFixture alice_{users_ / "alice" / "games" / "com.mojang"};
  GameRootFixture bob_{users_ / "bob" / "games" / "com.mojang"};
  fs::path skins_ = dir_.path() / "skin_editor_skins";
  ServiceFixture fixture_;
};

TEST_F(BackupCandidateListing, HomeRootWithSkinsFirstThenPerUserRootsFlagged) {
  const std::vector<Listed> expected{
      {"Shared RP", false}, {"Steve", false}, {"Alice BP", true}, {"Bob World", true}};
  EXPECT_EQ(list(shared_.text()), expected);
  // Written differently but equal after normalisation: still the home root.
  EXPECT_EQ(list(shared_.text() + "/"), expected);
  EXPECT_EQ(list((users_ / "Shared" / "games" / "." / ".." / "games" / "com.mojang").string()), expected);
}

TEST_F(BackupCandidateListing, OverridesChooseTheRootsAndThePathPicksTheHomeOne) {
  // The fixture's port has no settings record, so its overrides are empty: use a port with one.
  TempDir config;
  auto state = load_settings(config.path());
  ASSERT_TRUE(state->update([&](AppSettings& s) { s.minecraft_path_overrides = {bob_.text(), alice_.text()}; }));
  ByosService::Parts parts;
  parts.settings = std::make_shared<ByosSettingsPort>(state);
  auto service = ByosService::create(std::move(parts));

  EXPECT_EQ(listed(list_backup_candidates(*service, alice_.text(), skins_)),
            (std::vector<Listed>{{"Alice BP", false}, {"Steve", false}, {"Bob World", true}}));
  // A path that is none of the roots: every game item flagged (packs before worlds), the custom
  // skins still listed once, unflagged.
  EXPECT_EQ(listed(list_backup_candidates(*service, shared_.text(), skins_)),
            (std::vector<Listed>{{"Steve", false}, {"Alice BP", true}, {"Bob World", true}}));
}

TEST_F(BackupCandidateListing, LetterCaseMakesAnotherRoot) {
  // Disk paths are case-sensitive: the shared folder spelled with other letter case is one of
  // the other roots beside the (empty) home root.
  const std::string upper = (users_ / "Shared" / "games" / "COM.MOJANG").string();
  EXPECT_EQ(list(upper),
            (std::vector<Listed>{{"Steve", false}, {"Alice BP", true}, {"Shared RP", true}, {"Bob World", true}}));
  const auto [same, others] = partition_by_root({shared_.text(), upper, shared_.text() + "//"}, shared_.text());
  EXPECT_EQ(same, (std::vector<std::string>{shared_.text(), shared_.text() + "//"}));
  EXPECT_EQ(others, (std::vector<std::string>{upper}));
}

TEST_F(BackupCandidateListing, PresetListComesBackUnscanned) {
  BackupScanItem preset;
  preset.name = "Preset";
  preset.other_root = true;
  fixture_.service->set_preset_candidates(std::vector<BackupScanItem>{preset});
  EXPECT_EQ(list_backup_candidates(*fixture_.service, shared_.text(), skins_), std::vector<BackupScanItem>{preset});
}

TEST_F(BackupCandidateListing, DefaultSkinsFolderComesFromTheRoamingFolder) {
  ScopedEnv env{{"APPDATA", dir_.path().string()}};
  write_file(dir_.path() / "Tessaline" / "skin_editor_skins" / "Alex.png", "png");
  EXPECT_EQ(listed(list_backup_candidates(*fixture_.service, shared_.text())),
            (std::vector<Listed>{{"Shared RP", false}, {"Alex", false}, {"Alice BP", true}, {"Bob World", true}}));
}

TEST(BackupPartitions, SetMembershipKeepsInputOrder) {
  std::vector<KeyedBackupItem> records;
  for (const char* key : {"d", "a", "c", "b"}) records.push_back({key, {}});
  const auto [found, missing] = partition_by_set_membership(records, {"b", "d", "zz"});
  EXPECT_EQ(found, (std::vector<std::string>{"d", "b"}));
  EXPECT_EQ(missing, (std::vector<std::string>{"a", "c"}));
}

TEST(CloudSessionPort, SourcesGiveTheSessionOrNobody) {
  ServiceFixture plain;
  EXPECT_EQ(current_cloud_session(*plain.service), CloudSession{});

  CloudSession session{.account = CloudSessionAccount{"u-1", ""}, .access_token = "t", .configured = true,
                       .authenticated = true};
  ByosService::Parts parts;
  parts.session = fixed_session_source(session);
  EXPECT_EQ(current_cloud_session(*ByosService::create(std::move(parts))), session);

  // An account service without a back end: nobody signed in, not configured, no token asked.
  auto account = AuthService::create({.store = std::make_shared<tessaline::testing::MemoryAuthStorage>(),
                                      .clock = std::make_shared<FakeClock>(),
                                      .spawn = [](std::function<void()>) { return false; }});
  EXPECT_EQ(account_session_source(account)->current_session(), CloudSession{});
}

}  // namespace
}  // namespace tessaline::backup

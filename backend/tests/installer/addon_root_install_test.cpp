/*
 * Takes small archives through planning and then through the staged replacement of a pack or world
 * folder, and checks the files and repair notes that come out. Each test writes a zip into a
 * temporary directory, plans it through the fixture, requires exactly one root and picks the
 * expected kind out of the variant. That root goes to the replace function together with a vector
 * that receives the notes. Source and target share one temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installer/planning.hpp"
#include "installer/staging.hpp"
#include "support/files.hpp"
#include "support/install_sources.hpp"
#include "support/source_entries.hpp"
#include "support/temp_dir.hpp"
#include "support/world_fixture.hpp"

namespace tessaline::installer {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

// A source archive on disk, planned the way the pipeline plans it.
class RootInstall : public ::testing::Test {
 protected:
  TempDir temp;
  // Must stay below temp, because members are initialized in declaration order and this path is
  // built from it. The fixture never creates the folder, so the replace functions have to make the
  // missing parents themselves.
  fs::path game = temp.path() / "com.mojang";

  // The opened archive is local and gone once the plan is returned, while the tests install from
  // that plan later. Whatever the plan keeps for reading entries therefore must not refer to this
  // variable. One budget object is passed to both the limit scan and the planning.
  InstallPlan plan_file(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path path = testing::write_zip(temp.path(), name, files);
    auto archive = ZipArchive::open_file(path);
    EXPECT_TRUE(archive);
    ScanBudget budget;
    std::string extension = path.extension().string();
    return plan_install_source(scan_archive_limits(*archive, budget, true), path.string(), extension, 0, budget,
                               archive_prefix_reader(*archive));
  }
};

TEST_F(RootInstall, PackFromAnArchiveOnDiskIsWrittenRepairedAndVerified) {
  // The filler makes the entry much longer than the image itself, so comparing the whole content
  // below would catch an icon written only in part.
  const std::string icon = testing::png_bytes() + std::string(5000, 'i');
  InstallPlan plan = plan_file("Forest.mcpack", {{"Forest/manifest.json", testing::pack_manifest_text("Forest", "resources", 1)},
                                                 {"Forest/Pack_Icon.PNG", icon},
                                                 {"Forest/textures/blocks/leaf.png", std::string(3000, 'l')}});
  // This has to be an ASSERT: with no roots, reading the first one would be out of range. The
  // planner's problem text is printed to explain a wrong count.
  ASSERT_EQ(plan.roots.size(), 1u) << plan.problem.value_or("");
  PackInstallRoot root = std::get<PackInstallRoot>(plan.roots[0]);
  const fs::path target = game / "resource_packs" / "Forest";

  std::vector<std::string> repairs;
  ASSERT_TRUE(replace_pack_staged(target, target, root, repairs));
  // The "Forest/" prefix is gone from the note and from the written paths, and the note quotes the
  // archive's spelling, not the one on disk.
  EXPECT_EQ(repairs, std::vector<std::string>{"Normalized archive path casing for Pack_Icon.PNG"});
  EXPECT_EQ(read_file(target / "pack_icon.png"), icon);
  EXPECT_EQ(read_file(target / "textures" / "blocks" / "leaf.png"), std::string(3000, 'l'));

  // A repaired manifest is written instead of the source's, with its notes.
  PackInstallRoot repaired = root;
  // Only the description differs from the source manifest, which is enough to tell from the file
  // on disk which of the two was written.
  Json manifest = testing::pack_manifest("Forest", "resources", 1);
  manifest["header"]["description"] = "repaired";
  repaired.repaired_manifest = manifest.dump();
  repaired.repair_notes = {"Upgraded manifest format_version 3 fields"};
  repairs.clear();
  ASSERT_TRUE(replace_pack_staged(target, target, repaired, repairs));
  EXPECT_EQ(read_file(target / "manifest.json"), manifest.dump());
  // Manifest notes come before those about file names. The casing note appears again because the
  // files are taken from the archive anew, not from the folder already installed.
  EXPECT_EQ(repairs, (std::vector<std::string>{"Upgraded manifest format_version 3 fields",
                                               "Normalized archive path casing for Pack_Icon.PNG"}));

  // A root whose written manifest names another pack fails its check; the installed copy stays.
  PackInstallRoot other = root;
  other.uuid = testing::test_uuid(7);
  auto failed = replace_pack_staged(target, target, other, repairs);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Installed pack manifest UUID does not match the source pack");
  // The failed root was copied from the unrepaired one, so finding the repaired text here shows
  // that the second install survived.
  EXPECT_EQ(read_file(target / "manifest.json"), manifest.dump());
}

// The spelling to write comes from the pack's own skins.json, not from a fixed list of names. The
// archive holds "steve.png", the texture field says "Steve.PNG", and the file lands under the
// latter. Here the manifest sits at the top of the archive, without a wrapping folder.
TEST_F(RootInstall, SkinPackTexturesAreWrittenAsSkinsJsonNamesThem) {
  const std::string skins = R"({"skins": [{"localization_name": "a", "texture": "Steve.PNG", "type": "free"}],
                                "serialize_name": "S", "localization_name": "S"})";
  InstallPlan plan = plan_file("Skins.mcpack", {{"manifest.json", testing::pack_manifest_text("Skins", "skin_pack", 2)},
                                                {"skins.json", skins},
                                                {"steve.png", testing::png_bytes()}});
  ASSERT_EQ(plan.roots.size(), 1u) << plan.problem.value_or("");
  const fs::path target = game / "skin_packs" / "Skins";
  std::vector<std::string> repairs;
  ASSERT_TRUE(replace_pack_staged(target, target, std::get<PackInstallRoot>(plan.roots[0]), repairs));
  EXPECT_TRUE(fs::exists(target / "Steve.PNG"));
  EXPECT_EQ(repairs, std::vector<std::string>{"Normalized archive path casing for steve.png"});
}

TEST_F(RootInstall, WorldFromAnArchiveIsWrittenAndChecked) {
  const std::string level = testing::level_dat_bytes(testing::fixture_level_root());
  // The level file is upper-cased on purpose: planning must still recognize a world. If it planned
  // a pack instead, std::get below would throw.
  InstallPlan plan = plan_file("Home.mcworld", {{"LEVEL.DAT", level}, {"levelname.txt", "Home"}, {"db/CURRENT", "x"}});
  ASSERT_EQ(plan.roots.size(), 1u) << plan.problem.value_or("");
  const fs::path target = game / "minecraftWorlds" / "Home";
  std::vector<std::string> repairs;
  ASSERT_TRUE(replace_world_staged(target, std::get<WorldInstallRoot>(plan.roots[0]), repairs));
  // The repair changes the name only, so the bytes must match the source exactly.
  EXPECT_EQ(read_file(target / "level.dat"), level);
  EXPECT_EQ(repairs, std::vector<std::string>{"Normalized archive path casing for LEVEL.DAT"});
}

}  // namespace
}  // namespace tessaline::installer

/*
 * Plans install sources held in memory and checks the InstallPlan that comes back, without
 * installing anything. Archives are built as byte strings, opened with ZipArchive::open_memory,
 * scanned by scan_archive_limits and handed to plan_install_source with a path and an extension.
 * The same ScanBudget goes through the scan and the plan and adds up the archives of one source,
 * so a test that reads its counts keeps the budget itself. Two tests leave this path: one passes
 * failed or handmade scans straight to the planner, the other feeds it mutated archives and checks
 * only rules that hold for whatever plan results.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "installer/archive.hpp"
#include "installer/planning.hpp"
#include "support/hostile_input.hpp"
#include "support/source_entries.hpp"
#include "support/world_fixture.hpp"
#include "support/zip_fixture.hpp"

namespace tessaline::installer {
namespace {

using testing::libzip_zip;
using testing::pack_manifest_text;
using Files = std::vector<std::pair<std::string, std::string>>;

// The manifest is the only entry and lies at the root of the archive, which is enough for the
// planner to see a pack. The type decides the destination: "data" ends up in behavior_packs in the
// bundle test below.
std::string pack_zip(const std::string& name, int seed, const std::string& type = "resources") {
  return libzip_zip({{"manifest.json", pack_manifest_text(name, type, seed)}});
}

// The database entry holds a single byte, so these tests need planning to recognise a world
// without a working database.
std::string world_zip() {
  return libzip_zip({{"level.dat", testing::level_dat_bytes(testing::fixture_level_root())}, {"db/CURRENT", "x"}});
}

// The budget belongs to the caller, who can preset its counts or read them afterwards. Callers
// pass bytes that open as a ZIP; the mutation test, whose bytes may not, opens them itself.
InstallPlan plan_bytes(const std::string& bytes, const std::string& path, const std::string& extension,
                       ScanBudget& budget) {
  auto archive = ZipArchive::open_memory(std::make_shared<const std::string>(bytes));
  EXPECT_TRUE(archive.has_value());
  return plan_install_source(scan_archive_limits(*archive, budget, true), path, extension, 0, budget);
}

// A new budget for each call keeps the counts of one source from using up the limits of the next.
InstallPlan plan_bytes(const std::string& bytes, const std::string& path, const std::string& extension) {
  ScanBudget budget;
  return plan_bytes(bytes, path, extension, budget);
}

// Searches the whole list, so a test need not know at which position the issue was added or what
// else was reported.
bool has_issue_code(const InstallPlan& plan, const std::string& code) {
  for (const auto& issue : plan.issues)
    if (issue.code == code) return true;
  return false;
}

TEST(SourcePlanning, ZipOfThreePacksIsABundleWithOneLinePerArchive) {
  // The order of the entries matters: details and roots are both expected in this order, which is
  // why Sky is looked up at index 2 below.
  const std::string zip = libzip_zip(
      {{"Forest.mcpack", pack_zip("Forest", 1)}, {"Stone.mcpack", pack_zip("Stone", 2)},
       {"Sky.mcpack", pack_zip("Sky", 3, "data")}});
  ScanBudget budget;
  InstallPlan plan = plan_bytes(zip, "/dl/bundle.zip", ".zip", budget);
  EXPECT_EQ(plan.detected_kind, DetectedKind::addon_bundle);
  EXPECT_EQ(plan.status, InstallStatus::success);
  EXPECT_EQ(plan.problem, std::nullopt);
  // A child's source name is the file name of its virtual path, so the outer archive shows too.
  EXPECT_EQ(plan.details, (std::vector<std::string>{"Installed embedded archive bundle.zip :: Forest.mcpack - Forest",
                                                    "Installed embedded archive bundle.zip :: Stone.mcpack - Stone",
                                                    "Installed embedded archive bundle.zip :: Sky.mcpack - Sky"}));
  ASSERT_EQ(plan.roots.size(), 3u);
  // std::get throws if the root holds another alternative, so this also checks that the child was
  // planned as a pack.
  const auto& sky = std::get<PackInstallRoot>(plan.roots[2]);
  EXPECT_EQ(sky.source_file, "/dl/bundle.zip :: Sky.mcpack");
  EXPECT_EQ(sky.pack_folder, "behavior_packs");
  // Only the three children count as embedded, while archives includes the outer file too: 1 + 3 =
  // 4.
  EXPECT_EQ(budget.embedded, 3u);
  EXPECT_EQ(budget.archives, 4u);
  // A .zip makes no promise, so there is no bundle note.
  EXPECT_TRUE(plan.repairs.empty());
}

TEST(SourcePlanning, ExtensionPromisesAreKept) {
  // One row is one source file. A row with status failed must also give a problem, because the
  // loop dereferences it for such rows.
  struct Case {
    std::string what;
    Files files;
    std::string extension;
    InstallStatus status;
    DetectedKind kind;
    std::optional<std::string> problem;
    std::vector<std::string> repairs;
  };
  const Case cases[] = {
      {"a .mcpack holding one .mcpack is that pack", {{"inner.mcpack", pack_zip("Inner", 1)}}, ".mcpack",
       InstallStatus::success, DetectedKind::pack, std::nullopt, {}},
      {"a .mcpack holding two packs is a clean bundle",
       {{"a.mcpack", pack_zip("A", 1)}, {"b.mcpack", pack_zip("B", 2)}}, ".mcpack", InstallStatus::success,
       DetectedKind::addon_bundle, std::nullopt, {"Extracted 2 packs found inside this file"}},
      {"a .mcpack holding a world is refused", {{"w.mcworld", world_zip()}}, ".mcpack", InstallStatus::failed,
       DetectedKind::world, "This .mcpack file contains a world, not a single pack", {}},
      {"a .mcworld holding two archives is refused",
       {{"w.mcworld", world_zip()}, {"a.mcpack", pack_zip("A", 1)}}, ".mcworld", InstallStatus::failed,
       DetectedKind::addon_bundle, "This .mcworld file contains an addon bundle, not a world", {}},
      {"a .mctemplate holding one world is that world", {{"w.mcworld", world_zip()}}, ".mctemplate",
       InstallStatus::success, DetectedKind::world, std::nullopt, {}},
      {"a .mcaddon is not tested", {{"w.mcworld", world_zip()}}, ".mcaddon", InstallStatus::success,
       DetectedKind::world, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Path and extension are built from the same value, so the row for .mcpack is planned as
    // /dl/source.mcpack.
    InstallPlan plan = plan_bytes(libzip_zip(c.files), "/dl/source" + c.extension, c.extension);
    EXPECT_EQ(plan.status, c.status);
    EXPECT_EQ(plan.detected_kind, c.kind);
    EXPECT_EQ(plan.problem, c.problem);
    EXPECT_EQ(plan.repairs, c.repairs);
    // A broken promise discards roots that the children had already produced. The mismatch is
    // expected as the last issue and the last detail, after whatever the children reported.
    if (c.status == InstallStatus::failed) {
      EXPECT_TRUE(plan.roots.empty());
      // Has to stop the test when it fails, since back() on an empty vector is undefined.
      ASSERT_FALSE(plan.issues.empty());
      EXPECT_EQ(plan.issues.back().code, "extension-content-mismatch");
      EXPECT_EQ(plan.details.back(), "Error [extension-content-mismatch] " + *c.problem);
    }
  }
}

TEST(SourcePlanning, EmbeddedArchiveLimitCountsTheWholeSourceAndOpensNothing) {
  // 51 entries are one more than the limit of 50. Their contents are no archives, so opening even
  // one would add a read failure to the issues; the single issue expected below shows that the
  // limit is checked first.
  Files many;
  for (int i = 0; i < 51; ++i) many.emplace_back("p" + std::to_string(i) + ".mcpack", "not even a zip");
  ScanBudget budget;
  InstallPlan plan = plan_bytes(libzip_zip(many), "/dl/many.zip", ".zip", budget);
  EXPECT_EQ(plan.status, InstallStatus::failed);
  EXPECT_EQ(plan.problem, "Archive contains more than 50 embedded archives");
  ASSERT_EQ(plan.issues.size(), 1u);
  EXPECT_EQ(plan.issues[0].code, "embedded-archive-limit");
  EXPECT_EQ(budget.embedded, 0u);

  // Fewer here, but over the limit together with those already taken for the same source.
  ScanBudget used;
  // 48 already taken plus the 3 packs here make 51. The refusal takes none of them, so the count
  // stays at 48 instead of stopping at 50.
  used.embedded = 48;
  InstallPlan three = plan_bytes(
      libzip_zip({{"a.mcpack", pack_zip("A", 1)}, {"b.mcpack", pack_zip("B", 2)}, {"c.mcpack", pack_zip("C", 3)}}),
      "/dl/three.zip", ".zip", used);
  EXPECT_TRUE(has_issue_code(three, "embedded-archive-limit"));
  EXPECT_EQ(used.embedded, 48u);
}

TEST(SourcePlanning, NestingIsPlannedToDepthFourAndNoFurther) {
  // The top-level source has depth 0; levelN.zip has depth N.
  auto nest = [](std::string innermost, int levels) {
    // Wraps from the inside out. With 4 levels the pack itself is stored as level4.zip, that
    // archive goes into level3.zip, and so on until the returned outer archive holds level1.zip.
    for (int level = levels; level >= 1; --level)
      innermost = libzip_zip({{"level" + std::to_string(level) + ".zip", innermost}});
    return innermost;
  };
  // The pack is level4.zip at depth 4, the last depth that is still planned.
  InstallPlan deep_enough = plan_bytes(nest(pack_zip("Deep", 1), 4), "/dl/nest.zip", ".zip");
  EXPECT_EQ(deep_enough.status, InstallStatus::success);
  ASSERT_EQ(deep_enough.roots.size(), 1u);
  EXPECT_EQ(std::get<PackInstallRoot>(deep_enough.roots[0]).source_file,
            "/dl/nest.zip :: level1.zip :: level2.zip :: level3.zip :: level4.zip");

  // One more wrapping moves the pack to level5.zip at depth 5, so nothing installable is left and
  // the depth limit becomes the problem of the whole source.
  InstallPlan too_deep = plan_bytes(nest(pack_zip("Deep", 1), 5), "/dl/nest.zip", ".zip");
  EXPECT_EQ(too_deep.status, InstallStatus::failed);
  EXPECT_EQ(too_deep.problem, "Archive nesting exceeds the safe limit of 4");
  EXPECT_TRUE(has_issue_code(too_deep, "nested-archive-depth-limit"));
}

TEST(SourcePlanning, OneCorruptChildBesideAGoodOneIsPartial) {
  // The broken child starts with the signature of a ZIP entry, so a look at the first four bytes
  // would accept it; only reading the archive fails. The space after \x04 also ends the hex
  // escape.
  InstallPlan plan = plan_bytes(libzip_zip({{"broken.mcpack", "PK\x03\x04 this is no archive"},
                                            {"good.mcpack", pack_zip("Good", 1)}}),
                                "/dl/mixed.mcaddon", ".mcaddon");
  EXPECT_EQ(plan.status, InstallStatus::partial);
  EXPECT_EQ(plan.detected_kind, DetectedKind::addon_bundle);
  EXPECT_EQ(plan.problem, "Installed 1 target(s), but 1 embedded archive(s) had problems");
  ASSERT_EQ(plan.roots.size(), 1u);
  ASSERT_TRUE(has_issue_code(plan, "embedded-archive-read-failed"));
  // Compared by prefix, because the rest of the message is the text of the read error.
  EXPECT_TRUE(plan.issues[0].message.starts_with("Failed to read embedded archive broken.mcpack: "));
  ASSERT_EQ(plan.details.size(), 2u);
  EXPECT_TRUE(plan.details[0].starts_with(
      "Failed embedded archive mixed.mcaddon :: broken.mcpack - Failed to read embedded archive broken.mcpack: "))
      << plan.details[0];
  EXPECT_EQ(plan.details[1], "Installed embedded archive mixed.mcaddon :: good.mcpack - Good");

  // One child opens but holds nothing installable, the other does not open. Without a single root
  // the plan is failed, not partial.
  InstallPlan all_bad = plan_bytes(libzip_zip({{"x.zip", libzip_zip({{"readme.txt", "hi"}})}, {"y.zip", "junk"}}),
                                   "/dl/bad.zip", ".zip");
  EXPECT_EQ(all_bad.status, InstallStatus::failed);
  EXPECT_EQ(all_bad.problem, "No world or pack content was found in this archive");
  EXPECT_TRUE(all_bad.roots.empty());
}

TEST(SourcePlanning, WholeSourceRejections) {
  ScanBudget budget;
  // A scan that failed is passed on as an error value. Its text must reach both the issue and the
  // problem unchanged.
  InstallPlan failed_scan =
      plan_install_source(fail("Archive exceeds the safe entry limit of 100,000"), "/dl/x.zip", ".zip", 0, budget);
  EXPECT_EQ(failed_scan.status, InstallStatus::failed);
  EXPECT_EQ(failed_scan.issues, (std::vector<AddonInstallProblem>{new_install_issue(
                                    "error", "archive-budget-exceeded", "Archive exceeds the safe entry limit of 100,000")}));
  EXPECT_EQ(failed_scan.problem, "Archive exceeds the safe entry limit of 100,000");

  // Filled in by hand instead of scanned. The entries hold a valid pack, so the rejection can only
  // come from the list of unsafe paths.
  ArchiveScan unsafe;
  unsafe.entries = testing::source_entries({{"manifest.json", pack_manifest_text("P", "resources", 1)}});
  unsafe.unsafe_paths = {"unsafe parent traversal path \"../evil.txt\""};
  InstallPlan folder = plan_install_source(unsafe, "/home/me/Pack", "", 0, budget);
  EXPECT_EQ(folder.status, InstallStatus::failed);
  EXPECT_EQ(folder.problem, "Folder contains unsafe path entries and was rejected");
  // The offending paths come first and the summarising error line last.
  EXPECT_EQ(folder.details, (std::vector<std::string>{
                                "unsafe parent traversal path \"../evil.txt\"",
                                "Error [unsafe-paths] Folder contains unsafe path entries and was rejected"}));

  ArchiveScan empty;
  empty.entries = testing::source_entries({{"notes/readme.txt", "hello"}});
  // The same entries are planned twice; only the path and extension differ, and with them the
  // wording, "folder" or "archive".
  EXPECT_EQ(plan_install_source(empty, "/home/me/Stuff", "", 0, budget).problem,
            "No world or pack content was found in this folder");
  EXPECT_EQ(plan_install_source(empty, "/dl/stuff.zip", ".zip", 0, budget).problem,
            "No world or pack content was found in this archive");
}

TEST(SourcePlanning, MutatedNestedArchivesGivePlansNotCrashes) {
  // Stored, not deflated, so that mutations reach the nested archives and their manifests.
  auto stored = [](const std::string& name, const std::string& data) {
    return testing::ZipFixtureEntry{name, data, std::nullopt, false};
  };
  const std::string inner = testing::raw_zip({stored("manifest.json", pack_manifest_text("Inner", "resources", 1))});
  // The first seed holds a pack directly and another one level deeper. The second puts a world
  // with a meaningless level.dat beside a pack.
  const std::vector<std::string> seeds = {
      testing::raw_zip({stored("a.mcpack", inner), stored("b.zip", testing::raw_zip({stored("c.mcpack", inner)}))}),
      testing::raw_zip({stored("w.mcworld", testing::raw_zip({stored("level.dat", std::string(200, 'L'))})),
                        stored("p.mcpack", inner)}),
  };
  std::size_t planned = 0;
  auto plan_hostile = [&](const std::string& bytes) {
    auto archive = ZipArchive::open_memory(std::make_shared<const std::string>(bytes));
    // A mutation may ruin the outer archive so that it does not open. That is an acceptable end
    // and is not counted as planned.
    if (!archive) return;
    ScanBudget budget;
    InstallPlan plan = plan_install_source(scan_archive_limits(*archive, budget, true), "/dl/x.mcpack", ".mcpack", 0,
                                           budget);
    ++planned;
    // Two rules for whatever the input was: a plan is failed exactly when it has no roots, and
    // successful exactly when it has no problem. A partial plan therefore has both roots and a
    // problem.
    EXPECT_EQ(plan.status == InstallStatus::failed, plan.roots.empty());
    EXPECT_EQ(plan.status == InstallStatus::success, !plan.problem.has_value());
    EXPECT_LE(budget.embedded, kMaxEmbeddedArchives);
  };
  testing::for_each_hostile_input(seeds, 1500, 20261214, plan_hostile);
  // Flipped bytes keep the layout, so most of these reach the nested archives.
  std::mt19937 rng(11);
  for (int round = 0; round < 1500; ++round) {
    std::string bytes = seeds[rng() % seeds.size()];
    // Overwrites one to three bytes. A random byte can equal the one it replaces, so a round may
    // change fewer.
    for (int flips = 1 + static_cast<int>(rng() % 3); flips > 0; --flips)
      bytes[rng() % bytes.size()] = static_cast<char>(rng() & 0xff);
    plan_hostile(bytes);
  }
  // Guards the test itself: if nearly all inputs were refused on opening, the checks inside
  // plan_hostile would hardly ever run.
  EXPECT_GT(planned, 1000u);
}

}  // namespace
}  // namespace tessaline::installer

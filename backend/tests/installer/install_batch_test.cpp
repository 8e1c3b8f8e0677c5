/*
 * Runs install_batch on real archives and folders inside a temporary directory and checks both the
 * reports and what ends up on disk. Each source path gets one report at its own position, while
 * rules such as duplicates, dependencies and downgrades look across the batch. The InstallBatch
 * fixture supplies the game folder, the downloads folder, a recording recycle bin and a settable
 * clock; tests first lay out files, then call install, then compare. Plain tests at the end cover
 * version comparison and path containment.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>

#include "installer/install_batch.hpp"
#include "platform/recycle_bin.hpp"
#include "support/install_sources.hpp"
#include "support/temp_dir.hpp"
#include "support/world_fixture.hpp"
#include "support/zip_fixture.hpp"
#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

namespace tessaline::installer {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::pair<std::string, std::string>>;
using Texts = std::vector<std::string>;

// The same number gives the UUID that manifest() writes for that id, so tests can predict it in
// messages. Reusing a number within a test therefore means the same UUID on purpose.
std::string uuid(int n) { return testing::numbered_uuid(n); }

std::string manifest(const std::string& name, const std::string& type, int id, VersionList version = {1, 0, 0},
                     const std::vector<std::string>& depends = {}) {
  return testing::numbered_manifest(name, type, id, version, depends);
}

// Keeps the order of the issues, so comparing with a one-element list also proves that no other
// issue was raised.
std::vector<std::string> issue_codes(const AddonInstallReport& report) {
  std::vector<std::string> out;
  for (const auto& issue : report.issues) out.push_back(issue.code);
  return out;
}

// Gives texts such as "reinstalled Mine", using the JSON spelling of the action and the folder
// name rather than the pack name. The action is dereferenced unchecked, so use this on reports
// whose items carry one.
std::vector<std::string> actions(const AddonInstallReport& report) {
  std::vector<std::string> out;
  for (const auto& item : report.installed_items)
    out.push_back(json::encode(*item.action).get<std::string>() + " " + item.folder_name);
  return out;
}

// Google Test builds a new fixture object for each test, so folders, recycled paths and clock
// settings do not leak from one test to the next.
class InstallBatch : public ::testing::Test {
 protected:
  fs::path game() const { return dir_.path() / "game"; }
  fs::path downloads() const { return dir_.path() / "downloads"; }

  std::string archive(const std::string& name, const Files& files) { return testing::write_zip(downloads(), name, files); }
  // A pack already in the game folder.
  fs::path installed(const std::string& word, const std::string& folder, const std::string& manifest_text) {
    // A manifest in place is enough for the pack to count as installed. The file is written
    // directly, so the setup does not depend on the code under test. The word is the content
    // folder, such as "resource_packs".
    testing::write_file(game() / word / folder / "manifest.json", manifest_text);
    return game() / word / folder;
  }

  // By default no downgrade decision is given and sources are kept. The environment gets a plain
  // pointer to trash_, which must outlive the call, and shares clock_, so a test sets the time
  // before installing.
  AddonsInstallResult install(const Texts& paths, std::optional<DowngradeDecision> decision = std::nullopt,
                              bool delete_source = false) {
    return install_batch(paths, InstallDestinations::single(game()), delete_source, decision,
                         InstallEnvironment{.trash = &trash_, .clock = clock_});
  }

  TempDir dir_;
  platform::RecordingRecycleBin trash_;
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
};

TEST_F(InstallBatch, IntakeFailuresKeepSourceOrderAndDoNotStopTheBatch) {
  // The upper-case extension must be accepted just like ".mcpack".
  const std::string good = archive("Good.MCPACK", {{"manifest.json", manifest("Good", "resources", 1)}});
  testing::write_file(downloads() / "notes.mcpack.txt", "x");
  testing::write_file(downloads() / "README", "x");
  testing::write_file(downloads() / "broken.mcaddon", "not a zip");
  // A pipe is refused at once, never waited on for a writer.
  ASSERT_EQ(::mkfifo((downloads() / "pipe.mcpack").c_str(), 0600), 0);
  // The order matters: the checks below match reports to paths by index, with six failures first
  // and the good archive last to show that the batch carries on. The first literal is two
  // backslashes, which counts as no path at all.
  const Texts paths = {"\\\\", (downloads() / "gone.mcpack").string(), (downloads() / "notes.mcpack.txt").string(),
                       (downloads() / "README").string(), (downloads() / "broken.mcaddon").string(),
                       (downloads() / "pipe.mcpack").string(), good};
  const auto result = install(paths);

  ASSERT_EQ(result.files.size(), 7u);
  struct Case {
    std::string source_name, code, problem_start;
  } cases[] = {
      {"Invalid file entry", "invalid-file-entry", "Skipped an invalid file entry because no file path was provided."},
      {"gone.mcpack", "file-not-found", "File not found: " + (downloads() / "gone.mcpack").string()},
      {"notes.mcpack.txt", "unsupported-file-type", "Unsupported file type: .txt"},
      {"README", "unsupported-file-type", "Unsupported file type: (no extension)"},
      {"broken.mcaddon", "archive-read-failed", "Failed to read archive: "},
      {"pipe.mcpack", "archive-read-failed", "Failed to read archive: "},
  };
  // Covers the six failing sources only; the seventh report is checked after the loop.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& report = result.files[i];
    SCOPED_TRACE(cases[i].source_name);
    EXPECT_EQ(report.source_name, cases[i].source_name);
    EXPECT_EQ(report.status, InstallStatus::failed);
    EXPECT_EQ(issue_codes(report), Texts{cases[i].code});
    ASSERT_TRUE(report.problem);
    // Only the start is compared, since a read failure goes on with a reason that this test does
    // not pin.
    EXPECT_TRUE(report.problem->starts_with(cases[i].problem_start)) << *report.problem;
    EXPECT_EQ(report.details, Texts{"Error [" + cases[i].code + "] " + report.issues[0].message});
  }
  EXPECT_EQ(result.files[6].status, InstallStatus::success);
  // One installed source is enough for the batch to count as a success, despite six failures.
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.installed_packs, Texts{"Good"});
  EXPECT_TRUE(fs::exists(game() / "resource_packs" / "Good" / "manifest.json"));
  EXPECT_TRUE(result.pending_downgrades.empty());
}

// An empty batch still yields one report, a placeholder named "No files", so a caller can show the
// failure like any other. The whole JSON is compared, which fixes key names and key order as well.
TEST_F(InstallBatch, AnEmptyBatchReportsNoFiles) {
  const auto result = install({});
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, "No files were provided for installation.");
  ASSERT_EQ(result.files.size(), 1u);
  EXPECT_EQ(json::to_compact(json::encode(result.files[0])),
            R"({"sourceFile":"No files","sourceName":"No files","detectedKind":"unknown","status":"failed",)"
            R"("installedTargets":[],"installedItems":[],"issues":[{"severity":"error","code":"no-files",)"
            R"("message":"No files were provided for installation."}],"repairsApplied":[],)"
            R"("problem":"No files were provided for installation.",)"
            R"("details":["Error [no-files] No files were provided for installation."]})");
  // The key is left out when nothing is pending, rather than written as an empty list.
  EXPECT_FALSE(json::encode(result).contains("pendingDowngrades"));
}

TEST_F(InstallBatch, FoldersHoldingTheGameFolderAreRefusedButPacksInsideItAreNot) {
  const fs::path pack = installed("resource_packs", "Mine", manifest("Mine", "resources", 3));
  // The first path is the parent of the game folder and the second is the game folder itself, with
  // a trailing slash that must not hide the match. The third lies inside and is allowed.
  const auto result = install({dir_.path().string(), game().string() + "/", pack.string()});
  ASSERT_EQ(result.files.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(issue_codes(result.files[i]), Texts{"unsafe-source-folder"});
    EXPECT_EQ(result.files[i].problem, "Cannot install from a folder that contains the Minecraft data directory");
  }
  EXPECT_EQ(actions(result.files[2]), Texts{"reinstalled Mine"});
  // Source and target are the same folder here, so replacing the target before reading the source
  // would lose the pack.
  EXPECT_TRUE(fs::exists(pack / "manifest.json"));
}

TEST_F(InstallBatch, DuplicatesInOneBatchKeepTheNewestElseTheFirst) {
  const std::string old_bp = archive("old.mcpack", {{"manifest.json", manifest("Logic", "data", 5, {1, 0, 0})}});
  const std::string new_bp = archive("new.mcpack", {{"manifest.json", manifest("Logic", "data", 5, {1, 2, 0})}});
  const std::string twin = archive("twin.mcpack", {{"manifest.json", manifest("Logic", "data", 5, {1, 2, 0})}});
  // The same UUID as a resource pack is another pack altogether.
  const std::string rp = archive("rp.mcpack", {{"manifest.json", manifest("Looks", "resources", 5)}});
  // Version 1.2.0 beats 1.0.0 although it comes later, and between the two equal copies the
  // earlier one wins. Each loser names the winner in its own report. The resource pack survives
  // because UUID and pack kind together decide what is a duplicate.
  const auto result = install({old_bp, new_bp, twin, rp});

  EXPECT_EQ(result.files[0].problem,
            "Skipped duplicate pack UUID " + uuid(5) +
                " (older version 1.0.0) from old.mcpack; selected new.mcpack (version 1.2.0) for installation");
  EXPECT_EQ(result.files[1].status, InstallStatus::success);
  EXPECT_EQ(result.files[2].problem,
            "Skipped duplicate pack UUID " + uuid(5) +
                " (same version 1.2.0) from twin.mcpack; selected new.mcpack (version 1.2.0) for installation");
  EXPECT_EQ(result.files[3].status, InstallStatus::success);
  EXPECT_EQ(result.installed_packs, (Texts{"Logic", "Looks"}));
}

TEST_F(InstallBatch, OlderVersionsWaitForConsentAndGoAheadWhenAllowed) {
  installed("behavior_packs", "Logic", manifest("Logic", "data", 7, {1, 0, 1}));
  installed("resource_packs", "Looks", manifest("Looks", "resources", 8, {2, 0, 0}));
  const std::string bp = archive("Logic.mcpack", {{"manifest.json", manifest("Logic", "data", 7, {1, 0, 0})}});
  const std::string rp = archive("Looks.mcpack", {{"manifest.json", manifest("Looks", "resources", 8, {2, 1, 0})}});
  const std::string message =
      "Skipped older pack version 1.0.0 for UUID " + uuid(7) + " because installed version 1.0.1 is newer";

  // With no decision callback the older pack is held back and listed as pending, while the other
  // source goes on. Looks moves from 2.0.0 to 2.1.0 in this run, so the later runs pass only the
  // behaviour pack.
  auto held = install({bp, rp});
  EXPECT_EQ(held.files[0].status, InstallStatus::failed);
  EXPECT_EQ(issue_codes(held.files[0]), Texts{"downgrade-confirmation-required"});
  EXPECT_EQ(held.files[0].problem, message);
  ASSERT_EQ(held.pending_downgrades.size(), 1u);
  // The entry holds what a caller needs to ask for consent and retry: the source, the pack's
  // identity and both versions as arrays.
  EXPECT_EQ(json::to_compact(json::encode(held.pending_downgrades[0])),
            R"({"sourceFile":")" + bp + R"(","sourceName":"Logic.mcpack","uuid":")" + uuid(7) +
                R"(","packType":"behavior","incomingVersion":[1,0,0],"installedVersion":[1,0,1]})");
  EXPECT_EQ(actions(held.files[1]), Texts{"updated Looks"});
  EXPECT_TRUE(held.success);

  int asked = 0;
  // Returning true from the callback means skip, not proceed. The counter proves that it is asked
  // once, with the single conflict in hand.
  auto declined = install({bp}, [&](const auto& conflicts) {
    ++asked;
    EXPECT_EQ(conflicts.size(), 1u);
    return true;
  });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(issue_codes(declined.files[0]), Texts{"downgrade-install-cancelled"});
  // A declined downgrade stays in the pending list; only the issue code tells it apart from one
  // that was never asked about.
  EXPECT_EQ(declined.pending_downgrades.size(), 1u);

  // False lets the downgrade go ahead, so nothing stays pending and the details record the consent
  // before the install line.
  auto allowed = install({bp}, [](const auto&) { return false; });
  EXPECT_TRUE(allowed.pending_downgrades.empty());
  EXPECT_EQ(allowed.files[0].status, InstallStatus::success);
  EXPECT_EQ(actions(allowed.files[0]), Texts{"downgraded Logic"});
  EXPECT_EQ(allowed.files[0].details,
            (Texts{"Downgrade confirmed by user: " + uuid(7) + " 1.0.1 -> 1.0.0", "Downgraded pack \"Logic\" into Logic"}));
  EXPECT_FALSE(json::encode(allowed).contains("pendingDowngrades"));
}

TEST_F(InstallBatch, MissingDependenciesWarnUnlessBuiltInBatchedOrInstalled) {
  installed("resource_packs", "Base", manifest("Base", "resources", 20));
  const std::string rp = archive("Looks.mcpack", {{"manifest.json", manifest("Looks", "resources", 23)}});
  // Of the four dependencies, 20 is already installed, 23 comes in the same batch, the literal
  // UUID is built in, and 99 is found nowhere. Only the last one may raise a warning.
  const std::string bp = archive(
      "Logic.mcpack", {{"manifest.json", manifest("Logic", "data", 22, {1, 0, 0},
                                                  {uuid(20), uuid(23), "b26a4d4c-afdf-4690-88f8-931f68f6b422", uuid(99)})}});
  const auto result = install({rp, bp});

  const auto& report = result.files[1];
  // The pack is still installed; a warning alone turns success into partial.
  EXPECT_EQ(report.status, InstallStatus::partial);
  EXPECT_EQ(issue_codes(report), Texts{"missing-pack-dependency"});
  EXPECT_EQ(report.issues[0].message, "Pack " + uuid(22) + " depends on " + uuid(99) +
                                          ", which is not installed locally and is not included in this import batch");
  EXPECT_EQ(report.problem, "Installed 1 target(s), but 1 warning(s) need attention");
  EXPECT_EQ(report.details.front(), "Installed pack \"Logic\" into Logic");
  EXPECT_EQ(report.details.back(), "Warning [missing-pack-dependency] " + report.issues[0].message);
  // A fully installed source lists its pack names in the summary, while a partial one shows its
  // problem text.
  EXPECT_EQ(result.message, "Installed: Looks.mcpack - \nInstalled Looks\nPartially installed: Logic.mcpack - " +
                                *report.problem);
}

TEST_F(InstallBatch, AnAddonInstallsBothPacksAndReinstallsIntoTheSameFolders) {
  // Folder names inside the archive differ from the manifest names on purpose, to show which of
  // them each output uses.
  const std::string addon = archive("Pair.mcaddon", {{"Pair RP/manifest.json", manifest("Pair Looks", "resources", 30)},
                                                     {"Pair RP/pack_icon.jpeg", "icon"},
                                                     {"Pair BP/manifest.json", manifest("Pair Logic", "data", 31)}});
  const auto first = install({addon});
  ASSERT_EQ(first.files.size(), 1u);
  EXPECT_EQ(first.files[0].status, InstallStatus::success) << first.message;
  EXPECT_EQ(actions(first.files[0]), (Texts{"installed Pair RP", "installed Pair BP"}));
  EXPECT_EQ(first.message, "Installed: Pair.mcaddon - \nInstalled Pair Looks, Pair Logic");
  const Json rp = json::encode(first.files[0].installed_items[0]);
  const std::string rp_path = (game() / "resource_packs" / "Pair RP").string();
  // The folder name comes from the archive ("Pair RP") and the name from the manifest ("Pair
  // Looks"). The .jpeg file counts as an icon; the behaviour pack has none and reports false
  // below.
  EXPECT_EQ(json::to_compact(rp), R"({"name":"Pair Looks","folderName":"Pair RP","installPath":")" + rp_path +
                                      R"(","kind":"pack","action":"installed","type":"resource","uuid":")" + uuid(30) +
                                      R"(","packPath":")" + rp_path + R"(","hasIcon":true})");
  EXPECT_EQ(first.files[0].installed_items[1].has_icon, false);

  const auto again = install({addon});
  EXPECT_EQ(actions(again.files[0]), (Texts{"reinstalled Pair RP", "reinstalled Pair BP"}));
  EXPECT_EQ(again.files[0].details[0], "Reinstalled pack \"Pair Looks\" into Pair RP");
  // Exactly one entry may remain, so the second run made no numbered copy and left no working
  // folder beside the pack.
  EXPECT_EQ(std::distance(fs::directory_iterator(game() / "resource_packs"), fs::directory_iterator()), 1);
}

TEST_F(InstallBatch, WorldsNeverReplaceEachOtherAndAreMarkedAsJustPlayed) {
  Json root = testing::fixture_level_root();
  // Starts from an old time, 12, so that the later check can only pass if the installer rewrote
  // the tag.
  root["value"]["LastPlayed"] = testing::level_entry("long", long_to_json(12));
  const std::string world = archive("Name.mcworld", {{"level.dat", testing::level_dat_bytes(root, 10)},
                                                     {"levelname.txt", "Sunny Isle"}});
  // Must come before the installs, which read the time from this clock.
  clock_->set(SystemTime(std::chrono::seconds(1'800'000'000)));
  install({world});
  // The same archive again: unlike a pack it is not replaced but placed beside the first as "Name
  // (1)". The folder takes the archive's name, not the "Sunny Isle" of levelname.txt.
  const auto second = install({world});

  ASSERT_EQ(second.files[0].installed_items.size(), 1u) << second.message;
  const auto& item = second.files[0].installed_items[0];
  EXPECT_EQ(item.folder_name, "Name (1)");
  EXPECT_EQ(item.kind, InstalledKind::world);
  // The pack path is absent from a world's JSON, while the uuid key stays present with a null
  // value.
  EXPECT_FALSE(json::encode(item).contains("packPath"));
  EXPECT_TRUE(json::encode(item)["uuid"].is_null());
  EXPECT_TRUE(fs::exists(game() / "minecraftWorlds" / "Name" / "level.dat"));

  const auto level = read_level_dat(game() / "minecraftWorlds" / "Name (1)");
  ASSERT_TRUE(level);
  // The header version must survive the rewriting of LastPlayed.
  EXPECT_EQ(level->version, 10);
  EXPECT_EQ(level->root["value"]["LastPlayed"], testing::level_entry("long", long_to_json(1'800'000'000)));
  // The files' own modification times follow the clock as well, not just the tag. The system time
  // is converted to the file clock first because the two clocks may count from different epochs.
  EXPECT_EQ(fs::last_write_time(game() / "minecraftWorlds" / "Name (1)" / "levelname.txt").time_since_epoch(),
            fs::file_time_type::clock::from_sys(SystemTime(std::chrono::seconds(1'800'000'000))).time_since_epoch());
}

TEST_F(InstallBatch, AFailedPlacementNamesTheSourceFileAndTheFolderInsideIt) {
  // The content folders are files: nothing can be placed there.
  testing::write_file(game() / "resource_packs", "not a folder");
  testing::write_file(game() / "minecraftWorlds", "not a folder");
  const std::string level = testing::level_dat_bytes(testing::fixture_level_root(), 10);
  struct Case {
    std::string path;
    std::string prefix;  // of the message, before the system's reason
  };
  // A pack at the top of its archive is named by the archive alone, while one in a subfolder adds
  // it, as in "Tower.mcaddon/Tower RP". Worlds use the same form with their own word.
  const Case cases[] = {
      {archive("Castle.mcpack", {{"manifest.json", manifest("Castle", "resources", 60)}}),
       "Failed to install pack from Castle.mcpack: "},
      {archive("Tower.mcaddon", {{"Tower RP/manifest.json", manifest("Tower", "resources", 61)}}),
       "Failed to install pack from Tower.mcaddon/Tower RP: "},
      {archive("Isle.mcworld", {{"level.dat", level}, {"levelname.txt", "Isle"}}),
       "Failed to install world from Isle.mcworld: "},
  };
  for (const Case& c : cases) {
    const auto result = install({c.path});
    ASSERT_EQ(result.files.size(), 1u);
    const AddonInstallReport& report = result.files[0];
    EXPECT_EQ(report.status, InstallStatus::failed) << c.path;
    // This is an assertion, so the test stops here before issues[0] is read from a list that may
    // be empty.
    ASSERT_EQ(issue_codes(report), Texts{"post-install-verification-failed"}) << c.path;
    EXPECT_TRUE(report.issues[0].message.starts_with(c.prefix)) << report.issues[0].message;
    // Being longer than the prefix shows that a cause was appended; its wording comes from the
    // system and is not compared.
    EXPECT_GT(report.issues[0].message.size(), c.prefix.size()) << "the reason follows";
  }
}

TEST_F(InstallBatch, SourcesGoToTheTrashOnlyAfterAnInstallAndNeverFromInsideATarget) {
  const std::string good = archive("Good.mcpack", {{"manifest.json", manifest("Good", "resources", 40)}});
  const std::string empty = archive("Empty.mcpack", {{"readme.txt", "nothing"}});
  const fs::path reinstall = installed("resource_packs", "Kept", manifest("Kept", "resources", 41));
  // Three sources with deletion requested: one that installs, one without a manifest, and a pack
  // folder that is its own install target. Recycling the last would throw away the installed pack
  // itself.
  const auto result = install({good, empty, reinstall.string()}, std::nullopt, true);

  // The exact list proves that neither the failed source nor the folder inside the game was
  // recycled.
  EXPECT_EQ(trash_.recycled(), std::vector<fs::path>{good});
  EXPECT_EQ(result.files[0].details.back(), "Moved source file Good.mcpack to the system trash");
  EXPECT_EQ(actions(result.files[2]), Texts{"reinstalled Kept"});
  EXPECT_EQ(result.files[2].status, InstallStatus::success);

  trash_.fail_with("busy");
  // The recording bin left Good.mcpack where it was, so it can be installed again. A failing bin
  // does not undo the install; it lowers the status to partial with one warning, which leaves out
  // the bin's own reason.
  const auto refused = install({good}, std::nullopt, true);
  EXPECT_EQ(refused.files[0].status, InstallStatus::partial);
  EXPECT_EQ(refused.files[0].issues, (std::vector<AddonInstallProblem>{
                                         {"warning", "move-source-to-trash-failed",
                                          "Install completed, but the source file Good.mcpack could not be moved to the "
                                          "system trash"}}));
}

// Everything below the game folder, folders with a trailing "/".
std::vector<std::string> game_tree(const fs::path& game) {
  // Sorted because directory iteration has no fixed order. The game folder must exist, since the
  // iterator throws otherwise. Empty folders are listed too, so leftovers show up.
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(game); it != fs::recursive_directory_iterator(); ++it)
    out.push_back(fs::relative(it->path(), game).string() + (it->is_directory() ? "/" : ""));
  std::ranges::sort(out);
  return out;
}

TEST_F(InstallBatch, AnEntryLargerThanItDeclaresRefusesItsWholeSourceBeforeAnythingIsPlaced) {
  // 1,000,000 bytes of data under a header that promises far less.
  auto bomb = [](const std::string& name, std::uint64_t declared = 1000) {
    // The third value is the size written in the header, independent of the data that follows it.
    return testing::ZipFixtureEntry{name, std::string(1'000'000, '\0'), declared};
  };
  // Uses raw_zip rather than archive() because the entries need headers that disagree with their
  // data.
  auto raw_archive = [&](const std::string& name, const std::vector<testing::ZipFixtureEntry>& entries) {
    testing::write_bytes(downloads() / name, testing::raw_zip(entries));
    return (downloads() / name).string();
  };
  // Distinct packs, so that no source loses a root to the duplicate rule.
  auto looks = [](int id) { return manifest("Bomb Looks", "resources", id); };
  const std::string logic = manifest("Sound Logic", "data", 51);
  const std::string level = testing::level_dat_bytes(testing::fixture_level_root(), 10);

  struct Case {
    std::string path;
    std::string entry;  // the entry that lies about its size
  };
  // The cases put the lie in different places: beside the manifest, in an entry declared as empty
  // (0 bytes), in the second pack of an addon, in a world's db folder, and in an archive within an
  // archive. For the nested one, the outer sizes are true and the message names the entry by its
  // path in the inner archive.
  const Case cases[] = {
      {raw_archive("Bomb.mcpack", {{"manifest.json", looks(50)}, bomb("bomb.bin")}), "bomb.bin"},
      {raw_archive("Empty.mcpack", {{"manifest.json", looks(53)}, bomb("textures/empty.png", 0)}), "textures/empty.png"},
      // The sound behaviour pack comes first and is written first; it must not stay.
      {raw_archive("Pair.mcaddon", {{"BP/manifest.json", logic}, {"RP/manifest.json", looks(54)}, bomb("RP/bomb.bin")}),
       "RP/bomb.bin"},
      {raw_archive("Bomb.mcworld", {{"level.dat", level}, {"levelname.txt", "Bomb"}, bomb("db/000005.ldb")}),
       "db/000005.ldb"},
      {archive("Nested.mcaddon", {{"Inner.mcpack", testing::raw_zip({{"manifest.json", looks(55)}, bomb("bomb.bin")})}}),
       "bomb.bin"},
  };
  const std::string good = archive("Good.mcpack", {{"manifest.json", manifest("Good", "resources", 52)}});
  Texts paths;
  for (const Case& c : cases) paths.push_back(c.path);
  // A sound source at the end shows that a refusal stops its own source and not the batch.
  paths.push_back(good);

  const auto result = install(paths);
  ASSERT_EQ(result.files.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const AddonInstallReport& report = result.files[i];
    const std::string text = "Archive entry \"" + cases[i].entry + "\" is larger than its declared size";
    EXPECT_EQ(report.status, InstallStatus::failed) << cases[i].path;
    EXPECT_EQ(report.problem, text) << cases[i].path;
    // Other issues may accompany this code, so it is looked for anywhere in the list. The loop
    // below then requires the same text from each issue bearing it.
    EXPECT_TRUE(std::ranges::count(issue_codes(report), "archive-budget-exceeded")) << cases[i].path;
    for (const auto& issue : report.issues) {
      if (issue.code == "archive-budget-exceeded") {
        EXPECT_EQ(issue.message, text);
      }
    }
    EXPECT_TRUE(report.installed_items.empty()) << cases[i].path;
  }
  EXPECT_EQ(result.files.back().status, InstallStatus::success);
  // Only the sound source reached the game; no staging folder is left anywhere.
  EXPECT_EQ(game_tree(game()), (Texts{"behavior_packs/", "minecraftWorlds/", "resource_packs/", "resource_packs/Good/",
                                      "resource_packs/Good/manifest.json"}));
}

// The archive's checksums are what proves the written files: an entry whose data no longer
// matches its CRC-32, or whose compressed data is cut short, refuses the whole source while it is
// written, and nothing reaches the game.
TEST_F(InstallBatch, AnEntryFailingItsChecksumRefusesItsWholeSource) {
  const std::string level = testing::level_dat_bytes(testing::fixture_level_root(), 10);
  std::string table(300'000, '\0');
  // Fills the table with a repeating run of 26 letters starting a, h, o, v, c. The text differs
  // from the other entries, so its first 64 bytes can be located inside the archive.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char>('a' + i * 7 % 26);
  // The damaged entry is placed last, after three sound ones, so files have already been accepted
  // when the failure is met.
  auto world = [&](testing::ZipFixtureEntry damaged) {
    return testing::raw_zip({{"level.dat", level},
                             {"levelname.txt", "Checked"},
                             {"db/000001.ldb", std::string(5000, 'k')},
                             std::move(damaged)});
  };
  // The final false stores the data uncompressed; only then does the table appear literally in the
  // archive, where a byte can be changed without upsetting any size.
  std::string stored = world({"db/000005.ldb", table, std::nullopt, false});
  // One byte of the stored table changed: every size still agrees, only the checksum does not.
  const std::size_t at = stored.find(table.substr(0, 64));
  ASSERT_NE(at, std::string::npos);
  // Flipping this bit switches the case of a letter: index 150,000 holds "q" (1,050,000 % 26 =
  // 16), which becomes "Q". The position lies in the middle of the table, far from the headers.
  stored[at + 150'000] ^= 0x20;
  // The true CRC-32 of the table, from zlib. Flipping its lowest bit below gives a value that is
  // certain to differ.
  const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(table.data()),
                                                    static_cast<uInt>(table.size())));

  // The deflated table with a wrong checksum in its headers, and cut short to 100 bytes.
  const std::string deflated = world({"db/000005.ldb", table, std::nullopt, true, crc ^ 1});
  const std::string cut = world({"db/000005.ldb", table, std::nullopt, true, std::nullopt, 100});
  // Makes sure the cut really removed data; otherwise the third case would test an intact archive.
  ASSERT_LT(cut.size(), deflated.size());

  // A changed byte, a wrong checksum and cut data all have to give this one message, naming the
  // entry.
  const std::string problem = "Failed to read archive entry \"db/000005.ldb\": CRC error";
  struct Case {
    std::string name;
    std::string bytes;
  } cases[] = {{"Checked.mcworld", stored}, {"Deflated.mcworld", deflated}, {"Cut.mcworld", cut}};
  Texts paths;
  for (const Case& c : cases) {
    testing::write_bytes(downloads() / c.name, c.bytes);
    paths.push_back((downloads() / c.name).string());
  }

  const auto result = install(paths);
  ASSERT_EQ(result.files.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(result.files[i].status, InstallStatus::failed) << cases[i].name;
    EXPECT_EQ(result.files[i].problem, problem) << cases[i].name;
    EXPECT_TRUE(result.files[i].installed_items.empty()) << cases[i].name;
  }
  // The worlds folder was created but stays empty: neither the three sound files nor a working
  // folder remain.
  EXPECT_EQ(game_tree(game()), (Texts{"minecraftWorlds/"}));
}

TEST(InstallVersions, CompareByComponentWithMissingPartsAsZero) {
  struct Case {
    std::optional<VersionList> a, b;
    int expected;
  } cases[] = {
      {VersionList{1, 2}, VersionList{1, 2, 0}, 0},
      {std::nullopt, VersionList{0, 0, 0}, 0},
      {std::nullopt, VersionList{0, 0, 1}, -1},
      {VersionList{1, 10, 0}, VersionList{1, 9, 9}, 1},
      {VersionList{-1}, std::nullopt, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(compare_pack_versions(c.a, c.b), c.expected);
}

// The first argument is the container and the second the path looked for inside it, so swapping
// them changes the answer. A folder contains itself, and "/a/bc" is outside "/a/b" although its
// text begins the same way.
TEST(InstallPaths, ContainmentComparesWholeComponents) {
  EXPECT_TRUE(path_within("/a/b", "/a/b"));
  EXPECT_TRUE(path_within("/a/b", "/a/b/c"));
  EXPECT_FALSE(path_within("/a/b", "/a/bc"));
  EXPECT_FALSE(path_within("/a/b/c", "/a/b"));
}

}  // namespace
}  // namespace tessaline::installer

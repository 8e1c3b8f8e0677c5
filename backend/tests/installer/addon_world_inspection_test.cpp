/*
 * Checks how a world's level.dat and a world template's manifest.json are judged before
 * installation. inspect_world turns a root, the level.dat bytes and further path and text pairs
 * into source entries, then hands them to inspect_world_root. The result carries the root, an
 * optional error and an optional display name, and the tests pin exact messages because callers
 * receive them as text. Template checks go through inspect_template_manifest instead, which
 * returns a list of problems that is empty when the manifest is acceptable.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "installer/inspection/world_root.hpp"
#include "support/hostile_input.hpp"
#include "support/source_entries.hpp"
#include "support/world_fixture.hpp"
#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

namespace tessaline::installer {
namespace {

using testing::fixture_level_root;
using testing::level_dat_bytes;
using testing::source_entries;

// An empty root stands for the top of the archive, so the path becomes "level.dat" with no leading
// slash, while "w" gives "w/level.dat". The level.dat pair is inserted ahead of the others because
// entries.front() is passed on as the level.dat entry.
WorldRootInspection inspect_world(const std::string& root, const std::string& level_dat,
                                  std::vector<std::pair<std::string, std::string>> others = {}) {
  const std::string path = root.empty() ? "level.dat" : root + "/level.dat";
  others.insert(others.begin(), {path, level_dat});
  const auto entries = source_entries(others);
  return inspect_world_root(entries, root, entries.front());
}

// Replaces just the LevelName tag of the valid fixture, so a differing result can come from
// nothing but the name.
Json level_named(Json name) {
  Json root = fixture_level_root();
  root["value"]["LevelName"] = nbt_typed("string", std::move(name));
  return root;
}

// Overwrites bytes 4 to 7, the second half of the 8-byte header, so the input must hold at least 8
// bytes. The string is taken by value, which leaves the caller's copy intact for the next case.
std::string with_length_field(std::string bytes, std::int32_t length) {
  std::memcpy(bytes.data() + 4, &length, 4);  // little-endian on every machine this runs on
  return bytes;
}

TEST(WorldRootInspection, UnreadableLevelDat) {
  const std::string good = level_dat_bytes(fixture_level_root());
  // The length an undamaged header declares: everything after the 8 header bytes.
  const std::int32_t body = static_cast<std::int32_t>(good.size() - 8);
  // In order: a header with no data, a zero length, a negative length, a length one byte past the
  // end, and a correct length over bytes that do not parse. All five must end in the same message.
  const std::string cases[] = {
      good.substr(0, 8),
      with_length_field(good, 0),
      with_length_field(good, -1),
      with_length_field(good, body + 1),
      good.substr(0, 8) + std::string(static_cast<std::size_t>(body), '\x07'),
  };
  for (const std::string& bytes : cases) {
    const WorldRootInspection result = inspect_world("Worlds/My World", bytes);
    EXPECT_EQ(result.error, "World at Worlds/My World contains an unreadable level.dat");
    EXPECT_FALSE(result.name);
    EXPECT_EQ(result.root, "Worlds/My World");
  }
  // Bytes past the declared NBT data are ignored.
  EXPECT_FALSE(inspect_world("w", good + "trailing").error);
}

// Exceeding the budget has its own message, apart from the unreadable one, and yields no name
// either. The empty root is shown as "/".
TEST(WorldRootInspection, ALevelDatBeyondTheReadingBudgetIsRefusedAsTooLarge) {
  const WorldRootInspection result = inspect_world("", testing::hostile_level_dat_bytes());
  EXPECT_EQ(result.error, "World at / has a level.dat too large to read");
  EXPECT_FALSE(result.name);
}

// Without StorageVersion the file still parses, so the missing tag is reported rather than an
// unreadable file. "short" has 5 bytes, fewer than the header needs, and fails at the earlier
// stage.
TEST(WorldRootInspection, RequiredTagsAndTheTopLabel) {
  Json root = fixture_level_root();
  root["value"].erase("StorageVersion");
  EXPECT_EQ(inspect_world("", level_dat_bytes(root)).error, "World at / is missing required world metadata in level.dat");
  EXPECT_EQ(inspect_world("", "short").error, "World at / contains an unreadable level.dat");
}

TEST(WorldRootInspection, NameComesFromLevelnameTxtThenLevelName) {
  struct Case {
    std::string what;
    std::optional<std::string> levelname_txt;
    Json level_name;
    std::optional<std::string> name;
  };
  // The first text is trimmed at both ends, then the colon, both quotes and the question mark each
  // become "_", giving "Castle_ _Part 2__". A blank or undecodable levelname.txt falls back to
  // LevelName, which gets the same treatment. Having no usable name is not an error.
  const Case cases[] = {
      {"levelname.txt, made folder-safe", "  Castle: \"Part 2\"?\n", "Ignored", "Castle_ _Part 2__"},
      {"blank levelname.txt", "   ", " Fixture World ", "Fixture World"},
      {"levelname.txt not UTF-8", std::string("\xFF\xFE"), "Fixture World", "Fixture World"},
      {"no levelname.txt", std::nullopt, "Tower/1", "Tower_1"},
      {"nothing usable", "\t", "   ", std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> others;
    // The mixed-case spelling shows that the file is found regardless of letter case.
    if (c.levelname_txt) others.push_back({"w/LevelName.TXT", *c.levelname_txt});
    const WorldRootInspection result = inspect_world("w", level_dat_bytes(level_named(c.level_name)), others);
    EXPECT_FALSE(result.error) << c.what;
    EXPECT_EQ(result.name, c.name) << c.what;
  }
}

TEST(TemplateManifestInspection, ProblemsInOrder) {
  const std::string ok_header = R"({"header": {"lock_template_options": false, "base_game_version": "1.21.0"}})";
  struct Case {
    std::string what;
    std::optional<std::string> manifest;
    std::vector<std::string> problems;
  };
  const std::string t = "World template (.mctemplate) ";
  // A manifest that can't be read, parsed or given a header object yields that one problem. Past
  // that point both header fields are checked, the lock before the version, so two problems can
  // appear together. The lock must be a real boolean, and a version needs three parts whether
  // written as text or as an array.
  const Case cases[] = {
      {"acceptable", ok_header, {}},
      {"array version", R"({"header": {"lock_template_options": true, "base_game_version": [1, 21, 0]}})", {}},
      {"huge numbers", R"({"header": {"lock_template_options": true, "base_game_version": [1, 21, 9999999999]}})", {}},
      {"missing", std::nullopt, {t + "is missing manifest.json"}},
      {"not UTF-8", std::string("{\"header\": \"\xFF\"}"), {t + "has an unreadable manifest.json"}},
      {"not JSON", "header: yes", {t + "has an invalid manifest.json"}},
      {"no header", R"({"format_version": 2})", {t + "manifest is missing a valid header object"}},
      {"array root", "[1]", {t + "manifest is missing a valid header object"}},
      {"lock text, version missing", R"({"header": {"lock_template_options": "true"}})",
       {t + "manifest has an invalid header.lock_template_options", t + "manifest is missing header.base_game_version"}},
      {"lock null", R"({"header": {"lock_template_options": null, "base_game_version": "1.21.0"}})",
       {t + "manifest has an invalid header.lock_template_options"}},
      {"lock missing, two-part version", R"({"header": {"base_game_version": "1.21"}})",
       {t + "manifest is missing header.lock_template_options", t + "manifest has an invalid header.base_game_version"}},
      {"two-part array", R"({"header": {"lock_template_options": true, "base_game_version": [1, 21]}})",
       {t + "manifest has an invalid header.base_game_version"}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> files = {{"Tpl/level.dat", "x"}};
    // Folder and file name both differ in case from the "Tpl" root asked for, and the manifest
    // must still be found.
    if (c.manifest) files.push_back({"tpl/Manifest.json", *c.manifest});
    EXPECT_EQ(inspect_template_manifest(source_entries(files), "Tpl"), c.problems) << c.what;
  }
}

TEST(WorldRootInspection, HostileLevelDatNeverCrashes) {
  const std::vector<std::string> seeds = {level_dat_bytes(fixture_level_root()),
                                          level_dat_bytes(level_named("Small"), 9)};
  testing::for_each_hostile_input(seeds, 2000, 11, [](const std::string& bytes) {
    // The first 12 damaged bytes also serve as levelname.txt, so the name path meets broken text
    // too. substr from 0 is valid even when the input is shorter than that.
    const WorldRootInspection result = inspect_world("w", bytes, {{"w/levelname.txt", bytes.substr(0, 12)}});
    // An inspection may give an error or a name but not both; giving neither is allowed, as a
    // world without a usable name shows.
    EXPECT_FALSE(result.error && result.name);
  });
}

}  // namespace
}  // namespace tessaline::installer

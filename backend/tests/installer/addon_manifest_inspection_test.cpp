/*
 * Checks how a pack manifest is judged and, for format_version 3, repaired. Most tests take a
 * valid manifest from pack_manifest, change one thing and pass it through the inspect helper to
 * inspect_manifest, which reports either an error or a pack folder and kind, along with the header
 * values, dependencies, skin warnings and repaired text. The skins.json rules, the dependency
 * rules and the repair are also called directly, where their results can be seen without the
 * manifest rules around them. The last test feeds damaged manifests through the whole path and
 * checks that the result stays consistent.
 */
#include <gtest/gtest.h>

#include <functional>

#include "installer/inspection/manifest.hpp"
#include "installer/inspection/manifest_repair.hpp"
#include "support/hostile_input.hpp"
#include "support/source_entries.hpp"

namespace tessaline::installer {
namespace {

using testing::pack_manifest;
using testing::png_bytes;
using testing::source_entries;
using testing::test_uuid;

// Puts the manifest ahead of the other files, because entries.front() is handed on as the manifest
// entry. With an empty root the path has no leading slash, so the manifest lies at the top of the
// source.
ManifestInspection inspect(const Json& manifest, std::vector<std::pair<std::string, std::string>> others = {},
                           const std::string& root = "rp") {
  const std::string path = root.empty() ? "manifest.json" : root + "/manifest.json";
  others.insert(others.begin(), {path, json::to_compact(manifest)});
  const auto entries = source_entries(others);
  return inspect_manifest(entries, root, entries.front());
}

Json skin_manifest() { return pack_manifest("Skins", "skin_pack"); }

// ------------------------------------------------------------------ manifest rules

TEST(ManifestInspection, EachRuleRejectsWithItsMessage) {
  const std::string at = "Manifest at rp/manifest.json ";
  struct Case {
    std::string what;
    // Alters a manifest that is otherwise valid, so the rejection can be traced to this one
    // change.
    std::function<void(Json&)> change;
    std::string message;
  };
  // Values that look close to valid are refused as well: "2" is text and not a number, 4 is above
  // the known formats, a UUID of zeros has the right length but is not accepted, and "false" is no
  // boolean. Where a list is checked entry by entry, the message gives the index counted from
  // zero.
  const Case cases[] = {
      {"text format_version", [](Json& m) { m["format_version"] = "2"; }, "is missing or has an invalid format_version"},
      {"format_version 0", [](Json& m) { m["format_version"] = 0; }, "is missing or has an invalid format_version"},
      {"format_version 4", [](Json& m) { m["format_version"] = 4; }, "is missing or has an invalid format_version"},
      {"format_version -1", [](Json& m) { m["format_version"] = -1; }, "is missing or has an invalid format_version"},
      {"header array", [](Json& m) { m["header"] = Json::array(); }, "is missing a valid header object"},
      {"blank name", [](Json& m) { m["header"]["name"] = " \t"; }, "is missing or has an invalid header.name"},
      {"description number", [](Json& m) { m["header"]["description"] = 5; }, "has an invalid header.description"},
      {"zero uuid", [](Json& m) { m["header"]["uuid"] = std::string(32, '0'); },
       "is missing or has an invalid header.uuid"},
      {"two-part version", [](Json& m) { m["header"]["version"] = {1, 0}; }, "has an invalid header.version"},
      {"no modules", [](Json& m) { m["modules"] = Json::array(); }, "is missing a valid modules array"},
      {"blank module type", [](Json& m) { m["modules"][0]["type"] = "  "; }, "has a module entry without a valid type"},
      {"module uuid", [](Json& m) { m["modules"][0]["uuid"] = "nope"; }, "has a module entry without a valid UUID"},
      {"module version", [](Json& m) { m["modules"][0].erase("version"); },
       "has a module entry without a valid version"},
      {"unsupported only",
       [](Json& m) {
         // The message lists each unsupported type once, trimmed and sorted: world_template comes
         // first and occurs twice, yet the text reads "Abc, world_template".
         m["modules"][0]["type"] = "world_template";
         m["modules"].push_back({{"type", " Abc "}, {"uuid", test_uuid(3)}, {"version", "1.0.0"}});
         m["modules"].push_back({{"type", "world_template"}, {"uuid", test_uuid(4)}, {"version", "1.0.0"}});
       },
       "only contains unsupported module type(s): Abc, world_template"},
      {"resources with data",
       [](Json& m) { m["modules"].push_back({{"type", "data"}, {"uuid", test_uuid(3)}, {"version", {1, 0, 0}}}); },
       "mixes multiple pack types"},
      {"resources with unsupported",
       [](Json& m) { m["modules"].push_back({{"type", "javascript"}, {"uuid", test_uuid(3)}, {"version", {1, 0, 0}}}); },
       "mixes supported and unsupported module type(s): javascript"},
      {"module reuses header uuid",
       [](Json& m) {
         // The two spellings differ in dashes, letter case and outer spaces but are the same UUID,
         // so the comparison has to work on a normalised form and not on the raw texts.
         m["header"]["uuid"] = "abcdef01-2345-4678-89ab-cdef01234567";
         m["modules"][0]["uuid"] = " ABCDEF012345467889ABCDEF01234567 ";
       },
       "reuses the header UUID in a module entry"},
      {"format 2 without min_engine_version", [](Json& m) { m["header"].erase("min_engine_version"); },
       "is missing or has an invalid header.min_engine_version"},
      {"capabilities with a number", [](Json& m) { m["capabilities"] = {"chemistry", 1}; },
       "has an invalid capabilities list"},
      {"metadata array", [](Json& m) { m["metadata"] = Json::array(); }, "has an invalid metadata object"},
      {"authors text", [](Json& m) { m["metadata"] = {{"authors", "me"}}; }, "has an invalid metadata.authors list"},
      {"platform_locked text", [](Json& m) { m["header"]["platform_locked"] = "false"; },
       "has an invalid header.platform_locked"},
      {"dependencies object", [](Json& m) { m["dependencies"] = Json::object(); }, "has an invalid dependencies list"},
      {"dependency without version",
       [](Json& m) {
         // The first dependency is valid, which shows that the check goes on past it and that the
         // index in the message belongs to the faulty entry.
         m["dependencies"] = {{{"uuid", test_uuid(5)}, {"version", {1, 0, 0}}}, {{"uuid", test_uuid(6)}}};
       },
       "has an invalid dependencies[1] entry"},
      {"blank subpack folder", [](Json& m) { m["subpacks"] = {{{"folder_name", " "}}}; }, "has an invalid subpacks list"},
      {"settings element not an object", [](Json& m) { m["settings"] = {5}; }, "has an invalid settings[0] entry"},
      {"toggle with blank text",
       [](Json& m) { m["settings"] = {{{"type", "label"}, {"text", ""}}, {{"type", "toggle"}, {"text", "  "}}}; },
       "has an invalid settings[1] entry (missing text)"},
      {"format 3 setting without namespace",
       [](Json& m) {
         // A format 3 setting needs a namespace in its name. The text after "is invalid: " is the
         // same refusal that check_format_v3_settings gives for the name "fog".
         m["format_version"] = 3;
         m["settings"] = {{{"type", "toggle"}, {"text", "Fog"}, {"name", "fog"}}};
       },
       "is invalid: format_version 3 settings[0].name \"fog\" must use the form namespace:setting_name; the namespace "
       "cannot be inferred safely"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that one change cannot leak into the next.
    Json manifest = pack_manifest("Pack", "resources");
    c.change(manifest);
    const ManifestInspection result = inspect(manifest);
    EXPECT_EQ(result.error, at + c.message) << c.what;
    // A rejected manifest must leave both the folder and the kind empty, as the hostile input test
    // at the end relies on the folder to tell the two outcomes apart.
    EXPECT_FALSE(result.pack_folder) << c.what;
    EXPECT_FALSE(result.pack_kind) << c.what;
  }
}

TEST(ManifestInspection, UnreadableManifestIsLabelledByItsPath) {
  // The first text has the shape of JSON but holds a byte that is not valid UTF-8; the second is
  // not JSON at all. Both have to end in the same message.
  for (const std::string bytes : {std::string("{\"format_version\": 2, \"header\": \"\xff\"}"), std::string("no json")}) {
    auto entries = source_entries({{"manifest.json", bytes}});
    entries[0] = make_source_entry("", false);  // a source that is the manifest itself
    // The new entry replaced the one that held the bytes, so they have to be set again. Its path
    // is empty, and the message falls back to the name manifest.json.
    entries[0].content = bytes;
    const ManifestInspection result = inspect_manifest(entries, "", entries[0]);
    EXPECT_EQ(result.error, "Invalid manifest JSON at manifest.json");
    EXPECT_TRUE(result.dependencies.empty());
    EXPECT_FALSE(result.name);
  }
}

// The order of reading decides what survives a rejection: the dependencies come first, then
// format_version, then the header. Code that shows a rejected pack can therefore still have its
// UUID and dependencies.
TEST(ManifestInspection, HeaderValuesReadBeforeARejectionAreKept) {
  Json manifest = pack_manifest("Pack", "resources");
  manifest["header"].erase("name");
  manifest["header"]["uuid"] = "  " + test_uuid(1) + " ";
  manifest["dependencies"] = {{{"uuid", test_uuid(5)}, {"version", "2.1.0"}}};
  ManifestInspection result = inspect(manifest);
  EXPECT_EQ(result.error, "Manifest at rp/manifest.json is missing or has an invalid header.name");
  // The UUID is reported trimmed and without an error of its own, even though the missing name has
  // already decided the rejection.
  EXPECT_EQ(result.uuid, test_uuid(1));
  EXPECT_FALSE(result.name);
  EXPECT_EQ(result.dependencies, (std::vector<PackDependency>{{test_uuid(5), VersionList{2, 1, 0}}}));

  // Before the header is read, nothing of it is reported; the dependencies still are.
  manifest["format_version"] = "1";
  // Now format_version is refused before the header is looked at, so the UUID that was reported a
  // moment ago is gone while the one dependency remains.
  result = inspect(manifest);
  EXPECT_FALSE(result.uuid);
  EXPECT_EQ(result.dependencies.size(), 1u);
}

TEST(ManifestInspection, AcceptedManifestsAndTheirKinds) {
  struct Case {
    std::string what;
    std::string type;
    std::function<void(Json&)> change;
    std::string folder;
    std::string kind;
  };
  // Module types are compared without regard to letter case, and data and script together form one
  // behaviour pack. A format_version of 2.9 loses its fraction, so the rules of format 2 apply.
  const Case cases[] = {
      {"data and script", "data",
       [](Json& m) { m["modules"].push_back({{"type", "Script"}, {"uuid", test_uuid(3)}, {"version", "1.0.0"}}); },
       "behavior_packs", "behavior"},
      {"format 2.9 reads as 2", "resources", [](Json& m) { m["format_version"] = 2.9; }, "resource_packs", "resource"},
      {"format 1 needs no min_engine_version", "resources",
       [](Json& m) {
         m["format_version"] = 1;
         m["header"].erase("min_engine_version");
       },
       "resource_packs", "resource"},
      {"skin pack needs no min_engine_version", "skin_pack", [](Json& m) { m["header"].erase("min_engine_version"); },
       "skin_packs", "skin"},
      {"uuid without dashes", "resources", [](Json& m) { m["header"]["uuid"] = "0123456789abcdef0123456789ABCDEF"; },
       "resource_packs", "resource"},
      {"null lists", "resources",
       [](Json& m) {
         // A null counts as an absent member for these four. The same members with a value of the
         // wrong type are rejected in the table of the first test.
         m["capabilities"] = nullptr;
         m["metadata"] = nullptr;
         m["header"]["description"] = nullptr;
         m["header"]["platform_locked"] = nullptr;
         m["header"]["lock_template_options"] = true;
       },
       "resource_packs", "resource"},
      {"module-name dependencies", "data",
       [](Json& m) {
         // A dependency can name a module in place of a UUID; it may then have the version "beta"
         // in any letter case, and a null uuid beside it counts as absent.
         m["dependencies"] = {{{"module_name", "@minecraft/server"}, {"version", " BETA "}},
                              {{"module_name", "@minecraft/server-ui"}, {"uuid", nullptr}, {"version", "1.2.0-beta"}},
                              {{"uuid", test_uuid(7)}, {"version", {1, 0, 0}}}};
       },
       "behavior_packs", "behavior"},
      {"label with empty text", "resources", [](Json& m) { m["settings"] = {{{"type", "label"}, {"text", ""}}}; },
       "resource_packs", "resource"},
  };
  for (const Case& c : cases) {
    Json manifest = pack_manifest("Pack", c.type);
    c.change(manifest);
    std::vector<std::pair<std::string, std::string>> others;
    // A texture that skins.json lists must exist, or the pack is rejected, so the skin case brings
    // both files along.
    if (c.type == "skin_pack") others = {{"rp/skins.json", R"({"skins":[{"texture":"a.png"}]})"}, {"rp/a.png", png_bytes()}};
    const ManifestInspection result = inspect(manifest, others);
    // The dereference is evaluated only when the expectation fails, that is, when there is an
    // error to print.
    EXPECT_FALSE(result.error) << c.what << ": " << *result.error;
    EXPECT_EQ(result.pack_folder, c.folder) << c.what;
    EXPECT_EQ(result.pack_kind, c.kind) << c.what;
    EXPECT_EQ(result.name, "Pack") << c.what;
  }
}

TEST(ManifestInspection, MinEngineVersionRuleFollowsTheFormatVersion) {
  struct Case {
    int format;
    Json value;  // null here means the member is left out
    bool accepted;
  };
  // Format 1 does without the member, format 2 demands it as a list of numbers, and format 3
  // accepts it as text or leaves it out, since the repair then fills it in. The parts have an
  // upper limit as well: 65535 passes in format 2, while 70000 is refused in all three formats.
  const Case cases[] = {
      {1, nullptr, true},         {2, nullptr, false},          {3, nullptr, true},
      {1, "1.20.0", false},       {2, "1.20.0", false},         {3, "1.21.100", true},
      {1, {1, 70000, 0}, false},  {2, {1, 70000, 0}, false},    {3, {1, 70000, 0}, false},
      {2, {1, 65535, 0}, true},
  };
  for (const Case& c : cases) {
    Json manifest = pack_manifest("Pack", "resources");
    manifest["format_version"] = c.format;
    // null is a marker in the table, not a value to store: the member is erased, so the case is
    // about absence.
    if (c.value.is_null()) manifest["header"].erase("min_engine_version");
    else manifest["header"]["min_engine_version"] = c.value;
    const ManifestInspection result = inspect(manifest);
    EXPECT_EQ(!result.error.has_value(), c.accepted) << c.format << " " << c.value.dump() << ": " << result.error.value_or("");
  }
}

TEST(ManifestInspection, DependencyEntries) {
  struct Case {
    Json element;
    bool valid;
  };
  // "beta" is a version for a module name but not for a UUID. An entry with a module name must not
  // have a uuid other than null, and an empty module name is refused even beside a valid UUID,
  // whereas a null one is ignored.
  const Case cases[] = {
      {{{"module_name", "@minecraft/server"}, {"version", "beta"}}, true},
      {{{"module_name", "@minecraft/server"}, {"version", "bEtA "}}, true},
      {{{"module_name", "@minecraft/server"}, {"version", 1}}, false},
      {{{"module_name", "@minecraft/server"}, {"version", "betas"}}, false},
      {{{"module_name", "@minecraft/server"}, {"uuid", "x"}, {"version", "1.0.0"}}, false},
      {{{"module_name", ""}, {"uuid", test_uuid(2)}, {"version", "1.0.0"}}, false},
      {{{"module_name", nullptr}, {"uuid", test_uuid(2)}, {"version", "1.0.0"}}, true},
      {{{"uuid", test_uuid(2)}}, false},
      {{{"uuid", test_uuid(2)}, {"version", "beta"}}, false},
      {Json::array({1}), false},
  };
  // Streams the entry itself, since the cases have no description of their own.
  for (const Case& c : cases) EXPECT_EQ(is_valid_dependency_entry(c.element), c.valid) << c.element.dump();

  // The list keeps UUID dependencies in order, whether or not they are valid, with their versions.
  const Json root = {{"dependencies",
                      {{{"uuid", " abc "}, {"version", "1.2"}},
                       {{"module_name", "@minecraft/server"}, {"version", "beta"}},
                       {{"uuid", test_uuid(3)}, {"version", "x.y"}},
                       {{"uuid", "  "}, {"version", "1.0.0"}}}}};
  // " abc " is no valid UUID but is kept, trimmed, so that the pack can still be reported with
  // what it asks for. The unreadable version "x.y" becomes an empty one without dropping its
  // entry, while the module dependency and the blank UUID are left out.
  EXPECT_EQ(manifest_dependencies(root),
            (std::vector<PackDependency>{{"abc", VersionList{1, 2}}, {test_uuid(3), std::nullopt}}));
}

// ------------------------------------------------------------------ skins.json

SkinsInspection inspect_skins(const std::vector<std::pair<std::string, std::string>>& files) {
  auto result = inspect_skins_json(source_entries(files), "Skins", "My Skins");
  // A non-fatal check, because the fatal ASSERT macros cannot be used in a function that returns a
  // value. After a failure the empty result below lets the caller go on.
  EXPECT_TRUE(result) << (result ? "" : result.error());
  return result ? *result : SkinsInspection{};
}

// Reduces the issues to their codes in the order they were raised and checks on the way that none
// is more severe than a warning, so the callers need to compare only the codes.
std::vector<std::string> warning_codes(const std::vector<AddonInstallProblem>& issues) {
  std::vector<std::string> out;
  for (const AddonInstallProblem& issue : issues) {
    EXPECT_EQ(issue.severity, "warning");
    out.push_back(issue.code);
  }
  return out;
}

TEST(SkinsInspection, FileLevelProblemsGiveOneWarning) {
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string code;
  };
  // An entry path ending in a slash is a folder and does not count as the file. The parser is
  // strict here: a comment or a trailing comma makes the file invalid, though an installed
  // manifest.json with the same flaws is accepted. Readable JSON without a list of skins, whatever
  // its root, counts as an empty list.
  const Case cases[] = {
      {"missing", {}, "missing-skins-json"},
      {"a folder of that name", {{"Skins/skins.json/", ""}}, "missing-skins-json"},
      {"not UTF-8", {{"Skins/skins.json", "{\"skins\": [\"\xC0\"]}"}}, "unreadable-skins-json"},
      {"comment", {{"Skins/skins.json", "{\"skins\": [] // none\n}"}}, "invalid-skins-json"},
      {"trailing comma", {{"Skins/skins.json", "{\"skins\": [{\"texture\": \"a.png\"},]}"}}, "invalid-skins-json"},
      {"array root", {{"Skins/skins.json", "[]"}}, "empty-skins-list"},
      {"empty object", {{"Skins/skins.json", "{}"}}, "empty-skins-list"},
      {"skins object", {{"Skins/skins.json", R"({"skins": {"texture": "a.png"}})"}}, "empty-skins-list"},
  };
  for (const Case& c : cases) {
    const SkinsInspection result = inspect_skins(c.files);
    // Exactly one code is expected, so a problem with the file as a whole must not bring further
    // warnings with it.
    EXPECT_EQ(warning_codes(result.issues), std::vector<std::string>{c.code}) << c.what;
    EXPECT_TRUE(result.skin_textures.empty()) << c.what;
  }
  EXPECT_EQ(inspect_skins({}).issues.front().message,
            "Skin pack \"My Skins\" is missing skins.json; no skins will be available.");
}

TEST(SkinsInspection, EntriesWarnInOrderAndTexturesAreFoundIgnoringCase) {
  const std::string skins = "\xEF\xBB\xBF" R"({"skins": [
      5,
      {"texture": "  "},
      {"texture": " ../escape.png "},
      {"texture": "C:/steve.png"},
      {"texture": "Textures\\Steve.PNG"},
      {"texture": "textures/steve.png"},
      {"geometry": "geometry.humanoid"}
  ]})";
  // Seven entries give five warnings, as the two Steve entries are in order. Neither the folder
  // nor the file name matches "Skins/skins.json" in letter case, and both are found all the same.
  // A backslash in a texture path works as a separator.
  const SkinsInspection result = inspect_skins({{"skins/SKINS.JSON", skins}, {"Skins/textures/STEVE.png", png_bytes()}});
  EXPECT_EQ(warning_codes(result.issues), (std::vector<std::string>{"invalid-skin-entry", "skin-entry-without-texture",
                                                                    "unsafe-skin-texture-path", "unsafe-skin-texture-path",
                                                                    "skin-entry-without-texture"}));
  // The third warning belongs to the third entry, and its message quotes the path without the
  // outer spaces.
  EXPECT_EQ(result.issues[2].message,
            "Skin pack \"My Skins\" references an unsafe texture path \"../escape.png\" that will be skipped.");
  EXPECT_EQ(result.issues[0].message, "Skin pack \"My Skins\" contains an invalid skin entry that will be skipped.");
  // Both spellings name one texture; the later one is kept, with its own letter case.
  EXPECT_EQ(result.skin_textures, (std::map<std::string, std::string>{{"textures/steve.png", "textures/steve.png"}}));
}

TEST(SkinsInspection, MissingTextureFailsAndDropsWarnings) {
  // The number 5 would give a warning, but alex.png is missing, and the result holds either a
  // value or an error. The warning collected first is therefore lost with the failure.
  auto result = inspect_skins_json(
      source_entries({{"Skins/skins.json", R"({"skins": [5, {"texture": " alex.png "}]})"}, {"Skins/steve.png", png_bytes()}}),
      "Skins", "My Skins");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "skins.json references missing texture \"alex.png\"");

  // Through the manifest the failure is the rejection, without the "Manifest at" prefix.
  const ManifestInspection inspection = inspect(skin_manifest(), {{"rp/skins.json", R"({"skins":[{"texture":"x.png"}]})"}});
  EXPECT_EQ(inspection.error, "skins.json references missing texture \"x.png\"");
}

TEST(SkinsInspection, WarningsReachTheManifestResultUnlessALaterRuleRejects) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"rp/skins.json", R"({"skins":[{"texture":"a.png"}, {"texture": 3}]})"}, {"rp/a.png", png_bytes()}};
  // A texture that is not text is treated like an absent one: the entry is skipped with a warning,
  // and the valid a.png beside it is kept.
  ManifestInspection accepted = inspect(skin_manifest(), files);
  ASSERT_FALSE(accepted.error);
  EXPECT_EQ(warning_codes(accepted.issues), std::vector<std::string>{"skin-entry-without-texture"});
  EXPECT_EQ(accepted.issues[0].message,
            "Skin pack \"Skins\" contains a skin entry without a texture that will be skipped.");
  EXPECT_EQ(accepted.skin_textures, (std::map<std::string, std::string>{{"a.png", "a.png"}}));

  // The subpacks are checked after skins.json, so by then the warning and the texture have been
  // found. The rejection has to take them out again, unlike the UUID and the dependencies, which a
  // rejected result keeps.
  Json manifest = skin_manifest();
  manifest["subpacks"] = {{{"folder_name", ""}}};
  const ManifestInspection rejected = inspect(manifest, files);
  EXPECT_EQ(rejected.error, "Manifest at rp/manifest.json has an invalid subpacks list");
  EXPECT_TRUE(rejected.issues.empty());
  EXPECT_TRUE(rejected.skin_textures.empty());
}

// ------------------------------------------------------------------ format_version 3 repair

Json v3_manifest() {
  // The starting point for the repair tests: its versions are texts and min_engine_version is
  // exactly the lowest one allowed, so the repair finds nothing to do. A note or a new text then
  // comes from what the test itself changed.
  Json manifest = pack_manifest("Pack", "resources");
  manifest["format_version"] = 3;
  manifest["header"]["version"] = "1.0.0";
  manifest["header"]["min_engine_version"] = "1.21.100";
  manifest["modules"][0]["version"] = "1.0.0";
  return manifest;
}

TEST(FormatV3Repair, OutputIsSortedIndentedAndNotesFollowTheChanges) {
  // Member order of the input is not kept; floats, escapes and non-ASCII text come out as JSON writes them.
  const std::string input = R"({
    "modules": [{"version": [1, 0, 0], "uuid": "22222222-2222-4222-8222-222222222222", "type": "resources"}],
    "header": {"version": [1, 0, 0], "uuid": "11111111-1111-4111-8111-111111111111", "name": "Pâck \"Q\"\t",
               "min_engine_version": [1, 20, 0], "scale": 0.5, "big": 1e21},
    "format_version": 3,
    "dependencies": [{"version": [2, 1, 0], "uuid": "33333333-3333-4333-8333-333333333333"}],
    "subpacks": [{"name": "High", "folder_name": "high", "memory_tier": 2},
                 {"folder_name": "low", "name": "Low"},
                 {"folder_name": "mid", "memory_performance_tier": 1, "memory_tier": 5}],
    "metadata": {"authors": [], "extra": {}}
  })";
  // The three subpacks show the three ways to a memory_performance_tier: "high" has its
  // memory_tier renamed with the value 2 kept, "low" gets the default 0, and "mid" already has the
  // member, so both of its values stay as they are. Empty lists and objects stay on one line, and
  // the text ends with a line break.
  const std::string expected = R"({
  "dependencies": [
    {
      "uuid": "33333333-3333-4333-8333-333333333333",
      "version": "2.1.0"
    }
  ],
  "format_version": 3,
  "header": {
    "big": 1e21,
    "min_engine_version": "1.21.100",
    "name": "Pâck \"Q\"\t",
    "scale": 0.5,
    "uuid": "11111111-1111-4111-8111-111111111111",
    "version": "1.0.0"
  },
  "metadata": {
    "authors": [],
    "extra": {}
  },
  "modules": [
    {
      "type": "resources",
      "uuid": "22222222-2222-4222-8222-222222222222",
      "version": "1.0.0"
    }
  ],
  "subpacks": [
    {
      "folder_name": "high",
      "memory_performance_tier": 2,
      "name": "High"
    },
    {
      "folder_name": "low",
      "memory_performance_tier": 0,
      "name": "Low"
    },
    {
      "folder_name": "mid",
      "memory_performance_tier": 1,
      "memory_tier": 5
    }
  ]
}
)";
  auto entries = source_entries({{"rp/manifest.json", input}});
  // Calls inspect_manifest directly because the inspect helper would write the manifest out again
  // from parsed JSON, and this test is about the text as it was typed.
  const ManifestInspection result = inspect_manifest(entries, "rp", entries[0]);
  ASSERT_FALSE(result.error) << *result.error;
  EXPECT_EQ(result.repaired_manifest, expected);
  // The order of the notes is fixed by the steps of the repair and not by the input, where the
  // modules come before the header. min_engine_version is both raised and turned into text but
  // gets a single note, and the subpack "mid" gets none.
  EXPECT_EQ(result.repair_notes, (std::vector<std::string>{
                                     "Raised format_version 3 min_engine_version to 1.21.100 (was 1.20.0)",
                                     "Converted format_version 3 header.version to string form \"1.0.0\"",
                                     "Converted format_version 3 modules[0].version to string form \"1.0.0\"",
                                     "Converted format_version 3 dependencies[0].version to string form \"2.1.0\"",
                                     "Converted format_version 3 subpacks[0].memory_tier to memory_performance_tier",
                                     "Added format_version 3 subpacks[1].memory_performance_tier with default value 0",
                                 }));
}

TEST(FormatV3Repair, MinEngineVersionNotes) {
  struct Case {
    Json value;  // discarded: the member is left out
    std::optional<std::string> note;
    std::string written;
  };
  const Case cases[] = {
      {"1.21.100", std::nullopt, "1.21.100"},
      {"1.21.101-beta", std::nullopt, "1.21.101-beta"},
      {{1, 21, 110}, "Converted format_version 3 min_engine_version to string form \"1.21.110\"", "1.21.110"},
      {{1, 21, 100, 0}, "Converted format_version 3 min_engine_version to string form \"1.21.100.0\"", "1.21.100.0"},
      {{2}, "Converted format_version 3 min_engine_version to string form \"2\"", "2"},
      {{1, 20, 0}, "Raised format_version 3 min_engine_version to 1.21.100 (was 1.20.0)", "1.21.100"},
      {"1.20.80", "Raised format_version 3 min_engine_version to 1.21.100 (was 1.20.80)", "1.21.100"},
      {{1, 21}, "Raised format_version 3 min_engine_version to 1.21.100 (was 1.21)", "1.21.100"},
      {Json::array(), "Raised format_version 3 min_engine_version to 1.21.100 (was unknown)", "1.21.100"},
      {Json(Json::value_t::discarded), "Raised format_version 3 min_engine_version to 1.21.100 (was unset)", "1.21.100"},
  };
  for (const Case& c : cases) {
    Json manifest = v3_manifest();
    if (c.value.is_discarded()) manifest["header"].erase("min_engine_version");
    else manifest["header"]["min_engine_version"] = c.value;
    // The result has two layers: a failure means the manifest cannot be repaired, and a success
    // holding an empty optional means that there was nothing to change.
    auto repair = repair_format_v3_manifest(manifest);
    ASSERT_TRUE(repair) << repair.error();
    if (!c.note) {
      EXPECT_FALSE(*repair) << c.value.dump();
      continue;
    }
    ASSERT_TRUE(*repair) << c.value.dump();
    // One note and no more, which also shows that the rest of the base manifest was left alone.
    EXPECT_EQ((*repair)->notes, std::vector<std::string>{*c.note});
    // Reads the written text back, so the check covers what would end up in the file and not just
    // the note about it.
    auto written = json::parse_text((*repair)->text);
    ASSERT_TRUE(written);
    EXPECT_EQ((*written)["header"]["min_engine_version"], c.written) << c.value.dump();
  }
}

TEST(FormatV3Repair, OnlyIntegerFormatThreeIsRepaired) {
  Json manifest = v3_manifest();
  // A list here would be converted in format 3, so an empty repair below proves that the repair
  // was skipped and not merely without work.
  manifest["header"]["version"] = {1, 0, 0};
  // 3.0 is stored as a floating-point number, which the repair does not take for the integer 3.
  manifest["format_version"] = 3.0;
  auto repair = repair_format_v3_manifest(manifest);
  ASSERT_TRUE(repair);
  EXPECT_FALSE(*repair);
  // The inspection still reads 3.0 as format 3 and accepts the manifest as found.
  const ManifestInspection result = inspect(manifest);
  EXPECT_FALSE(result.error);
  EXPECT_FALSE(result.repaired_manifest);

  manifest["format_version"] = 3;
  manifest["header"] = "x";
  // With the integer 3 the repair does run, and a header that is no object makes it fail instead
  // of returning an empty repair.
  repair = repair_format_v3_manifest(manifest);
  ASSERT_FALSE(repair);
  EXPECT_EQ(repair.error(), "format_version 3 manifest is missing a valid header");
}

TEST(FormatV3Repair, SettingsRules) {
  const Json toggle = {{"type", "toggle"}, {"text", "Fog"}, {"name", "pack:fog"}};
  // Returns a copy of the valid toggle with the given members replaced. A discarded value removes
  // its member, which leaves null free to be tested as a real value.
  auto with = [&](Json change) {
    Json element = toggle;
    for (auto& [key, value] : change.items()) {
      if (value.is_discarded()) element.erase(key);
      else element[key] = value;
    }
    return element;
  };
  const Json gone(Json::value_t::discarded);
  struct Case {
    Json settings;  // discarded: no settings member
    std::optional<std::string> refusal;
  };
  // A name needs exactly one colon with text on both sides and no space within; outer spaces are
  // ignored. Duplicates are looked for among the trimmed names with letter case kept, and across
  // setting types, so a label can clash with a toggle, but "Pack:fog" and "pack:fog" are two
  // settings. A label may have empty text, though the member has to be there. Unlike module types,
  // setting types are compared exactly, so "Toggle" is refused.
  const Case cases[] = {
      {gone, std::nullopt},
      {Json::array({toggle, {{"type", "label"}, {"text", ""}}, with({{"name", " my-pack.v2:fog_2 "}})}), std::nullopt},
      {nullptr, "format_version 3 settings must be an array"},
      {Json::array({toggle, 3}), "format_version 3 settings[1] must be an object"},
      {Json::array({{{"type", "label"}}}), "format_version 3 settings[0].text is missing"},
      {Json::array({with({{"text", " "}})}), "format_version 3 settings[0].text is missing"},
      {Json::array({with({{"type", "Toggle"}})}), "format_version 3 settings[0] has unsupported or missing type"},
      {Json::array({with({{"type", gone}})}), "format_version 3 settings[0] has unsupported or missing type"},
      {Json::array({with({{"name", gone}})}), "format_version 3 settings[0].name is missing"},
      {Json::array({with({{"name", 7}})}), "format_version 3 settings[0].name must be a string"},
      {Json::array({with({{"name", "  "}})}), "format_version 3 settings[0].name must not be empty"},
      {Json::array({with({{"name", "fog"}})}),
       "format_version 3 settings[0].name \"fog\" must use the form namespace:setting_name; the namespace cannot be "
       "inferred safely"},
      {Json::array({with({{"name", "a:b:c"}})}),
       "format_version 3 settings[0].name \"a:b:c\" must use the form namespace:setting_name; the namespace cannot be "
       "inferred safely"},
      {Json::array({with({{"name", ":fog"}})}),
       "format_version 3 settings[0].name \":fog\" must use the form namespace:setting_name; the namespace cannot be "
       "inferred safely"},
      {Json::array({with({{"name", "pack:f g"}})}),
       "format_version 3 settings[0].name \"pack:f g\" must use the form namespace:setting_name; the namespace cannot "
       "be inferred safely"},
      {Json::array({toggle, {{"type", "label"}, {"text", "x"}, {"name", "pack:fog"}}, with({{"name", " pack:fog "}})}),
       "format_version 3 settings[2].name \"pack:fog\" duplicates another setting"},
      {Json::array({toggle, with({{"name", "Pack:fog"}})}), std::nullopt},
  };
  for (const Case& c : cases) {
    Json manifest = v3_manifest();
    if (!c.settings.is_discarded()) manifest["settings"] = c.settings;
    // The check on its own and the repair must give the same refusal, because the inspection and
    // the repair are both expected to word it alike.
    EXPECT_EQ(check_format_v3_settings(manifest), c.refusal) << c.settings.dump();
    auto repair = repair_format_v3_manifest(manifest);
    if (c.refusal) {
      ASSERT_FALSE(repair);
      EXPECT_EQ(repair.error(), *c.refusal);
    } else {
      ASSERT_TRUE(repair) << repair.error();
      // Settings are only checked, not rewritten, so even the name with outer spaces leads to no
      // repair.
      EXPECT_FALSE(*repair) << "valid settings alone need no repair";
    }
  }
}

TEST(FormatV3Repair, VersionConversionLeavesTextsAndUnreadableValues) {
  // A text is already in its final form, and the other four hold no version that could be written
  // out. They have to stay unchanged and without a note, so the repair does not invent a version.
  for (const Json& value : {Json("1.0.0"), Json(nullptr), Json(5), Json::array(), Json::array({"a"})}) {
    Json copy = value;
    std::vector<std::string> notes;
    convert_version_to_text(copy, "header.version", notes);
    EXPECT_EQ(copy, value);
    EXPECT_TRUE(notes.empty()) << value.dump();
  }
  // Numbers and numeric texts may be mixed in one list: 1, "2" and 3 are joined to "1.2.3". The
  // label passed in appears in the note as it is given.
  Json version = {1, "2", 3};
  std::vector<std::string> notes;
  convert_version_to_text(version, "modules[4].version", notes);
  EXPECT_EQ(version, "1.2.3");
  EXPECT_EQ(notes, std::vector<std::string>{"Converted format_version 3 modules[4].version to string form \"1.2.3\""});
  EXPECT_EQ(version_display_text(std::nullopt), "unknown");
  // An empty list of parts is shown like an absent version, which avoids a note with nothing
  // between the brackets.
  EXPECT_EQ(version_display_text(VersionList{}), "unknown");
}

// ------------------------------------------------------------------ hostile input

TEST(ManifestInspection, HostileManifestsNeverCrash) {
  Json v3 = v3_manifest();
  // Adds a setting and an old memory_tier, so that this seed reaches both the settings check and
  // the subpack repair.
  v3["settings"] = {{{"type", "slider"}, {"text", "Fog"}, {"name", "pack:fog"}}};
  v3["subpacks"] = {{{"folder_name", "a"}, {"memory_tier", 1}}};
  const std::vector<std::string> seeds = {
      json::to_compact(pack_manifest("Pack", "resources")), json::to_compact(v3), json::to_compact(skin_manifest()),
      R"({"format_version":1,"header":{"name":"x"},"dependencies":[{"module_name":"m","version":"beta"}]} // c)"};
  // Holds a usable texture, an unsafe path and an entry that is no object, so that inputs which
  // still read as a skin pack run through several branches of the skin rules as well.
  const std::string skins = R"({"skins":[{"texture":"a.png"},{"texture":"../b.png"},7]})";
  testing::for_each_hostile_input(seeds, 3000, 7, [&](const std::string& bytes) {
    // Only the manifest varies. The other two files stay valid entries of the source, and the
    // manifest is the first entry, as inspect_manifest needs it here.
    auto entries = source_entries({{"p/manifest.json", bytes}, {"p/skins.json", skins}, {"p/a.png", png_bytes()}});
    const ManifestInspection result = inspect_manifest(entries, "p", entries[0]);
    // Accepted exactly when a pack folder and kind were decided.
    EXPECT_EQ(result.error.has_value(), !result.pack_folder.has_value());
    // Whatever the input was, a repaired text has to be readable JSON again, since it is meant to
    // take the place of the manifest.
    if (result.repaired_manifest) EXPECT_TRUE(json::parse_text(*result.repaired_manifest));
  });
}

}  // namespace
}  // namespace tessaline::installer

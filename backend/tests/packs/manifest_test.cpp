/*
 * Checks how pack manifests are read: versions as text or arrays, version suffixes, UUID text,
 * pack details and subpack entries. The table tests send each row through a parser and name the
 * failing row in the output. Tests on the PackDetails fixture mostly write a manifest to a temp
 * folder and compare the compact JSON of the reply, so key order and left-out keys are checked
 * too. The command test reads packs through an App whose file roots are a temp game folder, which
 * adds the location check to the same reading.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/app.hpp"
#include "packs/manifest.hpp"
#include "shell/local_file.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(TESSALINE_FIXTURES_DIR) / "manifest";

// Uses EXPECT because ASSERT needs a void function. Text that does not parse marks the test as
// failed and yields a null Json instead of dereferencing an empty optional.
Json parse(const char* text) {
  auto value = json::parse_text(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : Json();
}

// Keeps "no version" apart from an empty list: nullopt prints "absent", an empty list prints "[]".
// The row for [] relies on this.
std::string show(const std::optional<VersionList>& version) {
  if (!version) return "absent";
  std::string out;
  for (auto part : *version) out += (out.empty() ? "" : ",") + std::to_string(part);
  return "[" + out + "]";
}

// Goes through the list overload so that a triple and a list with the same numbers print the same
// text.
std::string show(const std::optional<VersionTriple>& version) {
  return version ? show(VersionList(version->begin(), version->end())) : "absent";
}

TEST(ManifestVersions, EachReaderHasItsOwnTolerance) {
  struct Case {
    const char* json;
    const char* lenient;  // pack_version_from_json: never fails
    const char* list;     // parse_version_list
    const char* triple;   // parse_version_text
  };
  // Integers keep their low 32 bits, so 4294967297 (2^32 + 1) becomes 1 and 2147483648 turns
  // negative, while 1e300 stops at 2147483647. 18446744073709551615 also stops there; its low 32
  // bits would have given -1. In "1.-2.3" the suffix starts at the dash, so the core "1." has the
  // pieces "1" and "", read as [1,0].
  const Case cases[] = {
      {R"("1.2.3")", "[1,2,3]", "[1,2,3]", "[1,2,3]"},
      {R"(" 1.20.0 ")", "[1,20,0]", "[1,20,0]", "[1,20,0]"},
      {R"("1.2.3-beta")", "[1,2,3]", "[1,2,3]", "[1,2,3]"},
      {R"("1.2.3-beta.1+exp.sha.5114f85")", "[1,2,3]", "[1,2,3]", "[1,2,3]"},
      {R"("v1.2.3")", "[0,2,3]", "absent", "absent"},
      {R"("1.2")", "[1,2]", "[1,2]", "absent"},
      {R"("1.2.3.4")", "[1,2,3,4]", "[1,2,3,4]", "absent"},
      {R"("")", "[0]", "absent", "absent"},
      // A rejected suffix leaves "0-bad suffix" as the last piece.
      {R"("1.0.0-bad suffix")", "[1,0,0]", "absent", "absent"},
      {R"("1.2.3+")", "[1,2,0]", "absent", "absent"},
      {R"("1..3")", "[1,0,3]", "[1,0,3]", "absent"},
      {R"("1.x.3")", "[1,0,3]", "absent", "absent"},
      {R"("1.-2.3")", "[1,0]", "[1,0]", "absent"},
      {R"("2147483648.0.0")", "[0,0,0]", "absent", "absent"},
      {R"([1, 21, 0])", "[1,21,0]", "[1,21,0]", "[1,21,0]"},
      {R"([1, 2, 3.0])", "[1,2,3]", "[1,2,3]", "[1,2,3]"},
      {R"([1, 2, 3.5])", "[1,2,3]", "[1,2,3]", "absent"},
      {R"([1, -2, 3])", "[1,-2,3]", "[1,-2,3]", "absent"},
      {R"([1, 2, 2147483648])", "[1,2,-2147483648]", "[1,2,-2147483648]", "absent"},
      {R"([4294967297, 1e300, -1e300])", "[1,2147483647,-2147483648]", "[1,2147483647,-2147483648]", "absent"},
      {R"([18446744073709551615])", "[2147483647]", "[2147483647]", "absent"},
      {R"([1.9, "2", true])", "[1,2,0]", "absent", "absent"},
      {R"([1, " 2 ", ""])", "[1,0,0]", "[1,2,0]", "absent"},
      {R"([1, null])", "[1,0]", "absent", "absent"},
      {R"([])", "[]", "absent", "absent"},
      {R"(5)", "[1,0,0]", "absent", "absent"},
      {R"(null)", "[1,0,0]", "absent", "absent"},
      {R"({"major": 1})", "[1,0,0]", "absent", "absent"},
  };
  // EXPECT lets all three readers report on a row, and later rows still run after a mismatch.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Json value = parse(c.json);
    EXPECT_EQ(show(pack_version_from_json(value)), c.lenient);
    EXPECT_EQ(show(parse_version_list(value)), c.list);
    EXPECT_EQ(show(parse_version_text(value)), c.triple);
  }
}

// Numbers built from C++ ints can be stored as signed, unlike non-negative numbers read from text.
// A check that accepts only unsigned storage would lose the 20 here; -20 must still be refused.
TEST(ManifestVersions, NonNegativeIntegersBuiltInCodeCountAsVersions) {
  EXPECT_EQ(show(parse_version_text(Json::array({1, 20, 0}))), "[1,20,0]");
  EXPECT_EQ(show(parse_version_text(Json::array({1, -20, 0}))), "absent");
}

TEST(ManifestVersions, SuffixRule) {
  struct Case {
    const char* text;
    // The outer nullopt means the text is refused, the inner one that it has no suffix. A suffix
    // keeps its leading sign and runs to the end, so "1.2.3-alpha-1+build.7" splits once, at the
    // first dash.
    std::optional<std::pair<std::string, std::optional<std::string>>> split;
  };
  const Case cases[] = {
      {"1.2.3", {{"1.2.3", std::nullopt}}},
      {"1.2.3-rc.1", {{"1.2.3", "-rc.1"}}},
      {"1.2.3-alpha-1+build.7", {{"1.2.3", "-alpha-1+build.7"}}},
      {"1.2.3+build", {{"1.2.3", "+build"}}},
      {"1.2.3-", std::nullopt},
      {"1.2.3-rc..1", std::nullopt},
      {"1.2.3-rc+", std::nullopt},
      {"1.2.3+a+b", std::nullopt},
      {"1.2.3-r\xc3\xa9", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto split = strip_version_suffix(c.text);
    // Once this holds and the empty case is skipped, both optionals have a value and may be
    // dereferenced below.
    ASSERT_EQ(split.has_value(), c.split.has_value());
    if (!split) continue;
    EXPECT_EQ(split->core, c.split->first);
    EXPECT_EQ(split->suffix, c.split->second);
  }
}

TEST(ManifestUuid, AcceptsPlainAndDashedFormsOnly) {
  // The rows with a misplaced dash, a trailing dash and braces are all 36 characters long, like a
  // proper dashed UUID, so a length check alone would let them in. The em space literal is split
  // in two because the hex escape would otherwise swallow the digits after it.
  const std::pair<const char*, bool> cases[] = {
      {"3f2a8c1e-5b7d-4e9f-a1c2-0d4e6f8a9b1c", true},
      {"3F2A8C1E-5B7D-4E9F-A1C2-0D4E6F8A9B1C", true},
      {"3f2a8c1e5b7d4e9fa1c20d4e6f8a9b1c", true},
      {" \t3f2a8c1e-5b7d-4e9f-a1c2-0d4e6f8a9b1c\n", true},
      {"\xe2\x80\x83" "3f2a8c1e5b7d4e9fa1c20d4e6f8a9b1c", true},  // em space around counts as white space
      {"3f2a8c1e5-b7d-4e9f-a1c2-0d4e6f8a9b1c", false},          // dash in the wrong place
      {"3f2a8c1e-5b7d-4e9f-a1c2-0d4e6f8a9b1-", false},
      {"3f2a8c1e5b7d4e9fa1c20d4e6f8a9b1", false},                // 31 digits
      {"3f2a8c1e5b7d4e9fa1c20d4e6f8a9b1c0", false},              // 33 digits
      {"3g2a8c1e5b7d4e9fa1c20d4e6f8a9b1c", false},
      {"00000000-0000-0000-0000-000000000000", false},
      {"00000000000000000000000000000000", false},
      {"{3f2a8c1e-5b7d-4e9f-a1c2-0d4e6f8a9b}", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_uuid_text(text), expected) << text;
}

// Gives each test its own temp folder and counter, since GoogleTest builds a new fixture object
// per test.
class PackDetails : public ::testing::Test {
 protected:
  // Each call gets a new folder (pack1, pack2 and so on), so a row in a loop can't pick up the
  // manifest of the row before.
  std::filesystem::path pack_with(const std::string& manifest) {
    auto folder = dir_.path() / ("pack" + std::to_string(++count_));
    std::filesystem::create_directories(folder);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read. Binary mode keeps the bytes as given.
    std::ofstream(folder / "manifest.json", std::ios::binary) << manifest;
    return folder;
  }
  // Hands the optional on unchecked, so a failed read shows up as the text "null".
  std::string reply_of(const std::filesystem::path& folder) {
    return json::to_compact(serialize_pack_details_reply(read_pack_details(folder)));
  }

  TempDir dir_;
  int count_ = 0;
};

TEST_F(PackDetails, ReplyOfAHandWrittenManifest) {
  EXPECT_EQ(reply_of(kFixtures / "detailed_pack"),
            R"({"formatVersion":2,"minEngineVersion":[1,20,0],"packScope":"world",)"
            R"("modules":[{"type":"resources","version":[1,0,7]},{"type":"script"}],)"
            R"("authors":["Ann","Bob"],"license":"MIT","generatedWith":"blockbench, bridge 1.2.0"})");
}

TEST_F(PackDetails, UnreadableManifestGivesNull) {
  EXPECT_EQ(reply_of(kFixtures / "broken_pack"), "null");
  EXPECT_EQ(reply_of(dir_.path() / "no_such_pack"), "null");
  // A lone 0xE9 byte before the closing quote is not valid UTF-8. That spoils the whole manifest,
  // whereas a readable but useless value such as "two" only falls back to format version 1.
  EXPECT_EQ(reply_of(pack_with("{\"format_version\": \"caf\xe9\"}")), "null");
}

// A manifest that parses but has no usable root is not an error: it gives the defaults, and the
// optional keys are left out.
TEST_F(PackDetails, RootsThatAreNoObjectGiveTheDefaults) {
  for (const char* manifest : {"[1, 2]", "{}", "\"text\""})
    EXPECT_EQ(reply_of(pack_with(manifest)), R"({"formatVersion":1,"modules":[],"authors":[]})") << manifest;
}

TEST_F(PackDetails, FormatVersion) {
  // Strings are trimmed and may carry a plus sign, but the float 2.0 falls back to 1. 4294967298
  // (2^32 + 2) keeps its low 32 bits and gives 2, while 18446744073709551615 falls back to 1.
  const std::pair<const char*, int> cases[] = {
      {"2", 2},          {"\" 2 \"", 2},     {"\"+3\"", 3},  {"-1", -1},  {"2.0", 1},
      {"\"two\"", 1},    {"\"\"", 1},        {"\"-\"", 1},   {"null", 1}, {"[2]", 1},
      {"4294967298", 2}, {"18446744073709551615", 1},
  };
  for (const auto& [value, expected] : cases) {
    auto details = read_pack_details(pack_with(std::string("{\"format_version\": ") + value + "}"));
    ASSERT_TRUE(details.has_value()) << value;
    EXPECT_EQ(details->format_version, expected) << value;
  }
  EXPECT_EQ(read_pack_details(pack_with("{\"header\": {}}"))->format_version, 1);
}

// A bad field drops only itself. A single author string becomes a trimmed one-element list. The
// tools come out in key order, "other" before "tool" although written after it, and show the bare
// name when their value gives no version.
TEST_F(PackDetails, ValuesOfTheWrongShapeAreLeftOut) {
  auto details = read_pack_details(pack_with(R"({
    "header": {"min_engine_version": [], "pack_scope": "  "},
    "modules": {"type": "data"},
    "metadata": {"authors": " Solo ", "license": 5, "generated_with": {"tool": "1.0", "other": [7]}}
  })"));
  ASSERT_TRUE(details.has_value());
  EXPECT_EQ(json::to_compact(serialize_pack_details_reply(details)),
            R"({"formatVersion":1,"modules":[],"authors":["Solo"],"generatedWith":"other, tool"})");
}

TEST(PackDetailsCommand, ReadsOnlyInsideTheGameFoldersPacks) {
  namespace fs = std::filesystem;
  TempDir dir;
  const fs::path game = dir.path() / "com.mojang";
  const fs::path packs = game / "resource_packs";
  fs::create_directories(packs);
  fs::copy(kFixtures / "detailed_pack", packs / "detailed", fs::copy_options::recursive);
  fs::copy(kFixtures / "broken_pack", packs / "broken", fs::copy_options::recursive);
  // A copy of the readable pack, so that only its location can be the reason for the null reply
  // below.
  fs::copy(kFixtures / "detailed_pack", dir.path() / "outside", fs::copy_options::recursive);

  auto app = App::create(AppOptions{AppEnvConfig{}});
  ASSERT_TRUE(app.has_value()) << app.error();
  (*app)->services().local_file_roots = std::make_shared<FixedRootsProvider>(std::vector{game});
  // Prefixes errors so that a failed call can't be mistaken for a null reply.
  auto details = [&](const fs::path& path) {
    auto reply = (*app)->commands().call("addons_pack_details", Json{{"packPath", path.string()}});
    return reply ? json::to_compact(*reply) : "error: " + reply.error();
  };

  EXPECT_EQ(details(packs / "detailed"),
            R"({"formatVersion":2,"minEngineVersion":[1,20,0],"packScope":"world",)"
            R"("modules":[{"type":"resources","version":[1,0,7]},{"type":"script"}],)"
            R"("authors":["Ann","Bob"],"license":"MIT","generatedWith":"blockbench, bridge 1.2.0"})");
  EXPECT_EQ(details(packs / "broken"), "null");
  EXPECT_EQ(details(dir.path() / "outside"), "null");
  // Climbs from resource_packs past com.mojang and ends at the outside copy. The path still begins
  // with the game folder as text, so a plain prefix comparison would accept it.
  EXPECT_EQ(details(packs / ".." / ".." / "outside"), "null");
  EXPECT_EQ(details(packs), "null");
  EXPECT_EQ(details(packs / "missing"), "null");

  // A missing argument is an error that names the key, unlike an unreadable pack, which is a
  // successful null reply.
  auto without_argument = (*app)->commands().call("addons_pack_details", Json::object());
  ASSERT_FALSE(without_argument.has_value());
  EXPECT_NE(without_argument.error().find("packPath"), std::string::npos) << without_argument.error();
}

TEST(Subpacks, EntriesFromAManifest) {
  struct Case {
    const char* entry;
    const char* folder_name;
    const char* name;
    int tier;
  };
  // The name falls back to the folder name only when the key is missing; an empty name stays
  // empty. memory_performance_tier wins by being present, even with a wrong type: "3" gives 0, not
  // the 1 from memory_tier. Folder names are not trimmed.
  const Case cases[] = {
      {R"({"folder_name": "low"})", "low", "low", 0},
      {R"({"folder_name": " low ", "name": "", "memory_tier": 2})", " low ", "", 2},
      {R"({"folder_name": "hi", "name": "High", "memory_performance_tier": 3, "memory_tier": 1})", "hi", "High", 3},
      {R"({"folder_name": "hi", "memory_performance_tier": "3", "memory_tier": 1})", "hi", "hi", 0},
      {R"({"folder_name": 5, "name": "N", "memory_tier": -1})", "", "N", -1},
      {R"({"memory_tier": 4294967298})", "", "", 2},
      {R"({"memory_tier": 18446744073709551615})", "", "", 0},
      {R"({"memory_tier": 1.0})", "", "", 0},
      {R"(["low", "Low", 1])", "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    SubpackInfo info = subpack_info_from_json(parse(c.entry));
    EXPECT_EQ(info.folder_name, c.folder_name);
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.memory_tier, c.tier);
  }
}

}  // namespace
}  // namespace tessaline

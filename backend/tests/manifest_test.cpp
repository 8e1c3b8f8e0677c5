#include <gtest/gtest.h>

#include "manifest.hpp"

namespace tessaline {
namespace {

Json parse(const char* text) {
  auto value = json::parse_text(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : Json();
}

std::string show(const std::optional<VersionList>& version) {
  if (!version) return "absent";
  std::string out;
  for (auto part : *version) out += (out.empty() ? "" : ",") + std::to_string(part);
  return "[" + out + "]";
}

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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Json value = parse(c.json);
    EXPECT_EQ(show(pack_version_from_json(value)), c.lenient);
    EXPECT_EQ(show(parse_version_list(value)), c.list);
    EXPECT_EQ(show(parse_version_text(value)), c.triple);
  }
}

TEST(ManifestVersions, NonNegativeIntegersBuiltInCodeCountAsVersions) {
  EXPECT_EQ(show(parse_version_text(Json::array({1, 20, 0}))), "[1,20,0]");
  EXPECT_EQ(show(parse_version_text(Json::array({1, -20, 0}))), "absent");
}

TEST(ManifestVersions, SuffixRule) {
  struct Case {
    const char* text;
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
    ASSERT_EQ(split.has_value(), c.split.has_value());
    if (!split) continue;
    EXPECT_EQ(split->core, c.split->first);
    EXPECT_EQ(split->suffix, c.split->second);
  }
}

TEST(ManifestUuid, AcceptsPlainAndDashedFormsOnly) {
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

}  // namespace
}  // namespace tessaline

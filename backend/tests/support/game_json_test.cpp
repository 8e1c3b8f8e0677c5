#include <gtest/gtest.h>

#include <fstream>

#include "support/game_json.hpp"
#include "support/hostile_input.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

std::string compact(const std::optional<Json>& value) { return value ? json::to_compact(*value) : "<absent>"; }

struct LenientCase {
  const char* name;
  std::string input;
  std::string bytes_reader;  // parse_json_lenient_bytes, compact, or <absent>
  std::string strict_prefix_reader;  // parse_json_lenient
};

TEST(GameJson, LenientPassesRepairWhatHandMadeFilesCarry) {
  const std::vector<LenientCase> cases = {
      {"byte order mark and line comments",
       "\xEF\xBB\xBF{\n  // the pack\n  \"a\": 1, // one\n  \"b\": 2\n}", R"({"a":1,"b":2})", R"({"a":1,"b":2})"},
      {"block comment", "{\"a\": /* note */ 1}", R"({"a":1})", R"({"a":1})"},
      {"slashes inside a string stay", "{\"url\": \"https://example.org/a\" // site\n}",
       R"({"url":"https://example.org/a"})", R"({"url":"https://example.org/a"})"},
      {"comment markers inside a string stay", "{\"a\": \"/* not */\", /* c */ \"b\": 1}",
       R"({"a":"/* not */","b":1})", R"({"a":"/* not */","b":1})"},
      {"raw line break and tab in a string", "{\"d\": \"one\ntwo\tthree\"}", R"({"d":"one\ntwo\tthree"})",
       R"({"d":"one\ntwo\tthree"})"},
      {"leading zeros", "{\"a\": 007, \"b\": 00.50, \"c\": 007e02, \"d\": -01, \"e\": 000, \"s\": \"007\"}",
       R"({"a":7,"b":0.5,"c":700.0,"d":-1,"e":0,"s":"007"})", R"({"a":7,"b":0.5,"c":700.0,"d":-1,"e":0,"s":"007"})"},
      {"trailing comma is not repaired", "{\"a\": 1,}", "<absent>", "<absent>"},
      {"single quotes are not repaired", "{'a': 1}", "<absent>", "<absent>"},
      {"unterminated block comment after a whole object", "{\"a\": 1} /* open", "<absent>", "<absent>"},
      {"words around the object", "Here it is: {\"a\": 1} thanks", R"({"a":1})", "<absent>"},
      {"white space before, words after", " \n\t{\"a\": 1} thanks", R"({"a":1})", R"({"a":1})"},
      {"two objects back to back", "{\"a\": 1}{\"b\": 2}", R"({"a":1})", R"({"a":1})"},
      {"braces inside strings do not count", "x {\"a\": \"}{\"} y", R"({"a":"}{"})", "<absent>"},
      {"object never closes", "{\"a\": {\"b\": 1}", "<absent>", "<absent>"},
      {"no object at all", "just words", "<absent>", "<absent>"},
      {"invalid UTF-8", "{\"a\": \"\xff\"}", "<absent>", "<absent>"},
      {"a repeated key keeps the last value", "{\"a\": 1, \"a\": 2}", R"({"a":2})", R"({"a":2})"},
      {"members come out sorted by key", "{\"b\": {\"y\": 1, \"x\": 2}, \"a\": [{\"d\": 1, \"c\": 2}]}",
       R"({"a":[{"c":2,"d":1}],"b":{"x":2,"y":1}})", R"({"a":[{"c":2,"d":1}],"b":{"x":2,"y":1}})"},
      {"a top-level value that is not an object", "[1, 2]", "[1,2]", "[1,2]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compact(parse_json_lenient_bytes(c.input)), c.bytes_reader);
    EXPECT_EQ(compact(parse_json_lenient(c.input)), c.strict_prefix_reader);
  }
}

TEST(GameJson, NestingLimitIs128Levels) {
  auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  EXPECT_TRUE(parse_json_lenient_bytes(nested(128)).has_value());
  EXPECT_FALSE(parse_json_lenient_bytes(nested(129)).has_value());
  // Deep objects fail in every pass, the last one included.
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "{\"a\":";
  deep += "1" + std::string(200, '}');
  EXPECT_FALSE(parse_json_lenient_bytes(deep).has_value());
}

TEST(GameJson, FilesOfMoreValuesThanAnyGameFileAreNotRead) {
  // A few bytes a value: well within the file limit, but millions of values in memory.
  auto of_values = [](std::size_t count, std::string_view value) {
    std::string text = R"({"header": {"name": "x", "list": [)";
    for (std::size_t i = 0; i < count; ++i) text.append(i ? "," : "").append(value);
    return text + "]}}";
  };
  EXPECT_FALSE(parse_json_lenient(of_values(kGameJsonValueLimit, "[]")));
  EXPECT_FALSE(parse_json_lenient(of_values(kGameJsonValueLimit, "0")));
  // Commas and colons inside strings are text, not values.
  auto within = parse_json_lenient(of_values(1000, "\",,,:::[[[\""));
  ASSERT_TRUE(within);
  EXPECT_EQ((*within)["header"]["list"].size(), 1000u);
  auto half = parse_json_lenient(of_values(kGameJsonValueLimit / 2, "0"));
  ASSERT_TRUE(half);
  EXPECT_EQ((*half)["header"]["list"].size(), kGameJsonValueLimit / 2);
}

TEST(GameJson, CommentStrippingKeepsLinesAndEscapesControlCharacters) {
  // Every comment becomes one space; line breaks inside block comments survive.
  EXPECT_EQ(strip_json_comments("{ // a\r\n/* b\nc */ \"x\": 1 }"), std::optional<std::string>("{  \r\n \n \"x\": 1 }"));
  // A "/" that starts no comment is copied, also as the last byte.
  EXPECT_EQ(strip_json_comments("1/2/"), std::optional<std::string>("1/2/"));
  // Raw control characters in strings become escapes; after a backslash they are copied.
  EXPECT_EQ(strip_json_comments("\"a\tb\x1f\\\nc\""), std::optional<std::string>("\"a\\tb\\u001f\\\nc\""));
  EXPECT_EQ(strip_json_comments("\"no /* comment\" /* open"), std::nullopt);
  EXPECT_EQ(strip_json_comments("{\"a\": \"\xc3\"}"), std::nullopt);
}

TEST(GameJson, TokenRepairTouchesOnlyNumbersOutsideStrings) {
  EXPECT_EQ(repair_json_tokens(R"({"v": [007, -0012.0400, 0e007, 1E+05], "s": "0012 \"007\""})"),
            R"({"v": [7, -12.0400, 0e007, 1E+05], "s": "0012 \"007\""})");
}

TEST(GameJson, FileReader) {
  TempDir dir;
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir.path() / name, std::ios::binary) << bytes;
    return dir.path() / name;
  };
  EXPECT_EQ(compact(read_json_file(write("bom.json", "\xEF\xBB\xBF{\"format_version\": 02} // end"))),
            R"({"format_version":2})");
  EXPECT_FALSE(read_json_file(write("latin1.json", "{\"name\": \"caf\xe9\"}")).has_value());
  EXPECT_FALSE(read_json_file(dir.path() / "missing.json").has_value());
  EXPECT_FALSE(read_json_file(dir.path()).has_value());
}

TEST(GameJson, HostileInputNeverCrashesAndWhatIsReadIsWellFormed) {
  const std::vector<std::string> seeds = {
      "\xEF\xBB\xBF{\"format_version\": 2, // c\n \"header\": {\"name\": \"a\nb\", \"version\": [1, 02, 3]}}",
      "/* x */ {\"modules\": [{\"type\": \"data\", \"version\": \"1.0.0\"}], \"a\": 007e1}",
      "junk {\"a\": \"}\\\"{\", \"b\": [[[{}]]]} trailing {\"c\": 1}",
      "{\"authors\": [\"x\", 5, null, true, -0.5e-3], \"k\": \"\\u00e9\\ud83d\\ude00\"}",
  };
  testing::for_each_hostile_input(seeds, 20000, 5101, [](const std::string& input) {
    for (const auto& value : {parse_json_lenient_bytes(input), parse_json_lenient(input)}) {
      if (!value) continue;
      // Whatever a pass accepted is a proper value: written out, it reads back the same.
      auto again = parse_game_json_strict(json::to_compact(*value));
      ASSERT_TRUE(again.has_value()) << input;
      ASSERT_EQ(*again, *value) << input;
    }
    (void)repair_json_tokens(input);
  });
}

}  // namespace
}  // namespace tessaline

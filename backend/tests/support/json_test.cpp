#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/hostile_input.hpp"
#include "support/json.hpp"

namespace tessaline {

namespace {

enum class Shade { light, dark, high_contrast };

struct Entry {
  std::string id;
  std::uint32_t count = 7;
  std::optional<std::string> note;
  Shade shade = Shade::light;
  std::vector<std::uint64_t> sizes;
  double ratio = 1.0;
};

struct Holder {
  std::vector<Entry> entries;
  std::optional<Entry> main;
  std::map<Shade, std::uint32_t> per_shade;
  std::string mode;
  Json other;
};

struct Settings {
  std::string theme = "dark";
  std::optional<std::string> cooldown;
  std::uint16_t scale = 100;
  std::vector<std::string> selected;
};

// A list that reads as empty when it has the wrong shape, written as a count.
Result<std::vector<std::string>> lenient_texts(const Json& value) {
  auto list = json::decode<std::vector<std::string>>(value);
  return list ? *list : std::vector<std::string>{};
}

const json::Enum<Shade>& json_enum(json::Tag<Shade>) {
  static const json::Enum<Shade> table("Shade", {{Shade::light, "light"}, {Shade::dark, "dark"}, {Shade::high_contrast, "high_contrast"}});
  return table;
}

const json::Record<Entry>& json_record(json::Tag<Entry>) {
  static const auto record = json::Record<Entry>("Entry")
                                 .required("id", &Entry::id)
                                 .defaulted("count", &Entry::count)
                                 .optional("note", &Entry::note, json::Absent::omit)
                                 .defaulted("shade", &Entry::shade)
                                 .defaulted("sizes", &Entry::sizes)
                                 .defaulted("ratio", &Entry::ratio);
  return record;
}

const json::Record<Holder>& json_record(json::Tag<Holder>) {
  static const auto record = json::Record<Holder>("Holder")
                                 .defaulted("entries", &Holder::entries)
                                 .optional("main", &Holder::main, json::Absent::null)
                                 .defaulted("perShade", &Holder::per_shade)
                                 .defaulted("mode", &Holder::mode, "daily")
                                 .alias("legacyMode")
                                 .rest(&Holder::other);
  return record;
}

const json::Record<Settings>& json_record(json::Tag<Settings>) {
  static const auto record = json::Record<Settings>("Settings")
                                 .defaulted("theme", &Settings::theme)
                                 .optional("cooldown", &Settings::cooldown, json::Absent::null)
                                 .defaulted("scale", &Settings::scale)
                                 .defaulted("selected", &Settings::selected, {"all"},
                                            {lenient_texts, [](const std::vector<std::string>& v) {
                                               return Json(v.size());
                                             }});
  return record;
}

TEST(JsonParse, SyntaxErrorsCarryTheirPosition) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{}x", "trailing characters at line 1 column 3"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},  // a byte order mark is not skipped
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{a:1}", "key must be a string at line 1 column 2"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"[nul]", "expected ident at line 1 column 5"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"-x", "invalid number at line 1 column 2"},
      {"1e400", "number out of range at line 1 column 5"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 2"},  // an encoded surrogate
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"{\n  \"a\": [1,\n  2,]\n}", "trailing comma at line 3 column 5"},
      {"// note\n{}", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    auto parsed = json::parse_text(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.error) << c.text;
  }
}

TEST(JsonParse, NumbersKeepTheirLexemeKind) {
  EXPECT_TRUE(json::parse_text("100")->is_number_unsigned());
  EXPECT_TRUE(json::parse_text("-5")->is_number_integer());
  EXPECT_TRUE(json::parse_text("100.0")->is_number_float());
  EXPECT_TRUE(json::parse_text("1e2")->is_number_float());
  EXPECT_EQ(json::parse_text("18446744073709551615")->get<std::uint64_t>(), 18446744073709551615u);
  EXPECT_TRUE(json::parse_text("18446744073709551616")->is_number_float());  // past 64 bits
  EXPECT_EQ(json::parse_text("-9223372036854775808")->get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(json::parse_text("1e-400")->get<double>(), 0.0);  // underflow is zero, not an error
  EXPECT_EQ(json::parse_text("0.1")->get<double>(), 0.1);
  EXPECT_EQ(json::parse_text("\"\\u00e9\\ud83d\\ude00\\n\"")->get<std::string>(), "\xc3\xa9\xf0\x9f\x98\x80\n");
}

TEST(JsonParse, NestingLimitHoldsAtItsBoundary) {
  auto nested = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += i % 2 ? "[" : "{\"k\":";
    text += "1";
    for (int i = levels - 1; i >= 0; --i) text += i % 2 ? "]" : "}";
    return text;
  };
  EXPECT_TRUE(json::parse_text(nested(127)));
  auto too_deep = json::parse_text(nested(128));
  ASSERT_FALSE(too_deep);
  EXPECT_TRUE(too_deep.error().starts_with("recursion limit exceeded at line 1")) << too_deep.error();
  EXPECT_TRUE(json::read_text<Json>(nested(127)));
  EXPECT_FALSE(json::read_text<Json>(nested(128)));
  // Far deeper input still ends in an error, not in a stack overflow.
  EXPECT_FALSE(json::parse_text(std::string(1'000'000, '[')));
}

TEST(JsonParse, RepeatedKeysKeepTheLaterValueInPlace) {
  auto value = json::parse_text(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(value);
  EXPECT_EQ(json::to_compact(*value), R"({"a":3,"b":2})");
  // Large objects take the indexed path.
  std::string text = "{";
  for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k5\":\"again\"}";
  auto large = json::parse_text(text);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->size(), 100u);
  EXPECT_EQ((*large)["k5"], "again");
}

TEST(JsonRecord, ReaderMessagesAndPositions) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {R"({"count":1})", "missing field `id` at line 1 column 10"},
      {R"({"id":"a","count":100.0})", "invalid type: floating point `100.0`, expected u32 at line 1 column 23"},
      {R"({"id":"a","count":1e2})", "invalid type: floating point `100.0`, expected u32 at line 1 column 21"},
      {R"({"id":"a","count":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 28"},
      {R"({"id":"a","count":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 20"},
      {R"({"id":"a","count":"5"})", "invalid type: string \"5\", expected u32 at line 1 column 21"},
      {R"({"id":"a","note":5})", "invalid type: integer `5`, expected a string at line 1 column 18"},
      {R"({"id":null})", "invalid type: null, expected a string at line 1 column 10"},
      {R"({"id":"a","id":"b"})", "duplicate field `id` at line 1 column 14"},
      {R"({"id":"a","shade":"Dark"})",
       "unknown variant `Dark`, expected one of `light`, `dark`, `high_contrast` at line 1 column 24"},
      {R"({"id":"a","sizes":[1,2,-3]})", "invalid value: integer `-3`, expected u64 at line 1 column 25"},
      {R"({"id":"a","sizes":{}})", "invalid type: map, expected a sequence at line 1 column 19"},
      {R"(["a",1])", "invalid length 2, expected struct Entry with 6 elements at line 1 column 6"},
      {R"(["a",1,null,"dark",[],0.5,9])", "invalid length 7, expected struct Entry with 6 elements at line 1 column 27"},
      {R"("x")", "invalid type: string \"x\", expected struct Entry at line 1 column 3"},
      {"{\n  \"id\": \"a\",\n  \"ratio\": true\n}", "invalid type: boolean `true`, expected f64 at line 3 column 15"},
  };
  for (const auto& c : cases) {
    auto read = json::read_text<Entry>(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error(), c.error) << c.text;
  }
}

TEST(JsonRecord, ReadsObjectsAndTheArrayForm) {
  auto minimal = json::read_text<Entry>(R"({"id":"a","unknown":{"deep":[1,2]},"unknown":3})");
  ASSERT_TRUE(minimal) << minimal.error();
  EXPECT_EQ(minimal->id, "a");
  EXPECT_EQ(minimal->count, 7u);
  EXPECT_FALSE(minimal->note);
  EXPECT_EQ(minimal->shade, Shade::light);

  auto full = json::read_text<Entry>(R"({"id":"b","count":4294967295,"note":null,"shade":"high_contrast","sizes":[18446744073709551615],"ratio":2})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->count, 4294967295u);
  EXPECT_FALSE(full->note);
  EXPECT_EQ(full->shade, Shade::high_contrast);
  EXPECT_EQ(full->sizes, std::vector<std::uint64_t>{18446744073709551615u});
  EXPECT_EQ(full->ratio, 2.0);

  auto positional = json::read_text<Entry>(R"(["c",3,"n","dark",[1],0.5])");
  ASSERT_TRUE(positional) << positional.error();
  EXPECT_EQ(positional->note, "n");
  EXPECT_EQ(positional->shade, Shade::dark);
  EXPECT_EQ(positional->ratio, 0.5);
}

TEST(JsonRecord, RepeatedKnownKeyFailsOnlyInStrictMode) {
  const std::string text = R"({"theme":null,"theme":"dark"})";
  auto strict = json::read_text<Settings>(text);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error(), "duplicate field `theme` at line 1 column 21");

  auto lenient = json::read_text<Settings>(text, {.duplicates = json::Duplicates::last_wins});
  ASSERT_TRUE(lenient) << lenient.error();
  EXPECT_EQ(lenient->theme, "dark");

  // Even null the first time; and in a nested record.
  EXPECT_EQ(json::read_text<Settings>(R"({"cooldown":null,"cooldown":"x"})").error(),
            "duplicate field `cooldown` at line 1 column 27");
  EXPECT_EQ(json::read_text<Holder>("{\"entries\":[{\"id\":\"a\",\n\"count\":1,\"count\":1}]}").error(),
            "duplicate field `count` at line 2 column 17");
  // Also in a nested object that more members follow.
  EXPECT_EQ(json::read_text<Holder>(R"({"main":{"id":"a","count":1,"count":1},"mode":"x"})").error(),
            "duplicate field `count` at line 1 column 35");

  // A decoded value (command arguments) has no repeats to see.
  auto args = json::parse_text(text);
  ASSERT_TRUE(args);
  EXPECT_EQ(json::decode<Settings>(*args)->theme, "dark");
}

TEST(JsonRecord, NestedFailuresFailTheEnclosingRecord) {
  auto element = json::read_text<Holder>(R"({"entries":[{"id":"a"},{"count":1}]})");
  ASSERT_FALSE(element);
  EXPECT_EQ(element.error(), "missing field `id` at line 1 column 33");

  auto nested = json::read_text<Holder>(R"({"main":{"id":"m","shade":"dim"}})");
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error(), "unknown variant `dim`, expected one of `light`, `dark`, `high_contrast` at line 1 column 31");

  auto key = json::read_text<Holder>(R"({"perShade":{"dark":1,"dim":2}})");
  ASSERT_FALSE(key);
  EXPECT_TRUE(key.error().starts_with("unknown variant `dim`")) << key.error();

  // Without a text there is no position, only the reason.
  EXPECT_EQ(json::decode<Holder>(Json::parse(R"({"entries":[{"count":1}]})")).error(), "missing field `id`");
}

TEST(JsonRecord, MapsRestAndAliases) {
  auto holder = json::read_text<Holder>(
      R"({"perShade":{"dark":1,"dark":2},"zeta":1,"alpha":{"b":1,"a":2},"zeta":3,"legacyMode":"weekly"})");
  ASSERT_TRUE(holder) << holder.error();
  EXPECT_EQ(holder->per_shade.at(Shade::dark), 2u);  // a repeated map key keeps the later value
  EXPECT_EQ(holder->mode, "weekly");
  EXPECT_EQ(holder->other["zeta"], 3);
  EXPECT_FALSE(holder->main);

  // Unknown keys come back after the fields, in the order met.
  EXPECT_EQ(json::to_compact(json::encode(*holder)),
            R"({"entries":[],"main":null,"perShade":{"dark":2},"mode":"weekly","zeta":3,"alpha":{"b":1,"a":2}})");

  EXPECT_EQ(json::read_text<Holder>("{}")->mode, "daily");

  // A field with its own reader and writer.
  EXPECT_EQ(json::read_text<Settings>("{}")->selected, std::vector<std::string>{"all"});
  EXPECT_TRUE(json::read_text<Settings>(R"({"selected":[1,"a"]})")->selected.empty());
  auto settings = json::read_text<Settings>(R"({"selected":["a","b"]})");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->selected, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(json::to_compact(json::encode(*settings)), R"({"theme":"dark","cooldown":null,"scale":100,"selected":2})");
  EXPECT_EQ(json::read_text<Holder>(R"({"mode":"a","legacyMode":"b"})").error(),
            "duplicate field `mode` at line 1 column 26");
  // A record that keeps unknown keys has no array form.
  EXPECT_EQ(json::read_text<Holder>("[]").error(), "invalid type: sequence, expected struct Holder at line 1 column 1");
}

TEST(JsonWrite, RecordsComeOutInDeclarationOrder) {
  Entry entry{.id = "a", .count = 2, .note = std::nullopt, .shade = Shade::dark, .sizes = {1, 2}, .ratio = 5};
  EXPECT_EQ(json::to_compact(json::encode(entry)), R"({"id":"a","count":2,"shade":"dark","sizes":[1,2],"ratio":5.0})");
  entry.note = "n";
  EXPECT_EQ(json::to_indented(json::encode(entry)),
            "{\n  \"id\": \"a\",\n  \"count\": 2,\n  \"note\": \"n\",\n  \"shade\": \"dark\",\n  \"sizes\": [\n    1,\n"
            "    2\n  ],\n  \"ratio\": 5.0\n}");
  Holder holder;
  EXPECT_EQ(json::to_indented(json::encode(holder)),
            "{\n  \"entries\": [],\n  \"main\": null,\n  \"perShade\": {},\n  \"mode\": \"\"\n}");
}

TEST(JsonWrite, SortedOrderAppliesToEveryObject) {
  Json value = Json::parse(R"({"b":1,"a":{"d":[{"z":1,"y":2}],"c":2},"B":0,"é":3})");
  EXPECT_EQ(json::write(value, json::Layout::compact, json::KeyOrder::sorted),
            R"({"B":0,"a":{"c":2,"d":[{"y":2,"z":1}]},"b":1,"é":3})");
  EXPECT_EQ(json::write(value), R"({"b":1,"a":{"d":[{"z":1,"y":2}],"c":2},"B":0,"é":3})");
}

TEST(JsonWrite, FloatsAndTexts) {
  struct Case {
    double value;
    std::string text;
  };
  const Case floats[] = {
      {5, "5.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e300, "1.5e300"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.25e-7, "1.25e-7"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : floats) EXPECT_EQ(json::to_compact(Json(c.value)), c.text) << c.value;
  // Shortest digits read back to the same value.
  for (double v : {0.1 + 0.2, 1.0 / 3, 2.2250738585072014e-308, 4.9e-324, 1.7976931348623157e308}) {
    auto back = json::parse_text(json::to_compact(Json(v)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get<double>(), v);
  }

  EXPECT_EQ(json::to_compact(Json("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f é")), "\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f é\"");
  // Invalid UTF-8 is replaced, never thrown on.
  EXPECT_EQ(json::to_compact(Json(std::string("a\xff" "b\xc3"))), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"");
  EXPECT_EQ(json::to_compact(Json{{"\xfe", 1}}), "{\"\xEF\xBF\xBD\":1}");
}

TEST(JsonWrite, QuotedTextsRepairOrKeepInvalidBytes) {
  const struct {
    std::string_view text;
    json::InvalidUtf8 invalid;
    std::string_view expected;
  } cases[] = {
      {"a\"b\\c\n\x01", json::InvalidUtf8::replace, R"("a\"b\\c\n\u0001")"},
      {"a\"b\\c\n\x01", json::InvalidUtf8::keep, R"("a\"b\\c\n\u0001")"},
      {"\xC3\xA9\xFF", json::InvalidUtf8::replace, "\"\xC3\xA9\xEF\xBF\xBD\""},
      {"\xC3\xA9\xFF", json::InvalidUtf8::keep, "\"\xC3\xA9\xFF\""},
  };
  for (const auto& c : cases) {
    std::string out;
    json::append_quoted(out, c.text, c.invalid);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(JsonWrite, WrittenTextReadsBackUnchanged) {
  const std::string text =
      "{\n  \"a\": [\n    1,\n    -2,\n    3.5,\n    \"x\\n\",\n    null,\n    true\n  ],\n  \"b\": {\n    \"c\": {}\n  },\n"
      "  \"d\": []\n}";
  auto value = json::parse_text(text);
  ASSERT_TRUE(value);
  EXPECT_EQ(json::to_indented(*value), text);
}

TEST(JsonParse, HostileInputEndsInAnError) {
  const std::vector<std::string> seeds = {
      R"({"entries":[{"id":"a","count":1,"note":"n","shade":"dark","sizes":[1,2],"ratio":0.5}],"main":["m",1,null,"light",[],1e2],"perShade":{"dark":3},"x":{"y":[true,false,null]}})",
      R"(["\u00e9\ud83d\ude00",-0.0,1e-400,18446744073709551616,{"":""}])",
      "{\n  \"mode\": \"daily\",\n  \"legacyMode\": \"weekly\"\n}",
  };
  std::size_t parsed = 0;
  testing::for_each_hostile_input(seeds, 20000, 7, [&](const std::string& input) {
    auto value = json::parse_text(input);
    auto record = json::read_text<Holder>(input);
    if (value) {
      ++parsed;
      // What parses writes out and reads back the same.
      auto again = json::parse_text(json::to_compact(*value));
      ASSERT_TRUE(again) << input;
      EXPECT_EQ(json::to_compact(*again), json::to_compact(*value));
    } else {
      EXPECT_FALSE(record);
      EXPECT_NE(value.error().find(" at line "), std::string::npos) << value.error();
    }
    if (!record) {
      EXPECT_NE(record.error().find(" at line "), std::string::npos) << record.error();
    }
  });
  EXPECT_GT(parsed, 0u);
}

}  // namespace
}  // namespace tessaline

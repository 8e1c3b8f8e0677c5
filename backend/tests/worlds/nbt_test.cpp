#include "worlds/nbt.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "support/hostile_input.hpp"

namespace tessaline {
namespace {

// Little-endian NBT bytes, written field by field.
class Bytes {
 public:
  Bytes& u8(int v) {
    s_.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& i16(int v) { return le(static_cast<std::uint16_t>(v), 2); }
  Bytes& i32(std::int32_t v) { return le(static_cast<std::uint32_t>(v), 4); }
  Bytes& i64(std::int64_t v) { return le(static_cast<std::uint64_t>(v), 8); }
  Bytes& str(std::string_view text) {
    i16(static_cast<int>(text.size()));
    s_.append(text);
    return *this;
  }
  Bytes& raw(std::string_view bytes) {
    s_.append(bytes);
    return *this;
  }
  // Tag byte and name of a compound entry.
  Bytes& entry(int tag, std::string_view name) { return u8(tag).str(name); }
  Bytes& root(std::string_view name = "") { return u8(10).str(name); }
  const std::string& bytes() const { return s_; }

 private:
  std::string s_;
};

Json root_of(Json value, std::string name = "") {
  Json root = Json::object();
  root["name"] = std::move(name);
  root["type"] = "compound";
  root["value"] = std::move(value);
  return root;
}

Json entry(std::string type, Json value) {
  Json e = Json::object();
  e["type"] = std::move(type);
  e["value"] = std::move(value);
  return e;
}

Json parsed(const std::string& bytes) {
  auto r = nbt_parse(bytes);
  EXPECT_TRUE(r.has_value()) << r.error();
  return r ? *r : Json();
}

std::string error_of(const std::string& bytes) {
  auto r = nbt_parse(bytes);
  EXPECT_FALSE(r.has_value()) << "parsed: " << (r ? r->dump() : "");
  return r ? "" : r.error();
}

std::string serialize_error(const Json& root) {
  auto r = nbt_serialize(root);
  EXPECT_FALSE(r.has_value());
  return r ? "" : r.error();
}

// A document holding one entry of every type, entries in byte order of their names.
std::string every_type_document() {
  Bytes b;
  b.root("doc");
  b.entry(1, "b").u8(0x80);
  b.entry(7, "ba").i32(2).u8(1).u8(0xFF);
  b.entry(10, "c").entry(3, "inner").i32(5).u8(0);
  b.entry(6, "d").le(std::bit_cast<std::uint64_t>(2.5), 8);
  b.entry(5, "f").le(std::bit_cast<std::uint32_t>(0.1f), 4);
  b.entry(3, "i").i32(-1);
  b.entry(11, "ia").i32(1).i32(-5);
  b.entry(4, "l").i64(4294967296);
  b.entry(12, "la").i32(1).i64(-1);
  b.entry(9, "lc").u8(10).i32(2).u8(0).entry(1, "x").u8(1).u8(0);
  b.entry(9, "li").u8(3).i32(2).i32(7).i32(8);
  b.entry(9, "ll").u8(9).i32(1).u8(1).i32(1).u8(9);
  b.entry(2, "s").i16(-2);
  b.entry(8, "str").str("h\xC3\xA9");
  b.u8(0);
  return b.bytes();
}

TEST(NbtParse, ReadsEveryTypeIntoTypedJson) {
  Json doc = parsed(every_type_document());
  EXPECT_EQ(doc.dump(),
            R"({"name":"doc","type":"compound","value":{)"
            R"("b":{"type":"byte","value":-128},)"
            R"("ba":{"type":"byteArray","value":[1,-1]},)"
            R"("c":{"type":"compound","value":{"inner":{"type":"int","value":5}}},)"
            R"("d":{"type":"double","value":2.5},)"
            R"("f":{"type":"float","value":0.10000000149011612},)"
            R"("i":{"type":"int","value":-1},)"
            R"("ia":{"type":"intArray","value":[-5]},)"
            R"("l":{"type":"long","value":[1,0]},)"
            R"("la":{"type":"longArray","value":[[-1,-1]]},)"
            R"("lc":{"type":"list","value":{"type":"compound","value":[{},{"x":{"type":"byte","value":1}}]}},)"
            R"("li":{"type":"list","value":{"type":"int","value":[7,8]}},)"
            R"("ll":{"type":"list","value":{"type":"list","value":[{"type":"byte","value":[9]}]}},)"
            R"("s":{"type":"short","value":-2},)"
            R"("str":{"type":"string","value":"hé"}}})");
}

TEST(NbtRoundTrip, SortedDocumentWritesBackByteIdentical) {
  const std::string bytes = every_type_document();
  auto again = nbt_serialize(parsed(bytes));
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(*again, bytes);
}

TEST(NbtParse, CompoundEntriesComeOutSortedAndLaterRepeatsWin) {
  Bytes b;
  b.root().entry(3, "b").i32(1).entry(3, "a").i32(2).entry(3, "x").i32(3).entry(1, "x").u8(4).u8(0);
  Json doc = parsed(b.bytes());
  EXPECT_EQ(doc["value"].dump(),
            R"({"a":{"type":"int","value":2},"b":{"type":"int","value":1},"x":{"type":"byte","value":4}})");

  // Byte order: every upper-case initial before any lower-case one.
  Json value = Json::object();
  value["zeta"] = entry("byte", 1);
  value["GameType"] = entry("byte", 2);
  value["Difficulty"] = entry("byte", 3);
  auto bytes = nbt_serialize(root_of(value));
  ASSERT_TRUE(bytes.has_value());
  Json back = parsed(*bytes);
  std::string order;
  for (auto it = back["value"].begin(); it != back["value"].end(); ++it) order += it.key() + ",";
  EXPECT_EQ(order, "Difficulty,GameType,zeta,");
}

TEST(NbtParse, MalformedInputGivesTheExactError) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"empty input", "", "nbt: unexpected eof (need 1 at offset 0 of 0)"},
      {"cut inside the root", Bytes().root().bytes(), "nbt: unexpected eof (need 1 at offset 3 of 3)"},
      {"root not a compound", Bytes().u8(8).str("x").bytes(), "nbt: root must be compound, got tag 8"},
      {"unknown entry tag", Bytes().root().entry(13, "x").bytes(), "nbt: unknown tag 13"},
      {"list of end with items", Bytes().root().entry(9, "l").u8(0).i32(1).bytes(), "nbt: unknown tag 0"},
      {"negative byteArray", Bytes().root().entry(7, "a").i32(-1).bytes(), "byteArray negative length"},
      {"negative intArray", Bytes().root().entry(11, "a").i32(-1).bytes(), "intArray negative length"},
      {"negative longArray", Bytes().root().entry(12, "a").i32(-1).bytes(), "longArray negative length"},
      {"negative list", Bytes().root().entry(9, "a").u8(1).i32(-1).bytes(), "list negative length"},
      // Counts far beyond the input end in the eof text, not in an allocation.
      {"huge intArray", Bytes().root().entry(11, "a").i32(0x7FFFFFFF).i32(1).bytes(),
       "nbt: unexpected eof (need 4 at offset 15 of 15)"},
      {"huge list of longs", Bytes().root().entry(9, "a").u8(4).i32(0x7FFFFFFF).i64(1).bytes(),
       "nbt: unexpected eof (need 8 at offset 20 of 20)"},
      {"huge list of compounds", Bytes().root().entry(9, "a").u8(10).i32(0x7FFFFFFF).u8(0).bytes(),
       "nbt: unexpected eof (need 1 at offset 13 of 13)"},
      {"string longer than input", Bytes().root().entry(8, "s").i16(0xFFFF).raw("ab").bytes(),
       "nbt: unexpected eof (need 65535 at offset 9 of 11)"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.bytes), c.error) << c.what;
}

TEST(NbtParse, EdgeValues) {
  // Extra bytes after the root are ignored.
  EXPECT_EQ(parsed(Bytes().root().u8(0).raw("trailing").bytes())["value"], Json::object());

  // An empty list of "end" reads and writes back as its five bytes; an empty list of an
  // unrecognised tag reads as "unknown" and cannot be written.
  Json doc = parsed(Bytes().root().entry(9, "e").u8(0).i32(0).entry(9, "u").u8(13).i32(0).u8(0).bytes());
  EXPECT_EQ(doc["value"]["e"]["value"].dump(), R"({"type":"end","value":[]})");
  EXPECT_EQ(doc["value"]["u"]["value"].dump(), R"({"type":"unknown","value":[]})");
  EXPECT_EQ(serialize_error(doc), "unknown list type unknown");
  doc["value"].erase("u");
  auto bytes = nbt_serialize(doc);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, Bytes().root().entry(9, "e").u8(0).i32(0).u8(0).bytes());

  // Invalid UTF-8 becomes U+FFFD in names and strings.
  doc = parsed(Bytes().root().entry(8, "k\xFF").str("a\xC3").u8(0).bytes());
  EXPECT_EQ(doc["value"]["k\xEF\xBF\xBD"]["value"], "a\xEF\xBF\xBD");

  // Non-finite floats read as null, which cannot be written back.
  doc = parsed(Bytes()
                   .root()
                   .entry(5, "f")
                   .le(std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()), 4)
                   .entry(6, "d")
                   .le(std::bit_cast<std::uint64_t>(-std::numeric_limits<double>::infinity()), 8)
                   .u8(0)
                   .bytes());
  EXPECT_TRUE(doc["value"]["f"]["value"].is_null());
  EXPECT_TRUE(doc["value"]["d"]["value"].is_null());
  EXPECT_EQ(serialize_error(doc), "double must be number");
  doc["value"].erase("d");
  EXPECT_EQ(serialize_error(doc), "float must be number");
}

TEST(NbtSerialize, LongHalvesKeepOnlyTheirLow32Bits) {
  const std::string ffff_0000 = Bytes().root().entry(4, "l").le(0x00000000FFFFFFFFull, 8).u8(0).bytes();
  for (Json pair : {Json::array({0, 4294967295ull}), Json::array({0, -1})}) {
    auto bytes = nbt_serialize(root_of(Json{{"l", entry("long", pair)}}));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, ffff_0000) << pair.dump();
  }
  EXPECT_EQ(long_to_json(-1).dump(), "[-1,-1]");
  EXPECT_EQ(long_to_json(4294967295).dump(), "[0,-1]");
  EXPECT_EQ(long_to_json(2147483648).dump(), "[0,-2147483648]");
  EXPECT_EQ(long_from_json(Json::array({1, 0})).value(), 4294967296);
}

TEST(NbtSerialize, ScalarsTakeTheirLowBits) {
  auto bytes = nbt_serialize(root_of(Json{{"b", entry("byte", 300)}, {"s", entry("short", -1)}}));
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, Bytes().root().entry(1, "b").u8(44).entry(2, "s").i16(-1).u8(0).bytes());
  // A root without a name writes an empty one; keys besides type and value are ignored.
  Json root = Json{{"type", "compound"}, {"value", Json{{"f", Json{{"type", "float"}, {"value", 1}, {"x", 1}}}}}};
  bytes = nbt_serialize(root);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, Bytes().root().entry(5, "f").le(std::bit_cast<std::uint32_t>(1.0f), 4).u8(0).bytes());
}

TEST(NbtSerialize, InvalidDocumentsGiveTheExactError) {
  const std::string long_text(65536, 'a');
  struct Case {
    Json root;
    std::string error;
  };
  auto with = [](std::string type, Json value) { return root_of(Json{{"e", entry(std::move(type), value)}}); };
  const Case cases[] = {
      {Json::array(), "root must be object"},
      {Json{{"value", Json::object()}}, "root missing type"},
      {Json{{"type", "list"}, {"value", Json::object()}}, "root must be a compound"},
      {Json{{"type", "compound"}, {"value", Json::array()}}, "root missing value object"},
      {root_of(Json{{"e", 5}}), "compound entry 'e' must be object"},
      {root_of(Json{{"e", Json{{"value", 1}}}}), "compound entry 'e' missing type"},
      {with("Int", 1), "compound entry 'e' has unknown type Int"},
      {root_of(Json{{"e", Json{{"type", "int"}}}}), "compound entry 'e' missing value"},
      {with("end", 0), "nbt: cannot write tag 0"},
      {with("byte", 1.5), "byte must be int"},
      {with("short", "1"), "short must be int"},
      {with("int", 18446744073709551615ull), "int must be int"},
      {with("long", Json::array({1})), "long must be [hi, lo]"},
      {with("long", Json::array({1.5, 0})), "long hi must be int"},
      {with("long", Json::array({0, "0"})), "long lo must be int"},
      {with("float", "1"), "float must be number"},
      {with("double", nullptr), "double must be number"},
      {with("string", 1), "string must be string"},
      {with("string", long_text), "string too long for nbt"},
      {root_of(Json{{long_text, entry("byte", 1)}}), "string too long for nbt"},
      {with("byteArray", 1), "byteArray must be array"},
      {with("byteArray", Json::array({true})), "byteArray entry must be int"},
      {with("intArray", Json::object()), "intArray must be array"},
      {with("intArray", Json::array({0.5})), "intArray entry must be int"},
      {with("longArray", 1), "longArray must be array"},
      {with("longArray", Json::array({Json::array({1})})), "long must be [hi, lo]"},
      {with("list", Json::array()), "list must be object"},
      {with("list", Json{{"value", Json::array()}}), "list missing inner type"},
      {with("list", Json{{"type", "Byte"}, {"value", Json::array()}}), "unknown list type Byte"},
      {with("list", Json{{"type", "byte"}}), "list missing value array"},
      {with("list", Json{{"type", "byte"}, {"value", Json::array({"x"})}}), "byte must be int"},
      {with("list", Json{{"type", "end"}, {"value", Json::array({1})}}), "list of type end must be empty"},
      {with("compound", Json::array()), "compound must be object"},
  };
  for (const auto& c : cases) EXPECT_EQ(serialize_error(c.root), c.error) << c.root.dump().substr(0, 80);

  // 65535 bytes is the longest string accepted.
  EXPECT_TRUE(nbt_serialize(with("string", std::string(65535, 'a'))).has_value());
}

TEST(NbtHostile, DeepNestingIsRefusedBothWays) {
  // Lists of lists, nested far deeper than the limit.
  Bytes b;
  b.root().entry(9, "l");
  for (int i = 0; i < 100000; ++i) b.u8(9).i32(1);
  EXPECT_EQ(error_of(b.bytes()), "nbt: nesting deeper than 512 levels");

  Bytes c;
  c.root();
  for (int i = 0; i < 100000; ++i) c.entry(10, "c");
  EXPECT_EQ(error_of(c.bytes()), "nbt: nesting deeper than 512 levels");

  Json inner = Json::object();
  for (int i = 0; i < 600; ++i) inner = Json{{"c", entry("compound", std::move(inner))}};
  EXPECT_EQ(serialize_error(root_of(inner)), "nbt: nesting deeper than 512 levels");

  // Just inside the limit both directions work.
  Json ok_inner = Json::object();
  for (int i = 0; i < 500; ++i) ok_inner = Json{{"c", entry("compound", std::move(ok_inner))}};
  auto bytes = nbt_serialize(root_of(ok_inner));
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  EXPECT_TRUE(nbt_parse(*bytes).has_value());
}

TEST(NbtHostile, SmallDocumentsThatGrowLargeAsJsonAreRefused) {
  // Each is at most a few megabytes of NBT; read, each would take hundreds of megabytes of values
  // or text.
  Bytes empty_compounds;
  empty_compounds.root().entry(9, "l").u8(10).i32(200'000).raw(std::string(200'000, '\0')).u8(0);
  Bytes bytes_array;
  bytes_array.root().entry(7, "a").i32(1 << 20).raw(std::string(1 << 20, '\x05')).u8(0);
  Bytes longs;
  longs.root().entry(12, "la").i32(40'000).raw(std::string(40'000 * 8, '\x01')).u8(0);
  // Control characters take six bytes each as JSON text.
  Bytes control_strings;
  control_strings.root();
  for (int i = 0; i < 16; ++i) control_strings.entry(8, "s" + std::to_string(i)).str(std::string(65535, '\x01'));
  control_strings.u8(0);
  // A count far above what follows still fails where the bytes end, not at the budget.
  Bytes short_list;
  short_list.root().entry(9, "l").u8(10).i32(2'000'000'000).u8(0);

  for (const auto& [what, bytes] : {std::pair{"empty compounds", empty_compounds.bytes()},
                                    std::pair{"byte array", bytes_array.bytes()}, std::pair{"long array", longs.bytes()},
                                    std::pair{"control characters", control_strings.bytes()}}) {
    const std::string error = error_of(bytes);
    EXPECT_TRUE(nbt_too_large(error)) << what << ": " << error;
    EXPECT_EQ(error, "nbt: document too large (more than 100000 values or 4194304 bytes of JSON)") << what;
  }
  EXPECT_EQ(error_of(short_list.bytes()), "nbt: unexpected eof (need 1 at offset 13 of 13)");
  EXPECT_FALSE(nbt_too_large("nbt: unexpected eof (need 1 at offset 13 of 13)"));

  // Just inside the budget the same shapes read.
  Bytes fewer;
  fewer.root().entry(9, "l").u8(10).i32(90'000).raw(std::string(90'000, '\0')).u8(0);
  auto read = nbt_parse(fewer.bytes());
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ((*read)["value"]["l"]["value"]["value"].size(), 90'000u);
}

TEST(NbtHostile, MutatedDocumentsNeverCrash) {
  // Whatever parses must also write and read back to the same JSON (invalid UTF-8 and
  // non-finite floats aside, which reading has already normalised).
  std::size_t parsed_count = 0;
  testing::for_each_hostile_input({every_type_document(), Bytes().root().u8(0).bytes()}, 20000, 7,
                                  [&](const std::string& input) {
                                    auto doc = nbt_parse(input);
                                    if (!doc) return;
                                    ++parsed_count;
                                    auto bytes = nbt_serialize(*doc);
                                    if (!bytes) return;
                                    auto again = nbt_parse(*bytes);
                                    ASSERT_TRUE(again.has_value()) << again.error();
                                    EXPECT_EQ(*again, *doc);
                                  });
  EXPECT_GT(parsed_count, 0u);
}

}  // namespace
}  // namespace tessaline

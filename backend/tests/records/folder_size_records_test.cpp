/*
 * Checks the text form of the folder size cache in both directions. Reading turns JSON text into a
 * map of entries or into one error string with line and column; writing turns the map into
 * indented text. The write test feeds its output back through the reader, which holds the two
 * sides to the same keys and number ranges.
 */
#include <gtest/gtest.h>

#include "records/folder_size_records.hpp"

namespace tessaline {
namespace {

TEST(FolderSizeCacheFile, ReadsTheWholeMapOrNothing) {
  struct Case {
    std::string text;
    std::string error;  // empty: reads
  };
  // A bad number or repeated key is reported at its last character: `1.0` fills columns 26 to 28,
  // so the error says 28. A missing field or wrong length is reported just before the closing
  // bracket, as with `{}` at column 1. Structs also read from arrays, in field order.
  const Case cases[] = {
      {R"({"entries":{}})", ""},
      {" \n\t{\"entries\":{\"/a\":{\"size\":1,\"mtimeMs\":2,\"hash\":\"x\"}},\"version\":[1]}\r\n", ""},
      {R"({"entries":{"/a":[5,-1]}})", ""},
      {R"([{"/a":{"size":1,"mtimeMs":-86400000}}])", ""},
      {R"({})", "missing field `entries` at line 1 column 1"},
      {R"({"entries":null})", "invalid type: null, expected a map at line 1 column 15"},
      {R"({"entries":{"/a":{"size":1.0,"mtimeMs":2}}})", "invalid type: floating point `1.0`, expected u64 at line 1 column 28"},
      {R"({"entries":{"/a":{"size":-1,"mtimeMs":2}}})", "invalid value: integer `-1`, expected u64 at line 1 column 27"},
      {R"({"entries":{"/a":{"size":1,"mtimeMs":"2"}}})", "invalid type: string \"2\", expected i64 at line 1 column 40"},
      {R"({"entries":{"/a":{"size":1,"mtimeMs":9223372036854775808}}})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 56"},
      {R"({"entries":{"/a":{"mtimeMs":2}}})", "missing field `size` at line 1 column 29"},
      {R"({"entries":{"/a":{}}})", "missing field `size` at line 1 column 18"},
      {R"({"entries":{"/a":{"size":1}}})", "missing field `mtimeMs` at line 1 column 26"},
      {R"({"entries":{"/a":{"size":1,"size":1,"mtimeMs":2}}})", "duplicate field `size` at line 1 column 33"},
      {R"({"entries":{},"entries":{}})", "duplicate field `entries` at line 1 column 23"},
      {R"({"entries":{"/a":[1,2,3]}})", "invalid length 3, expected struct FolderSizeCacheEntry with 2 elements at line 1 column 23"},
      {R"({"entries":{"/a":[1]}})", "invalid length 1, expected struct FolderSizeCacheEntry with 2 elements at line 1 column 19"},
      {R"(["a","b"])", "invalid length 2, expected struct FolderSizeCacheData with 1 element at line 1 column 8"},
      {R"("entries")", "invalid type: string \"entries\", expected struct FolderSizeCacheData at line 1 column 9"},
      {R"({"entries":{}} x)", "trailing characters at line 1 column 16"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : cases) {
    auto read = read_folder_size_cache(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(read) << c.text << ": " << read.error();
    } else {
      // ASSERT leaves the test on an unexpected success, so error() is not asked of a result that
      // holds a value.
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error(), c.error) << c.text;
    }
  }
  // The array gives size, then mtime, while the object may name its keys in either order. `/a` and
  // `/A` stay separate entries.
  auto array_entry = read_folder_size_cache(R"({"entries":{"/a":[5,-1],"/A":{"mtimeMs":3,"size":4}}})");
  ASSERT_TRUE(array_entry);
  EXPECT_EQ(array_entry->entries, (std::map<std::string, FolderSizeCacheEntry>{{"/a", {5, -1}}, {"/A", {4, 3}}}));
}

TEST(FolderSizeCacheFile, WrittenIndentedAndReadBack) {
  FolderSizeCacheData data;
  EXPECT_EQ(folder_size_cache_text(data), "{\n  \"entries\": {}\n}");
  // The largest u64 and the smallest i64. The latter is a subtraction because 9223372036854775808
  // does not fit a signed 64-bit literal.
  data.entries["C:\\games\\pack \"x\""] = {.size = 18446744073709551615u, .mtime_ms = -9223372036854775807 - 1};
  data.entries["/b"] = {.size = 0, .mtime_ms = 1714558805123};
  const std::string text = folder_size_cache_text(data);
  EXPECT_NE(text.find("    \"/b\": {\n      \"size\": 0,\n      \"mtimeMs\": 1714558805123\n    }"), std::string::npos) << text;
  auto back = read_folder_size_cache(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, data);
}

}  // namespace
}  // namespace tessaline

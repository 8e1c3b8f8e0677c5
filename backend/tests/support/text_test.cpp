#include <gtest/gtest.h>

#include "support/text.hpp"

namespace tessaline {
namespace {

TEST(Text, FullUnicodeLowerCasing) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"ÀÉÎ Pack", "àéî pack"},
      {"\xc4\xb0", "i\xcc\x87"},           // İ lower-cases to two code points
      {"ΟΔΟΣ ΣΑΣ", "οδος σας"},           // final sigma at word ends
      {"\xe1\xba\x9e", "\xc3\x9f"},        // capital sharp s
      {"ABC\xff", "abc\xef\xbf\xbd"},      // ill-formed bytes become U+FFFD
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::to_lower(c.in), c.out) << c.in;
}

TEST(Text, TrimsUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"\xe3\x80\x80 x y\xc2\xa0\t\n", "x y"},          // ideographic space, no-break space
      {"\xe2\x80\x8b x", "\xe2\x80\x8b x"},             // zero-width space is not white space
      {"\xe2\x80\xa8\xc2\x85x\xe1\x9a\x80", "x"},       // line separator, NEL, ogham space mark
      {"   ", ""},
      {"", ""},
      {" a\xff ", "a\xff"},                              // ill-formed bytes stop the trim, not the call
  };
  for (const auto& c : cases) EXPECT_EQ(text::trim(c.in), c.out) << c.in;
}

TEST(Text, Utf8ValidityAndUtf16Length) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"plain", true},         {"\xe2\x82\xac", true},      {"\xf0\x9f\x98\x80", true},
      {"\xc0\xaf", false},     {"\xe0\x80\xaf", false},     // overlong
      {"\xed\xa0\x80", false},                             // surrogate
      {"\xf4\x90\x80\x80", false},                         // past U+10FFFF
      {"\xe2\x82", false},     {"\x80", false},            {"\xfe", false},
  };
  for (const auto& c : cases) EXPECT_EQ(text::is_valid_utf8(c.bytes), c.valid) << c.bytes;
  EXPECT_EQ(text::utf16_length("a\xe2\x82\xac\xf0\x9f\x98\x80"), 4u);
  EXPECT_EQ(text::to_valid_utf8("a\xe2\x82" "b"), "a\xef\xbf\xbd\xef\xbf\xbd" "b");
}

TEST(Text, AsciiCaseInsensitiveComparison) {
  EXPECT_TRUE(text::ascii_iequals("Content-Type", "content-TYPE"));
  EXPECT_FALSE(text::ascii_iequals("\xc3\x89", "\xc3\xa9"));  // É and é: only ASCII folds
  EXPECT_FALSE(text::ascii_iequals("abc", "abcd"));
  EXPECT_TRUE(text::ascii_istarts_with("HTTPS://x", "https://"));
  EXPECT_EQ(text::ascii_lower("MiXeD-1"), "mixed-1");
}

}  // namespace
}  // namespace tessaline

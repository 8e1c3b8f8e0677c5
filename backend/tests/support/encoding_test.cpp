#include <gtest/gtest.h>

#include <random>

#include "support/encoding.hpp"
#include "support/hostile_input.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {

using encoding::Base64;

TEST(Base64, EncodesEveryForm) {
  struct Case {
    std::string bytes, standard, standard_unpadded, url, url_unpadded;
  };
  const Case cases[] = {
      {"", "", "", "", ""},
      {"f", "Zg==", "Zg", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v", "Zm9v", "Zm9v"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy", "Zm9vYmFy", "Zm9vYmFy"},
      {"\xfb\xff", "+/8=", "+/8", "-_8=", "-_8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encoding::base64_encode(c.bytes, Base64::standard), c.standard);
    EXPECT_EQ(encoding::base64_encode(c.bytes, Base64::standard_unpadded), c.standard_unpadded);
    EXPECT_EQ(encoding::base64_encode(c.bytes, Base64::url), c.url);
    EXPECT_EQ(encoding::base64_encode(c.bytes, Base64::url_unpadded), c.url_unpadded);
    EXPECT_EQ(encoding::base64_decode(c.standard, Base64::standard), c.bytes);
    EXPECT_EQ(encoding::base64_decode(c.url_unpadded, Base64::url_unpadded), c.bytes);
  }
}

TEST(Base64, DecodingIsStrict) {
  struct Case {
    std::string text;
    Base64 form;
    std::string error;
  };
  const Case cases[] = {
      {"Zg", Base64::standard, "Invalid padding"},
      {"Zg=", Base64::standard, "Invalid padding"},
      {"Zm9v=", Base64::standard, "Invalid padding"},
      {"Zg==", Base64::url_unpadded, "Invalid padding"},
      {"Zh==", Base64::standard, "Invalid last symbol 104, offset 1."},  // low bits set
      {"Zm9=", Base64::standard, "Invalid last symbol 57, offset 2."},
      {"Z===", Base64::standard, "Invalid input length."},
      {"Zm9vY", Base64::standard_unpadded, "Invalid input length."},
      {"Z g==", Base64::standard, "Invalid symbol 32, offset 1."},
      {"Zm9v\n", Base64::standard, "Invalid symbol 10, offset 4."},
      {"Zg=a", Base64::standard, "Invalid symbol 61, offset 2."},
      {"-_8=", Base64::standard, "Invalid symbol 45, offset 0."},
      {"+/8", Base64::url_unpadded, "Invalid symbol 43, offset 0."},
  };
  for (const auto& c : cases) {
    auto decoded = encoding::base64_decode(c.text, c.form);
    ASSERT_FALSE(decoded) << c.text;
    EXPECT_EQ(decoded.error(), c.error) << c.text;
  }
}

TEST(Base64, RandomBytesRoundTripAndHostileTextFailsCleanly) {
  std::mt19937 rng(3);
  for (int n = 0; n < 300; ++n) {
    std::string bytes(static_cast<std::size_t>(n % 37), '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    for (Base64 form : {Base64::standard, Base64::standard_unpadded, Base64::url, Base64::url_unpadded})
      EXPECT_EQ(encoding::base64_decode(encoding::base64_encode(bytes, form), form), bytes);
  }
  testing::for_each_hostile_input({"Zm9vYmFy", "+/8=", "-_8"}, 5000, 11, [](const std::string& input) {
    for (Base64 form : {Base64::standard, Base64::url_unpadded}) {
      auto decoded = encoding::base64_decode(input, form);
      // Whatever decodes is the one canonical text of its bytes.
      if (decoded) {
        EXPECT_EQ(encoding::base64_encode(*decoded, form), input);
      }
    }
    if (auto hex = encoding::from_hex(input)) {
      EXPECT_EQ(encoding::to_hex(*hex), text::ascii_lower(input));
    }
  });
}

TEST(PercentEncoding, EncodesAllButTheUnreservedSet) {
  EXPECT_EQ(encoding::percent_encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(encoding::percent_encode("a b/ü+&=%"), "a%20b%2F%C3%BC%2B%26%3D%25");
  EXPECT_EQ(encoding::percent_decode(encoding::percent_encode("a b/ü+&=%\x01")), "a b/ü+&=%\x01");
}

TEST(PercentEncoding, MalformedEscapesStayAsTheyAre) {
  struct Case {
    std::string text, bytes, as_text;
  };
  const Case cases[] = {
      {"%41%42", "AB", "AB"},
      {"%zz%4", "%zz%4", "%zz%4"},
      {"100%", "100%", "100%"},
      {"a+b%2Bc", "a+b+c", "a b+c"},
      {"%C3%A9%e9", "\xc3\xa9\xe9", "\xc3\xa9\xef\xbf\xbd"},  // a stray byte becomes U+FFFD as text
      {"%%41", "%A", "%A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encoding::percent_decode(c.text), c.bytes) << c.text;
    EXPECT_EQ(encoding::percent_decode_text(c.text), c.as_text) << c.text;
  }
}

TEST(FormEncoding, PairsRoundTrip) {
  EXPECT_EQ(encoding::form_encode("a b*~ü"), "a+b*%7E%C3%BC");
  std::vector<std::pair<std::string, std::string>> pairs = {{"redirect_to", "tessaline://auth/callback?x=1&y"},
                                                            {"q", "a b+c"},
                                                            {"empty", ""}};
  std::string encoded = encoding::form_encode_pairs(pairs);
  EXPECT_EQ(encoded, "redirect_to=tessaline%3A%2F%2Fauth%2Fcallback%3Fx%3D1%26y&q=a+b%2Bc&empty=");
  EXPECT_EQ(encoding::form_decode_pairs(encoded), pairs);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(encoding::form_decode_pairs("a=1&&b&c=x+y%26z=&=v"), (Pairs{{"a", "1"}, {"b", ""}, {"c", "x y&z="}, {"", "v"}}));
  EXPECT_TRUE(encoding::form_decode_pairs("").empty());
}

TEST(Hex, LowerCaseOutEitherCaseIn) {
  EXPECT_EQ(encoding::to_hex(std::string("\x00\x7f\xff", 3)), "007fff");
  EXPECT_EQ(encoding::from_hex("007FfF"), std::string("\x00\x7f\xff", 3));
  EXPECT_EQ(encoding::from_hex("abc").error(), "Invalid hex text");
  EXPECT_EQ(encoding::from_hex("0g").error(), "Invalid hex text");
}

}  // namespace
}  // namespace tessaline

/*
 * Pins down the exact answers of the account input rules, of the query reader, of the loopback
 * sign-in redirect and of the PKCE challenge. The input rules share one table: each row names a
 * rule, an input and the text expected back, and expect_rules runs the rows. Since a rule answers
 * with its first failing text, rows that break two conditions at once also fix the order of the
 * checks. The redirect has a table of its own, where a request target and a fixed state give a
 * success, a failure or nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "account/auth_validation.hpp"

namespace tessaline {
namespace {

struct RuleCase {
  std::function<std::optional<std::string>(std::string_view)> rule;
  std::string input;
  std::optional<std::string> expected;  // none: accepted
};

// Uses EXPECT, so a failing row does not stop the later ones. The rows share one source line,
// which is why the message carries the input.
void expect_rules(const std::vector<RuleCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.rule(c.input), c.expected) << "input: \"" << c.input << "\"";
}

TEST(AuthValidation, RulesAnswerTheFirstFailingTextExactly) {
  const auto email = validate_email;
  const auto password = validate_password;
  const auto username = validate_username;
  const auto display = validate_display_name;
  const auto identifier = validate_sign_in_identifier;
  const std::string bad_email = "Enter a valid email address.";
  const std::string no_letter = "Password must include at least one letter.";
  const std::string username_length = "Username must be 3-24 characters long.";
  const std::string spaces = "Username cannot contain spaces.";
  const std::string charset = "Username can only use letters, numbers, underscores, and hyphens.";
  // Some rows fix the order of checks. "1234567" has neither 8 characters nor a letter, and the
  // length text must win. An identifier holding an @ gets the email texts, as "name@" shows, while
  // "two words" gets the username text.
  expect_rules({
      {email, " a@b.c ", std::nullopt},
      {email, "\u3000a@b.c\u2029", std::nullopt},  // Unicode white space is trimmed too
      {email, "a @b.c", bad_email},
      {email, "a@b@c.d", bad_email},
      {email, "@b.c", bad_email},
      {email, "a@", bad_email},
      {email, "a@bc", bad_email},
      {email, "a@.bc", bad_email},
      {email, "a@bc.", bad_email},
      {email, "a@b..c", std::nullopt},  // only the first dot of the domain counts
      {email, "a@b.c.", std::nullopt},
      {email, "   ", "Email is required."},
      {email, "a\x1f@b.c", std::nullopt},  // U+001F is no white space

      {password, "", "Password is required."},
      {password, "abcdefg1", std::nullopt},
      {password, "abcdef1", "Password must be at least 8 characters long."},
      {password, "1234567", "Password must be at least 8 characters long."},
      {password, "abcdefgh", "Password must include at least one number."},
      {password, "12345678", no_letter},
      {password, "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e912", no_letter},  // 8 characters, 14 bytes
      {password, "        ", no_letter},

      {username, "ab", username_length},
      {username, std::string(25, 'a'), username_length},
      {username, "a_b-c9", std::nullopt},
      {username, "_x-", std::nullopt},
      {username, " abc", spaces},
      {username, "abc ", spaces},
      {username, "a b c", spaces},
      {username, "a b", spaces},  // before the length check
      {username, "ab\u00e9", charset},
      {username, "ab\U0001F600", charset},  // three characters, so not the length text
      {username, "", "Username is required."},

      {display, "a", "Display name must be between 2 and 40 characters."},
      {display, "ab", std::nullopt},
      {display, "  ab  ", std::nullopt},
      {display, "a b", std::nullopt},
      {display, std::string(41, 'x'), "Display name must be between 2 and 40 characters."},
      {display, std::string(38, 'x') + "\U0001F600\U0001F600", std::nullopt},  // 40 characters, 46 bytes
      {display, " \t", "Display name is required."},

      {identifier, " user_1 ", std::nullopt},
      {identifier, "", "Email or username is required."},
      {identifier, "two words", spaces},
      {identifier, "name@", bad_email},
      {identifier, " a@b.c ", std::nullopt},
  });
}

TEST(AuthValidation, QueryPairsDecodeTheFirstMatch) {
  // The empty pair between the two ampersands is skipped over, c has no equals sign and so an
  // empty value, and %zz is no valid escape and stays as written. The lone byte from %FF is not
  // UTF-8 and becomes U+FFFD.
  auto url = Url::parse("http://localhost/?a=1&a=2&b=x+y%20z&&c&%zz=q&d=%C3%A9%FF");
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(parse_query_pairs(*url, "a"), "1");
  EXPECT_EQ(parse_query_pairs(*url, "b"), "x y z");
  EXPECT_EQ(parse_query_pairs(*url, "c"), "");
  EXPECT_EQ(parse_query_pairs(*url, "%zz"), "q");
  EXPECT_EQ(parse_query_pairs(*url, "d"), "\u00e9\uFFFD");
  EXPECT_EQ(parse_query_pairs(*url, "A"), std::nullopt);
  // Text after # is the fragment, not the query, so the pair in it must not be found.
  EXPECT_EQ(parse_query_pairs(*Url::parse("http://localhost/#a=1"), "a"), std::nullopt);
}

TEST(AuthValidation, LoopbackRedirectIsReadOnlyOnTheRootWithTheExpectedState) {
  struct Case {
    std::string target;
    LoopbackOutcome expected;
  };
  const std::string s = "St4te_x";
  // The state is compared after decoding, so a trailing %20 makes it differ. When it is repeated,
  // the first one decides: the right state followed by "other" passes, the reverse does not. An
  // empty error_description still wins over the error code, which is used only when the
  // description is absent. An empty code yields nothing.
  const Case cases[] = {
      {"/?code=abc&state=" + s, LoopbackSuccess{"abc"}},
      {"/?state=" + s + "&error=access_denied&error_description=User+said+no", LoopbackFailure{"User said no"}},
      {"/?state=" + s + "&error=access_denied&error_description=", LoopbackFailure{""}},
      {"/?state=" + s + "&error=access_denied", LoopbackFailure{"access_denied"}},
      {"/?state=" + s + "&code=", std::nullopt},
      {"/?state=" + s, std::nullopt},
      {"/?code=abc&state=other", std::nullopt},
      {"/?code=abc", std::nullopt},
      {"/?error=x&state=other", std::nullopt},
      {"/?state=" + s + "&state=other&code=abc", LoopbackSuccess{"abc"}},
      {"/?state=other&state=" + s + "&code=abc", std::nullopt},
      {"/?state=" + s + "%20&code=abc", std::nullopt},
      {"/callback?code=abc&state=" + s, std::nullopt},
      {"/favicon.ico", std::nullopt},
      {"//evil/?code=abc&state=" + s, std::nullopt},
      {"/?code=a%2Bb+c&state=" + s, LoopbackSuccess{"a+b c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_loopback_query(c.target, s), c.expected) << c.target;
}

TEST(AuthValidation, PkceChallengeIsTheRfc7636Example) {
  EXPECT_EQ(pkce_code_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  // A SHA-256 digest has 32 bytes, or 256 bits. At 6 bits a character, base64url without padding
  // needs 43 characters, whatever the length of the input.
  EXPECT_EQ(pkce_code_challenge("").size(), 43u);
}

}  // namespace
}  // namespace tessaline

// Profile rows: reading a row into the profile, the display and user names of a new row, and
// the username clash.

#include <gtest/gtest.h>

#include "account/profile_rows.hpp"

namespace tessaline {
namespace {

// The id is "u1" throughout and email_confirmed_at stays unset, so a test that wants a verified
// address sets it itself.
AuthUser user_with(std::optional<std::string> email, Json metadata = Json::object()) {
  return AuthUser{.id = "u1", .email = std::move(email), .user_metadata = std::move(metadata)};
}

TEST(ProfileRows, ARowGivesTheProfileWithDefaultsForWhatIsMissingOrMistyped) {
  AuthUser user = user_with("ann@x.y", {{"full_name", " Ann Lee "}});
  user.email_confirmed_at = "2024-05-01T00:00:00Z";
  // Two members have the wrong type on purpose: "yes" for a flag and 5 for a text. Each counts as
  // missing and gives the default, false and "".
  Json row = {{"id", "u1"},        {"username", "ann"},        {"display_name", "  Annie  "},
              {"avatar_preset", "ice"}, {"avatar_url", nullptr}, {"is_private", "yes"},
              {"created_at", "c"}, {"updated_at", 5},          {"is_admin", true}};
  CloudAccountProfile profile = profile_from_row(user, row);
  EXPECT_EQ(profile.id, "u1");
  EXPECT_EQ(profile.email, "ann@x.y");
  EXPECT_TRUE(profile.email_verified);
  EXPECT_EQ(profile.username, "ann");
  EXPECT_EQ(profile.display_name, "  Annie  ") << "a stored name is kept as stored";
  EXPECT_EQ(profile.avatar_preset, "ice");
  EXPECT_EQ(profile.avatar_url, std::nullopt);
  EXPECT_FALSE(profile.is_private) << "a text is no flag";
  EXPECT_EQ(profile.created_at, "c");
  EXPECT_EQ(profile.updated_at, "");
  EXPECT_TRUE(profile.is_admin);

  // A blank stored name counts as none, so the name comes from the metadata, trimmed: " Ann Lee "
  // gives "Ann Lee". A stored name that is not blank keeps its spaces.
  row["display_name"] = " \t ";
  EXPECT_EQ(profile_from_row(user, row).display_name, "Ann Lee");
  // A row that is no object gives defaults throughout. The id is "" although the user's is "u1",
  // so it is read from the row alone.
  CloudAccountProfile empty = profile_from_row(user_with(std::nullopt), Json::array());
  EXPECT_EQ(empty.id, "");
  EXPECT_EQ(empty.display_name, "Player");
  EXPECT_FALSE(empty.email_verified);
}

TEST(ProfileRows, TheDisplayNameOfANewRowComesFromTheMetadataElseTheAddress) {
  struct Case {
    std::optional<std::string> email;
    Json metadata;
    const char* name;
  } cases[] = {
      {"ann@x.y", {{"display_name", "Ann"}, {"full_name", "Ann Lee"}}, "Ann"},
      {"ann@x.y", {{"display_name", "  "}, {"full_name", " Ann Lee "}}, "Ann Lee"},
      {"ann@x.y", {{"display_name", 5}, {"name", "A. Lee"}}, "A. Lee"},
      {" ann @x.y", Json::object(), "ann"},
      {"no-at-sign", Json::object(), "Player"},
      {"@x.y", Json::object(), "Player"},
      {std::nullopt, nullptr, "Player"},
  };
  // A blank or non-text metadata name is passed over for the next one. Without a usable name the
  // part before "@" counts, trimmed: " ann @x.y" gives "ann". An address with no "@", or with
  // nothing before it, gives "Player", and null metadata is accepted like an empty object.
  for (const auto& c : cases)
    EXPECT_EQ(display_name_from_metadata(user_with(c.email, c.metadata)), c.name) << c.metadata.dump();
}

TEST(ProfileRows, UsernamesOfANewRowStayWithinTwentyFourCharacters) {
  struct Case {
    std::optional<std::string> email;
    Json metadata;
    // 0 is the first try; a higher number is added as "-n".
    std::uint32_t attempt;
    const char* username;
  } cases[] = {
      {"john.doe+test@x.y", Json::object(), 0, "johndoetest"},
      {"john.doe+test@x.y", Json::object(), 1, "johndoetest-1"},
      {"ab@x.y", Json::object(), 0, "user"},
      {"ab@x.y", Json::object(), 2, "user-2"},
      {"émile@x.y", Json::object(), 0, "mile"},
      {std::nullopt, Json::object(), 0, "user"},
      {"a@x.y", {{"username", " Steve_99 "}}, 0, "Steve_99"},
      {"a@x.y", {{"username", "Steve_99"}}, 1, "user-1"},
      {"abc@x.y", {{"username", "ab"}}, 0, "abc"},
      {"abc@x.y", {{"username", "a.b.c"}}, 0, "abc"},
      {"abc@x.y", {{"username", std::string(25, 'z')}}, 0, "abc"},
      {std::string(30, 'q') + "@x.y", Json::object(), 0, "qqqqqqqqqqqqqqqqqqqqqqqq"},
      {std::string(30, 'q') + "@x.y", Json::object(), 1, "qqqqqqqqqqqqqqqqqqqqqq-1"},
      {std::string(30, 'q') + "@x.y", Json::object(), 10, "qqqqqqqqqqqqqqqqqqqqq-10"},
  };
  // The metadata name is used on attempt 0 only, and only if it fits as it stands: "ab", "a.b.c"
  // and 25 letters all fall back to the address. There, characters that are not allowed are
  // dropped ("john.doe+test" gives "johndoetest"), and a rest as short as "ab" becomes "user". The
  // suffix counts towards the limit, so thirty letters are cut to 24 - 2 = 22 before "-1" and to
  // 24 - 3 = 21 before "-10".
  for (const auto& c : cases) {
    std::string name = username_with_suffix(user_with(c.email, c.metadata), c.attempt);
    EXPECT_EQ(name, c.username) << c.email.value_or("none") << " " << c.attempt;
    EXPECT_LE(name.size(), 24u);
  }
}

// Two things have to come together: a sign of a duplicate key, in the message or as code 23505,
// and a sign that the username is the key concerned. The index name is matched whatever its case.
// A duplicate id, or the word "username" under another code, is no clash, since a different
// username would not help there.
TEST(ProfileRows, AUsernameClashIsToldByTheIndexOrADuplicateKeyOnTheUsername) {
  struct Case {
    AuthError error;
    bool conflict;
  } cases[] = {
      {AuthError::plain("duplicate key value violates unique constraint \"PROFILES_USERNAME_LOWER_UNIQUE\""), true},
      {{.message = "duplicate key value", .details = "Key (username)=(ann) already exists."}, true},
      {{.message = "conflict", .code = "23505", .details = "Key (username)"}, true},
      {{.message = "conflict", .code = "23505", .details = "Key (id)"}, false},
      {AuthError::plain("duplicate key value violates unique constraint \"profiles_pkey\""), false},
      {{.message = "username", .code = "23503"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_username_conflict(c.error), c.conflict) << c.error.message;
}

}  // namespace
}  // namespace tessaline

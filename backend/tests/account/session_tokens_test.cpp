/*
 * Checks the helpers that read a stored session and its access token without asking any service.
 * Session texts go into an in-memory store, or straight to the parser, and the tests look at which
 * tokens are found, whether a token is due for a refresh, and which signed-in state its claims
 * give. The helpers differ in how much they accept: some look into "currentSession" or take a
 * padded payload, others do not, and the tests hold these differences in place. Input that does
 * not read gives an empty result or a request to refresh, not an error.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "account/auth_store.hpp"
#include "account/session_tokens.hpp"
#include "fakes/memory_auth_storage.hpp"
#include "support/encoding.hpp"

namespace tessaline {
namespace {

using namespace std::chrono;
using encoding::Base64;

// A round, fixed time, so the "exp" values below read as distances from it: 1700000061 is 61
// seconds ahead.
const SystemTime kNow = SystemTime(seconds(1'700'000'000));

// Only the payload varies; header and signature are fixed text. The form picks alphabet and
// padding, on which the readers differ.
std::string jwt_of(const std::string& payload, Base64 form = Base64::url_unpadded) {
  return "eyJhbGciOiJIUzI1NiJ9." + encoding::base64_encode(payload, form) + ".c2ln";
}

// The top-level form of a stored session. The values are pasted in without escaping, so they must
// hold no quotes or backslashes.
std::string session(const std::string& access, const std::string& refresh = "r") {
  return R"({"access_token":")" + access + R"(","refresh_token":")" + refresh + R"("})";
}

TEST(SessionTokens, ATokenNeedsARefreshWithinSixtySecondsOrWhenItsPayloadDoesNotRead) {
  struct Case {
    std::string token;
    bool refresh;
  };
  // With 61 seconds left a token is still good; with exactly 60 it is due. The expiry has to be a
  // whole number that is not negative: 1700000100.0 is 100 seconds away and still asks for a
  // refresh. The largest unsigned 64-bit value must count as far off, so the sixty seconds may not
  // be added or subtracted in a way that wraps. The last case has no signature part and reads all
  // the same.
  const Case cases[] = {
      {jwt_of(R"({"exp":1700000061})"), false},
      {jwt_of(R"({"exp":1700000060})"), true},
      {jwt_of(R"({"exp":1700000000})"), true},
      {jwt_of(R"({"exp":18446744073709551615})"), false},
      {jwt_of(R"({"exp":1700000100.0})"), true},
      {jwt_of(R"({"exp":1.7e12})"), true},
      {jwt_of(R"({"exp":-5})"), true},
      {jwt_of(R"({"exp":"1700000100"})"), true},
      {jwt_of(R"({"sub":"u"})"), true},
      {jwt_of(R"([1700000100])"), true},
      // A padded payload does not read here.
      {jwt_of(R"({"exp":1700000100} )", Base64::url), true},
      {"eyJhbGciOiJIUzI1NiJ9", true},
      {"", true},
      {"a." + encoding::base64_encode(R"({"exp":1700000100})", Base64::url_unpadded), false},
  };
  for (const auto& c : cases) EXPECT_EQ(token_needs_refresh(c.token, kNow), c.refresh) << c.token;
}

// No key, a nested session, a value of the wrong type and text that is no JSON all give nullopt,
// so a caller cannot tell them apart.
TEST(SessionTokens, TheStoredAccessTokenIsReadAtTheTopLevelOnly) {
  testing::MemoryAuthStorage store;
  EXPECT_EQ(stored_access_token(store), std::nullopt);
  store.set_item(kSessionKey, session("top"));
  EXPECT_EQ(stored_access_token(store), "top");
  store.set_item(kSessionKey, R"({"currentSession":{"access_token":"inner","refresh_token":"r"}})");
  EXPECT_EQ(stored_access_token(store), std::nullopt);
  store.set_item(kSessionKey, R"({"access_token":5})");
  EXPECT_EQ(stored_access_token(store), std::nullopt);
  store.set_item(kSessionKey, "not json");
  EXPECT_EQ(stored_access_token(store), std::nullopt);
}

TEST(SessionTokens, StoredSessionsAreReadInBothForms) {
  auto nested = read_stored_session(R"({"currentSession":{"access_token":"a","refresh_token":"r"}})");
  EXPECT_EQ(nested, (StoredSessionTokens{"a", "r"}));
  auto mixed = read_stored_session(R"({"access_token":"top","currentSession":{"access_token":"a","refresh_token":"r"}})");
  // Each token is looked up separately: the access token comes from the top level, and the refresh
  // token, missing there, from "currentSession".
  EXPECT_EQ(mixed, (StoredSessionTokens{"top", "r"}));
  // Present at the top level but not text: absent, and not looked up further.
  auto number = read_stored_session(R"({"access_token":5,"currentSession":{"access_token":"a"}})");
  EXPECT_EQ(number, (StoredSessionTokens{std::nullopt, std::nullopt}));
  // An object without usable tokens is still a session record, with both tokens absent; a text
  // that is no object, as below, gives no record at all.
  EXPECT_EQ(read_stored_session(R"({"refresh_token":null})"), (StoredSessionTokens{}));
  EXPECT_EQ(read_stored_session("[]"), std::nullopt);
}

TEST(SessionTokens, ClaimsGiveASignedInStateFromTheStoredToken) {
  testing::MemoryAuthStorage store;
  EXPECT_EQ(profile_from_session_claims(store), std::nullopt);

  // A padded payload (standard alphabet) through "currentSession".
  const std::string claims =
      R"({"sub":"u1","email":"ann@x.y","user_metadata":{"username":"ann_1","avatar_preset":"ice","avatar_url":7}})";
  // Base64 pads only when the length is no multiple of three. Were the claims changed to such a
  // length, the test would pass without trying a padded payload.
  ASSERT_NE(claims.size() % 3, 0u);  // so that the encoding is padded
  store.set_item(kSessionKey, R"({"currentSession":{"access_token":")" + jwt_of(claims, Base64::standard) + R"("}})");
  auto state = profile_from_session_claims(store);
  ASSERT_TRUE(state);
  // The claims hold no display name, so the username serves for both. The number given as
  // avatar_url counts as absent, and the address is taken as verified although no claim says so.
  CloudAccountProfile expected{.id = "u1",
                               .email = "ann@x.y",
                               .email_verified = true,
                               .username = "ann_1",
                               .display_name = "ann_1",
                               .avatar_preset = "ice"};
  EXPECT_EQ(*state, (CloudAuthState{.configured = true, .authenticated = true, .profile = expected}));
  // Compared as text, so the order of the keys counts too. An absent avatar is written as null and
  // not left out.
  EXPECT_EQ(json::to_compact(json::encode(*state)),
            R"({"configured":true,"authenticated":true,"profile":{"id":"u1","email":"ann@x.y","emailVerified":true,)"
            R"("username":"ann_1","displayName":"ann_1","avatarPreset":"ice","avatarUrl":null,"isPrivate":false,)"
            R"("createdAt":"","updatedAt":"","isAdmin":false}})");

  struct Case {
    std::string claims;
    std::optional<std::string> username;  // none: no state
    std::string display_name;
  };
  // The username is the address up to the first "@", so "a@b@c" gives "a" and "@x.y" an empty
  // name. "Player" appears only when there is no address. Without a text in "sub" there is no
  // state, whatever else the claims hold.
  const Case cases[] = {
      {R"({"sub":"u","email":"@x.y"})", "", ""},
      {R"({"sub":"u"})", "Player", "Player"},
      {R"({"sub":"u","email":"plain"})", "plain", "plain"},
      {R"({"sub":"u","email":"a@b@c","user_metadata":{"display_name":"Ann"}})", "a", "Ann"},
      {R"({"sub":"u","user_metadata":"x"})", "Player", "Player"},
      {R"({"sub":5})", std::nullopt, ""},
      {R"({"email":"a@b.c"})", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    store.set_item(kSessionKey, session(jwt_of(c.claims)));
    auto read = profile_from_session_claims(store);
    if (!c.username) {
      EXPECT_FALSE(read) << c.claims;
      continue;
    }
    ASSERT_TRUE(read && read->profile) << c.claims;
    EXPECT_EQ(read->profile->username, *c.username) << c.claims;
    EXPECT_EQ(read->profile->display_name, c.display_name) << c.claims;
  }
  store.set_item(kSessionKey, session("no-dots"));
  EXPECT_EQ(profile_from_session_claims(store), std::nullopt);
}

// An address that starts with "@" gives an empty name, not "Player", which stands only for no
// address at all.
TEST(SessionTokens, DefaultUsernames) {
  EXPECT_EQ(default_username("ann@x.y"), "ann");
  EXPECT_EQ(default_username("@x.y"), "");
  EXPECT_EQ(default_username("ann"), "ann");
  EXPECT_EQ(default_username(std::nullopt), "Player");
}

// Matching ignores case and needs more than a keyword: "JWT expired" is dead, but "jwt" or
// "session" alone is not. Timeouts and a 503 must stay out, since they say nothing about the
// session itself.
TEST(SessionTokens, DeadSessionTexts) {
  for (const char* dead : {"Invalid Refresh Token: Already Used", "JWT expired", "invalid_grant", "User not found",
                           "refresh_token_not_found", "Bad JWT", "Session not found", "session_expired",
                           "SESSION REVOKED"})
    EXPECT_TRUE(is_dead_session_error(dead)) << dead;
  for (const char* alive : {"request timed out", "HTTP 503", "jwt", "session", "Invalid login credentials"})
    EXPECT_FALSE(is_dead_session_error(alive)) << alive;
}

}  // namespace
}  // namespace tessaline

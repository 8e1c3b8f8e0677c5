/*
 * Checks the reader that turns the text of a connection reply into a ConnectionReply. Absent parts
 * fall back to defaults and unknown members are skipped, but a known member with a bad value
 * rejects the whole reply, including parts that were valid. The tests go from an empty reply
 * through a full one to a table of malformed ones.
 */
#include <gtest/gtest.h>

#include "records/connection_records.hpp"

namespace tessaline {
namespace {

TEST(ConnectionRecords, AnEmptyReplyReadsWithItsDefaults) {
  auto empty = read_connection_reply("{}");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(*empty, ConnectionReply{});
  EXPECT_FALSE(empty->success);
  EXPECT_FALSE(empty->revocation_pending);

  // Null stands for absent in the optional members only; success is a plain flag, and the table of
  // malformed replies shows null being refused for it.
  auto none = read_connection_reply(R"({"success":true,"connection":null,"credentials":null,"code":null})");
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->success);
  EXPECT_EQ(none->connection, std::nullopt);
}

TEST(ConnectionRecords, AFullReplyReadsEveryMember) {
  // Key styles differ by level: the reply and its credentials use camelCase, the connection
  // snake_case. The unknown "message" and "extra" are skipped. The numbers probe both types:
  // revision holds the largest unsigned 64-bit value, and expiresAt may be negative.
  auto reply = read_connection_reply(
      R"({"success":true,"code":"ok","message":"ignored","authUrl":"https://auth.example/x","revocationPending":true,)"
      R"("connection":{"provider":"onedrive","provider_subject":"s","revision":18446744073709551615,)"
      R"("status":"connected","connected_at":"2025-01-01T00:00:00Z","extra":{"a":[1]}},)"
      R"("credentials":{"accessToken":"at","expiresAt":-5}})");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply, (ConnectionReply{.success = true,
                                     .code = "ok",
                                     .connection = AccountConnection{.provider = ByosProvider::onedrive,
                                                                     .provider_subject = "s",
                                                                     .revision = 18446744073709551615ull,
                                                                     .status = "connected",
                                                                     .connected_at = "2025-01-01T00:00:00Z"},
                                     .credentials = AccessCredentials{.access_token = "at", .expires_at = -5},
                                     .auth_url = "https://auth.example/x",
                                     .revocation_pending = true}));
}

TEST(ConnectionRecords, MalformedRepliesAreRejectedWhole) {
  struct Case {
    const char* body;
    const char* error;  // the start of the reader's text
  };
  // The two large numbers are each one past their limit: 18446744073709551616 for the unsigned
  // revision and 9223372036854775808 for the signed expiresAt. A revision of 1.0 is refused
  // although it is whole. The first two rows have no provider and still complain about another
  // member, so provider is optional.
  const Case cases[] = {
      {R"({"success":true,"connection":{"status":"connected"}})", "missing field `revision`"},
      {R"({"success":true,"connection":{"revision":1}})", "missing field `status`"},
      {R"({"connection":{"provider":"OneDrive","revision":1,"status":"s"}})", "unknown variant `OneDrive`"},
      {R"({"connection":{"revision":-1,"status":"s"}})", "invalid value: integer `-1`"},
      {R"({"connection":{"revision":1.0,"status":"s"}})", "invalid type: floating point `1.0`"},
      {R"({"connection":{"revision":18446744073709551616,"status":"s"}})", ""},
      {R"({"credentials":{"accessToken":"a","expiresAt":"5"}})", "invalid type: string \"5\""},
      {R"({"credentials":{"accessToken":"a","expiresAt":9223372036854775808}})", "invalid value"},
      {R"({"credentials":{"expiresAt":5}})", "missing field `accessToken`"},
      {R"({"success":true,"success":true})", "duplicate field `success`"},
      {R"({"connection":{"revision":1,"status":"s","revision":1}})", "duplicate field `revision`"},
      {R"({"success":true} {"success":false})", "trailing characters"},
      {R"({"connection":["onedrive","s",1,"connected",null]})", "invalid type: sequence, expected struct AccountConnection"},
      {R"({"success":null})", "invalid type: null, expected a boolean"},
      {R"([true])", "invalid type: sequence, expected struct ConnectionReply"},
  };
  for (const auto& c : cases) {
    auto reply = read_connection_reply(c.body);
    ASSERT_FALSE(reply) << c.body;
    // Compares just the first characters, as many as the expected text has. With the empty text of
    // the oversized revision nothing is compared, so that row only requires the read to fail.
    EXPECT_EQ(reply.error().substr(0, std::string_view(c.error).size()), c.error) << reply.error();
  }
}

}  // namespace
}  // namespace tessaline

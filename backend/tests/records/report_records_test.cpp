/*
 * Checks how feedback, install reports, pack metadata rows and the sync queue are read from JSON,
 * and pins the wording of each failure. Reports are parsed first and handed to json::decode, where
 * the error must match in full. Sync records go through json::read_text as raw text, where
 * repeated keys are also tested and only the start of the error is compared. Most tests read a
 * good input first, then walk a table of broken ones.
 */
#include <gtest/gtest.h>

#include "records/profile_records.hpp"
#include "records/report_records.hpp"

namespace tessaline {
namespace {

TEST(ReportRecords, FeedbackReadsAnyWholeRatingAndOnlyThat) {
  auto seven = json::decode<FeedbackSubmitInput>(Json::parse(R"({"rating":7,"appVersion":"2.2.1","platform":"linux"})"));
  ASSERT_TRUE(seven) << seven.error();
  // The input leaves out comment and language, so both must stay at their defaults for the records
  // to compare equal.
  EXPECT_EQ(*seven, (FeedbackSubmitInput{.rating = 7, .app_version = "2.2.1", .platform = "linux"}));
  // Null counts as absent for the optional texts, and empty strings are accepted for appVersion
  // and platform.
  auto nulls = json::decode<FeedbackSubmitInput>(
      Json::parse(R"({"rating":1,"comment":null,"language":null,"appVersion":"","platform":""})"));
  ASSERT_TRUE(nulls) << nulls.error();
  EXPECT_EQ(nulls->comment, std::nullopt);

  struct Case {
    const char* rating;  // nullptr: absent
    const char* error;
  };
  // A wrong kind of value gives "invalid type", a whole number out of range "invalid value".
  // 2147483648 is one more than an i32 can hold.
  const Case cases[] = {
      {"3.5", "invalid type: floating point `3.5`, expected i32"},
      {R"("3")", "invalid type: string \"3\", expected i32"},
      {"2147483648", "invalid value: integer `2147483648`, expected i32"},
      {nullptr, "missing field `rating`"},
  };
  for (const auto& c : cases) {
    Json input = Json::parse(R"({"appVersion":"v","platform":"p"})");
    if (c.rating) input["rating"] = Json::parse(c.rating);
    auto read = json::decode<FeedbackSubmitInput>(input);
    ASSERT_FALSE(read) << (c.rating ? c.rating : "absent");
    EXPECT_EQ(read.error(), c.error);
  }
  // This Json holds the text 5, not the number, so the message names a string.
  EXPECT_EQ(json::decode<FeedbackSubmitInput>(Json("5")).error(),
            "invalid type: string \"5\", expected struct FeedbackSubmitInput");
}

TEST(ReportRecords, InstallReportsNeedTheirIssuesAndDefaultTheirRepairs) {
  const Json base = Json::parse(R"({"sourceFile":"/x.mcpack","issues":[],"appVersion":"v","platform":"p"})");
  auto plain = json::decode<InstallReportInput>(base);
  ASSERT_TRUE(plain) << plain.error();
  // A missing repairsApplied reads as an empty list, whereas the table below shows that null in
  // its place is refused.
  EXPECT_TRUE(plain->repairs_applied.empty());

  auto full = json::decode<InstallReportInput>(Json::parse(
      R"({"sourceFile":"/x","sourceName":"X","detectedKind":"pack","status":"failed","problem":"p","language":"de",)"
      R"("issues":[{"severity":"error","code":"missing-manifest","message":"No manifest"}],)"
      R"("repairsApplied":["renamed"],"appVersion":"v","platform":"p"})"));
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->issues, (std::vector<InstallReportIssue>{{"error", "missing-manifest", "No manifest"}}));
  EXPECT_EQ(full->repairs_applied, std::vector<std::string>{"renamed"});

  struct Case {
    const char* key;
    const char* value;  // nullptr: removed
    const char* error;
  };
  // A key missing inside an issue is reported by its bare name, with no hint of which issue it
  // was.
  const Case cases[] = {
      {"issues", nullptr, "missing field `issues`"},
      {"issues", R"([{"severity":"error","code":"c"}])", "missing field `message`"},
      {"issues", "null", "invalid type: null, expected a sequence"},
      {"repairsApplied", "null", "invalid type: null, expected a sequence"},
      {"repairsApplied", "[1]", "invalid type: integer `1`, expected a string"},
      {"sourceFile", nullptr, "missing field `sourceFile`"},
  };
  // Each case changes one key in a fresh copy of base, so nothing carries over and the error can
  // only come from that key.
  for (const auto& c : cases) {
    Json input = base;
    if (c.value) input[c.key] = Json::parse(c.value);
    else input.erase(c.key);
    auto read = json::decode<InstallReportInput>(input);
    ASSERT_FALSE(read) << c.key;
    EXPECT_EQ(read.error(), c.error);
  }
}

TEST(SyncRecords, PackMetadataRowsKnowTheirNineKeysOnly) {
  // user_id and id are not part of the record and are passed over. A null version stays a JSON
  // null, while a null last_seen_at becomes an empty optional.
  auto row = json::read_text<SyncedPackMetadataRow>(
      R"({"user_id":"someone","id":4,"pack_uuid":"u","pack_type":"resource","name":"N","description":"D",)"
      R"("version":null,"manifest_version":[2],"dependencies":[{"uuid":"d","version":[1,0,0]}],)"
      R"("updated_at":"2025-01-01T00:00:00.000Z","last_seen_at":null})");
  ASSERT_TRUE(row) << row.error();
  EXPECT_EQ(row->pack_uuid, "u");
  EXPECT_TRUE(row->version.is_null());
  EXPECT_EQ(row->manifest_version, Json::parse("[2]"));
  EXPECT_EQ(row->last_seen_at, std::nullopt);

  struct Case {
    const char* text;
    const char* error;
  };
  // Key names are matched by exact case, so Pack_uuid is passed over as unknown and pack_uuid
  // counts as missing. The repeated key is reported although other required keys are missing too.
  const Case cases[] = {
      {R"({"pack_uuid":"u","pack_type":"r","name":"N","description":"D","version":[1],"dependencies":[],)"
       R"("updated_at":"t"})",
       "missing field `manifest_version`"},
      {R"({"pack_uuid":"u","pack_type":"r","name":"N","description":"D","version":[1],"manifest_version":[],)"
       R"("dependencies":[],"updated_at":"t","last_seen_at":5})",
       "invalid type: integer `5`, expected a string"},
      {R"({"Pack_uuid":"u"})", "missing field `pack_uuid`"},
      {R"({"pack_uuid":"u","pack_uuid":"v"})", "duplicate field `pack_uuid`"},
  };
  for (const auto& c : cases) {
    auto read = json::read_text<SyncedPackMetadataRow>(c.text);
    ASSERT_FALSE(read) << c.text;
    // Compares only as many characters as the expected text has, since the reader's message may go
    // on after it.
    EXPECT_EQ(read.error().substr(0, std::string_view(c.error).size()), c.error) << read.error();
  }
}

TEST(SyncRecords, TheQueueInTheSyncFileFailsOnARepeatedKey) {
  // Both values of type are valid variants, so the repetition alone makes the read fail.
  auto repeated = json::read_text<std::vector<SyncQueueOperation>>(
      R"([{"type":"upsert","profileId":"a","timestamp":"t","type":"delete"}])");
  ASSERT_FALSE(repeated);
  // 22 is the length of the expected text, as 55 is below; change the number together with the
  // text.
  EXPECT_EQ(repeated.error().substr(0, 22), "duplicate field `type`");
  auto upper = json::read_text<std::vector<SyncQueueOperation>>(R"([{"type":"Upsert","profileId":"a","timestamp":"t"}])");
  ASSERT_FALSE(upper);
  EXPECT_EQ(upper.error().substr(0, 55), "unknown variant `Upsert`, expected `upsert` or `delete`");
}

}  // namespace
}  // namespace tessaline

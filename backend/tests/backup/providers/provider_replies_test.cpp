#include <gtest/gtest.h>

#include "backup/providers/dropbox.hpp"
#include "backup/providers/google_drive.hpp"
#include "backup/providers/onedrive.hpp"
#include "support/hostile_input.hpp"

namespace tessaline::backup {
namespace {

TEST(ProviderReplies, SessionOffsetsAreReadOnlyFromTheirExactForms) {
  EXPECT_EQ(drive_confirmed_bytes("bytes=0-524287"), 524288u);
  EXPECT_EQ(drive_confirmed_bytes("bytes=0-0"), 1u);
  for (const char* bad : {"", "bytes=0-", "bytes=1-5", "bytes=0-5x", "bytes=0--5", "bytes 0-5", "bytes=0-1234567890123456789"})
    EXPECT_FALSE(drive_confirmed_bytes(bad)) << bad;

  EXPECT_EQ(onedrive_next_expected_offset(Json::parse(R"({"nextExpectedRanges":["26-"]})")), 26u);
  EXPECT_EQ(onedrive_next_expected_offset(Json::parse(R"({"nextExpectedRanges":["12-55","77-"]})")), 12u);
  for (const char* bad : {R"({})", R"([])", R"({"nextExpectedRanges":[]})", R"({"nextExpectedRanges":[12]})",
                          R"({"nextExpectedRanges":["-5"]})", R"({"nextExpectedRanges":"12-"})",
                          R"({"nextExpectedRanges":["99999999999999999999-"]})"})
    EXPECT_FALSE(onedrive_next_expected_offset(Json::parse(bad))) << bad;

  struct Case {
    const char* body;
    bool finish;
    std::optional<std::uint64_t> offset;
    bool gone;
  };
  const std::vector<Case> cases = {
      {R"({"error_summary":"incorrect_offset/..","error":{".tag":"incorrect_offset","correct_offset":42}})", false, 42, false},
      {R"({"error_summary":"not_found/..","error":{".tag":"not_found"}})", false, std::nullopt, true},
      {R"({"error":{".tag":"lookup_failed","lookup_failed":{".tag":"incorrect_offset","correct_offset":7}}})", true, 7, false},
      {R"({"error":{".tag":"lookup_failed","lookup_failed":{".tag":"not_found"}}})", true, std::nullopt, true},
      // The other call's form, or a malformed offset, is neither.
      {R"({"error":{".tag":"lookup_failed","lookup_failed":{".tag":"not_found"}}})", false, std::nullopt, false},
      {R"({"error":{".tag":"incorrect_offset","correct_offset":7}})", true, std::nullopt, false},
      {R"({"error":{".tag":"incorrect_offset","correct_offset":-7}})", false, std::nullopt, false},
      {R"({"error":{".tag":"path","reason":{".tag":"insufficient_space"}}})", true, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const DropboxSessionConflict read = read_dropbox_session_conflict(Json::parse(c.body), c.finish);
    EXPECT_EQ(read.correct_offset, c.offset) << c.body;
    EXPECT_EQ(read.session_gone, c.gone) << c.body;
  }
}

// Every reader of provider replies takes whatever the service sends without crashing.
TEST(ProviderReplies, HostileRepliesNeverCrashTheReaders) {
  const std::vector<std::string> seeds = {
      R"({"value":[{"id":"1","size":10,"file":{}},{"id":"2","folder":{}}],"@odata.nextLink":"https://graph/x"})",
      R"({"entries":[{".tag":"file","size":10}],"has_more":true,"cursor":"c"})",
      R"({"error_summary":"x","error":{".tag":"lookup_failed","lookup_failed":{".tag":"incorrect_offset","correct_offset":7}}})",
      R"({"nextExpectedRanges":["12-55"]})",
      R"({"error":{"code":403,"message":"m","errors":[{"reason":"rateLimitExceeded"}]}})",
      "bytes=0-524287",
      "Wed, 01 May 2024 10:00:42 GMT",
  };
  std::size_t parsed = 0;
  testing::for_each_hostile_input(seeds, 3000, 46, [&](const std::string& input) {
    (void)drive_confirmed_bytes(input);
    (void)http::parse_retry_after(input, std::chrono::system_clock::now());
    (void)provider_http_error(500, input, "x");
    auto value = json::parse_text(input);
    if (!value) return;
    ++parsed;
    (void)read_onedrive_children_page(*value);
    (void)onedrive_next_expected_offset(*value);
    (void)read_dropbox_list_page(*value);
    (void)read_dropbox_session_conflict(*value, true);
    (void)read_dropbox_session_conflict(*value, false);
  });
  EXPECT_GT(parsed, 0u);  // some mutations still read as JSON and reach the page readers
}

}  // namespace
}  // namespace tessaline::backup

/*
 * These tests drive the deletion of one Drive item, first as a bare call with retries and then
 * through a LegacySweepContext that also keeps a budget and a run of failures. Each test builds a
 * DeleteRig, queues faults in the fake Drive, deletes by id, and then compares the result with the
 * requests the fake recorded. The waits recorded by the rig's sleeper show the retry timing.
 */
#include <gtest/gtest.h>

#include "backup/providers/google_drive.hpp"
#include "fakes/google_drive_fake.hpp"
#include "provider_rig.hpp"

namespace tessaline::backup {
namespace {

using testing::GoogleDriveFake;
using testing::ProviderFault;
using testing::ProviderRig;

// The reason in the body decides the retry: a 403 with rateLimitExceeded is tried again, while a
// plain 403 fails on the first attempt.
const std::string kRateLimited =
    R"({"error":{"code":403,"message":"Rate Limit Exceeded","errors":[{"reason":"rateLimitExceeded"}]}})";

// Member order matters: config is built from rig and drive, and files from drive, so both must be
// declared after them.
struct DeleteRig {
  ProviderRig rig;
  GoogleDriveFake drive;
  ProviderConfig config = rig.config(drive);
  std::string files = drive.url("/drive/v3/files");

  ProviderStatus remove(const std::string& id) {
    return delete_backup_item_with_retry(config, files, testing::kFakeAccessToken, id);
  }
  // Counts each DELETE the fake received, whether it was answered, refused or dropped, so for a
  // single id it equals the number of attempts.
  std::size_t deletes() const {
    std::size_t n = 0;
    for (const auto& request : drive.requests()) n += request.method == "DELETE" ? 1 : 0;
    return n;
  }
};

TEST(DriveDeleteWithRetry, AttemptsAndWaitsByTheKindOfFailure) {
  struct Case {
    std::string name;
    std::vector<ProviderFault> faults;
    bool succeeds;
    std::size_t attempts;
    std::vector<double> waits;
    std::string message;
  };
  // Waits double from one second and none follows the last attempt: five 500s give waits of 1, 2,
  // 4 and 8. A sixth attempt would have met no fault, so that failure shows the limit is five. A
  // Retry-After of 3 replaces the first wait of 1.
  const std::vector<Case> cases = {
      {"five 500s", {ProviderFault::reply("DELETE", "/drive/v3/files/*", 500).repeated(5)}, false, 5, {1, 2, 4, 8},
       "Google Drive backup delete failed: HTTP 500"},
      {"404 at once", {ProviderFault::reply("DELETE", "/drive/v3/files/*", 404)}, true, 1, {}, ""},
      {"503 then done", {ProviderFault::reply("DELETE", "/drive/v3/files/*", 503)}, true, 2, {1}, ""},
      {"rate limited twice", {ProviderFault::reply("DELETE", "/drive/v3/files/*", 403, kRateLimited).repeated(2)}, true,
       3, {1, 2}, ""},
      {"plain 403", {ProviderFault::reply("DELETE", "/drive/v3/files/*", 403, R"({"error":{"message":"Forbidden"}})")},
       false, 1, {}, "Google Drive backup delete failed: HTTP 403: Forbidden"},
      {"401", {ProviderFault::reply("DELETE", "/drive/v3/files/*", 401)}, false, 1, {},
       "Google Drive backup delete failed: HTTP 401"},
      {"429 asking for 3 s",
       {ProviderFault::reply("DELETE", "/drive/v3/files/*", 429).with_header("Retry-After", "3")}, true, 2, {3}, ""},
      {"dropped connection", {ProviderFault::dropped("DELETE", "/drive/v3/files/*", ProviderFault::Drop::before_store)},
       true, 2, {1}, ""},
  };
  for (const auto& c : cases) {
    // A new rig for each case keeps unused faults, requests and waits from leaking into the next
    // one.
    DeleteRig t;
    const std::string root = t.drive.add_folder("TessalineBackups");
    const std::string id = t.drive.add_file("x", root, "x");
    for (const auto& fault : c.faults) t.drive.inject(fault);
    auto result = t.remove(id);
    EXPECT_EQ(result.has_value(), c.succeeds) << c.name;
    // The message is read only when the result really holds an error; an unexpected success is
    // already reported by the check above.
    if (!c.succeeds && !result) {
      EXPECT_EQ(result.error().message, c.message) << c.name;
    }
    EXPECT_EQ(t.deletes(), c.attempts) << c.name;
    EXPECT_EQ(t.rig.waits(), c.waits) << c.name;
  }
}

TEST(DriveDeleteWithRetry, IdsArePercentEncodedAndCarryTheLimitAndToken) {
  DeleteRig t;
  // The id holds a plus, a slash and a space. An unescaped slash would split the id into two path
  // segments.
  const std::string id = t.drive.add_file("x", "root", "x", "a+b/c d");
  ASSERT_TRUE(t.remove(id));
  const auto request = t.drive.requests().back();
  EXPECT_EQ(request.target, "/drive/v3/files/a%2Bb%2Fc%20d");
  EXPECT_EQ(request.header("authorization"), "Bearer test-access-token");
  EXPECT_FALSE(t.drive.item(id));

  // The time limit belongs to the client side and is not visible in what the fake receives, so the
  // request builder is checked directly.
  const http::Request built = drive_delete_request("https://h/drive/v3/files", "tok", std::chrono::seconds(30), "a+b");
  EXPECT_EQ(built.method, "DELETE");
  EXPECT_EQ(built.url, "https://h/drive/v3/files/a%2Bb");
  ASSERT_TRUE(built.limits);
  EXPECT_EQ(built.limits->total_timeout, std::chrono::seconds(30));
}

TEST(DriveDeleteWithRetry, AStoppedSleeperEndsTheRetries) {
  DeleteRig t;
  const std::string id = t.drive.add_file("x", "root", "x");
  // A count of 0 does not switch the fault off: the DELETE below is still answered with 500.
  t.drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/*", 500).repeated(0));
  // Stopped before the call, the sleeper refuses the first wait, so one request goes out and the
  // caller gets the 500 that caused the wait.
  t.rig.sleeper->stop();
  auto result = t.remove(id);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().status, 500);
  EXPECT_EQ(t.deletes(), 1u);
}

TEST(LegacySweepContext, BudgetAndRunOfFailuresStopTheSweepWithoutRequests) {
  DeleteRig t;
  GoogleDriveBackend drive(testing::fake_access(), t.config);
  std::vector<std::string> ids;
  // The blocks below share these files and the request log, but each makes its own context, so
  // budget and failure counts start afresh.
  for (int i = 0; i < 14; ++i) ids.push_back(t.drive.add_file("f" + std::to_string(i), "root", "x"));

  {
    LegacySweepContext context = LegacySweepContext::for_backend(drive, 1);
    EXPECT_EQ(google_delete_with_retry(context, ids[0]), DeleteOutcome::deleted);
    EXPECT_EQ(google_delete_with_retry(context, ids[1]), DeleteOutcome::skipped);
    EXPECT_EQ(context.remaining, 0u);
    EXPECT_EQ(context.deleted, 1u);
    EXPECT_EQ(t.deletes(), 1u);
    EXPECT_TRUE(t.drive.item(ids[1]));
  }
  {
    // Ten ids failing in a row (once each: 401 is not retried) stop the run.
    t.drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/*", 401).repeated(10));
    LegacySweepContext context = LegacySweepContext::for_backend(drive, 1000);
    // Failures spend budget too: ten of them take 1000 down to 990, and the skipped id after them
    // takes nothing.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(google_delete_with_retry(context, ids[i]), DeleteOutcome::failed);
    // The log still holds the DELETE from the first block, so the check compares counts before and
    // after the skipped call.
    const std::size_t sent = t.deletes();
    EXPECT_EQ(google_delete_with_retry(context, ids[11]), DeleteOutcome::skipped);
    EXPECT_EQ(t.deletes(), sent);
    EXPECT_EQ(context.consecutive_failures, 10u);
    EXPECT_EQ(context.remaining, 990u);
  }
  {
    // A 404 counts as deleted.
    t.drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/*", 404));
    LegacySweepContext context = LegacySweepContext::for_backend(drive, 5);
    EXPECT_EQ(google_delete_with_retry(context, ids[11]), DeleteOutcome::deleted);
    EXPECT_EQ(context.deleted, 1u);
  }
}

TEST(LegacySweepContext, AlternatingOutcomesNeverStopTheRun) {
  DeleteRig t;
  GoogleDriveBackend drive(testing::fake_access(), t.config);
  LegacySweepContext context = LegacySweepContext::for_backend(drive, 1000);
  // Every other request fails with a non-retryable status; a success sets the count back.
  for (int i = 0; i < 15; ++i)
    t.drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/*", 400).at(2 * i + 1));
  // Fault positions count from 1, so requests 1, 3, 5 and so on fail, which are the even values of
  // i. This only lines up because a 400 is not retried and each id sends one request. Fifteen
  // failures in all exceed the limit of ten, but no two are adjacent.
  for (int i = 0; i < 30; ++i) {
    const std::string id = t.drive.add_file("f" + std::to_string(i), "root", "x");
    EXPECT_EQ(google_delete_with_retry(context, id), i % 2 == 0 ? DeleteOutcome::failed : DeleteOutcome::deleted) << i;
  }
  EXPECT_EQ(context.deleted, 15u);
  EXPECT_EQ(context.remaining, 970u);
}

}  // namespace
}  // namespace tessaline::backup

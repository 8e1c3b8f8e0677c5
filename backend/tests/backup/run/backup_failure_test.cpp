// Failure classification, the recorded failure and the retry back-off.

#include <gtest/gtest.h>

#include "backup/run/failure.hpp"
#include "backup/service_fixture.hpp"
#include "backup/state_store.hpp"

namespace tessaline::backup {
namespace {

using testing::ServiceFixture;

constexpr std::int64_t kStart = 1'735'689'600'000;  // 2025-01-01T00:00:00.000Z

TEST(FailureClassification, WordsDecideTheReason) {
  using R = ByosPausedReason;
  const std::pair<std::string, R> cases[] = {
      {"HTTP 401 Unauthorized", R::reauth_required},
      {"x INVALID_GRANT", R::reauth_required},
      {"Token refresh failed: HTTP 403", R::reauth_required},
      {"Token refresh failed: HTTP 400: bad request", R::reauth_required},
      {"Google Drive upload failed: HTTP 401", R::reauth_required},
      {"request failed with status 401", R::reauth_required},
      {"Access token has expired", R::reauth_required},
      {"Please reauthorize", R::reauth_required},
      {"HTTP 500: 24015 bytes", R::sync_error},
      {"Uploaded 401 files, then HTTP 502", R::sync_error},
      {"rateLimitExceeded: Rate Limit Exceeded", R::sync_error},
      {"userRateLimitExceeded: slow down", R::sync_error},
      {"dailyLimitExceeded", R::sync_error},
      {"quotaExceeded: Queries per minute", R::sync_error},
      {"Connection reset by peer", R::sync_error},
      {"", R::sync_error},
      {"storageQuotaExceeded: The user's Drive storage quota has been exceeded.", R::quota_exceeded},
      {"Dropbox upload failed: HTTP 409: path/insufficient_space/.", R::quota_exceeded},
      {"OneDrive upload failed: HTTP 507: Insufficient Space Available", R::quota_exceeded},
      {"error: insufficientStorage", R::quota_exceeded},
      {"Storage full", R::quota_exceeded},
      {"over quota", R::quota_exceeded},
      {"Quota reached, unauthorized", R::reauth_required},
      {"storageQuotaExceeded after HTTP 401", R::reauth_required},
      {std::string(kReconnectRequiredText), R::reauth_required},
      {"Backup failed: " + std::string(kReconnectRequiredText), R::sync_error},
      {std::string(kReconnectRequiredText) + " ", R::sync_error},
      // Full Unicode lower-casing: the Kelvin sign becomes a plain k before matching.
      {"TO\u212AEN EXPIRED", R::reauth_required},
      {"STORAGE FULL", R::quota_exceeded},
  };
  for (const auto& [text, reason] : cases) EXPECT_EQ(classify_backup_failure(text), reason) << text;

  // A status the caller holds counts as the words would.
  EXPECT_EQ(classify_backup_failure("Request failed", 401), R::reauth_required);
  EXPECT_EQ(classify_backup_failure("Request failed", 403), R::sync_error);
  EXPECT_TRUE(is_auth_error_text("HTTP 401"));
  EXPECT_FALSE(is_auth_error_text("401"));
  EXPECT_TRUE(is_quota_error_text("HTTP 507"));
  EXPECT_FALSE(is_quota_error_text("rateLimitExceeded: quota"));
}

TEST(FailureRecording, AFailureRecordsItsTextAndReasonAndRepliesWithIt) {
  struct Case {
    std::string text;
    ByosPausedReason reason;
    bool retry;
  };
  const Case cases[] = {
      {"HTTP 401 Unauthorized", ByosPausedReason::reauth_required, false},
      {"Drive Storage Full", ByosPausedReason::quota_exceeded, false},
      {"Connection Reset", ByosPausedReason::sync_error, true},
      {"", ByosPausedReason::sync_error, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    BackupStoreState state;
    state.last_run_message = "earlier";
    state.retry_attempt = 2;
    state.retry_next_at = "2000-01-01T00:00:00.000Z";
    ServiceFixture f({.state = state});
    f.service->set_clock_override(kStart);
    ByosBackupNowResult result = record_backup_failure(*f.service, c.text);
    EXPECT_EQ(result, (ByosBackupNowResult{.success = false, .message = c.text, .failed = 1}));
    auto after = f.saved();
    EXPECT_EQ(after.last_error, c.text);
    EXPECT_EQ(after.paused_reason, c.reason);
    EXPECT_EQ(after.last_run_message, std::nullopt);
    EXPECT_EQ(after.retry_attempt, c.retry ? 3u : 0u);
    EXPECT_EQ(after.retry_next_at, c.retry ? std::optional<std::string>("2025-01-01T00:04:00.000Z") : std::nullopt);
    // Error, run message and retry are three saves, each announced.
    auto statuses = f.statuses();
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0]["lastError"], c.text);
    EXPECT_EQ(statuses[0]["lastRunMessage"], "earlier");
    EXPECT_TRUE(statuses[1]["lastRunMessage"].is_null());
  }
}

TEST(FailureRecording, RetriesBackOffToThirtyMinutesAndAFullStorageResetsTheSeries) {
  ServiceFixture f;
  auto delay_after_failure = [&](const std::string& text) {
    f.service->set_clock_override(kStart);
    (void)record_backup_failure(*f.service, text);
    auto state = f.state();
    if (!state.retry_next_at) return std::int64_t(-1);
    return unix_millis(*parse_rfc3339(*state.retry_next_at)) - kStart;
  };
  std::vector<std::int64_t> delays;
  for (int i = 0; i < 7; ++i) delays.push_back(delay_after_failure("Connection reset by peer") / 1000);
  EXPECT_EQ(delays, (std::vector<std::int64_t>{60, 120, 240, 480, 960, 1800, 1800}));
  EXPECT_EQ(f.state().retry_attempt, 7u);

  ServiceFixture h;
  auto failure_at_start = [&](const std::string& text) {
    h.service->set_clock_override(kStart);
    (void)record_backup_failure(*h.service, text);
  };
  for (int i = 0; i < 3; ++i) failure_at_start("HTTP 503");
  EXPECT_EQ(h.state().retry_attempt, 3u);
  failure_at_start("storageQuotaExceeded");
  EXPECT_EQ(h.state().retry_attempt, 0u);
  EXPECT_EQ(h.state().retry_next_at, std::nullopt);
  EXPECT_EQ(h.state().paused_reason, ByosPausedReason::quota_exceeded);
  failure_at_start("HTTP 503");
  EXPECT_EQ(h.state().retry_attempt, 1u);
  EXPECT_EQ(h.state().retry_next_at, "2025-01-01T00:01:00.000Z");
}

TEST(FailureRecording, TheDelayIsCappedForEveryCount) {
  EXPECT_EQ(retry_delay_ms(0), 60'000);
  EXPECT_EQ(retry_delay_ms(4), 960'000);
  EXPECT_EQ(retry_delay_ms(5), 1'800'000);
  EXPECT_EQ(retry_delay_ms(19), 1'800'000);
  EXPECT_EQ(retry_delay_ms(UINT32_MAX), 1'800'000);
  BackupStoreState state;
  state.retry_attempt = UINT32_MAX;
  ServiceFixture f({.state = state});
  f.service->set_clock_override(kStart);
  schedule_backup_retry(*f.service);
  EXPECT_EQ(f.state().retry_attempt, UINT32_MAX) << "the count does not wrap to a one-minute wait";
  EXPECT_EQ(f.state().retry_next_at, "2025-01-01T00:30:00.000Z");
}

TEST(FailureRecording, SetLastErrorKeepsTheReasonWhenNoneIsGivenAndAFailedSaveStillReplies) {
  BackupStoreState state;
  state.paused_reason = ByosPausedReason::quota_exceeded;
  ServiceFixture f({.state = state});
  set_last_error(*f.service, "Sign in first", std::nullopt);
  EXPECT_EQ(f.saved().last_error, "Sign in first");
  EXPECT_EQ(f.saved().paused_reason, ByosPausedReason::quota_exceeded);
  set_last_error(*f.service, "x", ByosPausedReason::sync_error);
  EXPECT_EQ(f.saved().paused_reason, ByosPausedReason::sync_error);

  f.break_saves();
  auto result = record_backup_failure(*f.service, "HTTP 401");
  EXPECT_EQ(result.message, "HTTP 401");
  EXPECT_EQ(result.failed, 1u);
  // The file keeps what it had; the status says that the failure could not be recorded.
  EXPECT_EQ(f.saved().last_error, "x");
  EXPECT_EQ(f.state().last_error, kStateNotSavedText);
  EXPECT_EQ(f.statuses().size(), 2u + 3u);
}

}  // namespace
}  // namespace tessaline::backup

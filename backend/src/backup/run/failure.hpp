#pragma once

// Why a backup failed, and what follows from it: expired or revoked access and full storage
// wait for the user; any other failure is retried after 1, 2, 4, 8, 16 and then every 30
// minutes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backup/service.hpp"

namespace tessaline::backup {

// The user text of the connection code "reconnect_required"; alone it means the access must be
// renewed.
inline constexpr std::string_view kReconnectRequiredText =
    "Provider access was revoked or expired. Reconnect your provider in Settings.";

inline constexpr std::int64_t kFirstRetryDelayMs = 60'000;
inline constexpr std::int64_t kLongestRetryDelayMs = 1'800'000;

// `status` is the HTTP status of the failed reply when the caller holds one; a text only counts
// 401 as the words "http 401" or "status 401", never as digits inside other numbers.
bool is_auth_error_text(std::string_view text, std::optional<std::uint16_t> status = std::nullopt);
// Full storage. Rate limits ("rateLimitExceeded", "quotaExceeded" …) are not: they pass.
bool is_quota_error_text(std::string_view text);
ByosPausedReason classify_backup_failure(std::string_view text, std::optional<std::uint16_t> status = std::nullopt);

// The wait before the retry that follows `retry_attempt` earlier consecutive failures.
std::int64_t retry_delay_ms(std::uint32_t retry_attempt);

// Stores the text as lastError and, when given, the reason; announces the status.
void set_last_error(ByosService& service, std::string message, std::optional<ByosPausedReason> reason);
// Records a failed run (three saves, three announcements) and returns the run's reply, which
// carries the text unchanged.
ByosBackupNowResult record_backup_failure(ByosService& service, std::string message,
                                          std::optional<std::uint16_t> status = std::nullopt);
// Counts one more retryable failure and sets when the next retry is due.
void schedule_backup_retry(ByosService& service);

}  // namespace tessaline::backup

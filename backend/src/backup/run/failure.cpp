#include "backup/run/failure.hpp"

#include <algorithm>
#include <array>

#include "support/text.hpp"

namespace tessaline::backup {
namespace {

constexpr std::array<std::string_view, 15> kAuthPhrases = {
    "invalid authentication credentials",
    "invalidauthenticationtoken",
    "invalid credentials",
    "invalid_grant",
    "invalid_token",
    "invalid token",
    "autherror",
    "token expired",
    "access token is invalid",
    "refresh token is invalid",
    "access token has expired",
    "expired access token",
    "unauthorized",
    // 401 only as a status: digits inside a byte count or an id say nothing.
    "http 401",
    "status 401",
};

constexpr std::array<std::string_view, 3> kTokenRefreshPhrases = {
    "token refresh failed: http 400",
    "token refresh failed: http 401",
    "token refresh failed: http 403",
};

// Full storage, named before the rate limits because "storagequotaexceeded" holds
// "quotaexceeded". Graph reports a full drive as 507 alone.
constexpr std::array<std::string_view, 6> kStorageFullPhrases = {
    "storagequotaexceeded", "insufficient_space", "insufficientstorage", "storage full", "drive storage", "http 507",
};

// Per-user and per-day request limits: a later attempt goes through.
constexpr std::array<std::string_view, 4> kRateLimitPhrases = {
    "ratelimitexceeded",
    "userratelimitexceeded",
    "dailylimitexceeded",
    "quotaexceeded",
};

template <std::size_t N>
bool contains_any(std::string_view text, const std::array<std::string_view, N>& phrases) {
  return std::ranges::any_of(phrases, [&](std::string_view phrase) { return text.find(phrase) != text.npos; });
}

bool lowered_is_auth(std::string_view lowered, std::optional<std::uint16_t> status) {
  return status == 401 || contains_any(lowered, kAuthPhrases);
}

bool lowered_is_quota(std::string_view lowered) {
  if (contains_any(lowered, kStorageFullPhrases)) return true;
  if (contains_any(lowered, kRateLimitPhrases)) return false;
  return lowered.find("quota") != lowered.npos;
}

}  // namespace

bool is_auth_error_text(std::string_view text, std::optional<std::uint16_t> status) {
  return lowered_is_auth(tessaline::text::to_lower(text), status);
}

bool is_quota_error_text(std::string_view text) { return lowered_is_quota(tessaline::text::to_lower(text)); }

ByosPausedReason classify_backup_failure(std::string_view text, std::optional<std::uint16_t> status) {
  if (text == kReconnectRequiredText) return ByosPausedReason::reauth_required;
  const std::string lowered = tessaline::text::to_lower(text);
  if (contains_any(lowered, kTokenRefreshPhrases) || lowered_is_auth(lowered, status) ||
      lowered.find("reauth") != std::string::npos)
    return ByosPausedReason::reauth_required;
  if (lowered_is_quota(lowered)) return ByosPausedReason::quota_exceeded;
  return ByosPausedReason::sync_error;
}

std::int64_t retry_delay_ms(std::uint32_t retry_attempt) {
  const std::uint32_t exponent = std::min<std::uint32_t>(retry_attempt, 19);
  return std::min(kFirstRetryDelayMs << exponent, kLongestRetryDelayMs);
}

void set_last_error(ByosService& service, std::string message, std::optional<ByosPausedReason> reason) {
  (void)service.change_state([&](BackupStoreState& state) {
    state.last_error = message;
    if (reason) state.paused_reason = reason;
  });
}

ByosBackupNowResult record_backup_failure(ByosService& service, std::string message,
                                          std::optional<std::uint16_t> status) {
  const ByosPausedReason reason = classify_backup_failure(message, status);
  set_last_error(service, message, reason);
  (void)service.change_state([](BackupStoreState& state) { state.last_run_message.reset(); });
  if (reason == ByosPausedReason::sync_error) {
    schedule_backup_retry(service);
  } else {
    (void)service.change_state([](BackupStoreState& state) {
      state.retry_attempt = 0;
      state.retry_next_at.reset();
    });
  }
  return ByosBackupNowResult{.success = false, .message = std::move(message), .failed = 1};
}

void schedule_backup_retry(ByosService& service) {
  const std::uint32_t attempt = service.read_state([](const BackupStoreState& state) { return state.retry_attempt; });
  // The counter saturates rather than wrapping back to a one-minute wait.
  const std::uint32_t next = attempt == UINT32_MAX ? attempt : attempt + 1;
  const std::int64_t due = service.byos_now_ms() + retry_delay_ms(attempt);
  const std::string due_text = format_instant_millis(due).value_or(service.byos_now_utc());
  (void)service.change_state([&](BackupStoreState& state) {
    state.retry_attempt = next;
    state.retry_next_at = due_text;
  });
}

}  // namespace tessaline::backup

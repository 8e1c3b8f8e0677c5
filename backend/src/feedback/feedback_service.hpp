#pragma once

// Star-rated feedback: a cooldown of five days after an accepted submission, the anonymous
// installation id, validation, and the request to the own web API or the hosted function.
// The cooldown and the id live in the settings (feedbackCooldownUntil, feedbackClientId).

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "config/app_env.hpp"
#include "records/report_records.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"
#include "support/time.hpp"

namespace tessaline {

class AccessTokenSource;
class SettingsState;

struct FeedbackStatus {
  bool can_submit = true;
  std::optional<std::string> cooldown_until;
  std::int64_t remaining_days = 0;
};
Json to_json(const FeedbackStatus& status);

struct FeedbackSubmitResult {
  bool success = false;
  std::string message;
  std::optional<std::string> cooldown_until;
  std::int64_t remaining_days = 0;
};
Json to_json(const FeedbackSubmitResult& result);

inline constexpr std::int64_t kFeedbackCooldownSeconds = 432'000;
inline constexpr std::size_t kFeedbackCommentLimit = 1200;

// Days left until `until` (a started day counts whole; saturating); 0 without a future instant.
std::int64_t feedback_remaining_days(const std::optional<std::string>& until, SystemTime now);
// The status; clears a stored end that has passed or does not read.
FeedbackStatus feedback_cooldown_remaining(SettingsState& settings, SystemTime now);
// The first failing rule's message.
std::optional<std::string> validate_feedback_input(const FeedbackSubmitInput& input);
// now + 5 days, "…T…sssZ".
std::string feedback_cooldown_until(SystemTime now);
// The stored installation id (any non-blank text, trimmed), else a new UUID v4, saved. Made once
// even when reports and feedback ask at the same moment.
std::string feedback_client_id(SettingsState& settings);
// The language a request carries: the input's trimmed code, else the language setting, else "system".
std::string resolve_report_language(const std::optional<std::string>& language, SettingsState& settings);

// Everything a submission needs; the commands build one per application.
struct ReportContext {
  std::shared_ptr<SettingsState> settings;
  AppEnvConfig env;
  std::shared_ptr<AccessTokenSource> tokens;  // none: signed out
  std::shared_ptr<Clock> clock;
  http::Limits limits = http::hosted_request_limits();
};

class FeedbackService {
 public:
  explicit FeedbackService(ReportContext context) : context_(std::move(context)) {}
  FeedbackStatus status();
  // One submission at a time: a second waits and then meets the cooldown.
  FeedbackSubmitResult submit(const FeedbackSubmitInput& input);
  const ReportContext& context() const { return context_; }

 private:
  ReportContext context_;
  std::mutex submitting_;
};

}  // namespace tessaline

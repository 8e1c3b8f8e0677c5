#include "feedback/feedback_service.hpp"

#include <cmath>
#include <limits>

#include "account/access_token_source.hpp"
#include "config/app_env.hpp"
#include "feedback/report_transport.hpp"
#include "packs/redact.hpp"
#include "settings/settings.hpp"
#include "support/ids.hpp"
#include "support/log.hpp"
#include "support/text.hpp"

namespace tessaline {

namespace {

constexpr std::string_view kCooldownKey = "feedbackCooldownUntil";
constexpr std::string_view kClientIdKey = "feedbackClientId";
constexpr std::string_view kDefaultFailure = "Could not submit feedback right now. Please try again later.";

using feedback::blank;
using feedback::optional_text;

// The instant when the text reads as RFC 3339.
std::optional<SystemTime> instant(std::string_view text) {
  auto parsed = parse_rfc3339(text::trim(text));
  if (!parsed) return std::nullopt;
  return *parsed;
}

FeedbackSubmitResult refusal(std::string message) { return {false, std::move(message), std::nullopt, 0}; }

}  // namespace

Json to_json(const FeedbackStatus& status) {
  return Json{{"canSubmit", status.can_submit},
              {"cooldownUntil", optional_text(status.cooldown_until)},
              {"remainingDays", status.remaining_days}};
}

Json to_json(const FeedbackSubmitResult& result) {
  return Json{{"success", result.success},
              {"message", result.message},
              {"cooldownUntil", optional_text(result.cooldown_until)},
              {"remainingDays", result.remaining_days}};
}

std::int64_t feedback_remaining_days(const std::optional<std::string>& until, SystemTime now) {
  if (!until) return 0;
  auto end = instant(*until);
  if (!end || *end <= now) return 0;
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(*end - now).count();
  const double days = std::ceil(static_cast<double>(millis) / 86'400'000.0);
  if (days >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(days);
}

FeedbackStatus feedback_cooldown_remaining(SettingsState& settings, SystemTime now) {
  const Json stored = settings.get_setting_value(kCooldownKey);
  if (!stored.is_string() || blank(stored.get_ref<const std::string&>())) return {};
  const std::string text = text::trim(stored.get_ref<const std::string&>());
  auto end = instant(text);
  if (!end || *end <= now) {
    settings.set_setting_value(kCooldownKey, nullptr);
    return {};
  }
  FeedbackStatus status;
  status.cooldown_until = text;
  status.remaining_days = feedback_remaining_days(text, now);
  status.can_submit = status.remaining_days <= 0;
  return status;
}

std::optional<std::string> validate_feedback_input(const FeedbackSubmitInput& input) {
  if (static_cast<std::uint32_t>(input.rating) - 1u >= 5u) return "Please choose a rating between 1 and 5 stars.";
  if (input.comment && !blank(*input.comment) && text::utf16_length(text::trim(*input.comment)) > kFeedbackCommentLimit)
    return fmt::format("Comment is too long. Please keep it under {} characters.", kFeedbackCommentLimit);
  if (blank(input.app_version)) return "Unable to submit feedback right now. App version is missing.";
  if (blank(input.platform)) return "Unable to submit feedback right now. Platform information is missing.";
  return std::nullopt;
}

std::string feedback_cooldown_until(SystemTime now) {
  return format_rfc3339_millis(now + std::chrono::seconds(kFeedbackCooldownSeconds));
}

std::string feedback_client_id(SettingsState& settings) {
  static std::mutex creating;
  std::lock_guard lock(creating);
  const Json stored = settings.get_setting_value(kClientIdKey);
  if (stored.is_string() && !blank(stored.get_ref<const std::string&>()))
    return text::trim(stored.get_ref<const std::string&>());
  std::string id = new_uuid_v4();
  settings.set_setting_value(kClientIdKey, id);
  return id;
}

std::string resolve_report_language(const std::optional<std::string>& language, SettingsState& settings) {
  if (language && !blank(*language)) return text::trim(*language);
  const Json stored = settings.get_setting_value("language");
  if (stored.is_string() && !stored.get_ref<const std::string&>().empty()) return stored.get<std::string>();
  return "system";
}

FeedbackStatus FeedbackService::status() { return feedback_cooldown_remaining(*context_.settings, context_.clock->now()); }

FeedbackSubmitResult FeedbackService::submit(const FeedbackSubmitInput& input) {
  std::lock_guard lock(submitting_);
  SettingsState& settings = *context_.settings;

  const FeedbackStatus status = feedback_cooldown_remaining(settings, context_.clock->now());
  if (!status.can_submit) {
    std::string message = status.remaining_days >= 2
                              ? fmt::format("Thanks again! You can send feedback again in {} days.", status.remaining_days)
                              : std::string("Thanks again! You can send feedback again tomorrow.");
    return {false, std::move(message), status.cooldown_until, status.remaining_days};
  }
  if (auto invalid = validate_feedback_input(input)) return refusal(std::move(*invalid));
  if (!feedback::reports_configured(context_.env)) return refusal("Cloud feedback is not configured right now.");

  Json comment = nullptr;
  // The comment leaves the machine: it loses paths, addresses and keys as reports do.
  if (input.comment && !blank(*input.comment))
    comment = redact_personal_data(text::trim(*input.comment), kFeedbackCommentLimit);
  Json body = {{"appVersion", input.app_version},
               {"clientId", feedback_client_id(settings)},
               {"comment", std::move(comment)},
               {"language", resolve_report_language(input.language, settings)},
               {"platform", input.platform},
               {"rating", input.rating}};

  std::string function = env_value("MAIN_VITE_SUPABASE_FEEDBACK_FUNCTION");
  if (function.empty()) function = "submit-feedback";
  const auto destination = feedback::report_destination(context_.env, "/feedback", function);
  auto reply = feedback::post_report(context_.env, destination, context_.tokens.get(),
                                     json::write(body, json::Layout::compact, json::KeyOrder::sorted), context_.limits);
  if (!reply) {
    log_line("[Feedback] Network error submitting feedback: " + reply.error().text);
    switch (reply.error().kind) {
      case http::FailureKind::timeout: return refusal("Request timed out. Please try again later.");
      case http::FailureKind::connect: return refusal("Failed to fetch. Please check your internet connection and try again.");
      default: return refusal(std::string(kDefaultFailure));
    }
  }
  if (!feedback::report_accepted(*reply))
    return refusal(feedback::reply_message(*reply).value_or(std::string(kDefaultFailure)));

  const SystemTime now = context_.clock->now();
  std::string until = feedback_cooldown_until(now);
  settings.set_setting_value(kCooldownKey, until);
  const std::int64_t days = feedback_remaining_days(until, now);
  return {true, "Thanks for your feedback! It helps improve Tessaline.", std::move(until), days};
}

}  // namespace tessaline

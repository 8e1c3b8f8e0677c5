#include "feedback/feedback_service.hpp"

#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "feedback/report_fixture.hpp"
#include "support/scoped_env.hpp"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using testing::Reply;

constexpr const char* kRatingText = "Please choose a rating between 1 and 5 stars.";
constexpr const char* kTooLong = "Comment is too long. Please keep it under 1200 characters.";
constexpr const char* kNoVersion = "Unable to submit feedback right now. App version is missing.";
constexpr const char* kNoPlatform = "Unable to submit feedback right now. Platform information is missing.";
constexpr const char* kDefaultFailure = "Could not submit feedback right now. Please try again later.";
constexpr const char* kThanks = "Thanks for your feedback! It helps improve Tessaline.";

FeedbackSubmitInput input(std::int32_t rating = 4, std::optional<std::string> comment = "Nice") {
  return {.rating = rating, .comment = std::move(comment), .language = "en", .app_version = "2.2.1", .platform = "Linux x86_64"};
}

class FeedbackTest : public ::testing::Test {
 protected:
  testing::ReportFixture f;
  ScopedEnv env{{"MAIN_VITE_SUPABASE_FEEDBACK_FUNCTION", std::nullopt}};

  void store_cooldown(Json value) { ASSERT_TRUE(f.settings->set_setting_value("feedbackCooldownUntil", std::move(value))); }
  std::string in(std::chrono::milliseconds ahead) { return format_rfc3339_millis(f.clock->now() + ahead); }
};

TEST_F(FeedbackTest, StatusClearsPassedOrUnreadableCooldowns) {
  FeedbackService service(f.context(f.hosted_env()));
  auto idle = to_json(service.status());
  EXPECT_EQ(json::to_compact(idle), R"({"canSubmit":true,"cooldownUntil":null,"remainingDays":0})");

  for (Json stored : {Json("garbage"), Json(in(-1ms))}) {
    store_cooldown(stored);
    EXPECT_EQ(to_json(service.status()), idle) << stored;
    EXPECT_TRUE(f.saved("feedbackCooldownUntil").is_null()) << stored;
  }

  store_cooldown(" " + in(36h) + " ");
  auto status = service.status();
  EXPECT_FALSE(status.can_submit);
  EXPECT_EQ(status.remaining_days, 2);
  EXPECT_EQ(status.cooldown_until, in(36h));

  store_cooldown(in(1ms));
  EXPECT_EQ(service.status().remaining_days, 1);
  // Any offset reads; the comparison is between instants.
  EXPECT_EQ(feedback_remaining_days("2025-03-01T02:00:00+01:00", f.clock->now()), 1);
  EXPECT_EQ(feedback_remaining_days(std::nullopt, f.clock->now()), 0);
}

TEST_F(FeedbackTest, ValidationRulesApplyInOrder) {
  const std::string bmp_two_bytes(1200 * 2, '\0');
  std::string cyrillic;
  for (int i = 0; i < 1200; ++i) cyrillic += "ж";
  std::string astral;
  for (int i = 0; i < 600; ++i) astral += "😀";
  struct Case {
    FeedbackSubmitInput input;
    std::optional<std::string> expected;
  };
  auto with = [](auto change) {
    auto value = input();
    change(value);
    return value;
  };
  const Case cases[] = {
      {input(0), kRatingText},
      {input(6), kRatingText},
      {input(-1), kRatingText},
      {with([](auto& v) { v.rating = -2147483647 - 1; v.app_version = ""; v.comment = std::string(5000, 'x'); }), kRatingText},
      {input(1), std::nullopt},
      {input(5), std::nullopt},
      {input(3, std::string(1200, 'a')), std::nullopt},
      {input(3, std::string(1201, 'a')), kTooLong},
      {input(3, "  " + std::string(1200, 'a') + "\n"), std::nullopt},
      {input(3, astral), std::nullopt},
      {input(3, astral + "😀"), kTooLong},
      {input(3, cyrillic), std::nullopt},
      {input(3, "   "), std::nullopt},
      {with([](auto& v) { v.app_version = " "; v.platform = ""; }), kNoVersion},
      {with([](auto& v) { v.platform = "\t"; }), kNoPlatform},
  };
  for (const auto& c : cases)
    EXPECT_EQ(validate_feedback_input(c.input), c.expected) << c.input.rating << " " << c.input.comment.value_or("-").size();
}

TEST_F(FeedbackTest, CooldownAndMissingConfigurationRefuseBeforeSending) {
  FeedbackService service(f.context(f.hosted_env()));
  store_cooldown(in(36h));
  auto during = service.submit(input(0));
  EXPECT_FALSE(during.success);
  EXPECT_EQ(during.message, "Thanks again! You can send feedback again in 2 days.");
  EXPECT_EQ(during.remaining_days, 2);
  EXPECT_EQ(during.cooldown_until, in(36h));
  store_cooldown(in(20h));
  EXPECT_EQ(service.submit(input()).message, "Thanks again! You can send feedback again tomorrow.");

  store_cooldown(nullptr);
  FeedbackService unconfigured(f.context(AppEnvConfig{}));
  auto result = unconfigured.submit(input());
  EXPECT_EQ(result.message, "Cloud feedback is not configured right now.");
  EXPECT_TRUE(f.saved("feedbackClientId").is_null() || f.saved("feedbackClientId") == "");
  EXPECT_TRUE(f.hosted.requests().empty());
}

TEST_F(FeedbackTest, WebApiRequestCarriesBearerButNoApikeyOrUserAgent) {
  FeedbackService service(f.context(f.web_env()));
  ASSERT_TRUE(f.settings->set_setting_value("language", "fr"));
  auto sent = service.submit(input(4, "  Great app  "));
  EXPECT_TRUE(sent.success) << sent.message;
  EXPECT_EQ(sent.message, kThanks);
  EXPECT_EQ(sent.remaining_days, 5);
  EXPECT_EQ(f.saved("feedbackCooldownUntil"), Json(*sent.cooldown_until));
  EXPECT_EQ(*sent.cooldown_until, in(432000s));

  auto calls = f.web.requests("POST", "/feedback");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].target, "/feedback");  // the base's "//" is gone
  EXPECT_FALSE(calls[0].header("apikey"));
  EXPECT_FALSE(calls[0].header("user-agent"));
  EXPECT_EQ(calls[0].header("authorization"), "Bearer " + f.hosted.publishable_key());
  EXPECT_EQ(calls[0].header("content-type"), "application/json");
  const std::string id = f.saved("feedbackClientId").get<std::string>();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))) << id;
  EXPECT_EQ(calls[0].body, R"({"appVersion":"2.2.1","clientId":")" + id +
                               R"(","comment":"Great app","language":"en","platform":"Linux x86_64","rating":4})");
}

TEST_F(FeedbackTest, TheCommentLeavesRedactedAsReportsDo) {
  FeedbackService service(f.context(f.web_env()));
  auto sent = service.submit(
      input(5, " Crashes on /home/sam/games/x.mcpack, mail sam@example.com, my key sk-abcdef0123456789 "));
  ASSERT_TRUE(sent.success) << sent.message;
  auto calls = f.web.requests("POST", "/feedback");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].json()["comment"], "Crashes on <path> mail <email>, my key <redacted>");
}

TEST_F(FeedbackTest, HostedFunctionRequestAndLanguageFallbacks) {
  struct Case {
    std::optional<std::string> language;
    Json setting;
    std::string function;
    std::string expected_language;
  };
  const Case cases[] = {
      {" de ", "fr", "", "de"},
      {"  ", " fr", "custom-feedback", " fr"},
      {std::nullopt, "", "", "system"},
  };
  for (const auto& c : cases) {
    ScopedEnv function{{"MAIN_VITE_SUPABASE_FEEDBACK_FUNCTION", c.function}};
    f.hosted.clear_requests();
    f.tokens->token = "user-token";
    f.hosted.accept_token("user-token");
    if (!c.function.empty()) f.hosted.on_function(c.function, testing::accept_report);
    ASSERT_TRUE(f.settings->set_setting_value("feedbackCooldownUntil", nullptr));
    ASSERT_TRUE(f.settings->set_setting_value("language", c.setting));
    FeedbackService service(f.context(f.hosted_env()));
    auto value = input(2, std::nullopt);
    value.language = c.language;
    EXPECT_TRUE(service.submit(value).success);
    auto calls = f.hosted.function_calls(c.function.empty() ? "submit-feedback" : c.function);
    ASSERT_EQ(calls.size(), 1u) << c.function;
    EXPECT_EQ(calls[0].header("apikey"), f.hosted.publishable_key());
    EXPECT_EQ(calls[0].header("authorization"), "Bearer user-token");
    EXPECT_FALSE(calls[0].header("user-agent"));
    EXPECT_EQ(calls[0].json()["language"], c.expected_language);
    EXPECT_TRUE(calls[0].json()["comment"].is_null());
  }
}

// The gateway answers 401 "Invalid JWT" to a token that ran out by its clock: the report goes
// again once with the renewed token instead of failing.
TEST_F(FeedbackTest, ATokenTheGatewayHoldsExpiredIsRenewedOnceAndTheReportSent) {
  const std::string user = f.hosted.add_user({.email = "a@example.test"});
  f.tokens->token = f.hosted.sign_token({{"sub", user}, {"role", "authenticated"}, {"exp", 1}});
  f.tokens->renewed = f.hosted.issue_session(user).access_token;
  FeedbackService service(f.context(f.hosted_env()));
  EXPECT_TRUE(service.submit(input(2, std::nullopt)).success);
  auto calls = f.hosted.function_calls("submit-feedback");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].header("authorization"), "Bearer " + *f.tokens->token);
  EXPECT_EQ(calls[1].header("authorization"), "Bearer " + *f.tokens->renewed);
}

TEST_F(FeedbackTest, OnlyAnExactAcceptanceStartsTheCooldown) {
  struct Case {
    Reply reply;
    bool accepted;
    std::string message;
  };
  const Case cases[] = {
      {Reply::json(200, {{"success", true}}), true, kThanks},
      {Reply::json(201, {{"success", true}}), false, kDefaultFailure},
      {Reply::json(200, {{"success", "true"}}), false, kDefaultFailure},
      {Reply::json(200, {{"success", false}, {"message", ""}}), false, ""},
      {Reply::json(429, {{"success", false}, {"message", "Slow down"}}), false, "Slow down"},
      {Reply::text(200, "<html>success</html>", "text/html"), false, kDefaultFailure},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(f.settings->set_setting_value("feedbackCooldownUntil", nullptr));
    f.hosted.clear_scripts();
    f.hosted.script_function("submit-feedback", "", c.reply);
    FeedbackService service(f.context(f.hosted_env()));
    auto result = service.submit(input());
    EXPECT_EQ(result.success, c.accepted) << c.reply.body;
    EXPECT_EQ(result.message, c.message) << c.reply.body;
    EXPECT_EQ(f.saved("feedbackCooldownUntil").is_string(), c.accepted) << c.reply.body;
  }
}

TEST_F(FeedbackTest, TransportFailuresGiveTheirTexts) {
  const http::Limits short_limits{.connect_timeout = 2000ms, .stall_bytes_per_second = 1, .stall_window = 1s};
  std::string refused_url;
  {
    testing::FakeServer gone;
    refused_url = gone.url();
  }
  testing::FakeServer stalled;
  stalled.on("POST", "/functions/v1/submit-feedback", Reply::stalled());
  // A reply that never ends is read no further than a report's reply can reach.
  testing::FakeServer endless;
  endless.on("POST", "/functions/v1/submit-feedback", Reply{.endless = true});

  struct Case {
    std::string base;
    std::string message;
  };
  const Case cases[] = {
      {refused_url, "Failed to fetch. Please check your internet connection and try again."},
      {stalled.url(), "Request timed out. Please try again later."},
      {"http://", kDefaultFailure},
      {endless.url(), kDefaultFailure},
  };
  for (const auto& c : cases) {
    AppEnvConfig env = f.hosted_env();
    env.supabase_url = c.base;
    FeedbackService service(f.context(env, short_limits));
    auto result = service.submit(input());
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, c.message) << c.base;
    EXPECT_FALSE(result.cooldown_until);
  }
}

TEST_F(FeedbackTest, InstallationIdIsKeptOrReplacedWhenBlank) {
  FeedbackService service(f.context(f.hosted_env()));
  ASSERT_TRUE(f.settings->set_setting_value("feedbackClientId", " not-a-uuid "));
  ASSERT_TRUE(service.submit(input()).success);
  EXPECT_EQ(f.hosted.function_calls("submit-feedback").at(0).json()["clientId"], "not-a-uuid");

  ASSERT_TRUE(f.settings->set_setting_value("feedbackClientId", "   "));
  const std::string made = feedback_client_id(*f.settings);
  EXPECT_EQ(made.size(), 36u);
  EXPECT_EQ(feedback_client_id(*f.settings), made);
  EXPECT_EQ(f.saved("feedbackClientId"), made);
}

TEST_F(FeedbackTest, ConcurrentSubmissionsSendOnce) {
  FeedbackService service(f.context(f.hosted_env()));
  f.hosted.script_function("submit-feedback", "", [] {
    Reply slow = Reply::json(200, {{"success", true}});
    slow.delay = 200ms;
    return slow;
  }());
  auto first = std::async(std::launch::async, [&] { return service.submit(input()); });
  auto second = std::async(std::launch::async, [&] { return service.submit(input()); });
  const auto a = first.get();
  const auto b = second.get();
  EXPECT_NE(a.success, b.success);
  EXPECT_EQ((a.success ? b : a).message, "Thanks again! You can send feedback again in 5 days.");
  EXPECT_EQ(f.hosted.function_calls("submit-feedback").size(), 1u);
}

}  // namespace
}  // namespace tessaline

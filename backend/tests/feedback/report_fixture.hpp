/*
 * Builds everything a report service needs around one temporary folder, so that tests can drive
 * time, tokens and server answers by hand. Each context shares the same settings, tokens and
 * clock, so several services made from one fixture see each other's cooldowns. The saved functions
 * read the file on disk, not the settings in memory.
 */
#pragma once

// A settings folder, a fake clock, a token source and both report back ends' fakes, with a
// ReportContext pointed at one of them.

#include <fstream>
#include <sstream>

#include "account/access_token_source.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "fakes/web_api_fake.hpp"
#include "feedback/feedback_service.hpp"
#include "settings/settings.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::testing {

// Gives out whatever the test has put in; both start empty, which stands for having no token.
class FixedTokens final : public AccessTokenSource {
 public:
  std::optional<std::string> token;
  std::optional<std::string> renewed;  // what a renewal after a refusal gives
  std::optional<std::string> valid_access_token() override { return token; }
  std::optional<std::string> renewed_access_token(std::string_view) override { return renewed; }
};

struct ReportFixture {
  TempDir dir;
  // Needs dir, which must stay declared above it because members are built in order.
  std::shared_ptr<SettingsState> settings = load_settings(dir.path());
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(std::chrono::sys_days{std::chrono::year{2025} / 3 / 1});
  std::shared_ptr<FixedTokens> tokens = std::make_shared<FixedTokens>();
  HostedBackendFake hosted;
  WebApiFake web;

  AppEnvConfig hosted_env() const {
    AppEnvConfig env;
    env.supabase_url = hosted.base_url();
    env.supabase_publishable_key = hosted.publishable_key();
    return env;
  }
  AppEnvConfig web_env() const {
    AppEnvConfig env = hosted_env();
    // The extra slashes make the client cope with an untidy base address.
    env.api_url = web.base_url() + "//";
    env.firebase_api_key = "identity-key";
    return env;
  }
  ReportContext context(AppEnvConfig env, http::Limits limits = {}) const {
    return {.settings = settings, .env = std::move(env), .tokens = tokens, .clock = clock, .limits = limits};
  }
  // config.json as saved.
  Json saved() const {
    std::ifstream in(settings->config_file());
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
  }
  // A missing key and a stored null look the same to the caller.
  Json saved(const char* key) const {
    Json all = saved();
    return all.contains(key) ? all[key] : Json(nullptr);
  }
};

}  // namespace tessaline::testing

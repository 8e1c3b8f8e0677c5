/*
 * Resolves each configuration key to a string and derives the back-end selection from the result.
 * A lookup goes through env_value, which prefers a usable environment variable and otherwise falls
 * back to the constant table through env_default. read_app_env_config runs that lookup for each
 * field, and choose_backends then works purely on the filled struct. Nothing is cached here, so a
 * later read sees the environment as it is then.
 */
#include "config/app_env.hpp"

#include <cstdlib>
#include <utility>

#include "support/text.hpp"

namespace tessaline {
namespace {

struct Default {
  std::string_view key;
  std::string_view value;
};

// A key can be listed here without having a field in AppEnvConfig, as the feedback function shows;
// it is still found by env_value. A key missing here has an empty default.
constexpr Default kDefaults[] = {
    {"MAIN_VITE_SUPABASE_URL", TESSALINE_DEFAULT_SUPABASE_URL},
    {"MAIN_VITE_SUPABASE_PUBLISHABLE_KEY", TESSALINE_DEFAULT_SUPABASE_PUBLISHABLE_KEY},
    {"MAIN_VITE_SUPABASE_REDIRECT_URL", "tessaline://auth/callback"},
    {"MAIN_VITE_SUPABASE_BROWSER_REDIRECT_URL", TESSALINE_DEFAULT_SUPABASE_BROWSER_REDIRECT_URL},
    {"MAIN_VITE_SUPABASE_AVATAR_BUCKET", "profile-avatars"},
    {"MAIN_VITE_API_URL", TESSALINE_DEFAULT_API_URL},
    {"MAIN_VITE_FIREBASE_API_KEY", TESSALINE_DEFAULT_FIREBASE_API_KEY},
    {"MAIN_VITE_GOOGLE_SIGNIN_CLIENT_ID", TESSALINE_DEFAULT_GOOGLE_SIGNIN_CLIENT_ID},
    {"MAIN_VITE_GOOGLE_SIGNIN_CLIENT_SECRET", TESSALINE_DEFAULT_GOOGLE_SIGNIN_CLIENT_SECRET},
    {"MAIN_VITE_MICROSOFT_CLIENT_ID", TESSALINE_DEFAULT_MICROSOFT_CLIENT_ID},
    {"MAIN_VITE_SUPABASE_FEEDBACK_FUNCTION", "submit-feedback"},
};

}  // namespace

std::string_view env_default(std::string_view key) {
  // The match is exact and case-sensitive, and the first entry wins.
  for (const auto& entry : kDefaults)
    if (entry.key == key) return entry.value;
  return {};
}

std::string env_value(std::string_view key) {
  // getenv needs a terminated string, which a string_view does not promise, hence the copy.
  std::string name(key);
  if (const char* raw = std::getenv(name.c_str())) {
    std::string_view value(raw);
    // A value that is not valid UTF-8 is treated like an unset one, and so is a blank one: "   "
    // trims to nothing and falls through to the default.
    if (text::is_valid_utf8(value)) {
      auto trimmed = text::trim(value);
      if (!trimmed.empty()) return trimmed;
    }
  }
  return text::trim(env_default(key));
}

BackendChoice choose_backends(const AppEnvConfig& config) {
  BackendChoice choice;
  // One flag drives all the choices, so the two families never mix. With api_url set but
  // firebase_api_key empty the flag is false, giving "hosted", "hosted-rest", "hosted" and no
  // carry-over.
  choice.identity_toolkit = config.firebase_mode();
  choice.account_backend = choice.identity_toolkit ? "identity-toolkit" : "hosted";
  choice.sync_backend = choice.identity_toolkit ? "web-api" : "hosted-rest";
  choice.connection_backend = choice.identity_toolkit ? "web-api" : "hosted";
  choice.session_carry_over = choice.identity_toolkit;
  return choice;
}

AppEnvConfig read_app_env_config() {
  AppEnvConfig config;
  config.supabase_url = env_value("MAIN_VITE_SUPABASE_URL");
  config.supabase_publishable_key = env_value("MAIN_VITE_SUPABASE_PUBLISHABLE_KEY");
  config.auth_redirect_url = env_value("MAIN_VITE_SUPABASE_REDIRECT_URL");
  config.browser_redirect_url = env_value("MAIN_VITE_SUPABASE_BROWSER_REDIRECT_URL");
  config.avatar_bucket = env_value("MAIN_VITE_SUPABASE_AVATAR_BUCKET");
  config.api_url = env_value("MAIN_VITE_API_URL");
  config.firebase_api_key = env_value("MAIN_VITE_FIREBASE_API_KEY");
  config.google_client_id = env_value("MAIN_VITE_GOOGLE_SIGNIN_CLIENT_ID");
  config.google_client_secret = env_value("MAIN_VITE_GOOGLE_SIGNIN_CLIENT_SECRET");
  config.microsoft_client_id = env_value("MAIN_VITE_MICROSOFT_CLIENT_ID");
  return config;
}

}  // namespace tessaline

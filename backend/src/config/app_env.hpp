#pragma once

// Addresses, identifiers and keys of the hosted services: each comes from a MAIN_VITE_*
// environment variable, else from a value fixed when the program was built.

#include <string>
#include <string_view>

namespace tessaline {

struct AppEnvConfig {
  std::string supabase_url;
  std::string supabase_publishable_key;
  std::string auth_redirect_url;
  std::string browser_redirect_url;
  std::string avatar_bucket;
  std::string api_url;
  std::string firebase_api_key;
  std::string google_client_id;
  std::string google_client_secret;
  std::string microsoft_client_id;

  // Both the own web API and the identity-toolkit key present: the identity-toolkit back end.
  bool firebase_mode() const { return !api_url.empty() && !firebase_api_key.empty(); }
};

// The back ends that the configuration selects.
struct BackendChoice {
  bool identity_toolkit = false;   // both the own web API and the identity-toolkit key present
  std::string account_backend;     // "identity-toolkit" or "hosted"
  std::string sync_backend;        // "web-api" or "hosted-rest"
  std::string connection_backend;  // "web-api" or "hosted"
  bool session_carry_over = false;  // take over a session the other back end stored
};
BackendChoice choose_backends(const AppEnvConfig& config);

// The built-in default of a key ("" when it has none).
std::string_view env_default(std::string_view key);
// The trimmed environment value when set and not blank, else the trimmed built-in default.
std::string env_value(std::string_view key);
AppEnvConfig read_app_env_config();

}  // namespace tessaline

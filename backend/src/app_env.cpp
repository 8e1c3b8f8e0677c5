#include "app_env.hpp"

#include <cstdlib>
#include <utility>

namespace tessaline {
namespace {

struct Default {
  std::string_view key;
  std::string_view value;
};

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

// Decodes one UTF-8 sequence at i; returns the code point and advances i, or -1 when invalid.
long decode_utf8(std::string_view s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  int extra = 0;
  long cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  }
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return -1;
  }
  if (i + static_cast<std::size_t>(extra) >= s.size()) return -1;
  for (int k = 1; k <= extra; ++k) {
    auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (cc & 0x3F);
  }
  static constexpr long kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

bool is_unicode_white_space(long cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size())
    if (decode_utf8(s, i) < 0) return false;
  return true;
}

}  // namespace

std::string trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  // Leading white space.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t at = i;
    long cp = decode_utf8(text, i);
    if (cp < 0 || !is_unicode_white_space(cp)) {
      begin = at;
      break;
    }
    begin = i;
  }
  // Trailing white space: walk forward remembering the end of the last non-space character.
  std::size_t last = begin;
  for (std::size_t i = begin; i < text.size();) {
    long cp = decode_utf8(text, i);
    if (cp < 0) {
      ++i;
      last = i;
      continue;
    }
    if (!is_unicode_white_space(cp)) last = i;
  }
  end = last;
  return std::string(text.substr(begin, end - begin));
}

std::string_view env_default(std::string_view key) {
  for (const auto& entry : kDefaults)
    if (entry.key == key) return entry.value;
  return {};
}

std::string env_value(std::string_view key) {
  std::string name(key);
  if (const char* raw = std::getenv(name.c_str())) {
    std::string_view value(raw);
    if (valid_utf8(value)) {
      auto trimmed = trim_unicode_whitespace(value);
      if (!trimmed.empty()) return trimmed;
    }
  }
  return trim_unicode_whitespace(env_default(key));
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

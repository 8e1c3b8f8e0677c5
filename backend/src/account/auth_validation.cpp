#include "account/auth_validation.hpp"

#include <openssl/sha.h>

#include <fmt/format.h>

#include "support/encoding.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {

constexpr std::size_t kPasswordMin = 8;
constexpr std::size_t kUsernameMin = 3;
constexpr std::size_t kDisplayNameMin = 2;
constexpr std::size_t kDisplayNameMax = 40;

// The code points of a text; an ill-formed byte counts as one U+FFFD.
template <class F>
void for_each_code_point(std::string_view text, F&& visit) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::string_view rest = text.substr(i);
    std::size_t n = text::utf8_sequence_length(rest);
    char32_t c = 0xFFFD;
    if (n == 0) {
      n = 1;
    } else {
      auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(rest[k])); };
      switch (n) {
        case 1: c = byte(0); break;
        case 2: c = ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F); break;
        case 3: c = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F); break;
        default:
          c = ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
      }
    }
    visit(c);
    i += n;
  }
}

std::size_t length_of(std::string_view text) {
  std::size_t count = 0;
  for_each_code_point(text, [&](char32_t) { ++count; });
  return count;
}

bool holds_white_space(std::string_view text) {
  bool found = false;
  for_each_code_point(text, [&](char32_t c) { found = found || text::is_white_space(c); });
  return found;
}

using text::is_ascii_letter;
using text::is_ascii_digit;

}  // namespace

std::string remove_white_space(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = text::utf8_sequence_length(text.substr(i));
    if (n == 0) n = 1;
    bool blank = false;
    for_each_code_point(text.substr(i, n), [&](char32_t c) { blank = text::is_white_space(c); });
    if (!blank) out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

bool is_six_digit_code(std::string_view code) {
  if (code.size() != 6) return false;
  for (char c : code)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::string> validate_email(std::string_view text) {
  const std::string t = text::trim(text);
  if (t.empty()) return "Email is required.";
  const std::string invalid = "Enter a valid email address.";
  if (holds_white_space(t)) return invalid;
  std::size_t at_signs = 0;
  for (char c : t) at_signs += c == '@';
  if (at_signs != 1) return invalid;
  const std::size_t at = t.find('@');
  const std::string_view local = std::string_view(t).substr(0, at);
  const std::string_view domain = std::string_view(t).substr(at + 1);
  if (local.empty() || domain.empty()) return invalid;
  // Only the domain's first dot is looked at.
  const std::size_t dot = domain.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot == domain.size() - 1) return invalid;
  return std::nullopt;
}

std::optional<std::string> validate_password(std::string_view text) {
  if (text.empty()) return "Password is required.";
  if (length_of(text) < kPasswordMin) return fmt::format("Password must be at least {} characters long.", kPasswordMin);
  bool letter = false;
  bool digit = false;
  for_each_code_point(text, [&](char32_t c) {
    letter = letter || is_ascii_letter(c);
    digit = digit || is_ascii_digit(c);
  });
  if (!letter) return "Password must include at least one letter.";
  if (!digit) return "Password must include at least one number.";
  return std::nullopt;
}

std::optional<std::string> validate_username(std::string_view text) {
  const std::string t = text::trim(text);
  if (t.empty()) return "Username is required.";
  // Judged untrimmed: a blank around the name is refused, not trimmed away.
  if (holds_white_space(text)) return "Username cannot contain spaces.";
  const std::size_t length = length_of(t);
  if (length < kUsernameMin || length > kUsernameMax)
    return fmt::format("Username must be {}-{} characters long.", kUsernameMin, kUsernameMax);
  bool allowed = true;
  for_each_code_point(t, [&](char32_t c) {
    allowed = allowed && (is_ascii_letter(c) || is_ascii_digit(c) || c == '_' || c == '-');
  });
  if (!allowed) return "Username can only use letters, numbers, underscores, and hyphens.";
  return std::nullopt;
}

std::optional<std::string> validate_display_name(std::string_view text) {
  const std::string t = text::trim(text);
  if (t.empty()) return "Display name is required.";
  const std::size_t length = length_of(t);
  if (length < kDisplayNameMin || length > kDisplayNameMax)
    return fmt::format("Display name must be between {} and {} characters.", kDisplayNameMin, kDisplayNameMax);
  return std::nullopt;
}

std::optional<std::string> validate_sign_in_identifier(std::string_view text) {
  const std::string t = text::trim(text);
  if (t.empty()) return "Email or username is required.";
  if (t.find('@') != std::string::npos) return validate_email(t);
  return validate_username(t);
}

std::optional<std::string> parse_query_pairs(const Url& url, std::string_view name) {
  auto query = url.query();
  if (!query) return std::nullopt;
  for (auto& [key, value] : encoding::form_decode_pairs(*query))
    if (key == name) return std::move(value);
  return std::nullopt;
}

LoopbackOutcome parse_loopback_query(std::string_view target, std::string_view expected_state) {
  auto url = Url::parse("http://localhost" + std::string(target));
  if (!url || url->path() != "/") return std::nullopt;
  auto state = parse_query_pairs(*url, "state");
  if (!state || *state != expected_state) return std::nullopt;
  if (auto description = parse_query_pairs(*url, "error_description")) return LoopbackFailure{std::move(*description)};
  if (auto error = parse_query_pairs(*url, "error")) return LoopbackFailure{std::move(*error)};
  if (auto code = parse_query_pairs(*url, "code"); code && !code->empty()) return LoopbackSuccess{std::move(*code)};
  return std::nullopt;
}

std::string pkce_code_challenge(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return encoding::base64_encode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest),
                                 encoding::Base64::url_unpadded);
}

}  // namespace tessaline

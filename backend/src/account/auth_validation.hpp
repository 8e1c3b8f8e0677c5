#pragma once

// Checks of what the user types into the account forms, each answering nothing (acceptable) or
// the one text the interface shows; and three small pieces of the browser sign-in: the query
// lookup, the loopback redirect reading and the PKCE challenge.
//
// Texts are trimmed of Unicode White_Space at both ends; lengths count Unicode scalar values;
// letters and digits are ASCII only.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "support/url.hpp"

namespace tessaline {

// The longest user name, in characters; profile rows the service makes keep to it too.
inline constexpr std::size_t kUsernameMax = 24;

std::optional<std::string> validate_email(std::string_view text);
std::optional<std::string> validate_password(std::string_view text);
std::optional<std::string> validate_username(std::string_view text);
std::optional<std::string> validate_display_name(std::string_view text);
// An e-mail address (when it holds "@") or a username, judged trimmed.
std::optional<std::string> validate_sign_in_identifier(std::string_view text);

// The text with every white-space character removed, wherever it stands ("12 34 56" → "123456").
std::string remove_white_space(std::string_view text);
// Exactly six ASCII digits.
bool is_six_digit_code(std::string_view code);

// The decoded value of the first query pair of that exact name ("+" is a blank, percent escapes
// are bytes, ill-formed UTF-8 becomes U+FFFD); nothing without a query or a match.
std::optional<std::string> parse_query_pairs(const Url& url, std::string_view name);

// What the loopback listener makes of one request target.
struct LoopbackSuccess {
  std::string code;
  bool operator==(const LoopbackSuccess&) const = default;
};
struct LoopbackFailure {
  std::string error;  // the provider's text, possibly empty
  bool operator==(const LoopbackFailure&) const = default;
};
// Nothing: not the awaited redirect (other path, other or no state), or neither error nor code.
using LoopbackOutcome = std::optional<std::variant<LoopbackSuccess, LoopbackFailure>>;

// `target` is the request line's target (path and query as received). The state is checked
// before anything else, so errors and codes with a wrong state are ignored.
LoopbackOutcome parse_loopback_query(std::string_view target, std::string_view expected_state);

// RFC 7636 S256: unpadded base64url of SHA-256 of the verifier (43 characters).
std::string pkce_code_challenge(std::string_view verifier);

}  // namespace tessaline

#pragma once

// Byte-to-text encodings: base64 (standard and URL-safe, padded or not), percent-encoding,
// form encoding and hexadecimal.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace tessaline::encoding {

enum class Base64 {
  standard,           // A-Z a-z 0-9 + /, "=" padding
  standard_unpadded,  // same alphabet, no "="
  url,                // A-Z a-z 0-9 - _, "=" padding
  url_unpadded,       // same alphabet, no "="
};

std::string base64_encode(std::string_view bytes, Base64 form = Base64::standard);
// Strict: only the form's alphabet, padding exactly as the form says, no white space, and the
// unused low bits of the last symbol zero. Errors: "Invalid symbol {byte}, offset {i}.",
// "Invalid input length.", "Invalid last symbol {byte}, offset {i}.", "Invalid padding".
Result<std::string> base64_decode(std::string_view text, Base64 form = Base64::standard);

// Every byte but A-Z a-z 0-9 - . _ ~ becomes "%" and two upper-case hex digits.
std::string percent_encode(std::string_view bytes);
// "%" and two hex digits become that byte; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);
// As percent_decode, with "+" read as a blank first and the bytes read as UTF-8 (ill-formed
// parts become U+FFFD): how query and form values are read.
std::string percent_decode_text(std::string_view text);

// application/x-www-form-urlencoded: A-Z a-z 0-9 * - . _ stay, a blank becomes "+", every other
// byte "%XX".
std::string form_encode(std::string_view text);
std::string form_encode_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);
// "a=1&b=x+y" → {a, 1}, {b, x y}; empty pieces are skipped, a piece without "=" has an empty value.
std::vector<std::pair<std::string, std::string>> form_decode_pairs(std::string_view text);

// Lower-case hexadecimal digits, two per byte.
std::string to_hex(std::string_view bytes);
// Either letter case; an odd length or another character fails with "Invalid hex text".
Result<std::string> from_hex(std::string_view text);

}  // namespace tessaline::encoding

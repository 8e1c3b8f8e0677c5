#pragma once

// Text helpers: UTF-8 checks, Unicode lower-casing and trimming, ASCII comparisons.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessaline::text {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length (1 to 4) of the well-formed UTF-8 sequence at the start of `bytes`, or 0 when the
// bytes there start none (stray continuation byte, overlong form, surrogate, cut-off sequence).
std::size_t utf8_sequence_length(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);
// Every ill-formed part replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);
// A path as text to show or store: its bytes, with what is not UTF-8 replaced.
inline std::string path_text(const std::filesystem::path& path) { return to_valid_utf8(path.native()); }
// The number of UTF-16 code units of the text (ill-formed bytes count as U+FFFD).
std::size_t utf16_length(std::string_view text);

// Unicode full lower-casing, language-neutral (final sigma included).
std::string to_lower(std::string_view text);
// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t code_point);
// The text without White_Space characters at either end.
std::string trim(std::string_view text);

char ascii_lower(char c);
std::string ascii_lower(std::string_view text);
bool ascii_iequals(std::string_view a, std::string_view b);
bool ascii_istarts_with(std::string_view text, std::string_view prefix);

}  // namespace tessaline::text

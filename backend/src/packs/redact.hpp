#pragma once

// Install-problem reports leave the machine: their free texts lose file-system paths, e-mail
// addresses and long opaque tokens first, and are then cut to the caller's length.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaline {

// After "%XX" is decoded: paths become "<path>" (a home folder whatever its user name holds),
// addresses "<email>", the value after a key name such as "token", "password" or "code", and
// tokens that look random, "<redacted>"; a result longer than `max_characters` (Unicode scalar
// values) keeps its first max_characters - 1 and ends in "…". Never fails.
// Takes time in proportion to the text's length.
std::string redact_personal_data(std::string_view text, std::size_t max_characters);

// The same cut without the redaction, for the program's own words.
std::string limit_characters(std::string_view text, std::size_t max_characters);

}  // namespace tessaline

#include "shell/byte_range.hpp"

#include <string>

#include "support/text.hpp"

namespace tessaline {
namespace {

// Decimal digits with one optional leading "+"; nothing when empty or past 64 bits.
std::optional<std::uint64_t> read_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_byte_range(std::string_view header,
                                                                        std::uint64_t total) {
  if (total == 0) return std::nullopt;
  std::string trimmed = text::trim(header);
  constexpr std::string_view unit = "bytes=";
  if (!text::ascii_istarts_with(trimmed, unit)) return std::nullopt;
  std::string range = text::trim(std::string_view(trimmed).substr(unit.size()));
  range = text::trim(std::string_view(range).substr(0, range.find(',')));
  auto dash = range.find('-');
  if (dash == std::string::npos) return std::nullopt;
  std::string start_text = text::trim(std::string_view(range).substr(0, dash));
  std::string end_text = text::trim(std::string_view(range).substr(dash + 1));

  if (start_text.empty()) {
    auto suffix = read_number(end_text);
    if (!suffix || *suffix == 0) return std::nullopt;
    std::uint64_t first = *suffix > total ? 0 : total - *suffix;
    return std::pair{first, total - 1};
  }
  auto start = read_number(start_text);
  if (!start || *start >= total) return std::nullopt;
  std::uint64_t last = total - 1;
  if (!end_text.empty()) {
    auto end = read_number(end_text);
    if (!end) return std::nullopt;
    last = std::min(*end, total - 1);
  }
  if (*start > last) return std::nullopt;
  return std::pair{*start, last};
}

}  // namespace tessaline

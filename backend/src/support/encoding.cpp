/*
 * Turns raw bytes into ASCII text and back in base64, percent, form and hexadecimal notation,
 * keeping no state between calls. The encoders accept whatever bytes they get; base64_decode and
 * from_hex return a failed Result for malformed text, while percent_decode copies a broken escape
 * through. Form handling is layered: pairs are joined or split at their raw separators, and names
 * and values pass one by one through form_encode or percent_decode_text. Bytes become unsigned
 * char before they index a digit table, because a plain char may be negative.
 */
#include "support/encoding.hpp"

#include <fmt/format.h>

#include "support/text.hpp"

namespace tessaline::encoding {
namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kUpperHex[] = "0123456789ABCDEF";

bool url_alphabet(Base64 form) { return form == Base64::url || form == Base64::url_unpadded; }
bool padded(Base64 form) { return form == Base64::standard || form == Base64::url; }

// The position of a symbol in the chosen alphabet: 'a' gives 26, '0' gives 52. "=" gives -1, so
// base64_decode strips trailing padding first, and a "=" amid the data counts as an invalid
// symbol.
int symbol_value(unsigned char c, bool url) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == (url ? '-' : '+')) return 62;
  if (c == (url ? '_' : '/')) return 63;
  return -1;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Two digits come out even for a small byte: 0x0A gives "%0A", and 0xE9 gives 14 and 9, so "%E9".
void append_escape(std::string& out, unsigned char c) {
  out += '%';
  out += kUpperHex[c >> 4];
  out += kUpperHex[c & 0xF];
}

}  // namespace

std::string base64_encode(std::string_view bytes, Base64 form) {
  const char* alphabet = url_alphabet(form) ? kUrl : kStandard;
  std::string out;
  // Room for the padded length: 4 bytes need (4 + 2) / 3 * 4 = 8 symbols. The unpadded forms end
  // up to two short of it.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]),
         b2 = static_cast<unsigned char>(bytes[i + 2]);
    // Three bytes are 24 bits, cut into four groups of six: "Man" (4D 61 6E) gives 19, 22, 5, 46,
    // so "TWFu".
    out += alphabet[b0 >> 2];
    out += alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
    out += alphabet[((b1 & 0x0F) << 2) | (b2 >> 6)];
    out += alphabet[b2 & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  // One byte fills the first symbol and two bits of the second, whose low four bits stay zero as
  // base64_decode demands: "M" gives 19 and 16, so "TQ==".
  if (rest == 1) {
    auto b0 = static_cast<unsigned char>(bytes[i]);
    out += alphabet[b0 >> 2];
    out += alphabet[(b0 & 0x03) << 4];
    if (padded(form)) out += "==";
  } else if (rest == 2) {
    auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    out += alphabet[b0 >> 2];
    out += alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
    out += alphabet[(b1 & 0x0F) << 2];
    if (padded(form)) out += '=';
  }
  return out;
}

Result<std::string> base64_decode(std::string_view text, Base64 form) {
  const bool url = url_alphabet(form);
  std::size_t data_length = text.size();
  while (data_length > 0 && text[data_length - 1] == '=') --data_length;
  const std::size_t padding = text.size() - data_length;

  // Checking every symbol first gives the error its offset and lets the decoding loop below use
  // symbol_value without testing for -1.
  for (std::size_t i = 0; i < data_length; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (symbol_value(c, url) < 0) return fail(fmt::format("Invalid symbol {}, offset {}.", c, i));
  }
  // A lone last symbol holds six bits, too few for a byte. Remainders 2 and 3 are fine: they give
  // one and two bytes.
  if (data_length % 4 == 1) return fail("Invalid input length.");
  if (padded(form)) {
    // Six symbols leave a remainder of 2, so 4 - 2 = 2 "=" are expected.
    const std::size_t expected = data_length % 4 == 0 ? 0 : 4 - data_length % 4;
    if (padding != expected) return fail("Invalid padding");
  } else if (padding != 0) {
    return fail("Invalid padding");
  }

  std::string out;
  out.reserve(data_length / 4 * 3 + 2);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (std::size_t i = 0; i < data_length; ++i) {
    // Bits already written out drift off the top of the unsigned buffer without harm, since at
    // most 12 are pending. Over four symbols `bits` goes 6, 12 to 4, 10 to 2, 8 to 0.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(symbol_value(static_cast<unsigned char>(text[i]), url));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  // Bits left over at the end carry no data and must be zero, so each text has one decoding.
  if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0)
    return fail(fmt::format("Invalid last symbol {}, offset {}.", static_cast<unsigned char>(text[data_length - 1]),
                            data_length - 1));
  return out;
}

std::string percent_encode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) out += ch;
    else append_escape(out, c);
  }
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" that starts no escape is copied alone and the scan goes on at the very next character,
    // so "%%41" gives "%A".
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]);
      int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string percent_decode_text(std::string_view text) {
  // Plus signs are replaced before decoding; the other way round, a literal plus sent as "%2B"
  // would turn into a blank too.
  std::string plus_as_blank(text);
  for (char& c : plus_as_blank)
    if (c == '+') c = ' ';
  return text::to_valid_utf8(percent_decode(plus_as_blank));
}

std::string form_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // "~" is escaped here but kept by percent_encode, and "*" the other way round, so the two are
    // not interchangeable.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_')
      out += ch;
    else if (c == ' ') out += '+';
    else append_escape(out, c);
  }
  return out;
}

std::string form_encode_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // Each pair adds at least its "=", so `out` is non-empty after the first one even when name
    // and value are both empty.
    if (!out.empty()) out += '&';
    out += form_encode(name);
    out += '=';
    out += form_encode(value);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> form_decode_pairs(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t start = 0;
  // The last piece sets `start` to size + 1, which ends the loop. Splitting happens on the
  // undecoded text, so "%26" and "%3D" stay inside their name or value.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    if (!piece.empty()) {
      // Only the first "=" separates: "a=b=c" gives {a, b=c}.
      std::size_t eq = piece.find('=');
      if (eq == std::string_view::npos) out.emplace_back(percent_decode_text(piece), "");
      else out.emplace_back(percent_decode_text(piece.substr(0, eq)), percent_decode_text(piece.substr(eq + 1)));
    }
    start = end + 1;
  }
  return out;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char kLowerHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    out += kLowerHex[c >> 4];
    out += kLowerHex[c & 0xF];
  }
  return out;
}

Result<std::string> from_hex(std::string_view text) {
  // An even length lets the loop read text[i + 1] without a bounds check. Empty text decodes to
  // empty bytes.
  if (text.size() % 2 != 0) return fail("Invalid hex text");
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = hex_value(text[i]);
    int lo = hex_value(text[i + 1]);
    if (hi < 0 || lo < 0) return fail("Invalid hex text");
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

}  // namespace tessaline::encoding

/*
 * Turns text into a Url and back, and builds a few checks on the result. Url::parse hands the text
 * and an optional base to a one-use UrlParser, whose constructor cleans the text and whose run()
 * feeds it byte by byte to step(), a state machine that fills the Url's fields directly. Host text
 * goes through parse_host, which picks IPv6, opaque, domain or IPv4 handling. The fields hold text
 * that is already encoded, so href() can simply join them. The http, iframe and origin checks at
 * the end compare parsed fields, not raw text.
 */
#include "support/url.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <memory>

#include <fmt/format.h>

#include "support/encoding.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {

// ------------------------------------------------------------------ character classes

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

using text::is_ascii_digit;
bool is_hex(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Which bytes are percent-encoded depends on the URL part. The sets grow from c0 through query and
// path to userinfo; special_query is query plus the apostrophe, and fragment is a small set of its
// own.
enum class EncodeSet { c0, fragment, query, special_query, path, userinfo };

// '%' by itself is in none of the sets, so escapes already present pass through: "a%20b" stays as
// it is instead of becoming "a%2520b".
bool in_set(unsigned char c, EncodeSet set) {
  // Controls, DEL and bytes from 0x80 up are encoded in every set, so UTF-8 text can be encoded
  // one byte at a time.
  if (c < 0x20 || c > 0x7E) return true;
  if (set == EncodeSet::c0) return false;
  if (set == EncodeSet::fragment) return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
  bool query = c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
  if (set == EncodeSet::query) return query;
  if (set == EncodeSet::special_query) return query || c == '\'';
  bool path = query || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
  if (set == EncodeSet::path) return path;
  return path || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= ']') || c == '|';
}

void append_encoded(std::string& out, std::string_view bytes, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : bytes) {
    // The unsigned value keeps both table indexes within 0 to 15 for bytes above 0x7F: 0xC3 gives
    // kHex[12] and kHex[3], hence "%C3".
    auto c = static_cast<unsigned char>(ch);
    if (in_set(c, set)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
}

std::string encoded(std::string_view bytes, EncodeSet set) {
  std::string out;
  append_encoded(out, bytes, set);
  return out;
}

bool forbidden_host_char(char c) {
  switch (c) {
    case '\0': case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<': case '>':
    case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool forbidden_domain_char(char c) {
  auto u = static_cast<unsigned char>(c);
  return forbidden_host_char(c) || u < 0x20 || c == '%' || u == 0x7F;
}

// The -1 marks a special scheme that has no default port; default_port passes over it through its
// port > 0 test.
constexpr std::array<std::pair<std::string_view, int>, 6> kSpecial = {{
    {"ftp", 21}, {"file", -1}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}}};

bool special_scheme(std::string_view scheme) {
  for (const auto& [name, port] : kSpecial)
    if (name == scheme) return true;
  return false;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  for (const auto& [name, port] : kSpecial)
    if (name == scheme && port > 0) return static_cast<std::uint16_t>(port);
  return std::nullopt;
}

// The '|' spelling is accepted on input. The path state rewrites it to ':' when storing the first
// segment of a file URL, and normalized_drive_letter matches that stored form.
bool windows_drive_letter(std::string_view s) { return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|'); }
bool normalized_drive_letter(std::string_view s) { return s.size() == 2 && is_alpha(s[0]) && s[1] == ':'; }

// The pair must end the text or be followed by a delimiter: "C:" and "C|/x" qualify, "C:x" does
// not.
bool starts_with_drive_letter(std::string_view rest) {
  if (rest.size() < 2 || !windows_drive_letter(rest.substr(0, 2))) return false;
  if (rest.size() == 2) return true;
  char c = rest[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// The path state leaves '%' untouched, so an escaped dot arrives here as "%2e" or "%2E" and has to
// count as a dot.
bool single_dot(std::string_view s) { return s == "." || text::ascii_iequals(s, "%2e"); }
bool double_dot(std::string_view s) {
  return s == ".." || text::ascii_iequals(s, ".%2e") || text::ascii_iequals(s, "%2e.") ||
         text::ascii_iequals(s, "%2e%2e");
}

// ------------------------------------------------------------------ hosts

std::optional<std::uint64_t> ipv4_number(std::string_view s) {
  // An empty label is not a number, which makes "1..2" fail in parse_ipv4, whereas a bare "0x"
  // reads as 0 further down.
  if (s.empty()) return std::nullopt;
  int radix = 10;
  // The prefix picks the base: "0x10" is 16, "010" is 8, and a lone "0" stays decimal because both
  // prefixes need two characters.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  if (s.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : s) {
    int d;
    if (is_ascii_digit(c)) d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    if (d >= radix) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    if (value > 0xFFFFFFFFFFull) value = 0xFFFFFFFFFFull;  // past any valid address; keeps the arithmetic safe
  }
  return value;
}

// Keeps empty labels, so the result has at least one element and callers may use back() unchecked:
// "" gives one empty label, "a." gives "a" and "".
std::vector<std::string_view> host_labels(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

bool ends_in_number(std::string_view domain) {
  auto parts = host_labels(domain);
  // One trailing dot is ignored, so "1.2.3.4." still counts as an address, while an empty host
  // does not.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
  return ipv4_number(last).has_value();
}

Result<std::string> parse_ipv4(std::string_view input) {
  auto parts = host_labels(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return fail("invalid IPv4 address");
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return fail("invalid IPv4 address");
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return fail("invalid IPv4 address");
  // With n numbers the last one covers 5 - n bytes: four numbers give a limit of 256, two give 1
  // << 24 and one gives 1 << 32, which needs the 64-bit type. The size is one to four here, so the
  // shift stays between 8 and 32.
  std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return fail("invalid IPv4 address");
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return fmt::format("{}.{}.{}.{}", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                     address & 0xFF);
}

// Takes the text between the brackets and returns the canonical form with brackets. Pieces are
// filled from the left, the place of "::" is noted, the pieces read after it are moved to the
// right end, and the result is printed.
Result<std::string> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  int compress = -1;
  std::size_t p = 0;
  // Reads past the end as '\0', which is no hex digit, ':' or '.', so looking ahead needs no
  // separate bounds test.
  auto at = [&](std::size_t i) -> char { return i < input.size() ? input[i] : '\0'; };
  const auto bad = fail("invalid IPv6 address");
  if (at(p) == ':') {
    if (at(p + 1) != ':') return bad;
    p += 2;
    // "::" counts as one zero piece at first, and compress is the index just after it; the
    // remaining zeros are inserted once the whole text is read.
    compress = ++piece;
  }
  while (p < input.size()) {
    if (piece == 8) return bad;
    if (at(p) == ':') {
      // With two "::" the number of zeros in each could not be determined.
      if (compress != -1) return bad;
      ++p;
      compress = ++piece;
      continue;
    }
    std::uint32_t value = 0;
    int length = 0;
    while (length < 4 && p < input.size() && is_hex(at(p))) {
      char c = at(p);
      value = value * 16 + static_cast<std::uint32_t>(is_ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return bad;
      p -= static_cast<std::size_t>(length);
      // The dotted tail fills two pieces, so at most six may come before it.
      if (piece > 6) return bad;
      int numbers_seen = 0;
      while (p < input.size()) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) ++p;
          else return bad;
        }
        if (!is_ascii_digit(at(p))) return bad;
        while (is_ascii_digit(at(p))) {
          int number = at(p) - '0';
          // A value of 0 followed by another digit is refused, so "0" is fine and "01" is not.
          if (ipv4_piece == -1) ipv4_piece = number;
          else if (ipv4_piece == 0) return bad;
          else ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return bad;
          ++p;
        }
        address[static_cast<std::size_t>(piece)] =
            static_cast<std::uint16_t>(address[static_cast<std::size_t>(piece)] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return bad;
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A single ':' may not end the address. In "1::" the second ':' is still ahead at this
      // point, so that form passes.
      if (p >= input.size()) return bad;
    } else if (p < input.size()) {
      return bad;
    }
    address[static_cast<std::size_t>(piece)] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress != -1) {
    // Moves the pieces read after "::" to the end. For "1::2" the array starts as 1, 0, 2 with
    // piece 3 and compress 2, so one swap exchanges index 7 with index 2 and leaves 1, six zeros,
    // 2.
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[static_cast<std::size_t>(piece)], address[static_cast<std::size_t>(compress + swaps - 1)]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return bad;
  }

  // The longest run of two or more zero pieces (the first of equals) is written "::".
  int best = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    if (address[static_cast<std::size_t>(i)] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[static_cast<std::size_t>(j)] == 0) ++j;
    if (j - i > best_length) {
      best = i;
      best_length = j - i;
    }
    i = j;
  }
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[static_cast<std::size_t>(i)] == 0) continue;
    ignore0 = false;
    if (best == i) {
      // The piece printed before has already added a ':', so one more completes "::"; at index 0
      // nothing has been printed and both are needed.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    out += fmt::format("{:x}", address[static_cast<std::size_t>(i)]);
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

Result<std::string> domain_to_ascii(const std::string& domain) {
  bool ascii = std::all_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  bool punycode = false;
  for (auto label : host_labels(domain))
    if (text::ascii_istarts_with(label, "xn--")) punycode = true;
  std::string result;
  // Plain ASCII needs just lower-casing. A label starting with "xn--" goes through ICU although it
  // is ASCII, so that its Punycode is validated.
  if (ascii && !punycode) {
    result = text::ascii_lower(domain);
  } else {
    UErrorCode status = U_ZERO_ERROR;
    // The deleter closes the ICU object on each way out. Non-transitional processing keeps
    // characters such as the German sharp s instead of mapping them to "ss".
    std::unique_ptr<UIDNA, decltype(&uidna_close)> idna(
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status),
        &uidna_close);
    if (U_FAILURE(status)) return fail("invalid international domain name");
    std::string out(domain.size() * 4 + 64, '\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t length = uidna_nameToASCII_UTF8(idna.get(), domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                            static_cast<int32_t>(out.size()), &info, &status);
    // On overflow ICU returns the full length needed, so one retry at that size is enough. The
    // status must be reset first, because ICU functions do nothing when handed a failure code.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      status = U_ZERO_ERROR;
      info = UIDNA_INFO_INITIALIZER;
      length = uidna_nameToASCII_UTF8(idna.get(), domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                      static_cast<int32_t>(out.size()), &info, &status);
    }
    // Hyphen placement and DNS lengths are not checked for URLs.
    constexpr uint32_t kIgnored = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4 |
                                  UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
    // ICU reports problems with the name itself in info.errors and not in status, so both have to
    // be tested.
    if (U_FAILURE(status) || (info.errors & ~kIgnored) != 0) return fail("invalid international domain name");
    out.resize(static_cast<std::size_t>(length));
    result = std::move(out);
  }
  if (result.empty()) return fail("invalid international domain name");
  // Tested on the final form because percent-decoding can produce delimiters: "a%2Fb" arrives here
  // as "a/b" and is refused.
  for (char c : result)
    if (forbidden_domain_char(c)) return fail("invalid domain character");
  return result;
}

// An opaque host keeps its case and its escapes and is merely encoded where needed. Otherwise the
// text is decoded, mapped to ASCII and, if its last label is numeric, read as IPv4. The bracket
// test comes first, so IPv6 works for both kinds.
Result<std::string> parse_host(std::string_view input, bool opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']') return fail("invalid IPv6 address");
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  if (opaque) {
    for (char c : input)
      if (forbidden_host_char(c)) return fail("invalid domain character");
    return encoded(input, EncodeSet::c0);
  }
  std::string domain = text::to_valid_utf8(encoding::percent_decode(input));
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return ascii;
  if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

}  // namespace

// ------------------------------------------------------------------ parser

class UrlParser {
 public:
  // The base is kept as a pointer and must outlive run(), while the input is copied. Tabs and line
  // breaks are dropped anywhere in the text, so pointer_ counts bytes of input_, not of the
  // caller's text.
  UrlParser(std::string_view input, const Url* base) : base_(base) {
    std::string cleaned = text::to_valid_utf8(input);
    std::size_t begin = 0, end = cleaned.size();
    while (begin < end && static_cast<unsigned char>(cleaned[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(cleaned[end - 1]) <= 0x20) --end;
    for (std::size_t i = begin; i < end; ++i)
      if (cleaned[i] != '\t' && cleaned[i] != '\n' && cleaned[i] != '\r') input_ += cleaned[i];
  }

  // To be called once per parser, since url_, state_, buffer_ and the flags are not reset.
  Result<Url> run() {
    // Runs one step beyond the last byte so that the current state sees the end and can flush its
    // buffer. A state that lowers pointer_ by one has the same character, or the end, read again
    // by the state it switched to.
    for (pointer_ = 0; pointer_ <= static_cast<long>(input_.size()); ++pointer_) {
      const bool eof = pointer_ == static_cast<long>(input_.size());
      const char c = eof ? '\0' : input_[static_cast<std::size_t>(pointer_)];
      if (auto status = step(c, eof); !status) return fail(status.error());
    }
    return url_;
  }

 private:
  // Each step handles one character in one of these states. Hierarchical URLs pass from the scheme
  // through authority, host and port to the path; relative and file states fill in parts from the
  // base before joining the same path, query and fragment states.
  enum class State {
    scheme_start, scheme, no_scheme, special_relative_or_authority, path_or_authority, relative, relative_slash,
    special_authority_slashes, special_authority_ignore_slashes, authority, host, port, file, file_slash, file_host,
    path_start, path, opaque_path, query, fragment,
  };

  std::string_view remaining() const {
    // The text after the current character. At the end step this index is one past the size, where
    // substr would throw, hence the test.
    std::size_t next = static_cast<std::size_t>(pointer_) + 1;
    return next <= input_.size() ? std::string_view(input_).substr(next) : std::string_view();
  }
  bool special() const { return special_scheme(url_.scheme_); }

  void shorten_path() {
    auto& path = url_.segments_;
    if (url_.scheme_ == "file" && path.size() == 1 && normalized_drive_letter(path[0])) return;
    if (!path.empty()) path.pop_back();
  }

  void start_query() {
    url_.query_ = "";
    state_ = State::query;
  }
  void start_fragment() {
    url_.fragment_ = "";
    state_ = State::fragment;
  }

  // Where the authority, host and port states stop reading.
  bool ends_authority(char c, bool eof) const { return eof || c == '/' || c == '?' || c == '#' || (special() && c == '\\'); }

  // The buffered host text, parsed, as the URL's host.
  Status take_host() {
    auto host = parse_host(buffer_, !special());
    if (!host) return fail(host.error());
    url_.host_ = std::move(*host);
    buffer_.clear();
    return ok();
  }

  // Needs a base. The relative states that call it are reached just from places that have tested
  // base_.
  void copy_base_authority() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }

  Status step(char c, bool eof) {
    switch (state_) {
      case State::scheme_start:
        if (!eof && is_alpha(c)) {
          buffer_ += text::ascii_lower(c);
          state_ = State::scheme;
        } else {
          state_ = State::no_scheme;
          --pointer_;
        }
        return ok();

      case State::scheme:
        if (!eof && (is_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.')) {
          buffer_ += text::ascii_lower(c);
        } else if (!eof && c == ':') {
          url_.scheme_ = std::move(buffer_);
          // A moved-from string has an unspecified value, so it is cleared before the next state
          // appends to it.
          buffer_.clear();
          if (url_.scheme_ == "file") {
            state_ = State::file;
          } else if (special() && base_ && base_->scheme_ == url_.scheme_) {
            state_ = State::special_relative_or_authority;
          } else if (special()) {
            state_ = State::special_authority_slashes;
          } else if (remaining().starts_with('/')) {
            state_ = State::path_or_authority;
            // Skips the first '/', so path_or_authority looks at the character after it: a second
            // '/' starts an authority, anything else begins the path.
            ++pointer_;
          } else {
            url_.opaque_path_ = "";
            state_ = State::opaque_path;
          }
        } else {
          // No scheme after all, as in "a/b". Reading restarts from the first character, the
          // loop's increment turning -1 into 0.
          buffer_.clear();
          state_ = State::no_scheme;
          pointer_ = -1;
        }
        return ok();

      case State::no_scheme:
        if (!base_) return fail("relative URL without a base");
        // An opaque path has no segments to resolve against, so such a base accepts nothing but a
        // fragment: "#x" on "mailto:a" gives "mailto:a#x".
        if (base_->opaque_path_ && (eof || c != '#')) return fail("relative URL with a cannot-be-a-base base");
        if (base_->opaque_path_) {
          url_.scheme_ = base_->scheme_;
          url_.opaque_path_ = base_->opaque_path_;
          url_.query_ = base_->query_;
          start_fragment();
        } else {
          state_ = base_->scheme_ != "file" ? State::relative : State::file;
          --pointer_;
        }
        return ok();

      case State::special_relative_or_authority:
        if (!eof && c == '/' && remaining().starts_with('/')) {
          state_ = State::special_authority_ignore_slashes;
          ++pointer_;
        } else {
          state_ = State::relative;
          --pointer_;
        }
        return ok();

      case State::path_or_authority:
        if (!eof && c == '/') {
          state_ = State::authority;
        } else {
          state_ = State::path;
          --pointer_;
        }
        return ok();

      case State::relative:
        // Set before anything else, because special() depends on it here and in the states that
        // follow.
        url_.scheme_ = base_->scheme_;
        if (!eof && (c == '/' || (special() && c == '\\'))) {
          state_ = State::relative_slash;
        } else {
          // The base supplies the starting point. An empty reference keeps its path and query,
          // "?q" replaces the query, and a path drops the query and the last segment: "c" on
          // "/a/b?q" gives "/a/c".
          copy_base_authority();
          url_.segments_ = base_->segments_;
          url_.query_ = base_->query_;
          if (!eof && c == '?') {
            start_query();
          } else if (!eof && c == '#') {
            start_fragment();
          } else if (!eof) {
            url_.query_.reset();
            shorten_path();
            state_ = State::path;
            --pointer_;
          }
        }
        return ok();

      case State::relative_slash:
        if (special() && !eof && (c == '/' || c == '\\')) {
          state_ = State::special_authority_ignore_slashes;
        } else if (!eof && c == '/') {
          state_ = State::authority;
        } else {
          // The base's segments were not copied on the way here, so "/x" starts from the root of
          // the base's host.
          copy_base_authority();
          state_ = State::path;
          --pointer_;
        }
        return ok();

      case State::special_authority_slashes:
        if (!eof && c == '/' && remaining().starts_with('/')) {
          state_ = State::special_authority_ignore_slashes;
          ++pointer_;
        } else {
          state_ = State::special_authority_ignore_slashes;
          --pointer_;
        }
        return ok();

      case State::special_authority_ignore_slashes:
        if (eof || (c != '/' && c != '\\')) {
          state_ = State::authority;
          --pointer_;
        }
        return ok();

      case State::authority:
        if (!eof && c == '@') {
          // An earlier '@' turned out to belong to the credentials, so it is put back in escaped
          // form: "u:p@q@h" gives the password "p%40q". The escape survives append_encoded because
          // '%' is not encoded.
          if (at_sign_seen_) buffer_ = "%40" + buffer_;
          at_sign_seen_ = true;
          for (char b : buffer_) {
            if (b == ':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            append_encoded(password_token_seen_ ? url_.password_ : url_.username_, std::string_view(&b, 1),
                           EncodeSet::userinfo);
          }
          buffer_.clear();
        } else if (ends_authority(c, eof)) {
          if (at_sign_seen_ && buffer_.empty()) return fail("empty host");
          pointer_ -= static_cast<long>(buffer_.size()) + 1;
          buffer_.clear();
          state_ = State::host;
        } else {
          buffer_ += c;
        }
        return ok();

      case State::host:
        // Inside brackets a ':' belongs to an IPv6 address and does not start a port.
        if (!eof && c == ':' && !inside_brackets_) {
          if (buffer_.empty()) return fail("empty host");
          if (auto host = take_host(); !host) return host;
          state_ = State::port;
        } else if (ends_authority(c, eof)) {
          --pointer_;
          // Other schemes may have an empty host, which is stored as "" and still written with
          // "//".
          if (special() && buffer_.empty()) return fail("empty host");
          if (auto host = take_host(); !host) return host;
          state_ = State::path_start;
        } else {
          if (c == '[') inside_brackets_ = true;
          if (c == ']') inside_brackets_ = false;
          buffer_ += c;
        }
        return ok();

      case State::port:
        if (!eof && is_ascii_digit(c)) {
          buffer_ += c;
          // Leading zeros do not count, so "000080" is accepted. Refusing more than five
          // significant digits here keeps std::stoul below from overflowing on long input.
          if (buffer_.size() > 5 && buffer_.find_first_not_of('0') != std::string::npos &&
              buffer_.size() - buffer_.find_first_not_of('0') > 5)
            return fail("invalid port number");
        } else if (ends_authority(c, eof)) {
          if (!buffer_.empty()) {
            unsigned long port = std::stoul(buffer_);
            if (port > 65535) return fail("invalid port number");
            auto fallback = default_port(url_.scheme_);
            if (fallback && *fallback == port) url_.port_.reset();
            else url_.port_ = static_cast<std::uint16_t>(port);
            buffer_.clear();
          }
          state_ = State::path_start;
          --pointer_;
        } else {
          return fail("invalid port number");
        }
        return ok();

      case State::file:
        url_.scheme_ = "file";
        url_.host_ = "";
        if (!eof && (c == '/' || c == '\\')) {
          state_ = State::file_slash;
        } else if (base_ && base_->scheme_ == "file") {
          url_.host_ = base_->host_;
          url_.segments_ = base_->segments_;
          url_.query_ = base_->query_;
          if (!eof && c == '?') {
            start_query();
          } else if (!eof && c == '#') {
            start_fragment();
          } else if (!eof) {
            url_.query_.reset();
            // A drive letter starts a new root, so the base's path is discarded entirely;
            // otherwise just its last segment goes. "C|/x" is an example, while a bare "C:/x" has
            // already been taken as scheme "c".
            if (!starts_with_drive_letter(std::string_view(input_).substr(static_cast<std::size_t>(pointer_))))
              shorten_path();
            else
              url_.segments_.clear();
            state_ = State::path;
            --pointer_;
          }
        } else {
          state_ = State::path;
          --pointer_;
        }
        return ok();

      case State::file_slash:
        if (!eof && (c == '/' || c == '\\')) {
          state_ = State::file_host;
        } else {
          if (base_ && base_->scheme_ == "file") {
            url_.host_ = base_->host_;
            if (!starts_with_drive_letter(std::string_view(input_).substr(static_cast<std::size_t>(pointer_))) &&
                !base_->segments_.empty() && normalized_drive_letter(base_->segments_[0]))
              url_.segments_.push_back(base_->segments_[0]);
          }
          state_ = State::path;
          --pointer_;
        }
        return ok();

      case State::file_host:
        if (eof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer_;
          if (windows_drive_letter(buffer_)) {
            state_ = State::path;  // the buffer becomes the first segment
          } else if (buffer_.empty()) {
            url_.host_ = "";
            state_ = State::path_start;
          } else {
            auto host = parse_host(buffer_, false);
            if (!host) return fail(host.error());
            url_.host_ = *host == "localhost" ? "" : std::move(*host);
            buffer_.clear();
            state_ = State::path_start;
          }
        } else {
          buffer_ += c;
        }
        return ok();

      case State::path_start:
        if (special()) {
          state_ = State::path;
          if (eof || (c != '/' && c != '\\')) --pointer_;
        } else if (!eof && c == '?') {
          start_query();
        } else if (!eof && c == '#') {
          start_fragment();
        } else if (!eof) {
          state_ = State::path;
          if (c != '/') --pointer_;
        }
        return ok();

      case State::path: {
        const bool slash = !eof && (c == '/' || (special() && c == '\\'));
        if (eof || slash || c == '?' || c == '#') {
          if (double_dot(buffer_)) {
            shorten_path();
            // When a dot segment comes last, an empty segment stands in for it to keep the
            // trailing slash: "/a/b/.." gives "/a/", whereas "/a/../c" gives "/c".
            if (!slash) url_.segments_.emplace_back();
          } else if (single_dot(buffer_)) {
            if (!slash) url_.segments_.emplace_back();
          } else {
            // Just the first segment can be a drive; "C|" is stored as "C:", the form shorten_path
            // recognises.
            if (url_.scheme_ == "file" && url_.segments_.empty() && windows_drive_letter(buffer_)) buffer_[1] = ':';
            url_.segments_.push_back(std::move(buffer_));
          }
          buffer_.clear();
          if (!eof && c == '?') {
            start_query();
          } else if (!eof && c == '#') {
            start_fragment();
          }
        } else {
          append_encoded(buffer_, std::string_view(&c, 1), EncodeSet::path);
        }
        return ok();
      }

      case State::opaque_path:
        if (!eof && c == '?') {
          start_query();
        } else if (!eof && c == '#') {
          start_fragment();
        } else if (!eof) {
          append_encoded(*url_.opaque_path_, std::string_view(&c, 1), EncodeSet::c0);
        }
        return ok();

      case State::query:
        if (eof || c == '#') {
          append_encoded(*url_.query_, buffer_, special() ? EncodeSet::special_query : EncodeSet::query);
          buffer_.clear();
          if (!eof) {
            start_fragment();
          }
        } else {
          buffer_ += c;
        }
        return ok();

      case State::fragment:
        if (!eof) append_encoded(*url_.fragment_, std::string_view(&c, 1), EncodeSet::fragment);
        return ok();
    }
    return ok();
  }

  std::string input_;
  // Not owned, and null when there is no base.
  const Url* base_;
  Url url_;
  State state_ = State::scheme_start;
  // Text collected for the current part. States clear it once it is used, as leftovers would leak
  // into the next part; the drive letter found by file_host is the deliberate exception.
  std::string buffer_;
  // Signed because restarting at the first character sets it to -1.
  long pointer_ = 0;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  // Stays set across later '@' signs, so after the first ':' everything belongs to the password.
  bool password_token_seen_ = false;
};

// ------------------------------------------------------------------ Url

Result<Url> Url::parse(std::string_view input, const Url* base) { return UrlParser(input, base).run(); }

bool Url::is_special() const { return special_scheme(scheme_); }

std::optional<std::string_view> Url::password() const {
  // The parser stores "u:@h" and "u@h" alike, so an empty password cannot be told from a missing
  // one.
  if (password_.empty()) return std::nullopt;
  return password_;
}

std::optional<std::string_view> Url::host() const {
  if (!host_) return std::nullopt;
  return *host_;
}

std::optional<std::uint16_t> Url::port_or_default() const { return port_ ? port_ : default_port(scheme_); }

std::string Url::path() const {
  if (opaque_path_) return *opaque_path_;
  std::string out;
  // Every segment brings its own '/', so a single empty segment reads as "/" and no segments as
  // "".
  for (const auto& segment : segments_) {
    out += '/';
    out += segment;
  }
  return out;
}

std::optional<std::string_view> Url::query() const {
  if (!query_) return std::nullopt;
  return *query_;
}

std::optional<std::string_view> Url::fragment() const {
  if (!fragment_) return std::nullopt;
  return *fragment_;
}

std::vector<std::pair<std::string, std::string>> Url::query_pairs() const {
  return query_ ? encoding::form_decode_pairs(*query_) : std::vector<std::pair<std::string, std::string>>{};
}

std::string Url::href() const {
  std::string out = scheme_ + ":";
  if (host_) {
    out += "//";
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) out += ":" + password_;
      out += '@';
    }
    out += *host_;
    if (port_) out += ":" + std::to_string(*port_);
  } else if (!opaque_path_ && segments_.size() > 1 && segments_[0].empty()) {
    out += "/.";  // keeps "//x" in the path from reading as a host
  }
  out += path();
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

Status Url::set_scheme(std::string_view scheme) {
  if (scheme.empty() || !is_alpha(scheme[0])) return fail("invalid scheme");
  for (char c : scheme)
    if (!is_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return fail("invalid scheme");
  std::string lowered = text::ascii_lower(scheme);
  // All refusals come before the assignment below, so a failed call leaves the URL unchanged.
  if (special_scheme(scheme_) != special_scheme(lowered)) return fail("scheme change refused");
  if ((!username_.empty() || !password_.empty() || port_) && lowered == "file") return fail("scheme change refused");
  // A file URL may have an empty host, but the parser refuses one for the other special schemes.
  if (scheme_ == "file" && host_ && host_->empty()) return fail("scheme change refused");
  scheme_ = std::move(lowered);
  auto fallback = default_port(scheme_);
  if (port_ && fallback && *port_ == *fallback) port_.reset();
  return ok();
}

void Url::set_query(std::optional<std::string_view> query) {
  if (!query) {
    query_.reset();
    return;
  }
  std::string_view text = *query;
  // One leading '?' is optional, so "?a=1" and "a=1" are equal. Empty text gives an empty query,
  // written as a bare "?", and '#' is encoded, so it cannot start a fragment.
  if (text.starts_with('?')) text.remove_prefix(1);
  query_ = encoded(text, is_special() ? EncodeSet::special_query : EncodeSet::query);
}

void Url::set_query_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  if (pairs.empty()) query_.reset();
  else query_ = encoding::form_encode_pairs(pairs);
}

void Url::set_fragment(std::optional<std::string_view> fragment) {
  if (!fragment) {
    fragment_.reset();
    return;
  }
  std::string_view text = *fragment;
  if (text.starts_with('#')) text.remove_prefix(1);
  fragment_ = encoded(text, EncodeSet::fragment);
}

// ------------------------------------------------------------------ shared checks

std::optional<Url> is_http_url(std::string_view text) {
  auto url = Url::parse(text);
  if (!url || (url->scheme() != "http" && url->scheme() != "https")) return std::nullopt;
  return std::move(*url);
}

// Judges the parsed URL and, on success, returns the serialisation of that same URL, so the value
// written out is the one that was tested. The names are compared exactly and are expected in lower
// case.
AttributeDecision filter_iframe_src(std::string_view element, std::string_view attribute, std::string_view value) {
  using Kind = AttributeDecision::Kind;
  if (element != "iframe" || attribute != "src") return {Kind::keep, {}};
  std::string trimmed = text::trim(value);
  // There is no base to resolve against, so an address starting with "//" is given https before
  // parsing.
  std::string candidate = trimmed.starts_with("//") ? "https://" + trimmed.substr(2) : trimmed;
  auto url = is_http_url(candidate);
  if (!url) return {Kind::drop, {}};
  static constexpr std::string_view kEmbedHosts[] = {"youtube.com", "www.youtube.com", "youtube-nocookie.com",
                                                     "www.youtube-nocookie.com"};
  auto host = url->host();
  // An exact match against the list, so other subdomains are dropped. The parser has already
  // lower-cased the host.
  if (!host || std::find(std::begin(kEmbedHosts), std::end(kEmbedHosts), *host) == std::end(kEmbedHosts))
    return {Kind::drop, {}};
  std::string path = url->path();
  if (path.size() < 7 || !path.starts_with("/embed/")) return {Kind::drop, {}};
  if (!url->username().empty() || url->password() || url->port()) return {Kind::drop, {}};
  // Upgrades an accepted http address to https.
  if (!url->set_scheme("https")) return {Kind::drop, {}};
  return {Kind::replace, url->href()};
}

bool same_origin(std::string_view a, std::string_view b) {
  auto left = Url::parse(a);
  auto right = Url::parse(b);
  return left && right && left->scheme() == right->scheme() && left->host() == right->host() &&
         left->port_or_default() == right->port_or_default();
}

// Removes the whole run, so "a//" gives "a" and "/" gives an empty string.
std::string without_trailing_slash(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace tessaline

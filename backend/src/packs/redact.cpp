#include "packs/redact.hpp"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "support/encoding.hpp"

namespace tessaline {
namespace {

// Every step runs in time linear in its text: a report carries up to twelve manifests of
// 512 KiB written by anyone. A step is a pattern only where each place it can start gives up
// within a run that no other start reads again; the steps that would otherwise rescan a long
// run from each of its characters ("a.a.a..." before a missing "=", a run of "-" with no word
// boundary) are scanners that read each run once.

using Text = std::u32string;

// ---------------------------------------------------------------- character classes
// The same classes the patterns' engine uses for \w, \s and \b.

const icu::UnicodeSet& word_set() {
  static const icu::UnicodeSet* set = [] {
    UErrorCode status = U_ZERO_ERROR;
    auto* made = new icu::UnicodeSet(icu::UnicodeString(u"[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\u200c\\u200d]"), status);
    made->freeze();
    return made;
  }();
  return *set;
}

bool is_word(char32_t c) { return word_set().contains(static_cast<UChar32>(c)); }
bool is_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }
bool is_quote(char32_t c) { return c == U'"' || c == U'\''; }
bool is_ascii_alnum(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'); }
bool is_hex(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }
// A combining mark or format character: \b looks through it.
bool is_extend(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND) ||
         u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR;
}
// Case-insensitive comparison folds the Kelvin sign to "k" and the long s to "s" as well.
char32_t folded(char32_t c) { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)); }
bool is_letter_any_case(char32_t c) {
  const char32_t f = folded(c);
  return f >= U'a' && f <= U'z';
}

// A word boundary before t[i]: never before a combining character; otherwise one side is a word
// character and the other (the nearest non-combining character before) is not.
bool boundary(const Text& t, std::size_t i) {
  bool current = false;
  if (i < t.size()) {
    if (is_extend(t[i])) return false;
    current = is_word(t[i]);
  }
  bool previous = false;
  for (std::size_t j = i; j > 0; --j)
    if (!is_extend(t[j - 1])) {
      previous = is_word(t[j - 1]);
      break;
    }
  return current != previous;
}

bool starts_with_any_case(const Text& t, std::size_t at, std::u32string_view word) {
  if (t.size() - at < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (folded(t[at + k]) != word[k]) return false;
  return true;
}

template <typename Predicate>
std::size_t run_end(const Text& t, std::size_t from, Predicate in_run) {
  while (from < t.size() && in_run(t[from])) ++from;
  return from;
}

constexpr std::u32string_view kRedacted = U"<redacted>";

// ---------------------------------------------------------------- scanners

// The user and password of an address: "scheme://user:pass@" keeps the scheme. The scheme is
// the run of its characters from the first letter that starts a word; every start inside one
// run meets the same "://" and the same text after it, so one run is read once.
bool is_scheme_char(char32_t c) {
  const char32_t f = folded(c);
  return (f >= U'a' && f <= U'z') || (c >= U'0' && c <= U'9') || c == U'+' || c == U'.' || c == U'-';
}
bool is_user_info_char(char32_t c) {
  return !is_space(c) && c != U'/' && c != U'?' && c != U'#' && c != U'@' && !is_quote(c) && c != U'<' && c != U'>';
}

Text redact_address_users(const Text& t) {
  Text out;
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    if (!is_scheme_char(t[i])) {
      out.push_back(t[i++]);
      continue;
    }
    const std::size_t end = run_end(t, i, is_scheme_char);
    std::size_t start = i;
    while (start < end && !(is_letter_any_case(t[start]) && boundary(t, start))) ++start;
    if (start < end && t.compare(end, 3, U"://") == 0) {
      const std::size_t user = end + 3;
      const std::size_t user_end = run_end(t, user, is_user_info_char);
      if (user_end > user && user_end < t.size() && t[user_end] == U'@') {
        out.append(t, i, user - i);
        out.append(kRedacted);
        out.push_back(U'@');
        i = user_end + 1;
        continue;
      }
    }
    out.append(t, i, end - i);
    i = end;
  }
  return out;
}

// A value after a key name that marks a secret: "refresh_token=...", "password: ...",
// "\"code\": \"...\"", "Authorization: Bearer ...". The key is the whole run of word characters,
// "." and "-" (from its first word boundary) before an optional quote, "=" or ":"; its part after
// the last "." holds one of the names. The value runs to a blank or a delimiter.
bool is_key_char(char32_t c) { return c == U'.' || c == U'-' || is_word(c); }
bool is_value_char(char32_t c) {
  switch (c) {
    case U'&': case U';': case U',': case U'"': case U'\'': case U'<': case U'>':
    case U'(': case U')': case U'[': case U']': case U'{': case U'}': return false;
    default: return !is_space(c);
  }
}

// Names contained in others ("authorization", "signature", "credentials") are found through
// the shorter one.
constexpr std::array<std::u32string_view, 15> kSecretNames = {
    U"token", U"secret", U"password", U"passwd", U"pwd", U"passphrase", U"key", U"code",
    U"session", U"sid", U"auth", U"bearer", U"credential", U"sig", U"cookie"};

bool holds_secret_name(const Text& t, std::size_t from, std::size_t to) {
  for (std::size_t at = from; at < to; ++at)
    for (auto name : kSecretNames)
      if (to - at >= name.size() && starts_with_any_case(t, at, name)) return true;
  return false;
}

Text redact_secret_values(const Text& t) {
  Text out;
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    if (!is_key_char(t[i])) {
      out.push_back(t[i++]);
      continue;
    }
    const std::size_t end = run_end(t, i, is_key_char);
    std::size_t start = i;
    while (start < end && !boundary(t, start)) ++start;
    std::size_t last_part = i;
    for (std::size_t k = i; k < end; ++k)
      if (t[k] == U'.') last_part = k + 1;
    if (start < end && holds_secret_name(t, std::max(start, last_part), end)) {
      std::size_t at = end;
      if (at < t.size() && is_quote(t[at])) ++at;
      at = run_end(t, at, is_space);
      if (at < t.size() && (t[at] == U'=' || t[at] == U':')) {
        at = run_end(t, at + 1, is_space);
        if (at < t.size() && is_quote(t[at])) ++at;
        // "Bearer <value>" after the key keeps the word; alone, the word is the value.
        std::size_t kept = at;
        std::size_t value_end = at;
        if (starts_with_any_case(t, at, U"bearer") && at + 6 < t.size() && is_space(t[at + 6])) {
          const std::size_t value = run_end(t, at + 6, is_space);
          const std::size_t after = run_end(t, value, is_value_char);
          if (after > value) {
            kept = value;
            value_end = after;
          }
        }
        if (value_end == at) value_end = run_end(t, at, is_value_char);
        if (value_end > kept) {
          out.append(t, i, kept - i);
          out.append(kRedacted);
          i = value_end;
          continue;
        }
      }
    }
    out.append(t, i, end - i);
    i = end;
  }
  return out;
}

// Long tokens: a run of at least 24 letters, digits, "_" or "-" at the start of such a run, then
// more of them and dots, up to the last word boundary of that run. A UUID in its 8-4-4-4-12 form
// names a pack and stays. The last boundary of a run is found once for all its starts.
bool is_token_char(char32_t c) { return is_ascii_alnum(c) || c == U'_' || c == U'-'; }
bool is_dotted_token_char(char32_t c) { return is_token_char(c) || c == U'.'; }

bool uuid_at(const Text& t, std::size_t at) {
  static constexpr std::array<std::size_t, 5> kGroups = {8, 4, 4, 4, 12};
  for (std::size_t group = 0; group < kGroups.size(); ++group) {
    if (group > 0) {
      if (at >= t.size() || t[at] != U'-') return false;
      ++at;
    }
    for (std::size_t k = 0; k < kGroups[group]; ++k, ++at)
      if (at >= t.size() || !is_hex(t[at])) return false;
  }
  return at == t.size() || !is_token_char(t[at]);
}

Text redact_long_tokens(const Text& t) {
  constexpr std::size_t kShortest = 24;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  Text out;
  out.reserve(t.size());
  std::size_t run_of = kNone, last_boundary = kNone;  // the dotted run whose last boundary is known
  std::size_t i = 0;
  while (i < t.size()) {
    if (!is_token_char(t[i]) || (i > 0 && is_token_char(t[i - 1]))) {
      out.push_back(t[i++]);
      continue;
    }
    const std::size_t end = run_end(t, i, is_token_char);
    if (end - i >= kShortest && !uuid_at(t, i)) {
      const std::size_t dotted_end = run_of != kNone && i < run_of ? run_of : run_end(t, i, is_dotted_token_char);
      if (run_of != dotted_end) {
        run_of = dotted_end;
        last_boundary = kNone;
        for (std::size_t m = dotted_end; m > i; --m)
          if (boundary(t, m)) {
            last_boundary = m;
            break;
          }
      }
      if (last_boundary != kNone && last_boundary >= i + kShortest) {
        out.append(kRedacted);
        i = last_boundary;
        continue;
      }
    }
    out.append(t, i, end - i);
    i = end;
  }
  return out;
}

// ---------------------------------------------------------------- the steps

struct Step {
  const char* pattern;      // a pattern and its replacement ("$1" keeps the first group),
  const char* replacement;
  Text (*scan)(const Text&);  // or a scanner
};

// A home folder's user name may hold blanks: it runs to the next separator (never ending in a
// blank, so that "/home/a and /home/b" stays two paths), or to a quote or the end of the line when
// no separator follows; otherwise to the next blank.
#define TESSALINE_USER_NAME \
  R"((?:[^\\/\x22'\r\n]*[^\s\\/\x22'](?=[\\/])|[^\\/\x22'\r\n]+(?=[\x22'\r\n]|$)|[^\s\\/\x22']+))"

// What ends a value given after a key name; "+", "/" and "=" belong to the value (base64).
#define TESSALINE_VALUE R"([^\s&;,\x22'<>()\[\]{}]+)"

// Applied in this order, each to the output of the one before: a path that holds an address
// is gone before the address pattern runs, and homes go before the plain drive paths that would
// stop at a blank inside a user name. A UUID in its 8-4-4-4-12 form names a pack, not a person,
// and stays.
const std::array<Step, 13> kSteps = {{
    // Home folders of every system, also under a drive letter or a WSL mount.
    {R"((?i)(?:\b[a-z]:|/mnt/[a-z])?[\\/](?:Users|Documents and Settings|home|var[\\/]home|(?:run[\\/])?media|run[\\/]user)[\\/])"
     TESSALINE_USER_NAME R"((?:[\\/][^\s\x22']*)?)",
     "<path>", nullptr},
    {R"((?i)[a-z]:\\[^\s\x22']*)", "<path>", nullptr},
    {R"(\\\\[^\s\x22']+)", "<path>", nullptr},
    {R"((?<![\w.\-])/root(?![\w.\-])(?:/[^\s\x22']*)?)", "<path>", nullptr},
    // "~/..." and "~user/...".
    {R"((?<![\w~])~(?:/|[A-Za-z_][\w.\-]*/?)[^\s\x22']*)", "<path>", nullptr},
    {nullptr, nullptr, redact_address_users},
    {nullptr, nullptr, redact_secret_values},
    {R"((?i)\b(bearer)\s+)" TESSALINE_VALUE, "$1 <redacted>", nullptr},
    // An address starts where its run of characters starts (or where the last one ended), so
    // that no start inside a run reads that run again.
    {R"((?:\G|(?<![\p{L}\p{N}._%+\-]))[\p{L}\p{N}._%+\-]+@[\p{L}\p{N}](?:[\p{L}\p{N}.\-]*[\p{L}\p{N}])?)", "<email>",
     nullptr},
    // Keys and tokens of well-known services, by their prefixes.
    {R"(\b(?:(?:sk|pk|rk)-[A-Za-z0-9_\-]{8,}|gh[oprsu]_[A-Za-z0-9]{16,}|github_pat_[A-Za-z0-9_]{16,}|xox[abposr]-[A-Za-z0-9\-]{8,}|AKIA[0-9A-Z]{12,}|AIza[0-9A-Za-z_\-]{16,}|sb_(?:secret|publishable)_[A-Za-z0-9_\-]{8,}))",
     "<redacted>", nullptr},
    {nullptr, nullptr, redact_long_tokens},
    // Shorter runs that mix letters and digits read as keys too.
    {R"((?<![A-Za-z0-9_\-])(?![0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}(?![A-Za-z0-9_\-])))"
     R"((?=[A-Za-z_\-]*[0-9])(?=[0-9_\-]*[A-Za-z])[A-Za-z0-9_\-]{20,}(?:\.[A-Za-z0-9_\-]+)*)",
     "<redacted>", nullptr},
    // Base64 secrets: "+" or "/" among mixed letters and digits, with or without padding.
    {R"((?<![A-Za-z0-9+/=_\-])(?=[A-Za-z0-9+/]*[0-9])(?=[A-Za-z0-9+/]*[a-z])(?=[A-Za-z0-9+/]*[A-Z])(?=[A-Za-z0-9]*[+/]))"
     R"([A-Za-z0-9+/]{20,}={0,2}(?![A-Za-z0-9+/=]))",
     "<redacted>", nullptr},
}};

#undef TESSALINE_USER_NAME
#undef TESSALINE_VALUE

struct CompiledStep {
  std::unique_ptr<icu::RegexPattern> pattern;
  icu::UnicodeString replacement;
};

// Compiled on first use and shared, read-only, by every thread after that.
const std::array<CompiledStep, kSteps.size()>& compiled_steps() {
  static const auto compiled = [] {
    std::array<CompiledStep, kSteps.size()> out;
    for (std::size_t i = 0; i < kSteps.size(); ++i) {
      if (kSteps[i].pattern == nullptr) continue;
      UErrorCode status = U_ZERO_ERROR;
      UParseError parse_error{};
      out[i].pattern.reset(
          icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(kSteps[i].pattern), 0, parse_error, status));
      if (U_FAILURE(status)) out[i].pattern.reset();
      // "$1" in a replacement is the first group; no other "$" or "\" is used.
      out[i].replacement = icu::UnicodeString::fromUTF8(kSteps[i].replacement);
    }
    return out;
  }();
  return compiled;
}

Text code_points(const icu::UnicodeString& text) {
  Text out;
  out.reserve(static_cast<std::size_t>(text.length()));
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    i += U16_LENGTH(c);
  }
  return out;
}

icu::UnicodeString unicode_string(const Text& text) {
  icu::UnicodeString out;
  for (char32_t c : text) out.append(static_cast<UChar32>(c));
  return out;
}

icu::UnicodeString limited(icu::UnicodeString text, std::size_t max_characters) {
  const int32_t length = text.countChar32();
  if (length < 0 || static_cast<std::size_t>(length) <= max_characters) return text;
  icu::UnicodeString cut;
  if (max_characters > 0) {
    const int32_t end = text.moveIndex32(0, static_cast<int32_t>(max_characters - 1));
    cut = text.tempSubString(0, end);
  }
  cut.append(static_cast<UChar32>(0x2026));
  return cut;
}

constexpr std::size_t kLargestText = 1u << 30;  // ICU indexes with 32-bit integers

icu::UnicodeString unicode_string(std::string_view text) {
  if (text.size() > kLargestText) text = text.substr(0, kLargestText);
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

std::string redact_personal_data(std::string_view text, std::size_t max_characters) {
  if (text.size() > kLargestText) text = text.substr(0, kLargestText);
  // "%2Fhome%2Fname" and "name%40mail.example" are matched as what they stand for; a text
  // encoded twice is decoded twice.
  std::string decoded(text);
  for (int round = 0; round < 3 && decoded.find('%') != std::string::npos; ++round) {
    std::string next = encoding::percent_decode(decoded);
    if (next == decoded) break;
    decoded = std::move(next);
  }
  icu::UnicodeString current = unicode_string(decoded);
  const auto& compiled = compiled_steps();
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    if (kSteps[i].scan != nullptr) {
      current = unicode_string(kSteps[i].scan(code_points(current)));
      continue;
    }
    if (!compiled[i].pattern) continue;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled[i].pattern->matcher(current, status));
    if (U_FAILURE(status) || !matcher) continue;
    icu::UnicodeString replaced = matcher->replaceAll(compiled[i].replacement, status);
    if (U_SUCCESS(status)) current = std::move(replaced);
  }
  std::string out;
  limited(std::move(current), max_characters).toUTF8String(out);
  return out;
}

std::string limit_characters(std::string_view text, std::size_t max_characters) {
  std::string out;
  limited(unicode_string(text), max_characters).toUTF8String(out);
  return out;
}

}  // namespace tessaline
